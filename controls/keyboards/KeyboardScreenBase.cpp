/*
 * Holds what keyboards share around one entry: the target value, the children subscribed by
 * function id, the layouts kept aside by screen id, the masking and the refusal state.
 * AttachTarget sets the state of an opening, and ActivateLayout fills the recipe captions and sets
 * the mode indicator. Accept stops a commit on a standing refusal or a locked target before it
 * calls AcceptEntry; WriteEntry tries a text on a copy before it writes. CommitEntry and
 * DiscardEntry end the entry, then tell the opener once. CloseKeyboard takes it all down in a
 * fixed order.
 */
#include "controls/keyboards/KeyboardScreenBase.h"

#include "communication/CommunicationDirectory.h"
#include "controls/keyboards/EntryText.h"
#include "controls/keyboards/ImageValueTarget.h"
#include "controls/keyboards/KeyboardCodes.h"
#include "controls/keyboards/TargetText.h"
#include "objects/popups/KeyboardChildPartsAbs.h"
#include "objects/pictures/PictureObject.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/core/ScreenObjectCommon.h"
#include "gui/SpecialFunctionsAbs.h"
#include "objects/core/ScreenObjectCommonTagRef.h"
#include "platform/kit/CGUIEventHandler.h"
#include "project/ProjectRoot.h"
#include "services/SystemMessageList.h"
#include "shell/ConfigAbs.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "utility/GuiCallQueue.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"
#include "utility/SystemTexts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// The mask of a hidden-text entry: the same whatever the entry, so that not even its length
// shows.
const char* const kFixedMask = "****";

// Without a position service there is no store. Without a configuration the store still works, but
// loading reports nothing found and saving does nothing. The callbacks keep the plain config
// pointer, so the configuration must outlive the store.
std::unique_ptr<PopupPositionStore> MakeKeyboardPositionStore(const KeyboardServices& services)
{
    if (services.positions == nullptr) {
        return nullptr;
    }
    PopupPositionStore::LoadCallback load = [](int32_t, uint16_t&, uint16_t&) { return false; };
    PopupPositionStore::SaveCallback save = [](int32_t, uint16_t, uint16_t) {};
    if (ConfigAbs* config = services.config) {
        load = [config](int32_t key, uint16_t& x, uint16_t& y) {
            return config->GetKeyboardPos(static_cast<unsigned>(key), x, y);
        };
        save = [config](int32_t key, uint16_t x, uint16_t y) {
            config->SetKeyboardPos(static_cast<unsigned>(key), x, y);
        };
    }
    return std::make_unique<PopupPositionStore>(*services.positions, std::move(load), std::move(save));
}

// Tells whether a limit touches an end of T. One end is enough: an unsigned range of 0 to 100
// answers true. A value that is not held as exactly T answers false.
template <class T>
bool ReachesTypeEnd(const TagValue& value)
{
    const auto* numeric = dynamic_cast<const NumericValueBase<T>*>(&value);
    if (numeric == nullptr) {
        return false;
    }
    const T minimum = numeric->GetMinimum();
    const T maximum = numeric->GetMaximum();
    if constexpr (std::is_same_v<T, double>) {
        // A double's lower mark is its smallest positive normal value, not the most negative
        // double. The operator loses nothing either way: a double shows as "0" in every time
        // format, the only kind whose limit fields this empties.
        return minimum == std::numeric_limits<double>::min() || maximum == std::numeric_limits<double>::max();
    } else {
        // An unsigned minimum of 0 is the lower end of its type as much as the signed one's.
        return minimum == std::numeric_limits<T>::min() || maximum == std::numeric_limits<T>::max();
    }
}

} // namespace

// Equal left and right edges in rect mark the keyboard as in place, which later changes who takes
// the focus, whether it joins the modal list and how the target is detached. The target is only
// noted here; AttachTarget sets the masking and the rest of an opening.
KeyboardScreenBase::KeyboardScreenBase(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                                       uint16_t screenId, uint16_t kind, ScreenObjectCommon* targetObject,
                                       DisplayableValue* targetValue, const KeyboardServices& services)
    : SubscribedControlB(parent, projectRoot, rect, screenId, kind),
      m_target(targetValue),
      m_targetObject(targetObject),
      m_functions(services.functions),
      m_inPlace(rect.GetX2() == rect.GetX1())
{
    SetEditedObject(targetObject);
    SetPositionStore(MakeKeyboardPositionStore(services));
}

