// The PLC's screen changes reach the screen manager only while it offers them; before and after,
// the PLC learns that the change was not made.

#include "project/RuntimePanelActions.h"

#include "factory/FactoryVRN.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectRoot.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// The requests 3, 4, 9 and 5 run through the states before, during and after the offer. Just 4 and
// 9 reach the offered function, and the refusal of 9 comes back to the asker like a refusal for
// want of an offer.
TEST(RuntimePanelActionsTest, ScreenChangesGoToTheOfferAndAreRefusedWithoutOne)
{
    RuntimePanelActions actions;
    std::vector<std::optional<bool>> answers;
    const auto ask = [&](std::uint16_t id) {
        // The empty slot stays nullopt if no answer comes, which the final comparison would show.
        // The callback keeps an index because a reference into the vector would dangle once it
        // grows.
        answers.emplace_back();
        const std::size_t slot = answers.size() - 1;
        actions.ChangeScreen(id, [&answers, slot](bool changed) { answers[slot] = changed; });
    };

    ask(3);
    std::vector<std::uint16_t> offered;
    actions.OfferScreenChanges([&](std::uint16_t id, std::function<void(bool)> done) {
        offered.push_back(id);
        done(id != 9);
    });
    ask(4);
    ask(9);
    // An empty function takes the offer back, so 5 is answered false and is not recorded in
    // offered.
    actions.OfferScreenChanges({});
    ask(5);

    EXPECT_EQ(offered, (std::vector<std::uint16_t>{4, 9}));
    EXPECT_EQ(answers, (std::vector<std::optional<bool>>{false, true, false, false}));
}

TEST(RuntimePanelActionsTest, TheErrorRefreshMakesTheRootsAlarmServicePublish)
{
    class CountingAlarms : public Alarm::ServiceNull {
    public:
        void Publish() override { ++published; }
        int published = 0;
    };
    uint32_t word = 0;
    ProjectRoot root(false, false, false, false, Factory::VRN::Create(0), nullptr, nullptr, nullptr, &word);
    root.GetPanelActions().RefreshAlarms(); // no service yet: nothing
    auto alarms = std::make_shared<CountingAlarms>();
    root.SetAlarmService(alarms);
    root.GetPanelActions().RefreshAlarms();
    EXPECT_EQ(alarms->published, 1);
    // The test keeps its own shared pointer, so the count can still be read after the root has let
    // the service go.
    root.SetAlarmService(nullptr);
    root.GetPanelActions().RefreshAlarms();
    EXPECT_EQ(alarms->published, 1);
}
