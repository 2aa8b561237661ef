/*
 * Implements the two brightness stores, one in memory and one on a sysfs folder. Both cap a
 * written value at their maximum. Open checks a folder before it builds a store, and FindFirst
 * tries Open on each entry of a class folder until one succeeds.
 */
#include "platform/hwservices/BacklightStore.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace HwApi::detail {

namespace {

std::optional<uint32_t> ReadNumber(const std::filesystem::path& file) {
    std::ifstream in(file);
    unsigned long value = 0;
    if (!(in >> value) || value > 0xFFFFFFFFul) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

bool MemoryBacklight::WriteRaw(uint32_t raw) {
    m_raw = std::min(raw, m_maximum);
    return true;
}

std::unique_ptr<SysfsBacklight> SysfsBacklight::Open(const std::filesystem::path& folder) {
    const std::optional<uint32_t> maximum = ReadNumber(folder / "max_brightness");
    // A maximum of 0 is refused because DeviceModel divides by it.
    if (!maximum || *maximum == 0 || !ReadNumber(folder / "brightness")) {
        return nullptr;
    }
    if (::access((folder / "brightness").c_str(), W_OK) != 0) {
        return nullptr;
    }
    return std::unique_ptr<SysfsBacklight>(new SysfsBacklight(folder, *maximum));
}

std::unique_ptr<SysfsBacklight> SysfsBacklight::FindFirst(const std::filesystem::path& classFolder) {
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    // A missing class folder sets the error code instead of throwing, so the loop is skipped and
    // the result is null.
    for (std::filesystem::directory_iterator it(classFolder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the choice repeatable.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        if (auto store = Open(entry)) {
            return store;
        }
    }
    return nullptr;
}

std::optional<uint32_t> SysfsBacklight::ReadRaw() const {
    return ReadNumber(m_folder / "brightness");
}

bool SysfsBacklight::WriteRaw(uint32_t raw) {
    std::ofstream out(m_folder / "brightness");
    out << std::min(raw, m_maximum) << '\n';
    // Flushed before the stream is tested, because a refused write shows only when the buffer
    // reaches the file.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace HwApi::detail
