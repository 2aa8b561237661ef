#pragma once
// The screens a main screen can reach, with their preload priorities, as the project's companion
// file (".spf") lists them: the screen name table gives each main screen's count and position
// there, and each entry is a 4-byte PreloadItem.

#include <cstdint>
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

// The linked screens of screenId from the companion file at companionPath; false when the file
// cannot be opened, its header is not a prefetch header, the screen has no entry or its entries
// lie outside the file.
bool ReadLinkedScreens(const std::string& companionPath, const ScreenNameTable& names, std::uint16_t screenId,
                       const PreloadLimits& limits, LinkedScreens& result);
