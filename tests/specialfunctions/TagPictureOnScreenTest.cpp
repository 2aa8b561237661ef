// The tag selection functions and the keyboard switches against the real screen manager: a value
// picture of the shown screen opens its keyboard, the same selection while that keyboard edits the
// picture cancels it, and a switch puts the new keyboard in place of the old for the same value.

#include "controls/keyboards/KeyboardScreenBase.h"
#include "specialfunctions/KeyboardSwitching.h"
#include "specialfunctions/ScreenOperationsOfManager.h"
#include "specialfunctions/TagPictureSelection.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace OnScreenRecords = ProjectWriter::ScreenRecords;

// Calls the functors on a ScreenOperationsOfManager that works on the fixture's manager. The
// constructors first fill the tag registry, then build a project with one screen and one keyboard,
// show the start screen and run a frame step. Run() then makes a call and takes another step,
// because popups open and close only there. The tests look at the result through the top popup and
// through the keyboard target, which tells the picture being edited.
constexpr std::uint32_t kOnScreenShownTag = 17;
constexpr std::uint32_t kOnScreenHiddenTag = 5;
// Run() compares with this id to choose between the keyboard switch and the tag selection.
constexpr std::uint16_t kOnScreenSwitchFunction = 0x0102;
// The id under which the constructor adds the second keyboard, so that the switch finds a screen
// to open.
constexpr std::uint16_t kOnScreenSwitchKeyboard = 65002;

// Tags 1 to 40, the shown one and one no screen shows among them.
class OnScreenTags {
public:
    OnScreenTags()
    {
        // The registry is shared by the process, so tags from an earlier test are removed before
        // the bucket is added.
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, 40);
        // The hidden tag gets a value too. A failed selection is thus due to the screen not
        // showing it and not to a missing tag.
        for (const std::uint32_t id : {kOnScreenShownTag, kOnScreenHiddenTag}) {
            TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(MakeNumericValueS32(3)));
        }
    }
    ~OnScreenTags()
    {
        TagRegistry::DestroyInstance();
        // Calls still waiting would otherwise run in a later test, when the screens they were
        // meant for are gone.
        GuiCallQueue::Instance().Clear();
    }
    // A copy's destructor would destroy the shared registry while the first object still relies on
    // it.
    OnScreenTags(const OnScreenTags&) = delete;
    OnScreenTags& operator=(const OnScreenTags&) = delete;
};

// The order of the bases matters: OnScreenTags is built before ScreensFixture and destroyed after
// it, so the tags exist as long as the screens that show them.
class TagPictureOnScreenTest : public testing::Test, public OnScreenTags, public ScreensTest::ScreensFixture {
protected:
    TagPictureOnScreenTest() : ScreensFixture(1)
    {
        ProjectWriter::ScreenFile screen;
        screen.Settings().rect = {0, 0, ScreensTest::kWidth, ScreensTest::kHeight};
        OnScreenRecords::ValueRecord value;
        value.tagId = kOnScreenShownTag;
        // The screen's only picture, bound to tag 17; nothing on it refers to tag 5.
        screen.Add(OnScreenRecords::ValuePicture({10, 10, 60, 40}, value, false, 2, {{}, {}, {}}));
        project.AddScreenFile(1, std::move(screen));
        ProjectWriter::ScreenFile keyboard;
        keyboard.Settings().rect = {0, 100, 200, 220};
        keyboard.Settings().kind = 6;
        project.AddScreenFile(kOnScreenSwitchKeyboard, std::move(keyboard));
        // Comes after both screen files were added, and the step lets the start screen appear
        // before a test looks for its picture.
        Manager().ShowStartScreen();
        Step();
        operations = std::make_unique<SF::ScreenOperationsOfManager>(Manager());
    }

    // Runs a function as the operator does; the posted work is done by the next frame step.
    std::int32_t Run(std::uint16_t id, std::uint32_t argument)
    {
        const SF::Argument first = SF::Argument::FromValue(SF::Argument::KindWord, argument);
        const SF::Argument second;
        SF::Completion none;
        const SF::Call call{id, first, second, nullptr, -1, SF::ModeOperator, &none};
        // Any id but 0x0102 ends in the selection of a value picture, so a test for another
        // function needs a branch of its own here.
        const std::int32_t answer = id == kOnScreenSwitchFunction
                                        ? SF::NumericKeyboard(operations.get())(call)
                                        : SF::SelectTagPicture(operations.get(), SF::TagPicture::Value)(call);
        Step();
        return answer;
    }
    // Null when no popup is open, and also when the top popup is not a keyboard.
    KeyboardScreenBase* TopKeyboard() { return dynamic_cast<KeyboardScreenBase*>(Manager().GetTopPopup()); }
    SF::ScreenObject* EditedByTop()
    {
        // There is no target without a keyboard, so the null check lets tests ask at any time.
        SF::KeyboardTarget* target = operations->GetKeyboardTarget();
        return target != nullptr ? target->GetEditedObject() : nullptr;
    }

