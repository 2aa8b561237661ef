#pragma once
// The text keyboard screens: the entry happens in the text of the display value, which is a
// copy of the target of the target's own type, with rules chosen by the keyboard code: the plain
// keyboard (in-place strings and numbers only), the alpha keyboard (any character at a cursor),
// the numeric keyboard (digits shift in behind the decimals, limits clamp), the step keyboard
// (the numeric keyboard's steps without typing or limits) and the buffered numeric keyboard
// (typed into an edit line with a literal decimal point). GUI thread only.

#include "controls/keyboards/KeyboardScreenBase.h"
#include "controls/keyboards/TypedPointEntry.h"
#include "controls/keyboards/KeyboardScreenFactory.h"

#include <memory>
#include <string>

class TextKeyboardScreenBase : public KeyboardScreenBase {
public:
    TextKeyboardScreenBase(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                           uint16_t screenId, uint16_t kind, const KeyboardServices& services);
    ~TextKeyboardScreenBase() override;

    void Open(CGUICompositeObject* owner, DisplayableValue* targetValue, ScreenObjectCommon* targetObject,
              KeyboardCompletion* completion, const CGUIRect* rect) override;
    void EndEntry() override;
    bool HasEditValue() const override { return GetDisplayValue() != nullptr; }
    void SetLimitCheck(bool on) override;
    std::string GetEditText() override;
    void SetEditText(const std::string& text) override;
    AcceptOutcome AcceptEntry(bool commit) override;
    void Backspace() override {}
    void ToggleSign() override {}
    void Clear() override {}
    void EnterCharacter(char32_t) override {}
    void EnterSpace() override {}
    void SetString(const std::string& text) override;
    void SetValue(double number) override;
    bool IncDec(bool, bool, bool) override { return true; }
    void BackspaceEcho() override {}
    void ToggleSignEcho() override {}
    void ClearEcho() override {}
    void EnterCharacterEcho(char32_t) override {}
    void ReloadFromTarget() override;
    void RefreshDisplay() override;
    bool UsesTypedValue() const override { return false; }
    DisplayableValue* GetEditValue() const override { return GetDisplayValue(); }
    void SetNegativePending(bool) override {}
    void RefreshSubscribers() override;

    bool IsCursorShown() const override { return m_cursorShown; }
    std::size_t GetCursor() const override { return m_cursor; }
    void SetCursor(std::size_t position) override { m_cursor = position; }
    std::size_t CursorNext() const;
    std::size_t CursorPrevious() const;
    // The cursor functions 1225 to 1228.
    void MoveCursor(std::uint16_t functionId);

    bool DoChar(char32_t character, uint32_t keyIdentifier, uint32_t modifiers) override;
    bool DoKeyDown(uint32_t keyIdentifier, uint32_t modifiers) override;

protected:
    virtual bool IsNumericFamily() const { return false; }
    // Parses the text into the display value (and shows it).
    virtual void SetShownText(const std::string& text);
    // With replace pending: the text emptied, the cursor at 0, the mode indicator updated.
    void PrepareEditText(std::string& text);
    // Inserts the character at the cursor (appends without one); the cursor is put back when
    // the text does not parse.
    void InsertCharacter(std::string& text, char32_t ch);
    void SetCursorShown(bool shown) { m_cursorShown = shown; }
    void UnbindSubscribers();
    void OnChildrenDropped() override { UnbindSubscribers(); }
    bool IsTimeKind() const { return m_timeKind; }
    std::uint8_t TargetKind() const;
    DisplayableValue* GetAuxiliaryValue() const { return m_auxiliary.get(); }
    // After each echo operation: the display value into the target's own value holder.
    void EchoToTarget();

private:
    void OpenOnTarget(DisplayableValue& target);

    std::unique_ptr<DisplayableValue> m_auxiliary;
    std::vector<std::pair<UpdateObserver*, TagValue*>> m_bound;
    std::size_t m_cursor = 0;
    bool m_cursorShown = false;
    bool m_timeKind = false;
};

class PlainKeyboardScreen final : public TextKeyboardScreenBase {
public:
    using TextKeyboardScreenBase::TextKeyboardScreenBase;
    ~PlainKeyboardScreen() override;
};

