// Entering a tag through the picture of the current screen that shows it (0x00CB for a number,
// 0x00CA for a text): the picture opens its keyboard, a keyboard that edits that very picture is
// cancelled instead, and a tag the screen does not show is reported.

#include "RegistryFixture.h"

#include "controls/keyboards/KeyboardScreenFactory.h"
#include "objects/pictures/PictureObject.h"
#include "platform/kit/CGUICompositeObject.h"
#include "specialfunctions/KeyboardTargetOfScreen.h"
#include "specialfunctions/TagPictureSelection.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "utility/GuiCallQueue.h"

namespace {

using SfTest::Journal;

// Checks the tag selection against the fixture's screens object, with a keyboard screen made by
// the factory. The constructor puts one picture on a display and names it as the picture of tag
// 17. OpenKeyboardOn() opens a keyboard for a chosen picture and makes it known to the screens
// object, and Select() calls the function and returns the journal of that call alone. The entries
// show the path taken: the picture is looked up first, then the keyboard is closed if it edits
// that picture, or else the picture is entered.
constexpr std::int32_t kSelectPx = 0x10000;

class TagPictureSelectionTest : public SfTest::RegistryFixture {
protected:
    // Sizes are scaled by 0x10000 in 32 bits: 800 gives 52428800, and anything above 32767 would
    // overflow.
    TagPictureSelectionTest() : display(nullptr, CGUIRect(0, 0, 800 * kSelectPx, 480 * kSelectPx))
    {
        Build();
        ObjectHeader header;
        header.right = 60;
        header.bottom = 20;
        picture = new ImageObject(&display, nullptr, header);
        display.AddObject(picture);
        screens.picture = picture;
        screens.pictureTag = 17;
    }
    ~TagPictureSelectionTest() override
    {
        // The keyboard uses the display and the value, so it goes first. Clearing the queue after
        // it also drops what its end may have posted.
        keyboard.reset();
        GuiCallQueue::Instance().Clear();
    }

    // A keyboard on top that edits `edited`.
    void OpenKeyboardOn(ScreenObjectCommon* edited)
    {
        // The target refers to the keyboard object, and the screens object gets only a plain
        // pointer to the target. Both therefore have to be renewed together with the keyboard.
        KeyboardScreenFactory::Screen screen;
        screen.parent = &display;
        screen.rect = CGUIRect(0, 0, 200 * kSelectPx, 150 * kSelectPx);
        screen.screenId = 65010;
        keyboard = KeyboardScreenFactory::CreateForValue(screen, &value);
        keyboard->Open(&display, &value, edited, nullptr, nullptr);
        target = std::make_unique<SF::KeyboardTargetOfScreen>(*keyboard);
        screens.realKeyboard = target.get();
        screens.open = true;
    }

    // Runs the function registered under the id; its own answer is kept in lastAnswer.
    Journal Select(std::uint16_t id, std::uint32_t tagId)
    {
        journal.clear();
        const SF::Argument first = SF::Argument::FromValue(SF::Argument::KindWord, tagId);
        const SF::Argument second;
        SF::Completion none;
        const SF::Call call{id, first, second, nullptr, -1, SF::ModeOperator, &none};
        // Only 0x00CB selects a value picture; any other id is treated as the selection of an
        // input picture.
        const SF::TagPicture kind = id == 0x00CB ? SF::TagPicture::Value : SF::TagPicture::Input;
        // Called directly to get the function's own answer. The registry is asked only whether the
        // id is registered.
        lastAnswer = SF::SelectTagPicture(&screens, kind)(call);
        EXPECT_EQ(registry->IsRegistered(id), true);
        return journal;
    }

    CGUICompositeObject display;
    ImageObject* picture = nullptr;
    NumericValue<std::int16_t> shownTag{3};
    // Points to shownTag, which is therefore declared before it and outlives it.
    DisplayableValue value{&shownTag, 0, nullptr, 0, 0};
    std::unique_ptr<KeyboardScreenBase> keyboard;
    std::unique_ptr<SF::KeyboardTargetOfScreen> target;
    // Neither 0 nor 1, so a test cannot mistake the start value for an answer.
    int lastAnswer = -1;
};

TEST_F(TagPictureSelectionTest, TheKeyboardEditingThePictureIsCancelled)
{
    OpenKeyboardOn(&picture->Common());
    ASSERT_EQ(target->GetEditedObject(), picture) << "the keyboard answers the picture it edits";
    // The picture found is the one being edited, so the keyboard is closed and EnterTagPicture
    // must not appear.
    EXPECT_EQ(Select(0x00CB, 17), (Journal{"FindValuePicture(17)", "CloseKeyboard(0,0x0484,65535)"}));
    EXPECT_EQ(lastAnswer, 1);
    // The other id is used this time; the same picture is found, and as no keyboard is open any
    // more it is entered.
    EXPECT_EQ(Select(0x00CA, 17), (Journal{"FindInputPicture(17)", "EnterTagPicture"}))
        << "with the keyboard closed the next selection opens it again";
}

TEST_F(TagPictureSelectionTest, AnotherPictureOrAnEndedEntryOpensThePicturesKeyboard)
{
    ObjectHeader header;
    auto* other = new ImageObject(&display, nullptr, header);
    display.AddObject(other);
    // A keyboard is open but edits a different picture, so it is not cancelled and the selected
    // picture is entered.
    OpenKeyboardOn(&other->Common());
    EXPECT_EQ(Select(0x00CB, 17), (Journal{"FindValuePicture(17)", "EnterTagPicture"}));
    EXPECT_EQ(lastAnswer, 1);

    keyboard->EndEntry();
    // Opened on the selected picture itself and then ended. If an ended entry still counted, the
    // next selection would close the keyboard instead of entering the picture.
    keyboard->Open(&display, &value, &picture->Common(), nullptr, nullptr);
    keyboard->EndEntry();
    EXPECT_EQ(target->GetEditedObject(), nullptr) << "an ended entry edits nothing";
    EXPECT_EQ(Select(0x00CB, 17), (Journal{"FindValuePicture(17)", "EnterTagPicture"}));
}

TEST_F(TagPictureSelectionTest, ATagTheScreenDoesNotShowIsReported)
{
    // The journal holds the lookup alone: for tag 5 there is no picture, so nothing is entered or
    // closed.
    EXPECT_EQ(Select(0x00CA, 5), (Journal{"FindInputPicture(5)"}));
    EXPECT_EQ(lastAnswer, 0);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "The selected tag is not available on the current screen");
}

} // namespace