    // Works on the manager of the base class. As a member of the derived class it is destroyed
    // first, while that manager still exists.
    std::unique_ptr<SF::ScreenOperationsOfManager> operations;
};

TEST_F(TagPictureOnScreenTest, SelectingTheShownTagOpensThePicturesKeyboardAndAgainCancelsIt)
{
    SF::ScreenObject* picture = operations->FindTagPicture(SF::TagPicture::Value, kOnScreenShownTag);
    ASSERT_NE(picture, nullptr) << "the shown screen's value picture of the tag";

    // The same call is made three times, and its effect depends on the keyboard: it opens it,
    // cancels it and opens it again, each time with the answer 1.
    EXPECT_EQ(Run(0x00CB, kOnScreenShownTag), 1);
    ASSERT_NE(TopKeyboard(), nullptr);
    EXPECT_EQ(TopKeyboard()->GetId(), 65010u) << "the number keyboard of direct entry";
    EXPECT_EQ(EditedByTop(), picture);
    EXPECT_EQ(operations->FindTagPicture(SF::TagPicture::Value, kOnScreenShownTag), picture)
        << "the keyboard on top does not hide the screen's picture";

    EXPECT_EQ(Run(0x00CB, kOnScreenShownTag), 1);
    EXPECT_EQ(Manager().GetPopupCount(), 0u) << "the keyboard editing the picture is cancelled";

    EXPECT_EQ(Run(0x00CB, kOnScreenShownTag), 1);
    ASSERT_NE(TopKeyboard(), nullptr) << "with the keyboard gone the selection opens it again";
    EXPECT_EQ(EditedByTop(), picture);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(TagPictureOnScreenTest, ATagTheScreenDoesNotShowIsReported)
{
    // The answer is 0 here and no popup opens; the message is the only visible effect.
    EXPECT_EQ(Run(0x00CB, kOnScreenHiddenTag), 0);
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "The selected tag is not available on the current screen");
}

TEST_F(TagPictureOnScreenTest, ASwitchReplacesTheKeyboardForTheSameValue)
{
    ASSERT_EQ(Run(0x00CB, kOnScreenShownTag), 1);
    KeyboardScreenBase* first = TopKeyboard();
    ASSERT_NE(first, nullptr);
    // Picture and value are noted before the switch, because the first keyboard is replaced by it
    // and must not be asked afterwards.
    SF::ScreenObject* picture = EditedByTop();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(first->GetTargetValue(), nullptr);
    // The tag value belongs to the registry and not to the keyboard, so this pointer stays good
    // for the comparison after the switch.
    const TagValue* value = first->GetTargetValue()->GetValue();
    ASSERT_NE(value, nullptr);

    EXPECT_EQ(Run(kOnScreenSwitchFunction, 0), 1);
    KeyboardScreenBase* switched = TopKeyboard();
    ASSERT_NE(switched, nullptr);
    EXPECT_EQ(switched->GetId(), kOnScreenSwitchKeyboard);
    // A count of 2 would mean that the new keyboard was stacked on the old one.
    EXPECT_EQ(Manager().GetPopupCount(), 1u) << "the new keyboard takes the old one's place";
    ASSERT_NE(switched->GetTargetValue(), nullptr);
    EXPECT_EQ(switched->GetTargetValue()->GetValue(), value);
    EXPECT_EQ(EditedByTop(), picture);
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace

// 0x04A7 hands the keyboard a 32-bit value: it arrives whole, also above 2^24 where a float
// would round it.
TEST_F(TagPictureOnScreenTest, AKeyboardValueAbove2To24ArrivesWhole)
{
    ASSERT_EQ(Run(0x00CB, kOnScreenShownTag), 1);
    SF::KeyboardTarget* target = operations->GetKeyboardTarget();
    ASSERT_NE(target, nullptr);
    // 16777217 is 2^24 + 1. A float has 24 significant bits and would round it to 16777216, so the
    // last digit of the edit text shows whether the value went through one.
    target->SetValue(16777217u);
    EXPECT_EQ(TopKeyboard()->GetEditText(), "16777217");
}
