// The value binding objects on a recording keyboard and child: the texts shown for the
// keyboard's minimum, maximum and entry, masking, empty full-range limits of time values, the
// leading 0 of numbers, the pending minus sign, and the cursor kept inside the text and set from
// a touch.

#include "controls/valuefields/ValueLinkBinding.h"

#include "platform/kit/CGUICompositeObject.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "utility/GuiCallQueue.h"
#include "utility/UpdateObserver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Answers come straight from the public fields, so a test can change the keyboard's state between
// two calls of a binding and read back what was stored. One instance serves the whole test, so a
// field set for one case keeps its value for the next.
class RecordingKeyboard final : public KeyboardTextSource {
public:
    std::string GetShownText(bool hide, const std::string& text) const override
    {
        // One asterisk per byte, not per character: "12.50" becomes "*****".
        return hide ? std::string(text.size(), '*') : text;
    }
    bool HasFullRangeLimits() const override { return fullRange; }
    bool IsNumericTarget() const override { return numeric; }
    bool NeedsSignPrefix(const std::string& plainText) const override
    {
        // True only while negative is set and the text holds nothing but zeros and points. An
        // empty text counts too, because the search finds nothing. "0.50" fails at the 5 and "-0"
        // at its own minus, so no second sign is asked for.
        return negative && plainText.find_first_not_of("0.") == std::string::npos;
    }
    bool IsCursorShown() const override { return cursorShown; }
    bool IsMasked() const override { return masked; }
    std::size_t GetCursor() const override { return cursor; }
    void SetCursor(std::size_t byteOffset) override { cursor = byteOffset; }
    void SetReplacePending(bool pending) override { replacePending = pending; }

    bool fullRange = false;
    bool numeric = true;
    bool negative = false;
    bool cursorShown = true;
    bool masked = false;
    std::size_t cursor = 0;
    // Starts as true so that a touch clearing it can be seen.
    bool replacePending = true;
};

class RecordingItem final : public CursorTextItem {
public:
    std::string GetText() const override { return text; }
    void ShowCursor(bool shown) override { cursorShown = shown; }
    void SetCursor(std::size_t characterIndex, int) override { cursorIndex = characterIndex; }
    std::optional<std::size_t> PlaceCursorAt(int32_t x, int32_t) override
    {
        // Ten pixels per character.
        const auto index = static_cast<std::size_t>(x / 0x10000 / 10);
        // An index equal to the size is accepted, since the cursor may stand behind the last
        // character. Only positions further right give no result, and then cursorIndex keeps its
        // old value.
        if (index > text.size()) {
            return std::nullopt;
        }
        cursorIndex = index;
        return index;
    }

    std::string text;
    bool cursorShown = false;
    std::size_t cursorIndex = 0;
};

// Plays both the child and its observer: GetObserver returns the object itself, so value changes
// end in OnUpdate, which only counts them and leaves the page text alone.
class RecordingTarget final : public ValueTextTarget, public UpdateObserver {
public:
    RecordingTarget() : kit(nullptr, 0, 0, 0x100000, 0x100000) {}
    // The interface wants a mutable pointer from a const method. The cast is valid because kit is
    // a non-const member, as long as the target itself is not declared const.
    CGUIObject* GetKitObject() const override { return const_cast<CGUICompositeObject*>(&kit); }
    UpdateObserver* GetObserver() override { return this; }
    void UseTagRef(DisplayableValue* value) override { tagRef = value; }
    void SetPageText(uint32_t page, const std::string& text) override
    {
        pages[page] = text;
        // The item gets the same text, because PlaceCursorAt measures touches against it.
        item.text = text;
    }
    CursorTextItem* LastTextItemOfFirstPage() override { return withItem ? &item : nullptr; }
    void GetLastTouchPoint(int32_t& x, int32_t& y) const override
    {
        x = touchX;
        y = 0;
    }

    CGUICompositeObject kit;
    DisplayableValue* tagRef = nullptr;
    std::map<uint32_t, std::string> pages;
    RecordingItem item;
    bool withItem = true;
    int32_t touchX = 0;
    int updates = 0;

protected:
    void OnUpdate(DataModel::DataAbs*) override { ++updates; }
};

