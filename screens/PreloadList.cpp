/*
 * Builds the ranked list of what to load next. RankPreloadItems starts with the new screen and its
 * links, then passes each further source through MergePreloadItems, which raises items already
 * listed and returns the rest to be appended. HistoryPreloadItems supplies the last source, and a
 * stable sort by priority ends the ranking. SortPreloadItemsByKey gives the other order, the one
 * ScreenCache::SetPreloadList needs for its binary search.
 */
#include "screens/PreloadList.h"

#include "screens/ScreenHistory.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr unsigned kPreloadSaturation = 255;
constexpr unsigned kHistoryDepth = 10;

// The sum is formed as unsigned and limited before it is narrowed: 250 + 10 gives 255, where eight
// bits alone would wrap to 4.
std::uint8_t RaisedPriority(std::uint8_t priority, unsigned add)
{
    return static_cast<std::uint8_t>(std::min(kPreloadSaturation, priority + add));
}

void AppendItems(std::vector<PreloadItem>& list, const std::vector<PreloadItem>& items)
{
    list.insert(list.end(), items.begin(), items.end());
}

} // namespace

// The divisor must not be 0. Items are compared with list only, so two equal source items that
// list lacks are both returned.
std::vector<PreloadItem> MergePreloadItems(std::vector<PreloadItem>& list, const std::vector<PreloadItem>& source,
                                           unsigned divisor)
{
    std::vector<PreloadItem> left;
    for (const PreloadItem& item : source) {
        const auto same = std::find_if(list.begin(), list.end(), [&item](const PreloadItem& present) {
            return present.screenId == item.screenId && present.kind == item.kind;
        });
        if (same == list.end()) {
            left.push_back(item);
        } else {
            same->priority = RaisedPriority(same->priority, item.priority / divisor);
        }
    }
    return left;
}

std::vector<PreloadItem> HistoryPreloadItems(const ScreenHistory& history)
{
    std::vector<PreloadItem> items;
    std::uint16_t slot = history.GetPosition();
    for (unsigned i = 0; i < kHistoryDepth; ++i) {
        // Steps back before reading, so the walk begins at the slot before the current position;
        // slot 0 wraps to the last one.
        slot = static_cast<std::uint16_t>(slot == 0 ? ScreenHistory::kSize - 1 : slot - 1);
        const std::uint16_t id = history.GetEntry(slot);
        if (id == ScreenHistory::kEmpty) {
            break;
        }
        // Runs from 10 for the first slot down to 1 for the tenth. A screen met at i = 0 and again
        // at i = 3 ends with 10 + 7 = 17.
        const auto weight = static_cast<std::uint8_t>(kHistoryDepth - i);
        const auto same =
            std::find_if(items.begin(), items.end(), [id](const PreloadItem& item) { return item.screenId == id; });
        if (same == items.end()) {
            items.push_back({id, PreloadItem::kMainScreen, weight});
        } else {
            same->priority = RaisedPriority(same->priority, weight);
        }
    }
    return items;
}

std::vector<PreloadItem> RankPreloadItems(const PreloadSources& sources, const ScreenHistory& history)
{
    // Starts at the highest priority and as the first element, so the stable sort keeps the new
    // screen in front even when another item reaches 255.
    std::vector<PreloadItem> list{{sources.newId, PreloadItem::kMainScreen, 255}};
    AppendItems(list, sources.newLinks);
    if (sources.withPrevious) {
        AppendItems(list, MergePreloadItems(list, {{sources.oldId, PreloadItem::kMainScreen, sources.previousPriority}}, 1));
        // Links already listed are raised by half inside the merge, and the loop below halves
        // those returned. A priority of 81 counts as 40 either way.
        std::vector<PreloadItem> halved = MergePreloadItems(list, sources.oldLinks, 2);
        for (PreloadItem& item : halved) {
            item.priority = static_cast<std::uint8_t>(item.priority >> 1);
        }
        AppendItems(list, halved);
    }
    AppendItems(list, MergePreloadItems(list, HistoryPreloadItems(history), 1));
    std::stable_sort(list.begin(), list.end(),
                     [](const PreloadItem& a, const PreloadItem& b) { return a.priority > b.priority; });
    return list;
}

void SortPreloadItemsByKey(std::vector<PreloadItem>& items)
{
    // Must stay the same order as the comparison in ScreenCache::SetPreloadList; otherwise its
    // search could miss items that are listed.
    std::sort(items.begin(), items.end(), [](const PreloadItem& a, const PreloadItem& b) {
        return std::tie(a.screenId, a.kind) < std::tie(b.screenId, b.kind);
    });
}
