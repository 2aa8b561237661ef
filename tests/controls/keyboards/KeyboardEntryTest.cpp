// Typing on a typed keyboard: what the entry shows and what the working value holds after a
// sequence of keys, by number format kind, decimals and keyboard code.

#include "KeyboardTestSupport.h"

#include "controls/valuefields/ValueLinkBinding.h"
#include "tags/StringTagValue.h"
#include "utility/UpdateObserver.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace KeyboardTest;

// One row is one keyboard opened on a fresh tag plus one string of keys. The type, kind, decimals
// and keyboard code together select the entry rules, so the same keys can give different text: 12.
// shows 12: on a time keyboard with code 65009, while on a fixed-point one with code 65001 the
// point marks where the decimals begin.
struct KeystrokeCase {
    const char* name;
    int type;             // value type code of the tag
    std::uint8_t kind;    // number format kind
    std::uint8_t decimals;
    std::uint16_t screenId; // keyboard code when above 65000
    // Besides plain characters the string carries commands: \b is backspace, S the sign key, C
    // clear, and + or - a step up or down by one. A minus sign in a number therefore has to be
    // written as S, because "-" would step the value.
    const char* keys;
    const char* shown;
    // Compared only when the keyboard is not in direct text mode. The rows with code 65009 carry 0
    // here as a filler, not as an expected result.
    double working;
};

class KeyboardEntryTest : public KeyboardFixture {
protected:
    // Builds a zero-valued tag whose limits leave room for the numbers typed in the table, so no
    // limit interferes with the entry rules. TagTypeInt16 has no case of its own and is served by
    // the default branch, which means a new type code without a case would silently be tested as a
    // signed 16-bit tag.
    TagValue& TagOfType(int type)
    {
        switch (type) {
        case TagTypeDouble: return MakeTag<double>(0.0, -1000.0, 1000.0);
        case TagTypeUInt16: return MakeTag<std::uint16_t>(0, 0, 60000);
        case TagTypeInt32: return MakeTag<std::int32_t>(0, -100000, 100000);
        default: return MakeTag<std::int16_t>(0, -1000, 1000);
        }
    }
};