std::unique_ptr<DisplayableValue> Number(double value, uint8_t kind = 0, uint8_t decimals = 2)
{
    auto shown = std::make_unique<DisplayableValue>(MakeNumericValueDouble(value), false, kind);
    shown->SetDecimals(decimals);
    return shown;
}

// A string value can hold half-typed input such as "-.5" or an empty text, which the formatting
// cases need.
std::unique_ptr<StringTagValue> LocalText() { return CreateLocalStringValue(32, DataModel::StrEncoding::Utf8); }

class ValueLinkBindingTest : public testing::Test {
protected:
    // The queue is shared by the whole process. The destructor body runs before the members are
    // destroyed, so leftover calls are dropped while keyboard and target still exist and cannot
    // run in the next test.
    ~ValueLinkBindingTest() override { GuiCallQueue::Instance().Clear(); }

    RecordingKeyboard keyboard;
    RecordingTarget target;
};

TEST_F(ValueLinkBindingTest, TheChildShowsTheValueAtOnceAndAfterEveryChange)
{
    auto value = Number(12.5);
    {
        ValueLinkBinding binding(&target, &keyboard, value.get(), false, true);
        EXPECT_EQ(target.tagRef, value.get()) << "the value is the child's tag reference";
        EXPECT_EQ(target.pages[0], value->GetText());
        value->GetValue()->SetFromDouble(3.0);
        // The change reaches the observer through the GUI queue, so the queue has to run before
        // the count is checked.
        GuiCallQueue::Instance().RunAll();
        EXPECT_EQ(target.updates, 1) << "the child observes the value";
        // The target does not refresh its text on an update, so the binding is executed by hand to
        // write the new value.
        binding.Execute(0, 0);
        EXPECT_EQ(target.pages[0], value->GetText());
    }
    // The value outlives the binding on purpose: it changes once more and the queue runs again,
    // yet the count has to stay at 1.
    value->GetValue()->SetFromDouble(4.0);
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(target.updates, 1) << "the binding's end ends the observation";
}

