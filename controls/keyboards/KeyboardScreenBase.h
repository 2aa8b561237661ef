#pragma once
// The root of a pop-up input screen: edits one target value on behalf of one target object and
// writes the result back to the target's tag when the operator accepts. Its children (keys,
// texts, pictures) are read into it from the keyboard's screen file; keys register here while
// the file is read (KeyHostAbs): the children that show the minimum, the maximum and the entry
// text, the Enter key's value and the reveal key of a password entry. The typed keyboards
// (TypedKeyboardScreen) edit a stand-alone working value; the text keyboards
// (TextKeyboardScreenBase) the text of a display value. GUI thread only.
//
// A hidden-text entry is shown as the fixed mask "****" unless the operator holds the reveal
// key; it is masked again when the key is released, the entry ends, the keyboard closes or a
// pop-up covers it.
//
// A keyboard that shows another layout, or is opened again, keeps the children of the layout it
// showed by screen id (KeyboardChildCache) and restores them instead of reading them again.

#include "controls/keyboards/ImageValueTarget.h"
#include "controls/keyboards/KeyboardChildCache.h"
#include "controls/keyboards/KeyboardRecipeTexts.h"
#include "controls/valuefields/ValueLinkBinding.h"
#include "gui/KeyboardCompletion.h"
#include "objects/popups/KeyHostAbs.h"
#include "objects/popups/KeyboardChildPartsAbs.h"
#include "objects/popups/PopupPositionStore.h"
#include "objects/popups/SubscribedControlB.h"
#include "utility/SystemTexts.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ConfigAbs;
class DisplayableValue;
class ImageObject;
class ScreenObjectCommon;
class TagValue;
namespace SF {
class SpecialFunctionsAbs;
}

// What every keyboard screen is built with besides its screen: where keyboard positions are
// kept (shared by every keyboard of the process, by keyboard code) and saved, and the special
// functions the hardware keys run. Every pointer may be null.
struct KeyboardServices {
    PopupPositionMap* positions = nullptr;
    ConfigAbs* config = nullptr;
    SF::SpecialFunctionsAbs* functions = nullptr;
};

// What an Enter did.
enum class AcceptOutcome {
    Written,     // the entry was written to the tag: the keyboard may close
    NothingToDo, // no commit or no target value: the keyboard may close
    Clamped,     // the entry lay outside the limits: the limit is shown, the keyboard stays open
    Refused,     // the entry is not a valid value (a time past 59, or the tag refused it): stays open
    WriteFailed, // the synchronous write failed: reported, the keyboard stays open
};

