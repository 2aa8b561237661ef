#pragma once
// The typed keyboard screens: the entry happens in a stand-alone working value of a wide type
// (signed or unsigned 64-bit, double, or a string of 255 characters), read and written as text
// by the target's number format kind, checked against a minimum and a maximum and clamped, and
// written back to the target's tag as text with one synchronous write. One class per value type
// (TypedKeyboardScreenImpl<T>, BoolKeyboardScreen); everything but the limits and the type code
// is shared here. GUI thread only.

#include "controls/keyboards/KeyboardScreenBase.h"
#include "controls/keyboards/TypedPointEntry.h"
#include "utility/UpdateObserver.h"

#include <cstdint>
#include <memory>
#include <string>

class TypedKeyboardScreen;

// Re-applies the target's limits when a limit tag changes while the keyboard is open.
class LimitTagObserver final : public UpdateObserver {
public:
    explicit LimitTagObserver(TypedKeyboardScreen& keyboard) : m_keyboard(keyboard) {}

    TagValue* minimumTag = nullptr;
    TagValue* maximumTag = nullptr;

protected:
    void OnUpdate(DataModel::DataAbs* data) override;

private:
    TypedKeyboardScreen& m_keyboard;
};

class TypedKeyboardScreen : public KeyboardScreenBase {
public:
    // How the working value compares, clamps and negates.
    enum class WideKind { Signed, Unsigned, Floating };

    TypedKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect, uint16_t screenId,
                        uint16_t kind, ScreenObjectCommon* targetObject, DisplayableValue* targetValue,
                        bool stringFlag, const KeyboardServices& services, WideKind wideKind);
    ~TypedKeyboardScreen() override;

    void Open(CGUICompositeObject* owner, DisplayableValue* targetValue, ScreenObjectCommon* targetObject,
              KeyboardCompletion* completion, const CGUIRect* rect) override;
    void EndEntry() override;
    bool HasEditValue() const override { return GetEditValue() != nullptr; }
    void SetLimitCheck(bool on) override;
    std::string GetEditText() override;
    void SetEditText(const std::string& text) override;
    AcceptOutcome AcceptEntry(bool commit) override;
    void Backspace() override;
    void ToggleSign() override;
    void Clear() override;
    void EnterCharacter(char32_t ch) override;
    void EnterSpace() override { EnterCharacter(U' '); }
    void SetString(const std::string& text) override;
    void SetValue(double number) override;
    bool IncDec(bool up, bool stepOfOne, bool echo) override;
    void BackspaceEcho() override;
    void ToggleSignEcho() override;
    void ClearEcho() override;
    void EnterCharacterEcho(char32_t ch) override;
    void ReloadFromTarget() override;
    void RefreshDisplay() override;
    bool UsesTypedValue() const override { return true; }
    DisplayableValue* GetEditValue() const override;
    void SetNegativePending(bool negative) override { m_negativePending = negative; }
    void RefreshSubscribers() override;

    // Sets the minimum and maximum values from the target's current limits.
    virtual void ApplyTypeLimits() = 0;
    virtual int GetValueTypeCode() const = 0;

    bool IsNegativePending() const { return m_negativePending; }
    bool IsDirectTextMode() const { return m_directText; }
    TagValue* GetWorkingValue() const { return m_working.get(); }

    bool DoChar(char32_t character, uint32_t keyIdentifier, uint32_t modifiers) override;

protected:
    // Step 7 of opening: the minimum and maximum for the target (a numeric working value only).
    virtual void OpenLimits() = 0;
    // The number as the target's own type stores it (a floating working value).
    virtual double AsStored(double number) const { return number; }
    LimitTagObserver& Observer() { return *m_observer; }
    WideKind GetWideKind() const { return m_wideKind; }
    // The working value's number into a value of the working type, by kind.
    void SetWide(TagValue& value, const TagValue& source) const;
    bool IsNumericWorking() const { return m_working && m_working->IsNumeric(); }
    bool IsNumericDirect() const { return m_directText && IsNumericWorking(); }