TEST_F(KeyboardEntryTest, KeystrokesGiveTheEntryTextAndWorkingValue)
{
    // Without a typed point, digits enter a fixed-point number from the right: with two decimals
    // 1, 2, 3 show 0.01, 0.12, 1.23. A typed point makes the digits so far the whole part, so with
    // one decimal 12.50 gives 12, then 12.5, and the last 0 finds no place. Taking the point back
    // returns to shifting, hence 12. and a backspace show 0.12. A time is held as hours times 100
    // plus minutes, so one step up from 59 must give 100, not 60.
    const KeystrokeCase cases[] = {
        {"fixed point: 1", TagTypeDouble, 0, 2, 65002, "1", "0.01", 0.01},
        {"fixed point: 1 2", TagTypeDouble, 0, 2, 65002, "12", "0.12", 0.12},
        {"fixed point: 1 2 3", TagTypeDouble, 0, 2, 65002, "123", "1.23", 1.23},
        {"fixed point: backspace shifts back", TagTypeDouble, 0, 2, 65002, "123\b", "0.12", 0.12},
        {"fixed point: sign then digits", TagTypeDouble, 0, 2, 65002, "S12", "-0.12", -0.12},
        {"decimal: the first key replaces the shown value", TagTypeInt16, 0, 0, 65002, "7", "7", 7},
        {"decimal: a lone 0 is replaced", TagTypeInt16, 0, 0, 65002, "05", "5", 5},
        {"decimal: the sign before the first digit", TagTypeInt16, 0, 0, 65002, "S5", "-5", -5},
        {"decimal: letters refused", TagTypeInt16, 0, 0, 65002, "1a2", "12", 12},
        {"decimal: backspace to empty shows 0", TagTypeInt16, 0, 0, 65002, "4\b", "0", 0},
        {"decimal: clear", TagTypeInt16, 0, 0, 65002, "45C", "0", 0},
        {"decimal: sign toggles back", TagTypeInt16, 0, 0, 65002, "12SS", "12", 12},
        {"hexadecimal: both cases", TagTypeUInt16, 1, 0, 65002, "aF", "AF", 0xAF},
        {"octal: 8 refused", TagTypeUInt16, 2, 0, 65002, "78", "7", 7},
        {"binary: 2 refused", TagTypeUInt16, 3, 0, 65002, "102", "10", 2},
        {"unsigned: the sign key does nothing", TagTypeUInt16, 0, 0, 65002, "12S", "12", 12},
        {"time: digits shift in from the right", TagTypeInt32, 12, 0, 65002, "130", "01:30", 130},
        {"time, direct text: a point becomes the colon", TagTypeInt32, 12, 0, 65009, "12.", "12:", 0},
        {"time, direct text: backspace on 12: removes : and 2", TagTypeInt32, 12, 0, 65009, "12.\b", "1", 0},
        {"time: 0:59 up by one is 1:00", TagTypeInt32, 12, 0, 65002, "59+", "01:00", 100},
        {"time: 1:00 down by one is 0:59", TagTypeInt32, 11, 0, 65002, "100-", "00:59", 59},
        {"fixed point: a typed point is honoured", TagTypeDouble, 0, 1, 65001, "12.50", "12.5", 12.5},
        {"fixed point: the point first", TagTypeDouble, 0, 2, 65001, ".5", "0.50", 0.5},
        {"fixed point: a decimal with no place is refused", TagTypeDouble, 0, 1, 65001, "7.25", "7.2", 7.2},
        {"fixed point: a second point is refused", TagTypeDouble, 0, 2, 65001, "1.2.3", "1.23", 1.23},
        {"fixed point: backspace takes back a typed decimal", TagTypeDouble, 0, 2, 65001, "12.5\b", "12.00", 12},
        {"fixed point: backspace takes back the typed point", TagTypeDouble, 0, 2, 65001, "12.\b", "0.12", 0.12},
        {"fixed point: clear forgets the point", TagTypeDouble, 0, 1, 65001, "1.5C25", "2.5", 2.5},
        {"fixed point: the sign typed first after clear", TagTypeDouble, 0, 1, 65001, "CS125", "-12.5", -12.5},
        {"fixed point: the sign, then a point", TagTypeDouble, 0, 1, 65001, "CS.5", "-0.5", -0.5},
        {"decimal: the sign typed first after clear", TagTypeInt16, 0, 0, 65001, "CS50", "-50", -50},
        {"decimal: the sign, a 0, then digits", TagTypeInt16, 0, 0, 65001, "CS05", "-5", -5},
        {"decimal: the sign taken back before the digits", TagTypeInt16, 0, 0, 65001, "CSS5", "5", 5},
        {"direct text: the point is literal", TagTypeInt16, 0, 2, 65009, "1.2", "1.2", 0},
        {"direct text: a second point refused", TagTypeInt16, 0, 2, 65009, "1.2.", "1.2", 0},
        {"direct text: no more digits than decimals", TagTypeInt16, 0, 2, 65009, "1.234", "1.23", 0},
    };
    for (const KeystrokeCase& c : cases) {
        // All rows share one test body, so the trace is what ties a failed expectation to its row.
        SCOPED_TRACE(c.name);
        ownedTags.clear();
        TypedKeyboardScreen& typed = OpenOn(TagOfType(c.type), c.kind, c.decimals, c.screenId);
        Type(c.keys);
        EXPECT_EQ(Shown(), c.shown);
        // In direct text mode the typed text is the entry itself, and it can be unfinished, as in
        // "12:" after the point key. Only its text is checked there.
        if (!typed.IsDirectTextMode()) {
            // Reading the value as a double lets one comparison serve the integer and
            // floating-point rows alike. The comparison allows a few units in the last place,
            // since numbers such as 0.01 have no exact binary form.
            EXPECT_DOUBLE_EQ(typed.GetWorkingValue()->AsDouble(), c.working);
        }
    }
}

