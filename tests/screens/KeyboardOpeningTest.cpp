// The screen manager reads keyboards with the keyboard screens' own reader: a keyboard opened
// from its file is a keyboard screen on top of the pop-up stack, its keys read in the compact
// form, and the GUI commands reach it.

#include "controls/keyboards/KeyboardScreenBase.h"
#include "tests/screens/PopupTestSupport.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

constexpr std::uint16_t kOpeningKeyboard = 65150;

class KeyboardOpeningTest : public testing::Test, public ScreensFixture {
protected:
    KeyboardOpeningTest() : ScreensFixture(1)
    {
        project.AddScreen(1);
        ProjectWriter::ScreenFile file;
        file.Settings().rect = {0, 0, 200, 120};
        file.Settings().kind = 6;
        ProjectWriter::ScreenRecords::ButtonRecord key;
        key.functionId = 1190;
        key.argument1 = '7';
        file.Add(ProjectWriter::ScreenRecords::Button({10, 10, 60, 40}, key, 0, {}));
        project.AddScreenFile(kOpeningKeyboard, std::move(file));
        Manager().ShowStartScreen();
    }

    KeyboardScreenBase* TopKeyboard()
    {
        return dynamic_cast<KeyboardScreenBase*>(Manager().GetTopPopup());
    }
};

TEST_F(KeyboardOpeningTest, AKeyboardFileOpensAsAKeyboardScreenWithItsKeys)
{
    Manager().OpenKeyboardWithDefaults(kOpeningKeyboard, nullptr, nullptr, nullptr);
    KeyboardScreenBase* keyboard = TopKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetId(), kOpeningKeyboard);
    EXPECT_EQ(keyboard->GetNumberOfChildren(), 1u) << "the key of the file";
    EXPECT_EQ(Manager().GetTopKeyboard(), keyboard);

    Manager().CloseKeyboard(false, 1156, 0xFFFF);
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
}

TEST_F(KeyboardOpeningTest, OnlyObjectsOfTheShownScreensCountAsInside)
{
    CGUIObject* outside = new CGUIObject(&root, 0, 0, 10 * 65536, 10 * 65536);
    EXPECT_FALSE(Manager().IsClickableInside(outside));
    EXPECT_FALSE(Manager().IsClickableInside(nullptr));
    // The start screen's own objects are drawn shapes, not clickable ones.
    ASSERT_NE(Manager().GetCurrentScreen(), nullptr);
    ASSERT_GT(Manager().GetCurrentScreen()->GetNumberOfChildren(), 0u);
    EXPECT_FALSE(Manager().IsClickableInside(Manager().GetCurrentScreen()->GetChild(0)));
}

} // namespace
