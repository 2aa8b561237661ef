#pragma once
// Where the fake device keeps the backlight's brightness: the Linux backlight class of the
// machine when one of its entries may be written, else a number in memory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace HwApi::detail {

class BacklightStore {
public:
    virtual ~BacklightStore() = default;
    // The brightness that means full light; 0 when unknown.
    virtual uint32_t Maximum() const = 0;
    virtual std::optional<uint32_t> ReadRaw() const = 0;
    virtual bool WriteRaw(uint32_t raw) = 0;
    virtual bool IsSysfs() const = 0;
};

class MemoryBacklight final : public BacklightStore {
public:
    explicit MemoryBacklight(uint32_t maximum) : m_maximum(maximum), m_raw(maximum) {}
    uint32_t Maximum() const override { return m_maximum; }
    std::optional<uint32_t> ReadRaw() const override { return m_raw; }
    bool WriteRaw(uint32_t raw) override;
    bool IsSysfs() const override { return false; }

private:
    uint32_t m_maximum;
    uint32_t m_raw;
};

// One entry of /sys/class/backlight: the files "brightness" and "max_brightness".
class SysfsBacklight final : public BacklightStore {
public:
    // Nothing when the files cannot be read, the maximum is 0 or "brightness" is not writable.
    static std::unique_ptr<SysfsBacklight> Open(const std::filesystem::path& folder);
    // The first usable entry below `classFolder` in name order.
    static std::unique_ptr<SysfsBacklight> FindFirst(const std::filesystem::path& classFolder);

    uint32_t Maximum() const override { return m_maximum; }
    std::optional<uint32_t> ReadRaw() const override;
    bool WriteRaw(uint32_t raw) override;
    bool IsSysfs() const override { return true; }

private:
    SysfsBacklight(std::filesystem::path folder, uint32_t maximum) : m_folder(std::move(folder)), m_maximum(maximum) {}

    std::filesystem::path m_folder;
    uint32_t m_maximum;
};

} // namespace HwApi::detail
