#pragma once
// A small ini text ("[Category]" lines followed by "name=value" lines) with categories and
// properties kept in the order they were first set, as the runtime's settings files are written.

#include <string>
#include <utility>
#include <vector>

namespace ProjectWriter {

class IniFile {
public:
    void Set(const std::string& category, const std::string& property, const std::string& value);
    bool Empty() const { return m_categories.empty(); }
    std::string Text() const;

private:
    struct Category {
        std::string name;
        std::vector<std::pair<std::string, std::string>> properties;
    };
    std::vector<Category> m_categories;
};

} // namespace ProjectWriter
