// Hardware keys become the special functions of the on-screen keys, by keyboard family and code;
// the keyboard code follows from the screen id or the kind; the factory picks the class by type.

#include "KeyboardTestSupport.h"

#include "tests/fixtures/files/MessageRecorder.h"

#include "controls/keyboards/EntryText.h"
#include "controls/keyboards/HardwareKeys.h"
#include "controls/keyboards/KeyboardCodes.h"
#include "controls/keyboards/TextKeyboardScreens.h"
#include "gui/SpecialFunctionsAbs.h"
#include "tags/StringTagValue.h"

#include <optional>
#include <vector>

namespace {

using namespace KeyboardTest;
using Keyboards::KeyFamily;

// One hardware character with the keyboard it is typed on, and the special function it should
// become. The code and the screen kind are separate inputs because Enter can depend on the kind
// while minus and letters depend on the code.
struct KeyCase {
    const char* name;
    KeyFamily family;
    std::uint16_t code;
    std::uint16_t screenKind;
    char32_t ch;
    // A value registered for the Enter key. When present it replaces both results: the function
    // becomes 1195 and the argument is the value, so with 7 the row expects 1195 and 7 instead of
    // 1166 and 13.
    std::optional<std::uint16_t> enterValue;
    std::optional<std::uint16_t> function; // none: swallowed
    std::uint32_t argument;
};

// The same character takes different routes by family. On code 65002 a minus is the sign function
// 1052 for the typed family but the plain character 1196 for the text family, and on a kind-6
// screen Enter gives 1166 for both of these but 1155 for numeric text.
TEST(HardwareKeysTest, CharactersBecomeSpecialFunctionsPerFamily)
{
    // Fills the argument column of swallowed rows. It is never compared, because the argument is
    // checked only when a call came back.
    const std::uint16_t none = 0;
    // The argument of a character is its UTF-8 bytes packed into one word with the first byte
    // lowest. U+00E4 is C3 A4 in UTF-8, so the word is 0xA4C3.
    const KeyCase cases[] = {
        {"typed: backspace", KeyFamily::Typed, 65200, 3, 8, std::nullopt, 1157, 8},
        {"typed: escape", KeyFamily::Typed, 65200, 3, 27, std::nullopt, 1156, 27},
        {"typed: enter", KeyFamily::Typed, 65200, 3, 13, std::nullopt, 1155, 13},
        {"typed: enter on a kind-6 screen", KeyFamily::Typed, 6, 6, 13, std::nullopt, 1166, 13},
        {"typed: enter with a registered value", KeyFamily::Typed, 6, 6, 13, std::uint16_t{7}, 1195, 7},
        {"typed: space", KeyFamily::Typed, 65200, 3, 32, std::nullopt, 1056, 32},
        {"typed: minus on a direct-entry code is the sign", KeyFamily::Typed, 65002, 2, U'-', std::nullopt, 1052, 45},
        {"typed: minus elsewhere is a character", KeyFamily::Typed, 65200, 3, U'-', std::nullopt, 1196, 45},
        {"typed: x on a text-entry code is swallowed", KeyFamily::Typed, 65005, 5, U'x', std::nullopt, std::nullopt, none},
        {"typed: x elsewhere is entered", KeyFamily::Typed, 65200, 3, U'x', std::nullopt, 1196, 'x'},
        {"typed: a two-byte character, packed", KeyFamily::Typed, 65200, 3, U'\u00E4', std::nullopt, 1196, 0xA4C3},
        {"text: minus is a character", KeyFamily::Text, 65002, 2, U'-', std::nullopt, 1196, 45},
        {"text: x passes on any code", KeyFamily::Text, 65005, 5, U'x', std::nullopt, 1196, 'x'},
        {"text: enter on a kind-6 screen", KeyFamily::Text, 6, 6, 13, std::nullopt, 1166, 13},
        {"numeric text: minus is the sign", KeyFamily::NumericText, 65200, 3, U'-', std::nullopt, 1052, 45},
        {"numeric text: enter ignores the kind", KeyFamily::NumericText, 6, 6, 13, std::nullopt, 1155, 13},
        {"numeric text: letters swallowed", KeyFamily::NumericText, 65200, 3, U'a', std::nullopt, std::nullopt, none},
        {"numeric text: a digit", KeyFamily::NumericText, 65001, 19, U'5', std::nullopt, 1196, '5'},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto call = Keyboards::MapHardwareCharacter(c.family, c.code, c.screenKind, c.ch, c.enterValue);
        // Stops the test on a mismatch, so the expected function read below is sure to hold a
        // value whenever a call exists.
        ASSERT_EQ(call.has_value(), c.function.has_value());
        if (call) {
            EXPECT_EQ(call->functionId, *c.function);
            EXPECT_EQ(call->argument, c.argument);
        }
    }
    EXPECT_EQ(Keyboards::MapCursorKey(4), std::optional<std::uint16_t>(1225));
    EXPECT_EQ(Keyboards::MapCursorKey(13), std::optional<std::uint16_t>(1228));
    // A cursor key code without a function comes back empty, so a caller has to test the result
    // before using it.
    EXPECT_EQ(Keyboards::MapCursorKey(6), std::nullopt);
}

// The decoder reads the lowest byte first and accepts the word only if it is exactly one
// well-formed UTF-8 sequence. 0xAC82E2 holds E2 82 AC, which gives U+20AC. Anything else passes
// through unchanged, which lets on-screen keys hand over a bare character code through the same
// argument.
TEST(HardwareKeysTest, APackedCharacterIsDecodedOnceAndAnyOtherWordIsTheCodeItself)
{
    // The refused rows each break one rule. C0 80 would spell 0 in two bytes, ED A0 B3 would give
    // the surrogate D833, and C3 A4 41 is a whole character followed by one byte too many.
    const struct {
        std::uint32_t word;
        char32_t ch;
    } cases[] = {
        {'a', U'a'},
        {0xA4C3, U'\u00E4'},             // C3 A4
        {0xAC82E2, U'\u20AC'},           // E2 82 AC
        {0x9E849DF0, U'\U0001D11E'},     // F0 9D 84 9E
        {0xE4, U'\u00E4'},               // an on-screen key's code: no sequence
        {0x20AC, U'\u20AC'},             // AC is no lead byte: the code
        {0x41C3, 0x41C3},                // a lead byte without its continuation
        {0x80C0, 0x80C0},                // an overlong form
        {0xB3A0ED, 0xB3A0ED},            // a surrogate
        {0x41A4C3, 0x41A4C3},            // a byte past a whole sequence
    };
    for (const auto& c : cases) {
        // Compared as plain numbers, since a word that passes through, such as 0xB3A0ED, can lie
        // beyond the last Unicode character.
        EXPECT_EQ(static_cast<std::uint32_t>(Keyboards::UnpackUtf8(c.word)), static_cast<std::uint32_t>(c.ch))
            << std::hex << c.word;
    }
    // One character for each encoded length from one to four bytes. The last one fills the whole
    // 32-bit word, so packing must not lose or sign-extend its top byte.
    for (const char32_t ch : {U'x', U'\u00DF', U'\u20AC', U'\U0001F600'}) {
        EXPECT_EQ(Keyboards::UnpackUtf8(Keyboards::PackUtf8(ch)), ch);
    }
}

// A screen id above 65000 wins over the kind. Otherwise the kind decides: 22 becomes 65009, 3
// becomes 65200, and 8 stays 8. The resulting code then selects the class of a text keyboard.
TEST(KeyboardCodesTest, CodeFromScreenIdOrKind)
{
    EXPECT_EQ(Keyboards::SystemScreenIdForType(100, 22), 65009) << "direct text mode";
    EXPECT_EQ(Keyboards::SystemScreenIdForType(65201, 22), 65201) << "a system id is its own code";
    EXPECT_EQ(Keyboards::SystemScreenIdForType(65000, 3), 65200) << "65000 is not a system id";
    EXPECT_EQ(Keyboards::SystemScreenIdForType(100, 8), 8) << "other kinds are their own code";
    EXPECT_EQ(Keyboards::TextKeyboardClassFor(65006), Keyboards::TextKeyboardClass::Step);
    EXPECT_EQ(Keyboards::TextKeyboardClassFor(65011), Keyboards::TextKeyboardClass::Alpha);
    EXPECT_EQ(Keyboards::TextKeyboardClassFor(65012), Keyboards::TextKeyboardClass::BufferedNumeric);
    EXPECT_EQ(Keyboards::TextKeyboardClassFor(65104), Keyboards::TextKeyboardClass::Plain);
}

// Records the calls the keyboard makes.
class RecordingFunctions final : public SF::SpecialFunctionsAbs {
public:
    // The arguments are stored as their numeric values, because the references passed in need not
    // outlive the call.
    struct Call {
        std::uint16_t id;
        std::uint32_t first;
        std::uint32_t second;
        int mode;
        std::int16_t parameter;
    };
    // Only notes the call and runs nothing. A character sent through DoChar therefore never
    // reaches the entry by itself, and a test that needs it there has to call EnterCharacter.
    int Execute(std::uint16_t id, const SF::Argument& first, const SF::Argument& second, SF::ScreenObject*, int mode,
                std::int16_t parameter) override
    {
        calls.push_back({id, first.Value(), second.Value(), mode, parameter});
        return 1;
    }
    // Leaves no entry in the list, so the call counts below cover only what went through Execute.
    int ExecuteFromPlc(std::uint16_t, const SF::Argument&, const SF::Argument&, std::int16_t, SF::Completion) override
    {
        return 0;
    }
    // Agrees to every function, so a missing call cannot be due to a refusal here.
    bool IsAllowed(std::uint16_t, int) const override { return true; }