KeyboardScreenBase::~KeyboardScreenBase() { CloseKeyboard(); }

// The m_closed mark lets the destructor call this again after an earlier close without a second
// teardown.
void KeyboardScreenBase::CloseKeyboard()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    DropOwnMessages();
    DetachAllObservers();
    // Calls already queued run now, after the observers are off and while the children they may
    // touch still exist.
    GuiCallQueue::Instance().RunAll();
    // The typed and text layers are gone when the destructor gets here; their EndEntry ran in
    // their own destructors.
    if (m_entryActive) {
        DetachTarget();
    }
    StopBlinking(false);
    // The qualified name runs this class's version even where a derived class has its own.
    KeyboardScreenBase::DeleteAllChildren();
    // Asks the mode indicators for their kit objects before it deletes the kept layouts, so the
    // indicator map may only be emptied after it.
    DeleteCachedChildren();
    m_modeIndicators.clear();
}

void KeyboardScreenBase::DeleteAllChildren()
{
    OnChildrenDropped();
    // Must come before DeleteChildren: the indicators are asked for their kit objects, which are
    // gone afterwards.
    ForgetModeIndicatorsOf(GetChildren());
    // A copy of the subscribed children, because the list is cleared before their adapters are
    // dropped. From then on the pointers are mere map keys.
    std::vector<ScreenObjectInterface*> dropped;
    for (const auto& entry : m_subscribers) {
        dropped.push_back(entry.first);
    }
    DeleteChildren();
    m_subscribers.clear();
    m_valueSubscriber = nullptr;
    m_modeIndicator = nullptr;
    m_listTarget = nullptr;
    // After the children: their bindings still held the adapters while they went.
    DropAdapters(dropped);
}

void KeyboardScreenBase::ForgetModeIndicatorsOf(const std::vector<CGUIObject*>& children)
{
    // Removes an indicator only when its kit object is itself one of the given children, so that
    // the entries of layouts kept in the cache survive.
    std::erase_if(m_modeIndicators, [&children](const auto& entry) {
        return std::find(children.begin(), children.end(), entry.second->GetKitObject()) != children.end();
    });
}

void KeyboardScreenBase::DropAdapters(const std::vector<ScreenObjectInterface*>& children)
{
    for (ScreenObjectInterface* child : children) {
        m_adapters.erase(child);
    }
}

// The order counts: RefreshSubscribers resets the value subscriber, and SetMode then reads it,
// both for the indicator's reset and for the option passed to the entry children.
void KeyboardScreenBase::ActivateLayout(bool resetFlag, std::uint32_t page)
{
    RefreshSubscribers();
    SetMode(m_revealState, m_modeState, true, resetFlag, page);
}

// Takes the shown layout out of the keyboard without deleting it. The indicator map and the
// adapters are left alone on purpose: SetMode finds the indicator again by screen id, and the
// bindings of the kept children still use their adapters.
void KeyboardScreenBase::CacheChildren()
{
    OnChildrenDropped();
    KeyboardLayout layout;
    // Read before anything is removed, because the registrations must be made again when the
    // layout returns.
    GetDirectory().ForEach([&layout](ScreenObjectInterface& object) { layout.registered.push_back(&object); });
    while (GetNumberOfChildren() > 0) {
        // Taking index 0 each time keeps the children in their order, which RestoreChildren
        // repeats when it adds them. The child is removed first and only then owned by the layout,
        // so it never has two owners.
        CGUIObject* child = GetChild(0);
        RemoveObject(child);
        layout.children.emplace_back(child);
    }
    // The directory pointed to the children now kept aside; nothing is left to delete.
    DeleteChildren();
    layout.subscribers = std::move(m_subscribers);
    m_subscribers.clear();
    layout.listTarget = m_listTarget;
    // Stored under the current screen id, so this must run before the keyboard takes the id of
    // another layout.
    m_childCache.Store(GetId(), std::move(layout));
    m_valueSubscriber = nullptr;
    m_modeIndicator = nullptr;
    m_listTarget = nullptr;
}