// Steps at the very end of a type must leave the value where it is. Unsigned 0 minus 1 would wrap
// to 18446744073709551615, and adding 1 to the largest signed 64-bit value would overflow, so a
// limit check made after the arithmetic would come too late.
TEST_F(KeyboardEntryTest, StepsStayInsideTheWorkingType)
{
    // Down from 0 on an unsigned 64-bit keyboard, up from the largest signed 64-bit value.
    TypedKeyboardScreen& unsignedKeyboard = OpenOn(MakeTag<std::uint64_t>(0, 0, 10));
    Type("-");
    EXPECT_EQ(unsignedKeyboard.GetWorkingValue()->AsUInt64(), 0u);
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    TypedKeyboardScreen& signedKeyboard = OpenOn(MakeTag<std::int64_t>(largest, 0, largest));
    Type("+");
    // The integer accessor matters here: a double has 53 bits of precision and cannot tell
    // 9223372036854775807 from the number above it.
    EXPECT_EQ(signedKeyboard.GetWorkingValue()->AsInt64(), largest);
}

// The string tag is created with room for four, so the e of abcde is dropped without disturbing
// abcd. Two backspaces then leave ab, which gives the minus that follows a free place.
TEST_F(KeyboardEntryTest, StringKeyboardTakesCharactersWhileTheTargetHasRoom)
{
    auto tag = CreateLocalStringValue(4, DataModel::StrEncoding::Utf8);
    TypedKeyboardScreen& typed = OpenOn(*tag);
    EXPECT_EQ(typed.GetValueTypeCode(), TagTypeUInt8) << "the unsigned 8-bit class with a string working value";
    Type("abcde");
    EXPECT_EQ(Shown(), "abcd");
    Type("\b\b");
    // A string has no sign to flip, so the sign function adds a literal minus at the end of the
    // text.
    keyboard->ToggleSign();
    EXPECT_EQ(Shown(), "ab-");
}

