#pragma once
// The device configuration: one small settings file that stands in for what the panel itself
// would provide (where the device's file system lies, the read-only registry, which storage
// media are present, how the device clock behaves). It is read once, on first use.
//
// Format (see ARCHITECTURE.md, "Device stand-in"): lines of key=value in [Section]s; ";" or "#"
// start a comment line; section and key names compare without regard to ASCII case; spaces
// around keys and values are trimmed.
//
// Where the file lies: $VRN_DEVICE_CONFIG, else "device.ini" in the folder above the program's
// folder, or for an installed runtime <sysconfdir>/vrn/device.ini (platform/os/InstallLayout.h).
// A missing file means every default.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Os {

class DeviceConfig {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // The process-wide configuration, loaded from the file on first use.
    static DeviceConfig& Instance();

    // Replaces every setting by those of the text / the file (start-up and tests). A file that
    // cannot be read leaves an empty configuration and returns false.
    void LoadFromText(std::string_view text);
    bool LoadFromFile(const std::filesystem::path& file);

    // The value of a key, or nothing when the section or key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    // A switch: on for "1", "true", "yes" or "on" (any ASCII case); off for anything else or none.
    bool GetFlag(std::string_view section, std::string_view key) const;
    // Every key=value of a section in file order (empty when there is no such section).
    Entries Section(std::string_view section) const;
    bool HasSection(std::string_view section) const;

    // The Linux folder that stands for the device's file system root "\". Chosen, first that
    // applies: SetDeviceRoot, $VRN_DEVICE_ROOT, [Device] Root=, the folder "device" beside the
    // program's folder (an installed runtime's own default: platform/os/InstallLayout.h). An empty root maps device paths onto the real root unchanged.
    std::filesystem::path DeviceRoot() const;
    // Tests and start-up code; nothing restores the configured root.
    void SetDeviceRoot(std::optional<std::filesystem::path> root);

    // Where the file is looked for ($VRN_DEVICE_CONFIG or the default place).
    static std::filesystem::path DefaultFilePath();

    // Called after every load, so that dependent stand-ins (clock, media) pick the new values up.
    using ReloadListener = void (*)();
    void AddReloadListener(ReloadListener listener);

private:
    DeviceConfig() = default;
    struct SectionData {
        std::string name;
        Entries entries;
    };
    const SectionData* FindSectionLocked(std::string_view section) const;
    void NotifyReload();

    mutable std::mutex m_mutex;
    std::vector<SectionData> m_sections;
    std::optional<std::filesystem::path> m_rootOverride;
    std::vector<ReloadListener> m_listeners;
};

// ASCII case-insensitive equality, the comparison of section, key and registry names.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

} // namespace Os