// Puts a kept layout back in the reverse roles of CacheChildren. False means that nothing was kept
// under the id and the caller has to supply the children another way. Children already shown are
// not removed here.
bool KeyboardScreenBase::RestoreChildren(std::uint16_t screenId)
{
    std::unique_ptr<KeyboardLayout> layout = m_childCache.Take(screenId);
    if (!layout) {
        return false;
    }
    for (auto& child : layout->children) {
        // Ownership passes from the layout to the keyboard, one child at a time.
        AddObject(child.release());
    }
    for (ScreenObjectInterface* object : layout->registered) {
        RegisterObject(object->GetTypeId(), object);
    }
    for (const auto& [child, id] : layout->subscribers) {
        // Goes through Subscribe rather than replacing the list, so a child that is subscribed
        // already gets the kept id instead of a second entry.
        Subscribe(*child, id);
    }
    if (layout->listTarget != nullptr) {
        m_listTarget = layout->listTarget;
    }
    return true;
}

// Drops the current screen id's layout in both forms, the kept one and the one on show, together
// with its indicator entry. Layouts kept under other ids stay.
void KeyboardScreenBase::ReleaseChildCache()
{
    DropAdapters(m_childCache.Release(GetId()));
    m_modeIndicators.erase(GetId());
    KeyboardScreenBase::DeleteAllChildren();
}

void KeyboardScreenBase::DeleteCachedChildren()
{
    // Indicators of the kept layouts go with them; those the keyboard shows stay.
    std::erase_if(m_modeIndicators, [this](const auto& entry) {
        return entry.second->GetKitObject() == nullptr || entry.second->GetKitObject()->GetParent() != this;
    });
    // Comes after the indicators are sorted out, since the test above calls into objects that this
    // deletes.
    DropAdapters(m_childCache.ReleaseAll());
}

// The entry ends before the opener hears of it, so a completion that starts something new does not
// meet an entry still running.
void KeyboardScreenBase::CommitEntry()
{
    EndEntry();
    NotifyAccepted();
}

void KeyboardScreenBase::DiscardEntry()
{
    EndEntry();
    NotifyCancelled();
}

// The text is hidden first, while the entry still has its target and display. The messages go
// last, so that one posted while the entry ends is dropped too.
void KeyboardScreenBase::ReleaseFocus()
{
    // Closing: the pop-up stack calls this before Deactivate, whatever the closing function.
    ConcealEntry();
    EndModal();
    EndEntry();
    DropOwnMessages();
}

void KeyboardScreenBase::FocusDefaultChild()
{
    auto& events = CGUIEventHandler::GetInstance();
    // Noted before the focus moves, as it could not be read afterwards.
    m_focusReturn = events.GetFocussedObject();
    if (m_inPlace) {
        SetDisabled(false);
        SetFocussable(true);
        events.RequestFocus(this);
        return;
    }
    const auto& children = GetChildren();
    // Searched from the last child to the first. If none can take the focus, it stays where it
    // was.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (events.CanTakeFocus(*it)) {
            events.RequestFocus(*it);
            return;
        }
    }
}

void KeyboardScreenBase::RegisterFunctionButton(ScreenObjectInterface& button, std::uint16_t functionId)
{
    Subscribe(button, functionId);
}

void KeyboardScreenBase::RegisterKeyValue(std::uint16_t functionId, std::uint16_t value)
{
    RegisterKeyFunction(functionId, value);
}

void KeyboardScreenBase::RegisterPasswordButton(ScreenObjectInterface& button, std::uint16_t screenId)
{
    RegisterModeIndicator(button, screenId);
}

std::uint16_t KeyboardScreenBase::GetKeyboardCode() const { return Keyboards::SystemScreenIdForType(GetId(), GetKind()); }

