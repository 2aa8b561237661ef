// What the operator types is what the tag gets, for every numeric type the typed keyboards serve,
// from every kind of old value, on the direct-entry keyboard (the typed text is the value), on
// the one whose digits shift in behind the decimals and on one that takes "-" as a character.
// One rule decides every case:
//
//   the value written is the entry text shown at Enter, parsed as the tag's type holds it, and
//   clamped to the tag's limits with the limit message (the keyboard stays open showing the
//   limit; a second Enter writes it); after a refused key that no Backspace or Clear followed,
//   nothing is written and the refusal is repeated.
//
// The keys go in as the operator gives them: on-screen keys through the keyboard's entry
// operations, hardware keys through DoChar and the special functions they run.

#include "KeyboardTestSupport.h"

#include "communication/CommunicationDirectory.h"
#include "controls/keyboards/EntryText.h"
#include "gui/SpecialFunctionsAbs.h"
#include "tests/fixtures/files/MessageRecorder.h"

#include <charconv>
#include <limits>
#include <optional>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace KeyboardTest;

const std::string kRefused = "The value entered was not accepted";
const std::string kRefusedPoint = "A decimal point cannot be entered for this value";
const std::string kOutside = "The value entered is outside its limits: the nearest limit is shown";

// The keyboard special functions the hardware keys run, as the registry runs them on the open
// keyboard.
class KeyFunctions final : public SF::SpecialFunctionsAbs {
public:
    int Execute(std::uint16_t id, const SF::Argument& first, const SF::Argument&, SF::ScreenObject*, int,
                std::int16_t) override
    {
        switch (id) {
        case 1052: keyboard->ToggleSign(); break;
        case 1157: keyboard->Backspace(); break;
        case 1196: keyboard->EnterCharacter(Keyboards::UnpackUtf8(first.Value())); break;
        default: ADD_FAILURE() << "unexpected function " << id; break;
        }
        return 1;
    }
    int ExecuteFromPlc(std::uint16_t, const SF::Argument&, const SF::Argument&, std::int16_t, SF::Completion) override
    {
        return 0;
    }
    bool IsAllowed(std::uint16_t, int) const override { return true; }

    KeyboardScreenBase* keyboard = nullptr;
};

// A tag of one of the ten numeric types, its limits and the keyboard that edits it.
struct EntrySetup {
    int type;
    bool limited;
    std::uint8_t decimals;
    // 65009 the typed text is the value; 65002 digits shift in behind the decimals; on 65200 a
    // "-" typed on the hardware keyboard is a character, not the sign key.
    std::uint16_t code;
    double old;

    std::string Name() const
    {
        std::ostringstream out;
        out << "type " << type << (limited ? " limited" : " unlimited") << ", " << int{decimals} << " decimals, code "
            << code << ", old " << old;
        return out.str();
    }
};

bool IsFloating(int type) { return type == TagTypeFloat || type == TagTypeDouble; }
bool IsUnsigned(int type) { return type >= TagTypeUInt8 && type <= TagTypeUInt64; }

// The limits in the tag's own units: whole numbers of the last decimal for integers.
double LimitMinimum(int type) { return IsUnsigned(type) ? 10 : -100; }
constexpr double kLimitMaximum = 100;

// A number exactly as the tag's type holds it; integers in units of the last decimal.
using Held = long double;

class KeyboardValueRuleTest : public KeyboardFixture {
protected:
    KeyboardValueRuleTest()
    {
        services.functions = &functions;
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    ~KeyboardValueRuleTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }

    template <class T>
    TagValue& Make(const EntrySetup& s)
    {
        auto tag = std::make_unique<NumericValue<T>>(static_cast<T>(s.old));
        if (s.limited) {
            tag->SetMinimum(static_cast<T>(LimitMinimum(s.type)));
            tag->SetMaximum(static_cast<T>(kLimitMaximum));
        }
        tag->SetLimitCheck(true);
        TagValue& ref = *tag;
        ownedTags.push_back(std::move(tag));
        return ref;
    }

    TagValue& MakeTagOf(const EntrySetup& s)
    {
        switch (s.type) {
        case TagTypeInt8: return Make<std::int8_t>(s);
        case TagTypeInt16: return Make<std::int16_t>(s);
        case TagTypeInt32: return Make<std::int32_t>(s);
        case TagTypeInt64: return Make<std::int64_t>(s);
        case TagTypeUInt8: return Make<std::uint8_t>(s);
        case TagTypeUInt16: return Make<std::uint16_t>(s);
        case TagTypeUInt32: return Make<std::uint32_t>(s);
        case TagTypeUInt64: return Make<std::uint64_t>(s);
        case TagTypeFloat: return Make<float>(s);
        default: return Make<double>(s);
        }
    }

