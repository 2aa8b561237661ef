#pragma once
// The ranking of what to load next after a screen change: the new screen and the screens it
// links to, the screen left and its links at half weight (when the new screen asks for it), and
// the last ten screens of the history (10 for the newest down to 1). An item met twice adds its
// priority to the first one, up to 255.

#include "project/LinkedScreens.h"

#include <cstdint>
#include <vector>

class ScreenHistory;

struct PreloadSources {
    std::uint16_t newId = 0;
    std::vector<PreloadItem> newLinks;
    // Set when the new screen preloads the screen it was reached from and there is one.
    bool withPrevious = false;
    std::uint16_t oldId = 0;
    std::uint8_t previousPriority = 0;
    std::vector<PreloadItem> oldLinks;
};

// Raises the list's item of the same screen and kind by priority / divisor (at most 255) for
// every source item that has one; answers the source items that have none, in their order.
std::vector<PreloadItem> MergePreloadItems(std::vector<PreloadItem>& list, const std::vector<PreloadItem>& source,
                                           unsigned divisor);

// The newest ten screens of the history, newest first, until the first empty entry; a screen met
// again raises its first item instead of adding one.
std::vector<PreloadItem> HistoryPreloadItems(const ScreenHistory& history);

// Highest priority first; equal priorities keep the order in which they were added.
std::vector<PreloadItem> RankPreloadItems(const PreloadSources& sources, const ScreenHistory& history);

// Orders by screen id, then kind: the order in which the screen cache looks items up.
void SortPreloadItemsByKey(std::vector<PreloadItem>& items);