bool KeyboardScreenBase::IsDialogCode() const { return Keyboards::IsDialogCode(GetKeyboardCode()); }

bool KeyboardScreenBase::IsPasswordTarget() const { return m_target != nullptr && m_target->IsPassword(); }

// A child has one function id at a time: subscribing it with 1185 and then with 2066 leaves a
// single entry with 2066, at its old place in the list.
void KeyboardScreenBase::Subscribe(ScreenObjectInterface& control, std::uint16_t functionId)
{
    for (auto& entry : m_subscribers) {
        if (entry.first == &control) {
            entry.second = functionId;
            return;
        }
    }
    m_subscribers.emplace_back(&control, functionId);
}

void KeyboardScreenBase::RegisterKeyFunction(std::uint32_t functionId, std::uint16_t parameter)
{
    m_keyFunctions.emplace(functionId, parameter);
}

// The opener hears once of each opening: a keyboard kept for later openings must not call an
// opener that has gone meanwhile.
void KeyboardScreenBase::NotifyAccepted()
{
    // Cleared before the call, so a completion that opens this keyboard again can attach a new one
    // without having it wiped on return.
    if (KeyboardCompletion* completion = std::exchange(m_completion, nullptr)) {
        completion->Accepted();
    }
}

void KeyboardScreenBase::NotifyCancelled()
{
    if (KeyboardCompletion* completion = std::exchange(m_completion, nullptr)) {
        completion->Cancelled();
    }
}

// The value subscriber is only forgotten here; until it is set again, the mode option is not
// passed on and a refused entry gets no frame.
void KeyboardScreenBase::RefreshSubscribers()
{
    m_valueSubscriber = nullptr;
    ShowRecipeTexts();
}

void KeyboardScreenBase::ShowRecipeTexts()
{
    const ProjectRoot* root = GetProjectRoot();
    if (root == nullptr) {
        return;
    }
    for (const auto& [child, id] : m_subscribers) {
        if (!KeyboardRecipeTexts::IsRecipeFunction(id)) {
            continue;
        }
        // Showing a recipe text marks the recipe selection to be cleared when the entry ends.
        if (id == Keyboards::kRecipeCurrentEntry || root->GetActiveRecipeList() != nullptr) {
            // The mark is set even when no text comes back, so DetachTarget clears the selection
            // in that case as well.
            m_recipeHighlight = true;
        }
        const std::optional<std::string> text = m_recipeTexts.TextFor(*root, id);
        auto* image = dynamic_cast<ImageObject*>(child->GetKitObject());
        // No text leaves the caption as it was; for 2066 without a list that is the usual case, as
        // an unchanged recipe number is not read twice.
        if (text && image != nullptr) {
            image->SetPageText(0, *text);
        }
    }
}

void KeyboardScreenBase::UpdateListTarget()
{
    if (auto* list = KeyboardChildPart<KeyboardSelectionListAbs>(m_listTarget)) {
        list->UpdateSelectedText();
    }
}

void KeyboardScreenBase::SetDisplayText(const std::string& text)
{
    if (m_display) {
        m_display->SetFromText(text);
    }
}

std::string KeyboardScreenBase::GetDisplayText() const { return m_display ? m_display->GetText(true) : std::string(); }

// Flips m_revealed and leaves m_masked alone, whereas ToggleMasked does the opposite; GetShownText
// needs both to decide. Without a running password entry the call has no effect.
void KeyboardScreenBase::ToggleReveal()
{
    if (!IsPasswordTarget() || !m_entryActive) {
        return;
    }
    m_revealed = !m_revealed;
    RefreshDisplay();
}

// Returns to the masking that the target asks for: on for a password, off otherwise. It undoes
// both ToggleReveal and ToggleMasked, and redraws only if one of them had changed something.
void KeyboardScreenBase::ConcealEntry()
{
    const bool hidden = IsPasswordTarget();
    if (!m_revealed && m_masked == hidden) {
        return;
    }
    m_revealed = false;
    m_masked = hidden;
    if (m_modeIndicator != nullptr) {
        m_modeIndicator->ShowPage(0);
    }
    if (m_display) {
        RefreshDisplay();
    }
}