// One limit at the end of its type is enough: unsigned 3 to the maximum counts, and so does signed
// minimum to 5. The row with 32-bit values shows that the width decides as well, because its
// minimum is also the lowest of its type and still does not count.
TEST_F(KeyboardEntryTest, FullRangeLimitsOnlyForTheWideTypes)
{
    const double largest = std::numeric_limits<double>::max();
    const double lowest = std::numeric_limits<double>::lowest();
    // For floating-point types min() is the smallest positive normal number, about 2.2e-308, and
    // lowest() is the most negative one. The keyboard treats the former as the lower end of a
    // double, which is why a minimum of lowest() alone gives false and a minimum of min() gives
    // true.
    const double smallestNormal = std::numeric_limits<double>::min();
    const std::int64_t low64 = std::numeric_limits<std::int64_t>::min();
    const std::uint64_t high64 = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* what;
        // The tag is made only when its row runs. The lambdas spell out the TagValue& return type
        // because a deduced one would drop the reference and return a copy of the tag.
        std::function<TagValue&()> make;
        bool fullRange;
    };
    const Case cases[] = {
        {"double through its maximum", [&]() -> TagValue& { return MakeTag<double>(0.0, -largest, largest); }, true},
        {"double from the most negative minimum to a smaller maximum",
         [&]() -> TagValue& { return MakeTag<double>(0.0, lowest, 1.0); }, false},
        {"double from the smallest positive normal", [&]() -> TagValue& { return MakeTag<double>(0.0, smallestNormal, 1.0); }, true},
        {"double with plain limits", [&]() -> TagValue& { return MakeTag<double>(0.0, -5.0, 5.0); }, false},
        {"signed 64 bit through its minimum", [&]() -> TagValue& { return MakeTag<std::int64_t>(0, low64, 5); }, true},
        {"unsigned 64 bit from 0, the lower end of its type", [&]() -> TagValue& { return MakeTag<std::uint64_t>(0, 0, 5); }, true},
        {"unsigned 64 bit inside its type", [&]() -> TagValue& { return MakeTag<std::uint64_t>(0, 1, 5); }, false},
        {"unsigned 64 bit to its maximum", [&]() -> TagValue& { return MakeTag<std::uint64_t>(0, 3, high64); }, true},
        {"32-bit values never",
         [&]() -> TagValue& { return MakeTag<std::int32_t>(0, std::numeric_limits<std::int32_t>::min(), 5); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenOn(c.make());
        EXPECT_EQ(keyboard->HasFullRangeLimits(), c.fullRange);
    }
}

// The child that shows a keyboard limit, as the keyboard binds it.
class LimitField final : public ValueTextTarget, public UpdateObserver {
public:
    LimitField() : kit(nullptr, 0, 0, 100 * kPx, 20 * kPx) {}
    // The interface hands out a changeable object from a const method, so the cast is needed to
    // return a member.
    CGUIObject* GetKitObject() const override { return const_cast<CGUICompositeObject*>(&kit); }
    UpdateObserver* GetObserver() override { return this; }
    void UseTagRef(DisplayableValue*) override {}
    // The page number is ignored: whatever text arrives last is the one the test sees.
    void SetPageText(uint32_t, const std::string& shown) override { text = shown; }
    CursorTextItem* LastTextItemOfFirstPage() override { return nullptr; }
    void GetLastTouchPoint(int32_t& x, int32_t& y) const override { x = y = 0; }

    CGUICompositeObject kit;
    // Starts as something other than empty, so a row that expects an empty field passes only if an
    // empty text was really delivered.
    std::string text = "unset";

protected:
    void OnUpdate(DataModel::DataAbs*) override {}
};

// The number format kind and the range must both apply: a signed 64-bit tag from its minimum to 5
// shows its limits with kind 0 and hides them with kind 12. Both fields go empty together, even
// though the maximum of 5 is an ordinary number. Unsigned time from 0 is hidden but from 1 is
// shown, because 0 is the lower end of the type.
TEST_F(KeyboardEntryTest, LimitFieldsAreEmptyOnlyForAFullRangeTimeValue)
{
    const float floatMax = std::numeric_limits<float>::max();
    const std::int64_t low64 = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* what;
        std::function<TagValue&()> make;
        std::uint8_t kind;
        bool empty;
    };
    const Case cases[] = {
        {"float without limits", [&]() -> TagValue& { return MakeTag<float>(0.0f, -floatMax, floatMax); }, 0, false},
        {"signed 64 bit from its minimum", [&]() -> TagValue& { return MakeTag<std::int64_t>(0, low64, 5); }, 0, false},
        {"signed 64 bit time from its minimum", [&]() -> TagValue& { return MakeTag<std::int64_t>(0, low64, 5); }, 12,
         true},
        {"unsigned 64 bit time from 0", [&]() -> TagValue& { return MakeTag<std::uint64_t>(0, 0, 5); }, 12, true},
        {"unsigned 64 bit time from 1", [&]() -> TagValue& { return MakeTag<std::uint64_t>(0, 1, 5); }, 12, false},
        {"32-bit time", [&]() -> TagValue& { return MakeTag<std::int32_t>(0, -5, 5); }, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenOn(c.make(), c.kind);
        // The fields are declared before the bindings that point at them. Locals are destroyed in
        // reverse order, so each binding is gone before its field.
        LimitField minimum;
        LimitField maximum;
        // The texts are read straight after construction with no update in between, so the binding
        // has to deliver the limit while it is being constructed.
        const ValueLinkBinding shownMinimum(&minimum, keyboard.get(), keyboard->GetMinimumValue(), false, true);
        const ValueLinkBinding shownMaximum(&maximum, keyboard.get(), keyboard->GetMaximumValue(), false, true);
        EXPECT_EQ(minimum.text.empty(), c.empty) << minimum.text;
        EXPECT_EQ(maximum.text.empty(), c.empty) << maximum.text;
    }
}

} // namespace
