#pragma once
// The value binding objects of a keyboard screen's children: the children subscribed to the
// keyboard's minimum, maximum and entry text show that value's text through a ValueLinkBinding
// (typed keyboards) or a ValueLinkBindingSimple (text keyboards), installed as the child's
// helper; a BoundPairCallback, the entry text's release action on text keyboards, moves the
// keyboard's cursor to the touched character. The keyboard screen is reached through
// KeyboardTextSource, the child through ValueTextTarget, so that the bindings work from any value
// source. GUI thread only.

#include "objects/core/ObjectAction.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CGUIObject;
class DisplayableValue;
class UpdateObserver;

// What the bindings ask of the keyboard screen that formats and masks the texts.
class KeyboardTextSource {
public:
    virtual ~KeyboardTextSource() = default;
    // The text itself, or its mask when masked.
    virtual std::string GetShownText(bool masked, const std::string& text) const = 0;
    // The keyboard's limits span the whole range of its value's type.
    virtual bool HasFullRangeLimits() const = 0;
    // The keyboard's target value is a number (texts starting with a point get their 0).
    virtual bool IsNumericTarget() const = 0;
    // A pending minus sign that the plain text does not show yet (numeric text keyboards only).
    virtual bool NeedsSignPrefix(const std::string& plainText) const = 0;
    virtual bool IsCursorShown() const = 0;
    virtual bool IsMasked() const = 0;
    // Byte offset into the entry text.
    virtual std::size_t GetCursor() const = 0;
    virtual void SetCursor(std::size_t byteOffset) = 0;
    virtual void SetReplacePending(bool pending) = 0;
};

// The text item with a cursor that a child shows its text in.
class CursorTextItem {
public:
    virtual ~CursorTextItem() = default;
    virtual std::string GetText() const = 0;
    virtual void ShowCursor(bool shown) = 0;
    // Character index (UTF-8 characters) on a line.
    virtual void SetCursor(std::size_t characterIndex, int line) = 0;
    // Maps a point (absolute 16.16) to a character index and puts the cursor there; none when the
    // point lies on no character.
    virtual std::optional<std::size_t> PlaceCursorAt(int32_t x, int32_t y) = 0;
};

// What the bindings ask of the child that shows the value.
class ValueTextTarget {
public:
    virtual ~ValueTextTarget() = default;
    virtual CGUIObject* GetKitObject() const = 0;
    // The child's tag observer (its common member).
    virtual UpdateObserver* GetObserver() = 0;
    // Makes the value the child's tag reference, borrowed.
    virtual void UseTagRef(DisplayableValue* value) = 0;
    // Sets the text of the text item on a page and redraws.
    virtual void SetPageText(uint32_t page, const std::string& text) = 0;
    // The last bound item of page 0 when it is a text with a cursor, else null.
    virtual CursorTextItem* LastTextItemOfFirstPage() = 0;
    // Where the child was touched last (absolute 16.16).
    virtual void GetLastTouchPoint(int32_t& x, int32_t& y) const = 0;
};

// The texts of the date and time number formats (kinds 8 to 12).
bool IsTimeLikeKind(uint8_t kind);
// "-." becomes "-0." and "." becomes "0." at the start of a number's text.
std::string CompleteNumberText(const std::string& text);
// The byte offset of the character with that index in a UTF-8 text (its length when past the end).
std::size_t Utf8ByteOffset(const std::string& text, std::size_t characterIndex);
// The number of UTF-8 characters in the first bytes of a text.
std::size_t Utf8CharacterCount(const std::string& text, std::size_t bytes);

class ValueLinkBinding final : public ObjectAction {
public:
    ValueLinkBinding(ValueTextTarget* target, KeyboardTextSource* keyboard, DisplayableValue* value, bool masked,
                     bool limitDisplay);
    ~ValueLinkBinding() override;
    ValueLinkBinding(const ValueLinkBinding&) = delete;
    ValueLinkBinding& operator=(const ValueLinkBinding&) = delete;

    bool Execute(intptr_t a, intptr_t b) override;

private:
    ValueTextTarget* m_target;
    KeyboardTextSource* m_keyboard;
    DisplayableValue* m_value;
    bool m_masked;
    bool m_limitDisplay;
};

class ValueLinkBindingSimple final : public ObjectAction {
public:
    ValueLinkBindingSimple(KeyboardTextSource* keyboard, ValueTextTarget* target, DisplayableValue* value,
                           bool masked, bool limitDisplay);

    bool Execute(intptr_t a, intptr_t b) override;

private:
    void ShowCursor();

    KeyboardTextSource* m_keyboard;
    ValueTextTarget* m_target;
    DisplayableValue* m_value;
    bool m_masked;
    bool m_limitDisplay;
};

class BoundPairCallback final : public ObjectAction {
public:
    // Answers the screen manager's current keyboard screen when the touch ends (null: none).
    using KeyboardLookup = std::function<KeyboardTextSource*()>;

    BoundPairCallback(ValueTextTarget* target, DisplayableValue* value, KeyboardLookup keyboard);

    bool Execute(intptr_t a, intptr_t b) override;

private:
    ValueTextTarget* m_target;
    DisplayableValue* m_value;
    KeyboardLookup m_keyboard;
};