void KeyboardScreenBase::RegisterModeIndicator(ScreenObjectInterface& control, std::uint16_t screenId)
{
    SetModeIndicator(&control);
    m_modeIndicators.emplace(screenId, &control);
}

// A reset goes through only with a reveal state set, a value subscriber present and the option at
// 0; otherwise the indicator keeps its page and flag. The flag becomes false on a reset and true
// on any other call.
void KeyboardScreenBase::UpdateModeIndicator(bool reset)
{
    if (m_modeIndicator == nullptr) {
        return;
    }
    if (reset && (m_revealState == 0 || m_valueSubscriber == nullptr || m_valueOption != 0)) {
        return;
    }
    m_modeIndicator->ShowPage(0);
    if (auto* indicator = KeyboardChildPart<KeyboardModeIndicatorAbs>(m_modeIndicator)) {
        indicator->SetStateFlag(!reset);
    }
}

void KeyboardScreenBase::UpdateValueSubscribers()
{
    if (m_valueSubscriber == nullptr) {
        return;
    }
    const auto* indicator = KeyboardChildPart<KeyboardModeIndicatorAbs>(m_modeIndicator);
    // The option counts only while a reveal state is set; with state 0, or an indicator without
    // the mode part, the children get 0.
    m_valueOption = m_revealState != 0 && indicator != nullptr ? indicator->GetOptionWord() : 0;
    for (const auto& [child, id] : m_subscribers) {
        auto* common = dynamic_cast<ScreenObjectCommon*>(child);
        if (id != Keyboards::kShowEntry || common == nullptr) {
            continue;
        }
        if (auto* item = dynamic_cast<KeyboardModeOptionTargetAbs*>(common->LastItemOfPage(0))) {
            item->SetModeOption(m_valueOption);
        }
    }
}

// An indicator without the mode part counts as active once a reveal state is set; one with that
// part must also have the option word 0.
bool KeyboardScreenBase::IsRevealActive() const
{
    if (m_modeIndicator == nullptr || m_revealState == 0) {
        return false;
    }
    const auto* indicator = KeyboardChildPart<KeyboardModeIndicatorAbs>(m_modeIndicator);
    return indicator == nullptr || indicator->GetOptionWord() == 0;
}

void KeyboardScreenBase::ToggleMasked()
{
    if (m_modeIndicator == nullptr) {
        return;
    }
    m_masked = !m_masked;
    RefreshDisplay();
}

// Looks the indicator up by the current screen id, which brings it back after a layout was cached
// and restored. UpdateModeIndicator still sees the option of the previous call, since
// UpdateValueSubscribers reads the new one at the end, after the indicator has its state.
void KeyboardScreenBase::SetMode(std::uint16_t reveal, std::uint16_t mode, bool apply, bool resetFlag,
                                 std::uint32_t page)
{
    if (const auto found = m_modeIndicators.find(GetId()); found != m_modeIndicators.end()) {
        m_modeIndicator = found->second;
    }
    m_revealState = reveal;
    m_modeState = mode;
    UpdateModeIndicator(apply && resetFlag);
    if (m_modeIndicator != nullptr) {
        if (apply) {
            // Comes after UpdateModeIndicator, which may show page 0; the page asked for has to
            // win.
            m_modeIndicator->ShowPage(page);
        }
        if (auto* indicator = KeyboardChildPart<KeyboardModeIndicatorAbs>(m_modeIndicator)) {
            indicator->SetModeState(mode);
        }
    }
    UpdateValueSubscribers();
}

// Three things must agree before text is hidden: the caller asks for it, m_masked is set and
// m_revealed is not. For "abc" with reveal state 0 the result is one star per character; with
// state 1 and an indicator option of 2 it is the fixed mask.
std::string KeyboardScreenBase::GetShownText(bool masked, const std::string& text) const
{
    if (!masked || !m_masked || m_revealed) {
        return text;
    }
    // The fixed mask hides even the length, but only while a reveal mode is set that its
    // indicator does not offer; otherwise the operator sees one star for each typed character.
    if (m_revealState != 0 && !IsRevealActive()) {
        return kFixedMask;
    }
    return KTN::Utility::MakePasswordMask(text);
}

