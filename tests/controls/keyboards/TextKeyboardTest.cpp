// The text keyboards: the alpha keyboard edits at a cursor, the numeric keyboard shifts digits in
// behind the decimals, clamps to the limits and refuses minutes past 59.

#include "KeyboardTestSupport.h"

#include "communication/CommunicationDirectory.h"
#include "controls/keyboards/TextKeyboardScreens.h"
#include "tags/StringTagValue.h"
#include "tests/fixtures/files/MessageRecorder.h"

#include <string>

namespace {

using namespace KeyboardTest;

class TextKeyboardTest : public KeyboardFixture {
protected:
    TextKeyboardTest()
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    ~TextKeyboardTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }

    TextKeyboardScreenBase& OpenText(std::uint16_t code, TagValue& tag, std::uint8_t kind = 0, std::uint8_t decimals = 0)
    {
        formats = DecimalsTable(decimals);
        target = std::make_unique<DisplayableValue>(&tag, kind, decimals > 0 ? formats.get() : nullptr, 0, 0);
        KeyboardScreenFactory::Screen screen;
        screen.parent = &display;
        screen.rect = CGUIRect(0, 0, 200 * kPx, 150 * kPx);
        screen.screenId = code;
        screen.kind = 6;
        keyboard = CreateTextKeyboard(screen, code, target.get());
        keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
        keyboard->ReloadFromTarget();
        return dynamic_cast<TextKeyboardScreenBase&>(*keyboard);
    }

    TestSupport::MessageRecorder messages;
};

TEST_F(TextKeyboardTest, AlphaKeyboardEditsAtTheCursor)
{
    StringTagValue text(16, DataModel::StrEncoding::Utf8);
    TextKeyboardScreenBase& alpha = OpenText(65200, text);
    Type("abcd");
    EXPECT_EQ(Shown(), "abcd");
    EXPECT_EQ(alpha.GetCursor(), 4u);
    EXPECT_EQ(alpha.CursorNext(), 4u) << "at the end it stays at the end";
    alpha.MoveCursor(1225);
    alpha.MoveCursor(1225);
    Type("\b");
    EXPECT_EQ(Shown(), "acd") << "the character before the cursor goes";
    Type("x");
    EXPECT_EQ(Shown(), "axcd");
    keyboard->ToggleSign();
    EXPECT_EQ(Shown(), "ax-cd") << "the sign key types a minus";
    ASSERT_TRUE(keyboard->Accept(true));
    EXPECT_EQ(text.ToString(), "ax-cd");
}

TEST_F(TextKeyboardTest, NumericKeyboardShiftsDigitsAndClamps)
{
    TextKeyboardScreenBase& numeric = OpenText(65001, MakeTag<double>(0.0, -5.0, 5.0), 0, 2);
    Type("123");
    EXPECT_EQ(Shown(), "1.23");
    Type("\b");
    EXPECT_EQ(Shown(), "0.12");
    Type("5");
    EXPECT_EQ(Shown(), "1.25");
    Type("0");
    EXPECT_EQ(Shown(), "12.50");
    EXPECT_EQ(numeric.AcceptEntry(true), AcceptOutcome::Clamped);
    EXPECT_EQ(Shown(), "5.00");
    EXPECT_TRUE(numeric.Accept(true));
    EXPECT_DOUBLE_EQ(ownedTags.back()->AsDouble(), 5.0);
}

TEST_F(TextKeyboardTest, NumericKeyboardRefusesMinutesPast59)
{
    NumericValue<std::int32_t>& tag = MakeTag<std::int32_t>(0, 0, 9999);
    OpenText(65001, tag, 5);
    Type("175");
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Refused);
    EXPECT_EQ(tag.GetValue(), 0);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

} // namespace