class AlphaKeyboardScreen final : public TextKeyboardScreenBase {
public:
    AlphaKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                        uint16_t screenId, uint16_t kind, const KeyboardServices& services);
    ~AlphaKeyboardScreen() override;

    void Backspace() override;
    void ToggleSign() override { EnterCharacter(U'-'); }
    void Clear() override;
    void EnterCharacter(char32_t ch) override;
    void EnterSpace() override { EnterCharacter(U' '); }
    // Any alpha keyboard takes a whole text, the cursor behind it.
    void SetString(const std::string& text) override;
    void BackspaceEcho() override;
    void ClearEcho() override;
    void EnterCharacterEcho(char32_t ch) override;
};

// The numeric text keyboards: limits from the target, steps, and digits that shift in from the
// right behind the decimals.
class NumericKeyboardScreen : public TextKeyboardScreenBase {
public:
    NumericKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                          uint16_t screenId, uint16_t kind, const KeyboardServices& services);
    ~NumericKeyboardScreen() override;

    void Open(CGUICompositeObject* owner, DisplayableValue* targetValue, ScreenObjectCommon* targetObject,
              KeyboardCompletion* completion, const CGUIRect* rect) override;
    AcceptOutcome AcceptEntry(bool commit) override;
    void Backspace() override;
    void ToggleSign() override;
    void Clear() override;
    void EnterCharacter(char32_t ch) override;
    void SetValue(double number) override;
    bool IncDec(bool up, bool stepOfOne, bool echo) override;
    void BackspaceEcho() override;
    void ToggleSignEcho() override;
    void ClearEcho() override;
    void EnterCharacterEcho(char32_t ch) override;
    bool NeedsSignPrefix(const std::string& plainText) const override;
    void SetNegativePending(bool negative) override;

protected:
    bool IsNumericFamily() const override { return true; }
    void SetShownText(const std::string& text) override;
    // False after clamping the display value to a limit.
    bool CheckLimits();
    // The kind-5 test: minutes (or seconds) above 59 refuse the entry.
    bool MinutesValid();
    bool m_negative = false;
    bool m_signEdited = false;

private:
    bool ClampTo(DisplayableValue* limit, bool above);
    // Digits shift in behind the decimals of a floating value, but a point the operator types is
    // honoured: the digits so far become the whole part and the next ones fill the decimals; one
    // that has no place is refused. True when the character was handled so.
    bool EnterAtTypedPoint(std::string& text, char32_t ch);
    bool TakesTypedPoint() const;
    void ForgetTypedPoint() { m_typedPoint.Forget(); }
    Keyboards::TypedPointEntry m_typedPoint;
};

class StepKeyboardScreen final : public NumericKeyboardScreen {
public:
    using NumericKeyboardScreen::NumericKeyboardScreen;
    ~StepKeyboardScreen() override;

    void EnterCharacter(char32_t) override {}
    AcceptOutcome AcceptEntry(bool commit) override;
};

// The entry is typed into an edit line with its decimal point; Enter converts it.
class BufferedNumericKeyboardScreen final : public NumericKeyboardScreen {
public:
    BufferedNumericKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                                  uint16_t screenId, uint16_t kind, const KeyboardServices& services);
    ~BufferedNumericKeyboardScreen() override;

    void Open(CGUICompositeObject* owner, DisplayableValue* targetValue, ScreenObjectCommon* targetObject,
              KeyboardCompletion* completion, const CGUIRect* rect) override;
    AcceptOutcome AcceptEntry(bool commit) override;
    void Backspace() override;
    void ToggleSign() override;
    void Clear() override;
    void EnterCharacter(char32_t ch) override;
    void SetValue(double number) override;
    DisplayableValue* GetEditValue() const override { return m_editLine.get(); }
    void SetNegativePending(bool negative) override { m_negativePending = negative; }

protected:
    void SetShownText(const std::string& text) override;

private:
    std::string LineText() const;

    std::unique_ptr<DisplayableValue> m_editLine;
    bool m_negativePending = false;
};

// The text keyboard of a keyboard code.
std::unique_ptr<KeyboardScreenBase> CreateTextKeyboard(const KeyboardScreenFactory::Screen& screen,
                                                       std::uint16_t keyboardCode, const DisplayableValue* value);
