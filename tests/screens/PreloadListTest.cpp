// The preload ranking: the new screen first, its links as they are, the left screen and its links
// at half weight when the new screen asks for it, the history's newest ten at 10 down to 1; an item
// met again adds to the first one, up to 255.

#include "screens/PreloadList.h"
#include "screens/ScreenHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ranks preload items from literal sources and a history filled by pushes, then compares the whole
// result, order included, with the expected list. Both lists are turned into text first, so a
// failure prints readable items. The helpers fix the new screen's id at 1 and the left screen's at
// 2, which is why each table row begins with screen 1 at 255. In each row the priorities do not
// rise from one item to the next.
struct RankCase {
    std::string name;
    PreloadSources sources;
    std::vector<std::uint16_t> historyPushes;
    std::vector<PreloadItem> expected;
};

PreloadSources RankNew(std::vector<PreloadItem> links)
{
    PreloadSources sources;
    sources.newId = 1;
    sources.newLinks = std::move(links);
    return sources;
}

PreloadSources RankWithPrevious(std::vector<PreloadItem> links, std::uint8_t previousPriority,
                                std::vector<PreloadItem> oldLinks, bool withPrevious = true)
{
    PreloadSources sources = RankNew(std::move(links));
    sources.withPrevious = withPrevious;
    sources.oldId = 2;
    sources.previousPriority = previousPriority;
    sources.oldLinks = std::move(oldLinks);
    return sources;
}

// An item with screen 4, kind 3 and priority 11 becomes "4/3:11 ".
std::string RankText(const std::vector<PreloadItem>& items)
{
    std::string text;
    for (const PreloadItem& item : items) {
        text += std::to_string(item.screenId) + "/" + std::to_string(item.kind) + ":" + std::to_string(item.priority) + " ";
    }
    return text;
}

} // namespace

TEST(PreloadListTest, RankingMergesTheSourcesWithTheirWeights)
{
    constexpr std::uint8_t M = PreloadItem::kMainScreen;
    // The newest history entry adds 10, so 250 + 10 stops at 255. Pushing 5, 6, 5 gives 5 the sum
    // 10 + 8 and 6 the 9 between. Halves round down: 101 counts 50, and 9 added to 7 gives 7 + 4 =
    // 11. Screen 4 with kind 5 stays apart from screen 4 with kind 3.
    const std::vector<RankCase> cases = {
        {"a link also in the history sums, capped at 255", RankNew({{2, M, 250}}), {2}, {{1, M, 255}, {2, M, 255}}},
        {"ten history entries give 10 down to 1, older ones are not read",
         RankNew({}),
         {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22},
         {{1, M, 255}, {22, M, 10}, {21, M, 9}, {20, M, 8}, {19, M, 7}, {18, M, 6}, {17, M, 5}, {16, M, 4},
          {15, M, 3}, {14, M, 2}, {13, M, 1}}},
        {"an empty history adds nothing", RankNew({{3, M, 4}}), {}, {{1, M, 255}, {3, M, 4}}},
        {"a screen twice in the history raises its first item", RankNew({}), {5, 6, 5},
         {{1, M, 255}, {5, M, 18}, {6, M, 9}}},
        {"the left screen's link to the new one keeps it at 255, its other links count half",
         RankWithPrevious({}, 40, {{1, M, 200}, {3, M, 101}}), {}, {{1, M, 255}, {3, M, 50}, {2, M, 40}}},
        {"half of a left screen's link adds to the same link of the new one; keyboards by kind",
         RankWithPrevious({{3, M, 20}, {4, 3, 7}}, 30, {{3, M, 21}, {4, 3, 9}, {4, 5, 9}}), {},
         {{1, M, 255}, {3, M, 30}, {2, M, 30}, {4, 3, 11}, {4, 5, 4}}},
        {"the left screen counts only when the new one asks for it",
         RankWithPrevious({{3, M, 20}}, 30, {{3, M, 21}, {7, M, 90}}, false), {}, {{1, M, 255}, {3, M, 20}}},
    };
    for (const RankCase& c : cases) {
        ScreenHistory history;
        for (std::uint16_t id : c.historyPushes) {
            history.Push(id);
        }
        EXPECT_EQ(RankText(RankPreloadItems(c.sources, history)), RankText(c.expected)) << c.name;
    }
}

TEST(PreloadListTest, HistoryIsReadBackwardsAcrossTheRingsEnd)
{
    ScreenHistory history;
    for (std::uint16_t i = 0; i < ScreenHistory::kSize + 2; ++i) {
        history.Push(static_cast<std::int32_t>(i % 3)); // 0, 1, 2, 0, ... ending with 101 % 3 = 2
    }
    // The ring holds 100 entries and 102 were pushed, so the ten newest lie on both sides of its
    // end. Read backwards they are 2, 1, 0, 2, 1, 0, 2, 1, 0, 2 with weights 10 down to 1.
    ASSERT_EQ(history.GetPosition(), 2);
    EXPECT_EQ(RankText(HistoryPreloadItems(history)), RankText({{2, 255, 10 + 7 + 4 + 1}, {1, 255, 9 + 6 + 3}, {0, 255, 8 + 5 + 2}}));
}