private:
    // Applies a typed character to the entry text; true when it was added.
    bool ApplyCharacter(std::string& text, char32_t ch);
    bool AppendCharacter(std::string& text, char32_t ch);
    void FixedPointStep(std::string& text) const;
    // Typed digits shift in behind the decimals (a floating value outside direct text mode).
    bool IsFixedPoint() const;
    // A point typed into a fixed-point entry is honoured (TypedPointEntry); a point or a digit
    // that has no place is refused.
    bool TypePoint(std::string& text);
    bool PlaceDecimal(std::string& text, char32_t ch);
    void ForgetTypedPoint() { m_typedPoint.Forget(); }
    // Whether a typed "." has a place in the entry: the presentation shows decimals, or the kind
    // places the point itself. Without one, even a literal (direct text) entry takes no digit
    // after the point.
    bool TakesDecimalPoint() const;
    // Whether the target's type holds the decimal entry as it is shown: a digit beyond a float's
    // precision or an integer's range would be stored as another value.
    bool HoldsExactly(const std::string& text) const;
    // A minus typed on a numeric entry: the sign typed first.
    void EnterMinus();
    // Shows the entry with or without its leading "-"; the digits typed next take that sign.
    void ShowSign(bool negative);
    // The working value turned to its negative by the kind's own negation.
    void NegateWorking();
    // No digit typed yet: the old value is shown to be replaced, or the entry is zero.
    bool BeforeAnyDigit();
    // The entry at Enter: minus zero is zero, and the working value is what the entry shows,
    // so that the limits are checked on what was typed. Answers the text to write.
    std::string TakeEntry(const std::string& entry);
    // Parses the entry into the value being edited and shows it; an empty text changes nothing
    // (a key refused on an entry to be replaced leaves the old value, shown and written).
    void ShowEntry(const std::string& text);
    // The display shows the value being edited, as it is now (direct numeric text: the display
    // is that value).
    void FollowEditValue();
    // The entry without the unit label behind it: Backspace takes the number's last character.
    std::string WithoutUnit(const std::string& text) const;
    // False when the working value lay outside the limits and was clamped to one.
    bool CheckLimits();
    bool ClampTo(DisplayableValue& limit, bool above);
    void ShowEditValueOnDisplay();
    void EchoToTarget();
    void StepTimeCarry(TagValue& copy, bool up) const;
    void StopObservingLimits();
    std::uint8_t EditKind() const;
    unsigned Decimals() const;

    WideKind m_wideKind;
    bool m_negativePending = false;
    bool m_directText = false;
    Keyboards::TypedPointEntry m_typedPoint;
    std::unique_ptr<TagValue> m_working;
    std::unique_ptr<DisplayableValue> m_edit;
    std::unique_ptr<LimitTagObserver> m_observer;
};

// The bool keyboard screen: an unsigned working value between 0 and 1.
class BoolKeyboardScreen final : public TypedKeyboardScreen {
public:
    BoolKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect, uint16_t screenId,
                       uint16_t kind, ScreenObjectCommon* targetObject, DisplayableValue* targetValue, bool stringFlag,
                       const KeyboardServices& services);
    ~BoolKeyboardScreen() override;

    void ApplyTypeLimits() override;
    int GetValueTypeCode() const override { return 2; }

protected:
    void OpenLimits() override { ApplyTypeLimits(); }
};

// The keyboard screen of the numeric value type T (and, for uint8_t with its string flag, the
// string keyboard screen).
template <class T>
class TypedKeyboardScreenImpl final : public TypedKeyboardScreen {
public:
    TypedKeyboardScreenImpl(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                            uint16_t screenId, uint16_t kind, ScreenObjectCommon* targetObject,
                            DisplayableValue* targetValue, bool stringFlag, const KeyboardServices& services);
    ~TypedKeyboardScreenImpl() override;

    void ApplyTypeLimits() override;
    int GetValueTypeCode() const override;

protected:
    void OpenLimits() override;
    double AsStored(double number) const override;
};

extern template class TypedKeyboardScreenImpl<std::int8_t>;
extern template class TypedKeyboardScreenImpl<std::int16_t>;
extern template class TypedKeyboardScreenImpl<std::int32_t>;
extern template class TypedKeyboardScreenImpl<std::int64_t>;
extern template class TypedKeyboardScreenImpl<std::uint8_t>;
extern template class TypedKeyboardScreenImpl<std::uint16_t>;
extern template class TypedKeyboardScreenImpl<std::uint32_t>;
extern template class TypedKeyboardScreenImpl<std::uint64_t>;
extern template class TypedKeyboardScreenImpl<float>;
extern template class TypedKeyboardScreenImpl<double>;