TEST_F(ValueLinkBindingTest, ShownTextsFollowMaskFormatAndKeyboard)
{
    struct Case {
        const char* name;
        std::string text; // the value's own text
        uint8_t kind;
        bool masked, fullRange, numeric, limitDisplay;
        std::string shown;
    };
    // The order helps the second case: page 0 still holds "*****" from the first, so an empty
    // result proves that the binding wrote it. The three "12.50" rows after the masked one vary
    // kind and limitDisplay: only kind 8 shown as a limit is blanked, while kind 0 as a limit and
    // kind 12 as an entry keep their text.
    const Case cases[] = {
        {"masked entry", "12.50", 0, true, false, true, false, "*****"},
        {"full-range time limit", "12.50", 8, false, true, true, true, ""},
        {"full-range decimal limit", "12.50", 0, false, true, true, true, "12.50"},
        {"time entry is not a limit", "12.50", 12, false, true, true, false, "12.50"},
        {"point", ".5", 0, false, false, true, false, "0.5"},
        {"minus point", "-.5", 0, false, false, true, false, "-0.5"},
        {"minus point of a text target", "-.5", 0, false, false, false, false, "-.5"},
        {"minus digit", "-5", 0, false, false, true, false, "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = std::make_unique<DisplayableValue>(LocalText(), false, c.kind);
        value->SetFromText(c.text);
        // The keyboard must be set up before the binding is built, because the constructor already
        // writes the page text and no Execute follows.
        keyboard.fullRange = c.fullRange;
        keyboard.numeric = c.numeric;
        ValueLinkBinding binding(&target, &keyboard, value.get(), c.masked, c.limitDisplay);
        EXPECT_EQ(target.pages[0], c.shown);
    }
}

TEST_F(ValueLinkBindingTest, AnInvisibleChildOrAMissingValueIsLeftAlone)
{
    // A marker text: any write by one of the three bindings would replace it.
    target.pages[0] = "old";
    target.kit.Invisible = true;
    auto value = Number(1.0);
    ValueLinkBinding hidden(&target, &keyboard, value.get(), false, false);
    EXPECT_EQ(target.pages[0], "old");
    // Visible again, so that for the next two bindings only the null value or the null keyboard
    // can be the reason for leaving the text alone.
    target.kit.Invisible = false;
    ValueLinkBinding none(&target, &keyboard, nullptr, false, false);
    ValueLinkBindingSimple noKeyboard(nullptr, &target, value.get(), false, false);
    EXPECT_EQ(target.pages[0], "old");
}

TEST_F(ValueLinkBindingTest, ANumericTextKeyboardShowsItsPendingMinusBeforeZeros)
{
    keyboard.negative = true;
    struct Case {
        std::string text;
        bool limitDisplay;
        std::string shown;
    };
    // The third case repeats the first with limitDisplay set: the pending minus belongs to the
    // entry and must not appear on a displayed limit.
    for (const Case& c : {Case{"0.00", false, "-0.00"}, Case{"", false, "-"}, Case{"0.00", true, "0.00"},
                          Case{"0.50", false, "0.50"}, Case{"-0", false, "-0"}}) {
        SCOPED_TRACE(c.text);
        auto value = std::make_unique<DisplayableValue>(LocalText(), false, uint8_t{0});
        value->SetFromText(c.text);
        ValueLinkBindingSimple binding(&keyboard, &target, value.get(), false, c.limitDisplay);
        EXPECT_EQ(target.pages[0], c.shown);
    }
}

TEST_F(ValueLinkBindingTest, ACursorBeyondTheTextIsPulledBackAndStoredInTheKeyboard)
{
    auto value = std::make_unique<DisplayableValue>(LocalText(), false, uint8_t{6});
    // The hex escapes end at the "l", which is not a hex digit. A following letter from a to f
    // would be read as part of the escape and need a split literal.
    value->SetFromText("h\xC3\xA9llo"); // "héllo": six bytes, five characters
    keyboard.numeric = false;
    keyboard.cursor = 3;
    ValueLinkBindingSimple binding(&keyboard, &target, value.get(), false, false);
    EXPECT_TRUE(target.item.cursorShown);
    EXPECT_EQ(target.item.cursorIndex, 2u) << "three bytes are two characters";
    // Far beyond the six bytes. Execute has to pull it back to 6, store that in the keyboard and
    // give the item character 5.
    keyboard.cursor = 40;
    binding.Execute(0, 0);
    EXPECT_EQ(keyboard.cursor, 6u);
    EXPECT_EQ(target.item.cursorIndex, 5u);
    // cursorShown stays true in the keyboard, so masking alone has to hide the cursor.
    keyboard.masked = true;
    binding.Execute(0, 0);
    EXPECT_FALSE(target.item.cursorShown) << "a masked keyboard shows no cursor";
}

TEST_F(ValueLinkBindingTest, TouchingTheEntryTextMovesTheKeyboardsCursorToThatCharacter)
{
    auto value = std::make_unique<DisplayableValue>(LocalText(), false, uint8_t{6});
    value->SetFromText("\xC3\xA9t\xC3\xA9"); // "été"
    // No binding fills the item in this test, so its text is set by hand.
    target.item.text = value->GetText();
    // The callback asks for the keyboard through the lambda, which captures this pointer by
    // reference. Setting it to null later therefore acts like a closed keyboard without building a
    // new callback.
    RecordingKeyboard* current = &keyboard;
    BoundPairCallback callback(&target, value.get(), [&current]() -> KeyboardTextSource* { return current; });
    // 25 pixels at ten per character give index 2. The two characters before it take 2 + 1 bytes,
    // hence the keyboard's cursor at 3.
    target.touchX = 25 * 0x10000; // the third character
    EXPECT_TRUE(callback.Execute(0, 0));
    EXPECT_EQ(target.item.cursorIndex, 2u);
    EXPECT_EQ(keyboard.cursor, 3u) << "the keyboard counts bytes";
    EXPECT_FALSE(keyboard.replacePending);

    // Back to 0, so that a refused touch which still moved the cursor would show in the last
    // check.
    keyboard.cursor = 0;
    keyboard.masked = true;
    EXPECT_FALSE(callback.Execute(0, 0));
    keyboard.masked = false;
    current = nullptr;
    EXPECT_FALSE(callback.Execute(0, 0)) << "no keyboard open";
    EXPECT_EQ(keyboard.cursor, 0u);
}

} // namespace
