/*
 * Collects settings by category and writes them as ini text. Both lookups are linear and compare
 * names exactly, so a repeated property is overwritten in its first place and the text keeps the
 * order of first setting.
 */
#include "tools/projectwriter/IniFile.h"

#include <algorithm>

namespace ProjectWriter {

void IniFile::Set(const std::string& category, const std::string& property, const std::string& value)
{
    auto cat = std::find_if(m_categories.begin(), m_categories.end(), [&](const Category& c) { return c.name == category; });
    if (cat == m_categories.end()) {
        m_categories.push_back({category, {}});
        // The push may have moved the vector's storage, so the iterator is taken again.
        cat = std::prev(m_categories.end());
    }
    auto prop = std::find_if(cat->properties.begin(), cat->properties.end(), [&](const auto& p) { return p.first == property; });
    if (prop == cat->properties.end()) {
        cat->properties.emplace_back(property, value);
    } else {
        prop->second = value;
    }
}

std::string IniFile::Text() const
{
    std::string text;
    for (const Category& cat : m_categories) {
        text += "[" + cat.name + "]\n";
        for (const auto& [name, value] : cat.properties) {
            text += name + "=" + value + "\n";
        }
    }
    return text;
}

} // namespace ProjectWriter