    static Held Read(const TagValue& tag)
    {
        if (tag.IsFloatingPoint()) {
            return tag.AsDouble();
        }
        return tag.IsSigned() ? static_cast<Held>(tag.AsInt64()) : static_cast<Held>(tag.AsUInt64());
    }

    // The shown entry as the tag's type holds it; nothing when the text holds no number.
    static std::optional<Held> ParseAsHeld(const std::string& shown, int type, unsigned decimals)
    {
        std::string text = shown;
        if (text.empty() || text == "-") {
            text += "0";
        }
        if (IsFloating(type)) {
            double number = 0.0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (error != std::errc() || end != text.data() + text.size()) {
                return std::nullopt;
            }
            return type == TagTypeFloat ? Held{static_cast<float>(number)} : Held{number};
        }
        const std::string units = Keyboards::ToUnitsOfLastDecimal(text, decimals);
        Held value = 0;
        const bool negative = !units.empty() && units.front() == '-';
        for (std::size_t i = negative ? 1 : 0; i < units.size(); ++i) {
            if (units[i] < '0' || units[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (units[i] - '0');
        }
        return negative ? -value : value;
    }

    // The type's own range, the limits of a tag without limits of its own.
    static std::pair<Held, Held> TypeRange(int type)
    {
        switch (type) {
        case TagTypeInt8: return {-128, 127};
        case TagTypeInt16: return {-32768, 32767};
        case TagTypeInt32: return {-2147483648.0L, 2147483647.0L};
        case TagTypeInt64: return {-9223372036854775807.0L - 1, 9223372036854775807.0L};
        case TagTypeUInt8: return {0, 255};
        case TagTypeUInt16: return {0, 65535};
        case TagTypeUInt32: return {0, 4294967295.0L};
        case TagTypeUInt64: return {0, 18446744073709551615.0L};
        case TagTypeFloat: return {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        default: return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        }
    }

    // Gives the keys: digits and "." on the on-screen keys, "S" the on-screen sign key, "+" the
    // step key up by one, "-" and
    // "x" typed on the hardware keyboard, "\b" Backspace, "C" Clear. Answers whether a key was
    // refused that no Backspace or Clear followed.
    bool Give(const std::string& keys)
    {
        bool refused = false;
        for (const char key : keys) {
            const std::size_t before = messages->Texts().size();
            switch (key) {
            case 'S': keyboard->ToggleSign(); break;
            case '+': keyboard->IncDec(true, true, false); break;
            case '\b': keyboard->Backspace(); break;
            case 'C': keyboard->Clear(); break;
            case '-':
            case 'x': keyboard->DoChar(static_cast<char32_t>(key), 0, 0); break;
            default: keyboard->EnterCharacter(static_cast<char32_t>(key)); break;
            }
            const std::vector<std::string> texts = messages->Texts();
            for (std::size_t i = before; i < texts.size(); ++i) {
                refused = refused || texts[i] == kRefused || texts[i] == kRefusedPoint;
            }
            if (key == '\b' || key == 'C') {
                refused = false;
            }
        }
        return refused;
    }

    // Opens the keyboard on a new tag of the setup, gives the keys, presses Enter and checks what
    // reached the tag against the rule.
    void Check(const EntrySetup& s, const std::string& keys)
    {
        SCOPED_TRACE(s.Name() + ", keys \"" + Readable(keys) + "\"");
        keyboard.reset();
        ownedTags.clear();
        TestSupport::MessageRecorder recorder;
        messages = &recorder;
        TagValue& tag = MakeTagOf(s);
        const Held old = Read(tag);
        OpenOn(tag, 0, s.decimals, s.code, 6);
        functions.keyboard = keyboard.get();
        const bool refused = Give(keys);
        const std::string shown = Shown();
        const std::size_t before = messages->Texts().size();
        const bool closed = keyboard->Accept(true);
        const std::vector<std::string> texts = messages->Texts();
        const std::vector<std::string> posted(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());

        if (refused) {
            EXPECT_FALSE(closed) << "shown " << shown;
            EXPECT_EQ(Read(tag), old) << "nothing written";
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_TRUE(posted[0] == kRefused || posted[0] == kRefusedPoint) << posted[0];
            return;
        }
        const std::optional<Held> typed = ParseAsHeld(shown, s.type, s.decimals);
        ASSERT_TRUE(typed.has_value()) << "the entry shows no number: \"" << shown << "\"";
        const auto [typeMinimum, typeMaximum] = TypeRange(s.type);
        const Held minimum = s.limited ? Held{LimitMinimum(s.type)} : typeMinimum;
        const Held maximum = s.limited ? Held{kLimitMaximum} : typeMaximum;
        Held expected = *typed;
        if (*typed > maximum || *typed < minimum) {
            expected = *typed > maximum ? maximum : minimum;
            EXPECT_FALSE(closed) << "shown " << shown;
            EXPECT_EQ(posted, std::vector<std::string>{kOutside});
            EXPECT_EQ(Read(tag), old) << "nothing written while the limit is shown";
            EXPECT_EQ(ParseAsHeld(Shown(), s.type, s.decimals), expected) << "the limit is shown: " << Shown();
            EXPECT_TRUE(keyboard->Accept(true)) << "a second Enter writes the limit";
        } else {
            EXPECT_TRUE(closed) << "shown " << shown << "; " << (posted.empty() ? "" : posted.front());
            EXPECT_TRUE(posted.empty()) << posted.front();
        }
        EXPECT_EQ(Read(tag), expected) << "shown " << shown;
        if (tag.IsFloatingPoint() && tag.AsDouble() == 0.0) {
            EXPECT_FALSE(std::signbit(tag.AsDouble())) << "never -0; shown " << shown;
        }
    }

    static std::string Readable(const std::string& keys)
    {
        std::string out;
        for (const char key : keys) {
            out += key == '\b' ? std::string("<BS>") : std::string(1, key);
        }
        return out;
    }

    // Every setup: the ten types, with and without limits, 0 and 1 decimals, three keyboards, from
    // a negative, zero, positive old value and one outside the limits.
    static std::vector<EntrySetup> AllSetups()
    {
        constexpr std::uint16_t kCodes[] = {65009, 65002, 65200};
        std::vector<EntrySetup> setups;
        for (int type = TagTypeInt8; type <= TagTypeDouble; ++type) {
            for (const bool limited : {false, true}) {
                for (const std::uint8_t decimals : {std::uint8_t{0}, std::uint8_t{1}}) {
                    for (const std::uint16_t code : kCodes) {
                        for (const double old : {-50.0, 0.0, 50.0, 120.0}) {
                            if ((old < 0 && IsUnsigned(type)) || (old > kLimitMaximum && !limited)) {
                                continue;
                            }
                            setups.push_back({type, limited, decimals, code, old});
                        }
                    }
                }
            }
        }
        return setups;
    }

    KeyFunctions functions;
    // The messages of the case under way.
    TestSupport::MessageRecorder* messages = nullptr;
};

TEST_F(KeyboardValueRuleTest, EveryTypeFromEveryOldValueWritesTheShownEntryClampedToItsLimits)
{
    const char* const sequences[] = {
        "",          // Enter at once: the old value, clamped when it lies outside
        "7",         // a digit replaces the old value
        "12",        //
        "12.5",      // a point
        "12.50",     // a 0 past the shown decimals is the same value
        "S",         // the sign key alone
        "S12",       // the sign key first: negative whatever the old value's sign
        "S12.5",     //
        "-12",       // "-" first on the hardware keyboard: the same
        "-12.5",     //
        "12S",       // the sign key after the digits negates the entry
        "S12S",      // and again
        "SS",        // the sign key twice: the old value's own sign again
        "SS12",      // and the digits after it take that sign
        "SS12.5",    //
        "S-12",      // the sign key, then "-" before the digits: negative
        "-S12",      // "-", then the sign key: positive
        "S0",        // minus zero is zero
        "-0",        //
        "0",         //
        "999",       // above the maximum
        "S999",      // below the minimum
        "-999",      //
        "12x",       // a refused key: nothing written
        "12x\b",     // a refused key, then Backspace
        "12x\b5",    //
        "1.2.3",     // a second point
        "C5",        // Clear, then a digit
        "99999999999999999999999", // too many digits
    };
    for (const EntrySetup& s : AllSetups()) {
        for (const char* keys : sequences) {
            Check(s, keys);
            if (HasFailure()) {
                return;
            }
        }
    }
}

// The sign key flips the sign shown, press by press, and the digits typed next take the sign
// shown; a "-" typed on the hardware keyboard before any digit makes the entry negative; a step
// key starts from the number shown.
TEST_F(KeyboardValueRuleTest, TheSignKeyFlipsTheSignShownAndTheDigitsTypedNextTakeIt)
{
    struct SignCase {
        EntrySetup setup;
        const char* keys;
        const char* shown;
        double written;
    };
    const EntrySetup minusFiftyDirect{TagTypeDouble, false, 1, 65009, -50.0};
    const EntrySetup plusFiftyDirect{TagTypeDouble, false, 1, 65009, 50.0};
    const EntrySetup minusFiftyWhole{TagTypeInt16, false, 0, 65200, -50.0};
    const EntrySetup minusFiftyWholeDirect{TagTypeInt16, false, 0, 65009, -50.0};
    const EntrySetup zeroWhole{TagTypeInt32, false, 0, 65002, 0.0};
    const SignCase cases[] = {
        {minusFiftyDirect, "S", "50.0", 50.0},
        {minusFiftyDirect, "SS", "-50.0", -50.0},
        {minusFiftyDirect, "S12.5", "12.5", 12.5},
        {minusFiftyDirect, "SS12.5", "-12.5", -12.5},
        {minusFiftyDirect, "-12.5", "-12.5", -12.5},
        {minusFiftyDirect, "S-12.5", "-12.5", -12.5},
        {plusFiftyDirect, "S7", "-7", -7.0},
        {plusFiftyDirect, "SS7", "7", 7.0},
        {minusFiftyWhole, "S", "50", 50.0},
        {minusFiftyWhole, "S12", "12", 12.0},
        {minusFiftyWhole, "SS12", "-12", -12.0},
        {minusFiftyWhole, "-12", "-12", -12.0},
        {minusFiftyWhole, "12SS", "12", 12.0},
        {zeroWhole, "SS5", "5", 5.0},
        // A step after the sign starts from the number the sign turned, on every keyboard.
        {minusFiftyDirect, "S+", "51.0", 51.0},
        {minusFiftyDirect, "SS+", "-49.0", -49.0},
        {minusFiftyWholeDirect, "S+", "51", 51.0},
        {plusFiftyDirect, "-+", "-49.0", -49.0},
        {minusFiftyWhole, "S+", "51", 51.0},
    };
    for (const SignCase& c : cases) {
        SCOPED_TRACE(c.setup.Name() + ", keys \"" + c.keys + "\"");
        keyboard.reset();
        ownedTags.clear();
        TestSupport::MessageRecorder recorder;
        messages = &recorder;
        TagValue& tag = MakeTagOf(c.setup);
        OpenOn(tag, 0, c.setup.decimals, c.setup.code, 6);
        functions.keyboard = keyboard.get();
        EXPECT_FALSE(Give(c.keys));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(keyboard->Accept(true));
        EXPECT_EQ(Read(tag), Held{c.written});
        EXPECT_TRUE(recorder.Texts().empty());
    }
    keyboard.reset();
}

TEST_F(KeyboardValueRuleTest, ASeededRandomRunOfKeysFollowsTheSameRule)
{
    std::mt19937 random(84);
    const std::string alphabet = "0123456789012345.S+-x\bC";
    const std::vector<EntrySetup> setups = AllSetups();
    std::uniform_int_distribution<std::size_t> pickSetup(0, setups.size() - 1);
    std::uniform_int_distribution<std::size_t> pickKey(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> pickLength(0, 9);
    for (int run = 0; run < 3000; ++run) {
        std::string keys;
        for (int i = pickLength(random); i > 0; --i) {
            keys += alphabet[pickKey(random)];
        }
        Check(setups[pickSetup(random)], keys);
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace

namespace {

using namespace KeyboardTest;

class KeyboardEnterCheckTest : public KeyboardFixture {
protected:
    KeyboardEnterCheckTest()
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    ~KeyboardEnterCheckTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }

    TestSupport::MessageRecorder messages;
};

TEST_F(KeyboardEnterCheckTest, AValueLockedWhileItsKeyboardIsOpenIsNotWrittenAndTheOperatorIsTold)
{
    NumericValue<double>& tag = MakeTag<double>(-12.5, -20.0, 10.0);
    bool locked = false;
    ScreenObjectCommon row(&display, nullptr, true, false, false);
    row.SetEntryAccess([&locked](const DisplayableValue&) { return !locked; });
    OpenOn(tag, 0, 1, 65009, 6, &row);
    for (const char key : std::string("3.5")) {
        keyboard->EnterCharacter(static_cast<char32_t>(key));
    }
    locked = true;
    EXPECT_FALSE(keyboard->Accept(true));
    EXPECT_EQ(tag.GetValue(), -12.5) << "nothing written";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The value is locked now: the value entered was not written"});
    locked = false;
    EXPECT_TRUE(keyboard->Accept(true)) << "unlocked again, Enter writes";
    EXPECT_EQ(tag.GetValue(), 3.5);
    keyboard.reset();
}

// What the keyboard says is built in: no language's texts stand in for it.
TEST_F(KeyboardEnterCheckTest, TheKeyboardSaysWhatItRefusesInItsOwnTexts)
{
    NumericValue<std::int16_t>& tag = MakeTag<std::int16_t>(0, 0, 100);
    OpenOn(tag, 0, 0, 65009, 6);
    keyboard->EnterCharacter(U'.');
    keyboard->Backspace();
    for (const char key : std::string("1500x")) {
        keyboard->EnterCharacter(static_cast<char32_t>(key));
    }
    keyboard->Backspace(); // 150
    EXPECT_FALSE(keyboard->Accept(true));
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"A decimal point cannot be entered for this value",
                                        "The value entered was not accepted",
                                        "The value entered is outside its limits: the nearest limit is shown"}));
    keyboard.reset();
}

} // namespace