// Considers 64-bit integers and doubles only. A 32-bit value answers false even when its limits
// span the whole type.
bool KeyboardScreenBase::HasFullRangeLimits() const
{
    if (m_target == nullptr || m_target->GetValue() == nullptr || !m_target->GetValue()->IsNumeric()) {
        return false;
    }
    const TagValue& value = *m_target->GetValue();
    switch (value.GetTypeCode()) {
    case TagTypeUInt64: return ReachesTypeEnd<std::uint64_t>(value);
    case TagTypeInt64: return ReachesTypeEnd<std::int64_t>(value);
    case TagTypeDouble: return ReachesTypeEnd<double>(value);
    default: return false;
    }
}

bool KeyboardScreenBase::IsNumericTarget() const
{
    return m_target != nullptr && m_target->GetValue() != nullptr && m_target->GetValue()->IsNumeric();
}

bool KeyboardScreenBase::NeedsSignPrefix(const std::string&) const { return false; }

// The joined text has to fit both the value being edited and the target, since either may be the
// shorter one. A value that is missing refuses nothing.
bool KeyboardScreenBase::CanAppend(const std::string& text, char32_t ch) const
{
    const std::string joined = text + Keyboards::EncodeUtf8(ch);
    const DisplayableValue* edited = GetEditValue();
    if (edited != nullptr && edited->GetValue() != nullptr && !Keyboards::FitsStringValue(*edited->GetValue(), joined)) {
        return false;
    }
    return m_target == nullptr || m_target->GetValue() == nullptr ||
           Keyboards::FitsStringValue(*m_target->GetValue(), joined);
}

std::string KeyboardScreenBase::FitToTarget(const std::string& text) const
{
    if (m_target == nullptr || m_target->GetValue() == nullptr) {
        return text;
    }
    return Keyboards::FitToStringValue(*m_target->GetValue(), text);
}

// Sets all state that one opening must not inherit from the last: the refusal, the reveal and the
// masking. The rectangle is used only without a target object; otherwise the anchor is the
// object's own place on the screen.
void KeyboardScreenBase::AttachTarget(DisplayableValue* targetValue, ScreenObjectCommon* targetObject,
                                      KeyboardCompletion* completion, const CGUIRect* rect)
{
    m_target = targetValue;
    m_targetObject = targetObject;
    SetEditedObject(targetObject);
    SetOpener(targetObject);
    if (targetObject != nullptr) {
        targetObject->MarkSelected();
        if (CGUIObject* kit = targetObject->GetKitObject()) {
            SetAnchorRect(kit->GetAbsRect());
        }
    } else if (rect != nullptr) {
        SetAnchorRect(*rect);
    }
    SetPositionKey(GetKeyboardCode());
    m_completion = completion;
    m_replacePending = true;
    m_refusal.reset();
    // Needs m_target set above, as the password question is answered from it.
    m_masked = IsPasswordTarget();
    m_revealed = false;
}

// Ends the tie to the target but leaves m_target and m_targetObject set; m_entryActive is what
// tells that the entry is over. Queued calls run first, while the target still counts as edited.
void KeyboardScreenBase::DetachTarget()
{
    GuiCallQueue::Instance().RunAll();
    if (m_targetObject != nullptr) {
        if (m_inPlace) {
            EndShowEditValueInTarget();
        }
        m_targetObject->ClearSelected();
        SetEditedObject(nullptr);
    }
    RememberPosition();
    if (m_recipeHighlight && GetProjectRoot() != nullptr) {
        GetProjectRoot()->SetActiveRecipeList(nullptr);
        // The number 0xFFFF is also where KeyboardRecipeTexts starts its remembered number.
        GetProjectRoot()->SetActiveRecipeNumber(0xFFFF);
        m_recipeHighlight = false;
    }
    m_revealed = false;
    m_entryActive = false;
}

