// The date-time text: it formats the clock into its text item, follows the clock's changes while
// its screen is active, skips them while Invisible, and leaves the clock when it is destroyed.

#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/objects/text/TextsTestSupport.h"

#include "objects/text/DateTimeTextObject.h"
#include "objects/text/TextHolder.h"
#include "project/ControlDefaults.h"

#include <gtest/gtest.h>

namespace {

using namespace ObjectsTest;

// Builds the object directly, without a screen file, around a clock that the test sets by hand.
class DateTimeTextTest : public ::testing::Test {
protected:
    // 09:05:00 has single-digit parts, so the expected texts also prove the leading zeros of the
    // pattern.
    DateTimeTextTest()
    {
        clock.SetYear(2026);
        clock.SetMonth(12);
        clock.SetDay(14);
        clock.SetHour(9);
        clock.SetMinute(5);
        clock.SetSecond(0);
    }

    std::unique_ptr<DateTimeTextObject> Make(bool withTextItem)
    {
        ObjectHeader header;
        header.right = 80;
        header.bottom = 20;
        auto object = std::make_unique<DateTimeTextObject>(nullptr, &binder, header, ControlDefaults(), &clock);
        if (withTextItem) {
            object->Common().AddBoundItem(std::make_unique<TextHolder>(
                &object->Common(), object->Common().GetFrameStyle(), TextsTest::MakeTextStyle(TextStyle::FromTextId, 0),
                false));
        }
        // The helper is attached after the text item, so there is an item to take the time that
        // tests expect to see straight after Make().
        object->Common().SetHelper(std::make_unique<DateTimeTextHelper>(*object, "hh:mm:ss", &clock));
        return object;
    }
    static std::string Shown(DateTimeTextObject& object)
    {
        auto* item = dynamic_cast<TextHolder*>(object.Common().LastItemOfPage(0));
        return item == nullptr ? std::string("<none>") : item->GetText();
    }

    // The clock is declared after the two null objects it is built with, so they exist first and
    // outlive it. The objects made by a test are locals and are gone before the binder and the
    // clock.
    TagTable tags;
    RecordingServices services;
    DirectBinder binder;
    KTN::Utility::ClockTagRegistryNull clockTags;
    KTN::Utility::ClockChangeLogNull clockLog;
    KTN::Utility::DateTimeClockModel clock{clockTags, clockLog};
};

TEST_F(DateTimeTextTest, FollowsTheClockOnlyWhileActiveAndVisible)
{
    auto object = Make(true);
    EXPECT_EQ(Shown(*object), "09:05:00") << "formatted when loaded";

    clock.SetMinute(6);
    clock.NotifyObservers();
    EXPECT_EQ(Shown(*object), "09:05:00") << "not registered before its screen is active";

    // Activation registers the object; the following notification brings in the 6 set earlier.
    object->Common().OnScreenActivating();
    clock.NotifyObservers();
    EXPECT_EQ(Shown(*object), "09:06:00");

    object->Invisible = true;
    clock.SetMinute(7);
    clock.NotifyObservers();
    EXPECT_EQ(Shown(*object), "09:06:00") << "an Invisible text is left as it was";
    // Clearing the flag alone is not what the test relies on: the next notification formats the
    // clock's current minute, 7, which was skipped before.
    object->Invisible = false;
    clock.NotifyObservers();
    EXPECT_EQ(Shown(*object), "09:07:00");

    object->Common().OnScreenDeactivated();
    clock.SetMinute(8);
    clock.NotifyObservers();
    EXPECT_EQ(Shown(*object), "09:07:00");
}

// Neither a clock change nor SetText() may fail or create an item when the page holds none.
TEST_F(DateTimeTextTest, WithoutTextItemNothingChanges)
{
    auto object = Make(false);
    object->Common().OnScreenActivating();
    clock.NotifyObservers();
    object->SetText(0, "x");
    EXPECT_EQ(Shown(*object), "<none>");
}

// The second object stays registered, so its new text proves that the notification still ran
// through after the first one was destroyed.
TEST_F(DateTimeTextTest, DestroyedWhileActiveLeavesTheClock)
{
    auto first = Make(true);
    auto second = Make(true);
    first->Common().OnScreenActivating();
    second->Common().OnScreenActivating();
    first.reset(); // its screen was dropped without being deactivated
    clock.SetMinute(30);
    clock.NotifyObservers(); // would reach the deleted object
    EXPECT_EQ(Shown(*second), "09:30:00");
}

} // namespace