class KeyboardScreenBase : public SubscribedControlB,
                           public KeyHostAbs,
                           public KeyboardTextSource,
                           public KeyboardListTextTargetAbs {
public:
    KeyboardScreenBase(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect, uint16_t screenId,
                       uint16_t kind, ScreenObjectCommon* targetObject, DisplayableValue* targetValue,
                       const KeyboardServices& services);
    ~KeyboardScreenBase() override;

    // --- as a screen and pop-up ---
    bool IsKeyboard() const override { return true; }
    // An in-place keyboard leaves the screen below it active (the target shows the entry).
    bool KeepsPopupsBelowActive() const override { return IsInPlace(); }
    // Closing with commit writes the entry; false keeps the keyboard open.
    bool CanClose(bool commit) override { return Accept(commit); }
    // After an accepting (cancelling) close: the entry ends and the opener is told.
    void CommitEntry() override;
    void DiscardEntry() override;
    // The first step of closing: the focus given back, the modal list left, the entry ended.
    void ReleaseFocus() override;
    void NotifyCovered() override { ConcealEntry(); }
    void FocusDefaultChild() override;
    bool HasNoListTarget() const override { return m_listTarget == nullptr; }
    // Ends the entry and drops the children; runs once (also from the destructor).
    void CloseKeyboard();
    // A layout read into the keyboard replaces the children: their registrations go with them.
    void DeleteAllChildren() override;
    // A layout was shown in the keyboard: its children are bound again and its mode indicator
    // taken.
    void Refresh() override { ActivateLayout(false, 0); }
    void ActivateLayout(bool resetFlag, std::uint32_t page);

    // --- the child cache ---
    // Takes every child out of the keyboard and keeps it, with its registrations, under the
    // keyboard's screen id.
    void CacheChildren();
    // Puts the children kept under the screen id back into the keyboard; false when none are.
    bool RestoreChildren(std::uint16_t screenId);
    bool HasCachedChildren(std::uint16_t screenId) const { return m_childCache.Has(screenId); }
    // Deletes the children kept under the keyboard's screen id and its mode indicator entry,
    // then the children it shows.
    void ReleaseChildCache();
    // Deletes every kept child.
    void DeleteCachedChildren();

    // --- keys that register while the screen is read ---
    void RegisterFunctionButton(ScreenObjectInterface& button, std::uint16_t functionId) override;
    void RegisterKeyValue(std::uint16_t functionId, std::uint16_t value) override;
    void SetListArea(ScreenObjectInterface& listBox) override { SetListTarget(&listBox); }
    // The selection list's chosen text becomes the entry of a keyboard that edits a value.
    bool TakesListText() const override { return HasEditValue(); }
    void SetListText(const std::string& text) override
    {
        SetEditText(text);
        RefreshDisplay();
    }
    void RegisterPasswordButton(ScreenObjectInterface& button, std::uint16_t screenId) override;

    // --- the entry (what the keyboard special functions call) ---
    virtual void Open(CGUICompositeObject* owner, DisplayableValue* targetValue, ScreenObjectCommon* targetObject,
                      KeyboardCompletion* completion, const CGUIRect* rect) = 0;
    virtual bool HasEditValue() const = 0;
    virtual void SetLimitCheck(bool on) = 0;
    virtual std::string GetEditText() = 0;
    virtual void SetEditText(const std::string& text) = 0;
    // True when the keyboard may close; AcceptEntry tells what happened. An entry from which a key
    // was refused is not written until the operator changed it (Backspace or Clear): the rest of
    // it is not what was typed.
    bool Accept(bool commit);
    bool IsEntryRefused() const { return m_refusal.has_value(); }
    // The value needs an access the target object no longer gives (a row locked meanwhile).
    bool IsTargetLocked() const;
    // A refused entry is framed in red until it is changed.
    bool DoPostDraw() override;
    virtual AcceptOutcome AcceptEntry(bool commit) = 0;
    virtual void Backspace() = 0;
    virtual void ToggleSign() = 0;
    virtual void Clear() = 0;
    virtual void EnterCharacter(char32_t ch) = 0;
    virtual void EnterSpace() = 0;
    virtual void SetString(const std::string& text) = 0;
    // A 32-bit value arrives whole: a double holds every one exactly.
    virtual void SetValue(double number) = 0;
    virtual bool IncDec(bool up, bool stepOfOne, bool echo) = 0;
    virtual void BackspaceEcho() = 0;
    virtual void ToggleSignEcho() = 0;
    virtual void ClearEcho() = 0;
    virtual void EnterCharacterEcho(char32_t ch) = 0;
    virtual void ReloadFromTarget() = 0;
    virtual void RefreshDisplay() = 0;
    virtual bool UsesTypedValue() const = 0;
    virtual void EndEntry() override = 0;
    // The value the entry operations change.
    virtual DisplayableValue* GetEditValue() const = 0;
    virtual void SetNegativePending(bool negative) = 0;

    static bool MayClose(AcceptOutcome outcome)
    {
        return outcome == AcceptOutcome::Written || outcome == AcceptOutcome::NothingToDo;
    }

    // --- the keyboard ---
    std::uint16_t GetKeyboardCode() const;
    bool IsDialogCode() const;
    bool IsPasswordTarget() const;
    bool IsInPlace() const { return m_inPlace; }
    bool IsEntryActive() const { return m_entryActive; }
    void Subscribe(ScreenObjectInterface& control, std::uint16_t functionId);
    void RegisterKeyFunction(std::uint32_t functionId, std::uint16_t parameter);
    void ToggleKeyboardPosition() { m_positionToggle = !m_positionToggle; }
    void NotifyAccepted();
    void NotifyCancelled();
    void SetListTarget(ScreenObjectInterface* list) { m_listTarget = list; }
    ScreenObjectInterface* GetListTarget() const { return m_listTarget; }
    // The selection list writes its selected row's text into the entry.
    void UpdateListTarget();
    virtual void RefreshSubscribers();
    bool IsReplacePending() const { return m_replacePending; }
    void SetDisplayText(const std::string& text);
    std::string GetDisplayText() const;
    DisplayableValue* GetDisplayValue() const { return m_display.get(); }
    DisplayableValue* GetMinimumValue() const { return m_minimum.get(); }
    DisplayableValue* GetMaximumValue() const { return m_maximum.get(); }
    DisplayableValue* GetTargetValue() const { return m_target; }
    ScreenObjectCommon* GetTargetObject() const { return m_targetObject; }

    // --- the hidden-text entry and its reveal key ---
    // The reveal key's press and release each toggle; the entry shows only while it is held.
    void ToggleReveal();
    bool IsRevealed() const { return m_revealed; }
    // The first indicator registered for a screen id stays its indicator.
    void RegisterModeIndicator(ScreenObjectInterface& control, std::uint16_t screenId);
    void SetModeIndicator(ScreenObjectInterface* control) { m_modeIndicator = control; }
    ScreenObjectInterface* GetModeIndicator() const { return m_modeIndicator; }
    // The mode values the keyboard was opened (or a layout shown) with: the indicator of the
    // keyboard's screen id is taken, updated and, with apply, shows the page.
    void SetMode(std::uint16_t reveal, std::uint16_t mode, bool apply, bool resetFlag, std::uint32_t page);
    // With reset (an entry started anew) only while the entry may be revealed; shows page 0.
    void UpdateModeIndicator(bool reset);
    // The entry children's text items take the indicator's option word (0 without reveal).
    void UpdateValueSubscribers();
    // An indicator whose option word is 0 lets the reveal state show the entry.
    bool IsRevealActive() const;
    // Masks or unmasks the entry (only with a mode indicator); a close or cover masks a hidden
    // entry again.
    void ToggleMasked();
    void SetRevealState(std::uint16_t reveal) { m_revealState = reveal != 0 && IsPasswordTarget() ? 1 : 0; }
    std::uint16_t GetRevealState() const { return m_revealState; }
    std::uint16_t GetModeState() const { return m_modeState; }

    // --- what the bindings of the subscribed children ask ---
    std::string GetShownText(bool masked, const std::string& text) const override;
    bool HasFullRangeLimits() const override;
    bool IsNumericTarget() const override;
    bool NeedsSignPrefix(const std::string& plainText) const override;
    bool IsCursorShown() const override { return false; }
    bool IsMasked() const override { return m_masked; }
    std::size_t GetCursor() const override { return 0; }
    void SetCursor(std::size_t) override {}
    void SetReplacePending(bool pending) override { m_replacePending = pending; }

    // True unless the target (or the string being edited) cannot hold the text with the
    // character, counted in bytes of its own encoding.
    bool CanAppend(const std::string& text, char32_t ch) const;
    // The text cut to what the target string holds, never inside a character.
    std::string FitToTarget(const std::string& text) const;

protected:
    void SetDisplayValue(std::unique_ptr<DisplayableValue> value) { m_display = std::move(value); }
    void SetMinimumValue(std::unique_ptr<DisplayableValue> value) { m_minimum = std::move(value); }
    void SetMaximumValue(std::unique_ptr<DisplayableValue> value) { m_maximum = std::move(value); }
    void SetTargetValue(DisplayableValue* value) { m_target = value; }
    // The common steps of opening: the target object's selection and anchor, the position key,
    // the completion callback, the replace state, masking.
    void AttachTarget(DisplayableValue* targetValue, ScreenObjectCommon* targetObject, KeyboardCompletion* completion,
                      const CGUIRect* rect);
    // The common steps of ending: pending updates, the target released, the position
    // remembered, the recipe selection, masking.
    void DetachTarget();
    // Joins the kit's modal list unless in-place.
    void JoinModalList();
    void SetEntryActive(bool on) { m_entryActive = on; }
    // The in-place target shows the value instead of its own (and stops again).
    void ShowEditValueInTarget(DisplayableValue* value);
    void EndShowEditValueInTarget();
    void RunTargetHelper();
    // Runs a special function as the operator (hardware keys).
    bool RunFunction(std::uint16_t id, std::uint32_t argument);
    const std::map<std::uint32_t, std::uint16_t>& KeyFunctions() const { return m_keyFunctions; }
    // The subscribed children with their function ids.
    const std::vector<std::pair<ScreenObjectInterface*, std::uint16_t>>& Subscribers() const { return m_subscribers; }
    // Gives the child a binding over the value unless it has one already (or always with
    // replace) and runs it.
    void BindChild(ScreenObjectInterface& child, DisplayableValue* value, bool limitDisplay, bool replace);
    void SetValueSubscriber(ScreenObjectInterface* child) { m_valueSubscriber = child; }
    ScreenObjectInterface* GetValueSubscriber() const { return m_valueSubscriber; }
    bool GetLastHiddenState() const { return m_lastHiddenState; }
    void SetLastHiddenState(bool hidden) { m_lastHiddenState = hidden; }
    void ConcealEntry();
    // The children are about to go (or to be kept aside): whatever observes for them is removed.
    virtual void OnChildrenDropped() {}
    // Writes the entry to the target's tag with one synchronous write. An entry the tag would
    // refuse is not written (the tag's old value would go to the PLC over a newer one); it and a
    // failed write are reported. A hidden-text entry marks the tag sensitive first, so that its
    // change is logged masked.
    AcceptOutcome WriteEntry(const std::string& text);
    // Also for a typed character the value cannot take: it is refused, never dropped unseen. The
    // entry stays marked as refused until EntryChanged, and Enter repeats the reason.
    void ReportRefusedEntry();
    // A decimal point the value has no place for: dropping it would turn 12.5 into 125.
    void ReportRefusedPoint();
    // Backspace or Clear changed the entry (or a new one began): Enter writes it again.
    void EntryChanged();

    // An entry outside the limits is never changed unseen: the limit shown in its place is
    // reported, and only a second Enter writes it.
    void ReportClampedEntry() const;
    void ReportFailedWrite() const;

    bool m_replacePending = true;

    // The child as the value bindings see it (kept as long as the keyboard lives).
    ImageValueTarget* TargetAdapter(ScreenObjectInterface& child);

private:
    void ShowRecipeTexts();
    // The kept children are gone: their adapters go too.
    void DropAdapters(const std::vector<ScreenObjectInterface*>& children);
    void ForgetModeIndicatorsOf(const std::vector<CGUIObject*>& children);
    void RefuseEntry(SystemTexts::Id reason);
    // The keyboard's own messages about its entry (see SystemMessageList::PostOwned).
    void PostOwnMessage(SystemTexts::Id text) const;
    void DropOwnMessages() const;

    DisplayableValue* m_target;
    ScreenObjectCommon* m_targetObject;
    std::unique_ptr<DisplayableValue> m_display;
    std::unique_ptr<DisplayableValue> m_minimum;
    std::unique_ptr<DisplayableValue> m_maximum;
    std::vector<std::pair<ScreenObjectInterface*, std::uint16_t>> m_subscribers;
    std::unordered_map<ScreenObjectInterface*, std::unique_ptr<ImageValueTarget>> m_adapters;
    ScreenObjectInterface* m_listTarget = nullptr;
    ScreenObjectInterface* m_modeIndicator = nullptr;
    ScreenObjectInterface* m_valueSubscriber = nullptr;
    std::map<std::uint32_t, std::uint16_t> m_keyFunctions;
    std::unordered_map<std::uint16_t, ScreenObjectInterface*> m_modeIndicators;
    KeyboardChildCache m_childCache;
    KeyboardRecipeTexts m_recipeTexts;
    KeyboardCompletion* m_completion = nullptr;
    SF::SpecialFunctionsAbs* m_functions;
    bool m_inPlace;
    bool m_recipeHighlight = false;
    bool m_positionToggle = false;
    bool m_lastHiddenState = false;
    bool m_entryActive = false;
    bool m_masked = false;
    bool m_revealed = false;
    bool m_closed = false;
    std::uint16_t m_revealState = 0;
    std::uint16_t m_modeState = 0;
    // Why a key of the entry was refused; none once the entry was changed.
    std::optional<SystemTexts::Id> m_refusal;
    // The option word the entry children were handed last.
    std::uint32_t m_valueOption = 0;
};