void KeyboardScreenBase::JoinModalList()
{
    // A keyboard that shades its background or edits in place stays out of the modal list.
    if (!GetShadeBackground() && !m_inPlace) {
        CGUIEventHandler::GetInstance().AddModalObject(this);
    }
}

void KeyboardScreenBase::ShowEditValueInTarget(DisplayableValue* value)
{
    if (auto* common = dynamic_cast<ScreenObjectCommonTagRef*>(m_targetObject)) {
        common->ShowEditValue(value);
    }
}

void KeyboardScreenBase::EndShowEditValueInTarget()
{
    if (auto* common = dynamic_cast<ScreenObjectCommonTagRef*>(m_targetObject)) {
        common->EndShowEditValue();
    }
}

void KeyboardScreenBase::RunTargetHelper()
{
    if (m_targetObject != nullptr) {
        m_targetObject->CallHelper();
    }
}

// False means only that there is nothing to run functions with. True says that the call was passed
// on, not that the function succeeded.
bool KeyboardScreenBase::RunFunction(std::uint16_t id, std::uint32_t argument)
{
    if (m_functions == nullptr) {
        return false;
    }
    m_functions->Execute(id, SF::Argument::FromValue(SF::Argument::KindCharacter, argument),
                         SF::Argument::FromValue(SF::Argument::KindWord, 0), nullptr, SF::ModeOperator, -1);
    return true;
}

// Gives each child one adapter, made on first use and kept, because bindings hold a reference to
// it. It may be dropped only after its child, which is the order DeleteAllChildren follows.
ImageValueTarget* KeyboardScreenBase::TargetAdapter(ScreenObjectInterface& child)
{
    auto& adapter = m_adapters[&child];
    if (!adapter) {
        adapter = std::make_unique<ImageValueTarget>(child);
    }
    return adapter.get();
}

void KeyboardScreenBase::BindChild(ScreenObjectInterface& child, DisplayableValue* value, bool limitDisplay, bool replace)
{
    auto* common = dynamic_cast<ScreenObjectCommon*>(&child);
    if (common == nullptr) {
        return;
    }
    // Without replace an existing helper stays as it is and is merely run again, so the value,
    // masking and limit display passed in are then ignored.
    if (replace || !common->HasHelper()) {
        common->ReleaseHelper();
        common->SetHelper(std::make_unique<ValueLinkBinding>(TargetAdapter(child), this, value, IsPasswordTarget(),
                                                             limitDisplay));
    }
    common->CallHelper();
}

// Needs a target, which is used without a test. The outcomes differ in effect: a refusal sets
// m_refusal and blocks Accept until the entry changes, while a failed write only posts its
// message, so the same text can be tried again.
AcceptOutcome KeyboardScreenBase::WriteEntry(const std::string& text)
{
    DisplayableValue& target = *m_target;
    // What the tag would make of the entry, tried on a copy first: an entry that the tag refuses
    // is not written, so that the tag's old value is never pushed over a newer one in the PLC.
    std::unique_ptr<DisplayableValue> probe = target.Clone();
    if (probe && target.GetValue() != nullptr) {
        // The copy is given the target's limit check and raw setting, so that it judges the text
        // as the target would.
        probe->GetValue()->SetLimitCheck(target.GetValue()->IsLimitCheckOn());
        probe->SetRaw(target.IsRaw());
        // A text the value holds already changes nothing, which is no refusal: it is written as
        // an unchanged number is. A string value answers false for it, and a refused text
        // leaves the probe as it was, so the comparison is the same after the attempt.
        if (!probe->SetFromText(text) && !(probe->GetValue()->IsString() && probe->GetText(true) == text)) {
            ReportRefusedEntry();
            return AcceptOutcome::Refused;
        }
    }
    if (IsPasswordTarget() && target.GetValue() != nullptr) {
        // Marked before the write, so that the value already carries the mark while the password
        // is assigned.
        target.GetValue()->SetSensitive(true);
    }
    if (!CommunicationDirectory::Instance().AssignAndSyncWrite(target, text)) {
        ReportFailedWrite();
        return AcceptOutcome::WriteFailed;
    }
    return AcceptOutcome::Written;
}

