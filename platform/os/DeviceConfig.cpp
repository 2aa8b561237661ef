/*
 * Parses sectioned key=value text into a vector of sections and answers look-ups by linear search.
 * A load builds the new sections without the lock, swaps them in under m_mutex, then runs the
 * reload listeners with the lock released, so a listener can query the configuration. Look-ups
 * hand out copies made under the lock, which stay valid when a later load replaces the sections.
 * The device root is settled separately, from an override, the environment, this data or the
 * install layout, in that order.
 */
#include "platform/os/DeviceConfig.h"

#include "platform/os/InstallLayout.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Os {

namespace {

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trim(std::string_view text)
{
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(blanks);
    // Both indexes are inclusive, hence the + 1: for " ab " first is 1 and last is 2, so two
    // characters are kept.
    return text.substr(first, last - first + 1);
}

} // namespace

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Folding by range instead of tolower keeps the result independent of the locale; bytes
        // outside A-Z must match exactly.
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

DeviceConfig& DeviceConfig::Instance()
{
    // The initializer runs once even when several threads arrive together, and the object is never
    // deleted, so the reference stays valid until the process ends.
    static DeviceConfig* instance = [] {
        auto* config = new DeviceConfig();
        config->LoadFromFile(DefaultFilePath());
        return config;
    }();
    return *instance;
}

std::filesystem::path DeviceConfig::DefaultFilePath()
{
    // A variable set to nothing counts as unset here, unlike VRN_DEVICE_ROOT in DeviceRoot.
    if (const char* env = std::getenv("VRN_DEVICE_CONFIG"); env != nullptr && *env != '\0') {
        return env;
    }
    return DefaultDeviceConfigFile();
}

void DeviceConfig::LoadFromText(std::string_view text)
{
    std::vector<SectionData> sections;
    SectionData* current = nullptr;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view content = Trim(line);
        if (content.empty() || content.front() == ';' || content.front() == '#') {
            continue;
        }
        // A lone "[" fails this test, so content has at least two characters and size() - 2 cannot
        // wrap.
        if (content.front() == '[' && content.back() == ']') {
            std::string name(Trim(content.substr(1, content.size() - 2)));
            current = nullptr;
            // A repeated header reopens the earlier section, so keys from both places merge.
            for (auto& section : sections) {
                if (EqualsIgnoreAsciiCase(section.name, name)) {
                    current = &section;
                }
            }
            if (current == nullptr) {
                sections.push_back({name, {}});
                // push_back may move the elements, so the pointer is taken afterwards.
                current = &sections.back();
            }
            continue;
        }
        // The first "=" splits the line: "a=b=c" gives key "a" and value "b=c".
        size_t equals = content.find('=');
        if (current == nullptr || equals == std::string_view::npos) {
            continue; // a line outside a section or without "=" means nothing
        }
        std::string key(Trim(content.substr(0, equals)));
        std::string value(Trim(content.substr(equals + 1)));
        bool replaced = false;
        for (auto& entry : current->entries) {
            if (EqualsIgnoreAsciiCase(entry.first, key)) {
                entry.second = value; // the last of repeated keys holds
                replaced = true;
            }
        }
        if (!replaced) {
            current->entries.emplace_back(std::move(key), std::move(value));
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_sections = std::move(sections);
    }
    // Must run after the lock is released, because NotifyReload locks the same non-recursive
    // mutex.
    NotifyReload();
}

bool DeviceConfig::LoadFromFile(const std::filesystem::path& file)
{
    std::ifstream in;
    if (!file.empty()) {
        in.open(file, std::ios::binary);
    }
    if (!in) {
        LoadFromText("");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    LoadFromText(text.str());
    return true;
}

// The caller must hold m_mutex until it has finished with the pointer, since a load replaces the
// vector it points into.
const DeviceConfig::SectionData* DeviceConfig::FindSectionLocked(std::string_view section) const
{
    for (const auto& data : m_sections) {
        if (EqualsIgnoreAsciiCase(data.name, section)) {
            return &data;
        }
    }
    return nullptr;
}

std::optional<std::string> DeviceConfig::Find(std::string_view section, std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const SectionData* data = FindSectionLocked(section);
    if (data == nullptr) {
        return std::nullopt;
    }
    for (const auto& entry : data->entries) {
        if (EqualsIgnoreAsciiCase(entry.first, key)) {
            return entry.second;
        }
    }
    return std::nullopt;
}

std::string DeviceConfig::Get(std::string_view section, std::string_view key, std::string_view fallback) const
{
    std::optional<std::string> value = Find(section, key);
    return value ? *value : std::string(fallback);
}

bool DeviceConfig::GetFlag(std::string_view section, std::string_view key) const
{
    const std::string text = Get(section, key);
    return text == "1" || EqualsIgnoreAsciiCase(text, "true") || EqualsIgnoreAsciiCase(text, "yes") ||
           EqualsIgnoreAsciiCase(text, "on");
}

DeviceConfig::Entries DeviceConfig::Section(std::string_view section) const
{
    std::lock_guard lock(m_mutex);
    const SectionData* data = FindSectionLocked(section);
    return data != nullptr ? data->entries : Entries{};
}

bool DeviceConfig::HasSection(std::string_view section) const
{
    std::lock_guard lock(m_mutex);
    return FindSectionLocked(section) != nullptr;
}

std::filesystem::path DeviceConfig::DeviceRoot() const
{
    {
        // The lock ends with this block because Find below takes the same mutex.
        std::lock_guard lock(m_mutex);
        if (m_rootOverride) {
            return *m_rootOverride;
        }
    }
    // Only presence is tested, so an empty variable gives an empty root and the file's setting is
    // not consulted.
    if (const char* env = std::getenv("VRN_DEVICE_ROOT"); env != nullptr) {
        return env;
    }
    if (std::optional<std::string> root = Find("Device", "Root")) {
        return *root;
    }
    return DefaultDeviceRoot();
}

void DeviceConfig::SetDeviceRoot(std::optional<std::filesystem::path> root)
{
    {
        std::lock_guard lock(m_mutex);
        m_rootOverride = std::move(root);
    }
}

void DeviceConfig::AddReloadListener(ReloadListener listener)
{
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(listener);
}

void DeviceConfig::NotifyReload()
{
    // Calling from a copy without the lock lets a listener use Find or AddReloadListener; one
    // added meanwhile is first called by the next load.
    std::vector<ReloadListener> listeners;
    {
        std::lock_guard lock(m_mutex);
        listeners = m_listeners;
    }
    for (ReloadListener listener : listeners) {
        listener();
    }
}

} // namespace Os
