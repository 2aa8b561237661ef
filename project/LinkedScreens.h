#pragma once
// The screens a main screen can reach, with their preload priorities, as the project's companion
// file (".spf") lists them: the screen name table gives each main screen's count and position
// there, and each entry is a 4-byte PreloadItem.

#include "shell/ProjectStream.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ScreenNameTable;

struct PreloadItem {
    static constexpr std::uint8_t kMainScreen = 255;

    std::uint16_t screenId = 0;
    // 255 a main screen, else the value type code of the value a keyboard edits.
    std::uint8_t kind = 0;
    std::uint8_t priority = 0;
    bool operator==(const PreloadItem&) const = default;
};

struct LinkedScreens {
    // Set when the list starts with the marker entry: the priority with which the screen shown
    // before this one is preloaded (0: not preloaded).
    std::optional<std::uint8_t> previousPriority;
    std::vector<PreloadItem> items;
};

struct PreloadLimits {
    bool enabled = true;
    // At most this many entries are taken; -1 takes all. A screen keeps at most 255.
    int maximum = -1;
};

// The project's companion file, read the first time a main screen asks for its linked screens and
// kept in memory after that: every main screen read asks, and the file does not change while the
// project runs. Safe to share between threads.
class PrefetchFile {
public:
    explicit PrefetchFile(std::string path);
    PrefetchFile(const PrefetchFile&) = delete;
    PrefetchFile& operator=(const PrefetchFile&) = delete;

    const std::string& Path() const { return m_path; }

    // The linked screens of screenId; false when the file cannot be opened, its header is not a
    // prefetch header, the screen has no entry or its entries lie outside the file.
    bool ReadLinkedScreens(const ScreenNameTable& names, std::uint16_t screenId, const PreloadLimits& limits,
                           LinkedScreens& result);

private:
    bool EnsureRead();

    const std::string m_path;
    std::mutex m_mutex;
    bool m_tried = false;
    bool m_usable = false;
    ProjectStream m_stream;
};