void KeyboardScreenBase::ReportRefusedEntry()
{
    // The entry itself is never part of the message: it may be a password.
    RefuseEntry(SystemTexts::EntryRefused);
}

void KeyboardScreenBase::ReportRefusedPoint() { RefuseEntry(SystemTexts::PointRefused); }

// Every refusal does three things: it posts the reason, keeps it for Accept and asks for a redraw
// that shows the frame. A refused second point therefore also blocks Enter until EntryChanged
// runs.
void KeyboardScreenBase::RefuseEntry(SystemTexts::Id reason)
{
    PostOwnMessage(reason);
    m_refusal = reason;
    Invalidate();
}

// Lifts the block on Accept and removes the frame, so it has to be called on each change of the
// entry. Without a refusal it costs no redraw.
void KeyboardScreenBase::EntryChanged()
{
    if (m_refusal) {
        m_refusal.reset();
        Invalidate();
    }
}

bool KeyboardScreenBase::DoPostDraw()
{
    // The base class draws first, so that the frame lies on top of the entry field.
    const bool drawn = SubscribedControlB::DoPostDraw();
    CGUIObject* entry = m_valueSubscriber != nullptr ? m_valueSubscriber->GetKitObject() : nullptr;
    if (m_refusal && entry != nullptr) {
        constexpr uint32_t kRefusedFrame = 0xFFD01010;
        const CGUIRect box = entry->GetAbsRect();
        KitCanvas canvas;
        canvas.DrawRectFrame(box.GetX1(), box.GetY1(), box.GetX2(), box.GetY2(), kRefusedFrame, 3 * Fixed16::kOne);
    }
    return drawn;
}

// A target without an object is never locked, because it is the object that decides whether it
// takes an entry.
bool KeyboardScreenBase::IsTargetLocked() const
{
    return m_target != nullptr && m_targetObject != nullptr && !m_targetObject->TakesEntry(*m_target);
}

// Both checks apply to a commit only; with commit false the call goes straight to AcceptEntry.
// True means that the keyboard may close.
bool KeyboardScreenBase::Accept(bool commit)
{
    if (commit && m_refusal) {
        // Repeats the stored reason, so Enter on an unchanged refused entry gets an answer each
        // time.
        RefuseEntry(*m_refusal);
        return false;
    }
    if (commit && IsTargetLocked()) {
        // A lock that came while the keyboard was open: the value is not written, and the
        // operator is told why Enter did nothing.
        PostOwnMessage(SystemTexts::EntryLocked);
        return false;
    }
    return MayClose(AcceptEntry(commit));
}

void KeyboardScreenBase::PostOwnMessage(SystemTexts::Id text) const
{
    // The keyboard's word on its entry: every one goes to the log, but the band shows it once
    // while it stands and takes it away with the keyboard, so that it never waits to cover the
    // screen after the keyboard has gone.
    const auto post = [&text] { SystemMessage::PostError(SystemTexts::Get(text), SystemMessage::Action::None); };
    if (SystemMessageList* list = SystemMessageListSlot::Installed()) {
        list->PostOwned(this, post);
    } else {
        // With no message list installed the message has no owner, and DropOwnMessages cannot take
        // it back.
        post();
    }
}

// The owner is known by the keyboard's address, so this has to run before the object goes;
// ReleaseFocus and CloseKeyboard both see to it.
void KeyboardScreenBase::DropOwnMessages() const
{
    if (SystemMessageList* list = SystemMessageListSlot::Installed()) {
        list->DropOwned(this);
    }
}

// Sets no refusal, unlike ReportRefusedEntry: the operator is told about the limits, but the next
// Enter is not blocked.
void KeyboardScreenBase::ReportClampedEntry() const
{
    PostOwnMessage(SystemTexts::EntryOutsideLimits);
}

void KeyboardScreenBase::ReportFailedWrite() const
{
    PostOwnMessage(SystemTexts::EntryNotWritten);
}
