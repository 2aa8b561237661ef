// The text keyboards: the alpha keyboard edits at a cursor, the numeric keyboard shifts digits in
// behind the decimals, clamps to the limits and refuses minutes past 59.

#include "KeyboardTestSupport.h"

#include "communication/CommunicationDirectory.h"
#include "controls/keyboards/TextKeyboardScreens.h"
#include "tags/StringTagValue.h"
#include "tests/fixtures/files/MessageRecorder.h"

#include <string>
#include <vector>

namespace {

using namespace KeyboardTest;

// Each test opens a real keyboard through the factory, sends it keys and compares the shown text,
// the tag and the recorded messages. The write helper sits in a singleton, so the destructor sets
// it back to null; otherwise it would outlive the test that installed it.
class TextKeyboardTest : public KeyboardFixture {
protected:
    TextKeyboardTest()
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    ~TextKeyboardTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }

    // The code picks the keyboard: the tests here use 65200 for free text and 65001 for numbers.
    // The tag is held by address, so it must outlive the opened keyboard. The cast is to a
    // reference, so a factory result of another class throws std::bad_cast instead of giving a
    // null.
    TextKeyboardScreenBase& OpenText(std::uint16_t code, TagValue& tag, std::uint8_t kind = 0, std::uint8_t decimals = 0)
    {
        formats = DecimalsTable(decimals);
        // The target takes a raw pointer into `formats`, which is why the table is a fixture
        // member and is built first. Without decimals the target gets no table at all.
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

// After "abcd" the cursor is at 4, and the two moves bring it to 2, behind the b. Backspace takes
// the b (cursor 1), x goes in behind the a (cursor 2), and the minus lands at 2: "ax-cd".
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

// With two decimals the digits 1, 2, 3 show 0.01, 0.12 and 1.23; backspace shifts back to 0.12.
// Then 5 gives 1.25 and 0 gives 12.50, above the maximum of 5.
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
    // The clamping call left the limit on show; this second accept takes the shown 5.00 and writes
    // it to the tag.
    EXPECT_TRUE(numeric.Accept(true));
    EXPECT_DOUBLE_EQ(ownedTags.back()->AsDouble(), 5.0);
}

TEST_F(TextKeyboardTest, NumericKeyboardReportsAPointOnlyWhereThereAreNoDecimals)
{
    OpenText(65001, MakeTag<double>(0.0, -100.0, 100.0), 0, 1);
    Type("12.5");
    EXPECT_EQ(Shown(), "12.5") << "the digits shift in behind the decimal";
    EXPECT_TRUE(messages.Texts().empty());
    // An integer tag without a decimals table has no place for a point, so the key is refused with
    // one message and the digits typed before it stay.
    OpenText(65001, MakeTag<std::int16_t>(0, -1000, 1000));
    Type("12.");
    EXPECT_EQ(Shown(), "12");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"A decimal point cannot be entered for this value"});
}

// A trailing zero past the last decimal is dropped silently ("12.50"), but a digit that would
// change the value is reported ("7.25"). Backspace behind a point removes the point, and the
// digits count as shifted in again: "12." becomes 1.2. A refused letter leaves its neighbours:
// "1e3" is 13 shifted, so 1.3.
TEST_F(TextKeyboardTest, NumericKeyboardHonoursATypedPointAndReportsWhatItRefuses)
{
    struct Case {
        const char* keys;
        const char* shown;
        std::size_t reports;
    };
    const Case cases[] = {
        {"12.50", "12.5", 0}, {"7.25", "7.2", 1}, {".5", "0.5", 0}, {"1..5", "1.5", 1},
        {"12.5\b", "12.0", 0}, {"12.\b", "1.2", 0}, {"1e3", "1.3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The recorder collects over the whole test, so each case is judged by the messages it
        // added.
        const std::size_t before = messages.Texts().size();
        OpenText(65001, MakeTag<double>(0.0, -100.0, 100.0), 0, 1);
        Type(c.keys);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(messages.Texts().size() - before, c.reports);
    }
    OpenText(65001, MakeTag<std::int16_t>(0, 0, 100));
    Type("160");
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Clamped);
    EXPECT_EQ(messages.Texts().back(), "The value entered is outside its limits: the nearest limit is shown");
}