    std::vector<Call> calls;
};

class KeyboardDoCharTest : public KeyboardFixture {
protected:
    // The recorder is put in place before a test opens its keyboard, so the keys of that keyboard
    // run into it.
    KeyboardDoCharTest() { services.functions = &functions; }
    RecordingFunctions functions;
};

TEST_F(KeyboardDoCharTest, TypedKeysRunTheirFunctionAsTheOperator)
{
    TestSupport::MessageRecorder messages;
    OpenOn(MakeTag<std::int16_t>(0, -10, 10), 0, 0, 65002, 2);
    // Before any digit a "-" is typed as the minus of a new number, whatever sign the old value
    // shows; after a digit it is the sign key.
    EXPECT_TRUE(keyboard->DoChar(U'-', 0, 0));
    // Enters the digit directly, since the recorder would not carry out the character function.
    // This is what changes the meaning of the next minus from character 1196 to sign 1052.
    keyboard->EnterCharacter(U'5');
    EXPECT_TRUE(keyboard->DoChar(U'-', 0, 0));
    EXPECT_TRUE(keyboard->DoChar(U'x', 0, 0)) << "swallowed, still handled";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The value entered was not accepted"})
        << "1e30 must not become 130 unseen";
    // From here on Enter runs function 1195 with 12, so the key's own code 13 no longer appears as
    // the argument.
    keyboard->RegisterKeyValue(1195, 12);
    keyboard->DoChar(13, 0, 0);
    // Four keys were pressed and three calls are expected, which shows that x ran nothing.
    // Stopping here also keeps the indexing below inside the list.
    ASSERT_EQ(functions.calls.size(), 3u);
    EXPECT_EQ(functions.calls[0].id, 1196);
    EXPECT_EQ(functions.calls[0].first, 45u);
    EXPECT_EQ(functions.calls[0].second, 0u);
    EXPECT_EQ(functions.calls[0].mode, SF::ModeOperator);
    EXPECT_EQ(functions.calls[0].parameter, -1);
    EXPECT_EQ(functions.calls[1].id, 1052);
    EXPECT_EQ(functions.calls[1].first, 45u);
    EXPECT_EQ(functions.calls[2].id, 1195);
    EXPECT_EQ(functions.calls[2].first, 12u);
}

TEST_F(KeyboardDoCharTest, CharactersTypedOnTheHardwareKeyboardEnterAsThemselves)
{
    // The key function gets the packed bytes (as the special function's argument) and enters the
    // character they decode to: the text holds what was typed, in the tag's own encoding.
    for (const auto encoding : {DataModel::StrEncoding::Utf8, DataModel::StrEncoding::Utf16LE}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        StringTagValue tag(16, encoding);
        OpenOn(tag, 0, 0, 65200, 3);
        // The recorder lives through both encodings, so calls left from the first would spoil the
        // count of the second.
        functions.calls.clear();
        for (const char32_t ch : std::u32string(U"\u00C4\u20AC\u00FC")) {
            ASSERT_TRUE(keyboard->DoChar(ch, 0, 0));
        }
        ASSERT_EQ(functions.calls.size(), 3u);
        for (const auto& call : functions.calls) {
            ASSERT_EQ(call.id, 1196);
            // Does by hand what the key function does with its argument: unpack the bytes, then
            // enter the character.
            keyboard->EnterCharacter(Keyboards::UnpackUtf8(call.first));
        }
        // The expected bytes are UTF-8 for both encodings, because the shown text does not depend
        // on how the tag stores its characters.
        EXPECT_EQ(Shown(), "\xC3\x84\xE2\x82\xAC\xC3\xBC");
        // The tag belongs to this pass of the loop, so the keyboard that points at it has to go
        // first.
        keyboard.reset();
    }
}

// Several value types share a keyboard class: 1, 14 and 0 all end up with class 3. Type 13 uses
// class 7 like type 7 does, and only the string working value tells the two apart, which is why
// IsString is checked in each row.
TEST_F(KeyboardDoCharTest, FactoryPicksTheClassByValueType)
{
    KeyboardScreenFactory::Screen screen;
    screen.parent = &display;
    screen.rect = CGUIRect(0, 0, 100 * kPx, 100 * kPx);
    screen.screenId = 65200;
    screen.kind = 3;
    const struct {
        int code;
        int classCode;
    } cases[] = {{1, 3}, {2, 2}, {3, 3}, {6, 6}, {7, 7}, {11, 11}, {12, 12}, {13, 7}, {14, 3}, {0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto made = KeyboardScreenFactory::Create(screen, c.code);
        auto* typed = dynamic_cast<TypedKeyboardScreen*>(made.get());
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->GetValueTypeCode(), c.classCode);
        EXPECT_EQ(typed->GetWorkingValue()->IsString(), c.code == 13);
    }
    // Having no value is allowed and gives class 3. The cast is to a reference, so a keyboard of
    // another class would throw instead of yielding null.
    EXPECT_EQ(dynamic_cast<TypedKeyboardScreen&>(*KeyboardScreenFactory::CreateForValue(screen, nullptr))
                  .GetValueTypeCode(),
              3);
    // Code 65006 is the one that maps to the Step class, so the object made for it must be a step
    // keyboard.
    auto text = CreateTextKeyboard(screen, 65006, nullptr);
    EXPECT_NE(dynamic_cast<StepKeyboardScreen*>(text.get()), nullptr);
}

} // namespace