// 175 is within the tag's limits of 0 to 9999, so the refusal comes from the last two digits, 75,
// being read as minutes. Unlike clamping, a refusal leaves the tag at its old value.
TEST_F(TextKeyboardTest, NumericKeyboardRefusesMinutesPast59)
{
    NumericValue<std::int32_t>& tag = MakeTag<std::int32_t>(0, 0, 9999);
    OpenText(65001, tag, 5);
    Type("175");
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Refused);
    EXPECT_EQ(tag.GetValue(), 0);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

// Room in a string tag is counted as the tag stores its text: bytes of its own encoding. A
// character that would not fit whole is refused, never cut in half or cut off the end later.
struct StringRoomCase {
    const char* name;
    DataModel::StrEncoding::Type encoding;
    std::uint16_t size;
    // One element is one key press, even for a character that takes two units in UTF-16.
    std::u32string keys;
    const char* kept;
};

TEST_F(TextKeyboardTest, TypedCharactersMustFitTheTagInItsEncoding)
{
    using DataModel::StrEncoding::Iso8859_1;
    using DataModel::StrEncoding::Utf16LE;
    using DataModel::StrEncoding::Utf8;
    const StringRoomCase cases[] = {
        {"utf-8 takes a two-byte character that fits", Utf8, 4, U"ab\u00e9c", "ab\u00e9"},
        {"utf-8 refuses a two-byte character in one byte", Utf8, 4, U"abc\u00e9", "abc"},
        {"utf-16 counts two bytes a unit", Utf16LE, 4, U"abc", "ab"},
        {"utf-16 needs four bytes for a pair", Utf16LE, 6, U"a\U0001D11Eb", "a\U0001D11E"},
        {"utf-16 refuses half a pair", Utf16LE, 4, U"a\U0001D11E", "a"},
        {"latin-1 keeps accents in one byte", Iso8859_1, 3, U"\u00e9\u00e8\u00e0e", "\u00e9\u00e8\u00e0"},
        {"latin-1 refuses what it cannot encode", Iso8859_1, 8, U"a\u20acb", "ab"},
    };
    for (const StringRoomCase& c : cases) {
        for (std::uint16_t code : {std::uint16_t{65200}, std::uint16_t{0}}) {
            SCOPED_TRACE(std::string(c.name) + (code == 0 ? " (typed keyboard)" : " (text keyboard)"));
            StringTagValue tag(c.size, c.encoding);
            if (code == 0) {
                OpenOn(tag);
            } else {
                OpenText(code, tag);
            }
            for (char32_t ch : c.keys) {
                keyboard->EnterCharacter(ch);
            }
            EXPECT_EQ(Shown(), c.kept);
            ASSERT_TRUE(keyboard->Accept(true));
            EXPECT_EQ(tag.ToString(), c.kept);
            // The tag is local to this pass while the keyboard is a fixture member, so the
            // keyboard has to go first.
            keyboard.reset();
        }
    }
}

// A plain cut at four bytes would keep half of the two-byte last character, so the text ends one
// byte short of the room. In UTF-16 the same four bytes hold two letters.
TEST_F(TextKeyboardTest, AWholeTextIsCutToTheTagWithoutSplittingACharacter)
{
    StringTagValue narrow(4, DataModel::StrEncoding::Utf8);
    OpenText(65200, narrow).SetString("abc\u00e9");
    EXPECT_EQ(Shown(), "abc") << "the last character would not fit whole";
    keyboard.reset();
    StringTagValue wide(4, DataModel::StrEncoding::Utf16LE);
    OpenOn(wide);
    keyboard->SetString("abc");
    EXPECT_EQ(Shown(), "ab");
    keyboard.reset();
}

} // namespace
