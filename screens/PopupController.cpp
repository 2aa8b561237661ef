/*
 * Opens, shows and closes the pop-ups above the current screen, with m_stack as the record of what
 * is open. Dialogs and keyboards are prepared separately and meet in Push; the closing paths meet
 * in RemovePopup, which settles who deletes the pop-up. Scripts run in the middle of opening and
 * closing and can call back into this class, so m_closing marks the ids being closed, and the
 * closing methods look at the stack again after a script. m_deferred holds pop-ups waiting for a
 * transition, and m_keyboardHomes ties a keyboard to the pop-up it edits for.
 */
#include "screens/PopupController.h"

#include "controls/keyboards/KeyboardScreenBase.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenServices.h"
#include "objects/popups/PopupRequesterAbs.h"
#include "objects/popups/SubscribedComposite35.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/os/Tick.h"
#include "screens/PopupDialog.h"
#include "screens/ScreenProjectAbs.h"
#include "utility/Logging.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint16_t kNoScreen = 0xFFFF;
constexpr std::uint32_t kCloseWaitMs = 100;

PopupRequesterAbs* RequesterOf(CGUIObject* object)
{
    return dynamic_cast<PopupRequesterAbs*>(object);
}

// The object itself is asked first, and its kit object only when it does not implement the
// requester interface. Null gives null, so callers can pass an unset requester.
PopupRequesterAbs* RequesterOf(ScreenObjectCommon* common)
{
    if (common == nullptr) {
        return nullptr;
    }
    if (auto* requester = dynamic_cast<PopupRequesterAbs*>(common)) {
        return requester;
    }
    return RequesterOf(common->GetKitObject());
}

template <std::size_t N>
bool PopupIdIn(std::uint16_t id, const std::uint16_t (&ids)[N])
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

CGUIRect AnchorOf(const SubscribedControl& popup)
{
    if (const auto* modal = dynamic_cast<const SubscribedControlB*>(&popup)) {
        return modal->GetAnchorRect();
    }
    // A pop-up of another type has no anchor, so the blocker gets an empty rectangle.
    return CGUIRect(0, 0, 0, 0);
}

} // namespace

// The loader's callback reads m_stack, which is declared before m_loader and so is built before it
// and destroyed after it.
PopupController::PopupController(ScreenProjectAbs& project, CGUICompositeObject& screens, Hooks hooks)
    : m_project(project),
      m_screens(screens),
      m_hooks(std::move(hooks)),
      m_loader(project, screens, [this](const SubscribedControl* popup) { return m_stack.Contains(popup); })
{
}

// Looks past keyboards: with a keyboard above a dialog this still gives the dialog, whereas
// GetTopPopupOrScreen gives the keyboard.
SubscribedControl* PopupController::GetTopDialogOrScreen() const
{
    SubscribedControl* dialog = m_stack.TopDialog();
    return dialog != nullptr ? dialog : m_hooks.currentScreen();
}

SubscribedControl* PopupController::GetTopPopupOrScreen() const
{
    SubscribedControl* top = m_stack.Top();
    return top != nullptr ? top : m_hooks.currentScreen();
}

void PopupController::RunScript(std::uint16_t script)
{
    // Invalid script numbers are skipped here, so callers pass a pop-up's open or close script
    // without checking it.
    if (m_project.IsValidScript(script)) {
        m_project.RunScript(script);
    }
}

void PopupController::OpenPopup(CGUIObject* requester, std::uint16_t screenId, std::uint8_t placement, bool optionA,
                                bool optionB, bool replace, std::uint16_t rangeLow, std::uint16_t rangeHigh,
                                std::uint16_t dialogParameter)
{
    if (screenId == kNoScreen) {
        return;
    }
    ScreenServicesSlot::Get().ReleasePressedObjects(GetTopDialogOrScreen());
    SubscribedControl* top = m_stack.TopDialog();
    // Replacing a dialog by the same screen would only reopen it, so the open one stays.
    if (replace && top != nullptr && top->GetId() == screenId) {
        return;
    }
    PopupDialogReader reader(m_positions, m_project.GetConfiguration());
    std::unique_ptr<PopupDialog> read =
        reader.Read(m_hooks.makeRead(), m_project.GetScreenFilePath(screenId), screenId, &m_screens);
    // The new dialog is read before the old one is closed, so a failed read leaves the old one
    // open.
    if (!read) {
        return;
    }
    // From here no smart pointer holds the dialog; RemovePopup deletes it unless it is persistent
    // or the loader's.
    PopupDialog* dialog = read.release();
    dialog->SetInvisible(true);
    if (replace && top != nullptr) {
        if (auto* replaced = dynamic_cast<PopupDialog*>(top)) {
            // The new dialog inherits the requester of the one it replaces. It must be fetched
            // before CloseTopDialog, which can delete the old dialog.
            requester = replaced->GetRequester();
        }
        CloseTopDialog();
    }
    DisplayableValue* value = nullptr;
    if (PopupRequesterAbs* asking = RequesterOf(requester)) {
        value = asking->GetPopupValue();
        asking->OnDialogOpened();
    }
    dialog->SetRequester(requester, value);
    dialog->SetEditState(optionA ? 1 : 0, optionB ? 1 : 0, placement);
    dialog->SetValueRange(rangeLow, rangeHigh);
    dialog->SetDialogParameter(dialogParameter);

    // This can close the top keyboard, so the pop-up to notify as covered is looked up only
    // afterwards.
    PreparePopupOpen();
    if (SubscribedControl* covered = GetTopPopupOrScreen()) {
        covered->NotifyCovered();
    }
    Push(*dialog, false, true);
}

// The two flags are independent: modal asks for the blocker, addModal for registration with the
// event handler. OpenPopup passes false and true. The open script runs last, when the pop-up is
// already on the stack, so a script that closes pop-ups can find it.
void PopupController::Push(SubscribedControl& popup, bool modal, bool addModal)
{
    ShowPopupDeferred(popup, modal);
    popup.PrepareShow();
    m_stack.Push(&popup);
    popup.Refresh();
    m_project.UpdateSubscriptions();
    if (addModal) {
        CGUIEventHandler::GetInstance().AddModalObject(&popup);
    }
    RunScript(popup.GetOpenScript());
}

void PopupController::OpenKeyboardFromTable(bool useTable, std::uint32_t n, KeyboardRequest request)
{
    if (useTable) {
        const KeyboardChoice choice = m_project.GetKeyboardFromTable(n);
        if (choice.screenId == kNoScreen) {
            return;
        }
        request.screenId = choice.screenId;
        request.options = choice.options;
    } else {
        // Here n is narrowed to 16 bits; 65535 equals kNoScreen and is turned away by
        // OpenKeyboardWithOptions.
        request.screenId = static_cast<std::uint16_t>(n);
        request.options = m_project.GetKeyboardDefaults();
        // The project's defaults do not decide these two options, which later reach SetMode: a
        // keyboard opened by screen id starts with both at 0.
        request.options.option4 = 0;
        request.options.option5 = 0;
    }
    OpenKeyboardWithOptions(request);
}

void PopupController::OpenKeyboardWithOptions(const KeyboardRequest& request)
{
    if (request.screenId == kNoScreen) {
        return;
    }
    PopupRequesterAbs* asking = RequesterOf(request.requester);
    if (asking != nullptr) {
        // The requester hears of the opening before the keyboard is loaded, so a failed load has
        // to be reported to it as well.
        asking->OnKeyboardOpening(request.screenId, request.options.placement, request.extra);
    }
    KeyboardOpening opening;
    opening.screenWord = request.screenId;
    opening.requester = request.requester;
    opening.target = request.target;
    opening.value = request.value;
    opening.placement = request.options.placement;
    opening.option0 = request.options.option0 != 0;
    opening.option2 = request.options.option2 != 0;
    opening.option4 = request.options.option4 != 0;
    opening.option5 = request.options.option5 != 0;
    opening.option2Word = request.option2Word;
    opening.option3Word = request.option3Word;
    opening.extra = request.extra;
    SubscribedControl* keyboard = m_loader.GetPopup(opening);
    if (keyboard == nullptr) {
        if (asking != nullptr) {
            asking->OnPopupOpenFailed();
        }
        return;
    }
    if (auto* modal = dynamic_cast<PopupDialog*>(keyboard)) {
        // ShowPopupNow turns this on again for a modal keyboard, so it stays off only for one
        // shown without the blocker.
        modal->SetModalArea(false);
    }
    PreparePopupOpen();
    // CloseKeyboard tests the same property before it reactivates what lies below. The two must
    // agree, or a pop-up would be covered without being reactivated, or the reverse.
    if (!keyboard->KeepsPopupsBelowActive()) {
        if (SubscribedControl* covered = GetTopPopupOrScreen()) {
            covered->NotifyCovered();
        }
    }
    // Recorded before Push, so that the tie already exists if the open script closes the pop-up
    // holding the edited object.
    if (const SubscribedControl* home = PopupHolding(request)) {
        m_keyboardHomes[keyboard] = home;
    }
    // The reader makes the keyboard for the type of the value; it edits the value from now on,
    // placed by the opening's options before it is shown.
    auto* entry = dynamic_cast<KeyboardScreenBase*>(keyboard);
    if (entry != nullptr) {
        entry->Open(&m_screens, request.value, request.target, request.completion, nullptr);
        entry->PlaceForOpening(request.options.option2, request.options.option0, request.options.placement);
        entry->SetMode(request.options.option4, request.options.option5, false, false, 0);
    }
    // A keyboard without an area, such as one 0 wide and 200 high, is not registered as a modal
    // object.
    Push(*keyboard, keyboard->IsModal(), keyboard->GetWidth() > 0 && keyboard->GetHeight() > 0);
    if (!request.systemReader) {
        keyboard->AfterOpen();
    }
    // Push ran the open script, which may have closed the keyboard, so the stack is asked first.
    if (entry != nullptr && m_stack.Contains(keyboard)) {
        entry->ReloadFromTarget();
    }
}

void PopupController::SwitchKeyboardLayout(std::uint16_t screenId)
{
    SubscribedControl* keyboard = m_stack.TopKeyboard();
    if (screenId == kNoScreen || keyboard == nullptr) {
        return;
    }
    // The new layout goes into the same keyboard object, so its place on the stack and its tie to
    // a pop-up remain.
    m_loader.LoadIntoPopup(screenId, *keyboard);
    keyboard->PrepareShow();
    keyboard->Refresh();
}

void PopupController::ShowPopupDeferred(SubscribedControl& popup, bool modal)
{
    if (m_hooks.transitionRunning()) {
        // Only the showing waits: Push puts the pop-up on the stack at once, so it can be closed
        // before it was ever visible.
        m_deferred.push_back({&popup, modal});
    } else {
        ShowPopupNow(popup, modal);
    }
}

void PopupController::ShowPopupNow(SubscribedControl& popup, bool modal)
{
    if (modal) {
        if (auto* dialog = dynamic_cast<PopupDialog*>(&popup)) {
            dialog->SetModalArea(true);
        }
        // The blocker comes first and the pop-up is raised after it, otherwise the blocker could
        // lie over the pop-up.
        ShowBlockerAround(popup);
    }
    popup.SetInvisible(false);
    m_screens.BringObjectToFront(&popup);
}

void PopupController::FlushDeferredPopups()
{
    // The list is emptied before the loop, so a pop-up deferred meanwhile goes into a fresh list
    // and does not disturb the iteration.
    const std::vector<Deferred> deferred = std::exchange(m_deferred, {});
    for (const Deferred& entry : deferred) {
        ShowPopupNow(*entry.popup, entry.modal);
    }
}

// Makes room for a pop-up about to be pushed. A top keyboard that gives way is closed with its
// entry dropped; another modal top stays open and only loses the blocker, which ShowBlockerFor
// gives back when it is on top again.
void PopupController::PreparePopupOpen()
{
    SubscribedControl* top = m_stack.Top();
    if (top == nullptr) {
        return;
    }
    if (top->IsKeyboard() && top->ClosesWhenPopupOpens()) {
        CloseKeyboard(false, kDropped, kNoScreen);
    } else if (top->IsModal()) {
        HideBlocker();
    }
}

void PopupController::ShowBlockerFor(SubscribedControl* popup)
{
    if (popup != nullptr && popup->IsModal()) {
        ShowBlockerAround(*popup);
        m_screens.BringObjectToFront(popup);
    }
}

void PopupController::ShowBlockerAround(const SubscribedControl& popup)
{
    if (m_blocker == nullptr) {
        m_blocker = new FullScreenContainer(&m_screens, m_project.GetDisplayWidth(), m_project.GetDisplayHeight());
    }
    m_blocker->ShowAround(AnchorOf(popup));
}

void PopupController::HideBlocker()
{
    if (m_blocker != nullptr) {
        m_blocker->Hide();
    }
}

void PopupController::CloseTopDialog()
{
    SubscribedControl* dialog = m_stack.TopDialog();
    // The insert fails when this id is already being closed, which ends a nested call from the
    // dialog's own close script.
    if (dialog == nullptr || !m_closing.insert(dialog->GetId()).second) {
        return;
    }
    // Kept in a local because the dialog may be deleted before the mark is erased at the end.
    const std::uint16_t id = dialog->GetId();
    DropKeyboardsOf(*dialog);
    if (dialog->IsModal()) {
        HideBlocker();
    }
    RunScript(dialog->GetCloseScript());
    // The close script may have closed pop-ups (not this one: its id is marked closing).
    if (m_stack.Contains(dialog)) {
        dialog->ReleaseFocus();
        dialog->Deactivate();
        dialog->SetInvisible(true);
        CGUIEventHandler::GetInstance().RemoveModalObject(dialog);
        if (auto* popupDialog = dynamic_cast<PopupDialog*>(dialog)) {
            // The requester is told while the dialog still exists; RemovePopup may delete it.
            if (PopupRequesterAbs* asking = RequesterOf(popupDialog->GetRequester())) {
                asking->OnDialogClosed();
            }
        }
        m_project.UpdateSubscriptions();
        // Only a dialog that was on top reactivates what is below. If dialog 10 closes under an
        // unrelated keyboard 20, the result is false and the keyboard simply stays in use.
        if (RemovePopup(*dialog)) {
            if (SubscribedControl* below = GetTopPopupOrScreen()) {
                below->Reactivate();
            }
        }
        ShowBlockerFor(m_stack.Top());
    }
    m_closing.erase(id);
}

// Closes the topmost keyboard unless it refuses or is already closing. The caller's script runs
// first, then the keyboard's own close script, both while the keyboard is still open; only then is
// it taken down.
void PopupController::CloseKeyboard(bool wait, std::uint16_t closingId, std::uint16_t script)
{
    SubscribedControl* keyboard = m_stack.TopKeyboard();
    if (keyboard == nullptr || m_closing.contains(keyboard->GetId()) || !keyboard->CanClose(wait)) {
        return;
    }
    // A script that closes the keyboard again would otherwise close it without end.
    const std::uint16_t id = keyboard->GetId();
    m_closing.insert(id);
    if (keyboard->IsModal()) {
        HideBlocker();
    }
    if (script != kNoScreen) {
        RunScript(script);
    }
    RunScript(keyboard->GetCloseScript());
    m_closing.erase(id);
    if (!m_stack.Contains(keyboard)) {
        return;
    }
    // Read now, because the keyboard may be gone after RemovePopup.
    const bool keep = keyboard->KeepsPopupsBelowActive();
    keyboard->ReleaseFocus();
    keyboard->Deactivate();
    keyboard->SetInvisible(true);
    CGUIEventHandler::GetInstance().RemoveModalObject(keyboard);
    m_project.UpdateSubscriptions();
    // The closing id decides what happens to the entry: 1156 (kDropped) discards it, 1155 commits
    // it, and an id in neither list does neither. This must precede RemovePopup, which may delete
    // the keyboard.
    if (PopupIdIn(closingId, kDropEntry)) {
        keyboard->DiscardEntry();
    } else if (PopupIdIn(closingId, kTakeEntry)) {
        keyboard->CommitEntry();
    }
    if (RemovePopup(*keyboard) && !keep) {
        if (SubscribedControl* below = GetTopPopupOrScreen()) {
            below->Reactivate();
        }
    }
    ShowBlockerFor(m_stack.Top());
    if (wait) {
        // Blocks the calling thread for 100 ms after the keyboard has gone.
        SleepMs(kCloseWaitMs);
    }
}

void PopupController::CloseAllPopups()
{
    while (SubscribedControl* top = m_stack.Top()) {
        if (top->IsDialog()) {
            CloseTopDialog();
        } else if (top->IsKeyboard()) {
            CloseKeyboard(false, kDropped, kNoScreen);
        } else {
            return;
        }
        // An unchanged top means that nothing was closed, for example because its id is already
        // marked closing. Without this exit the loop would not end.
        if (m_stack.Top() == top) {
            return; // it refused to close
        }
    }
}

// Takes a pop-up off the stack and settles its ownership. One read by the loader is handed back, a
// persistent one is left alive, and any other is deleted, so callers must not use the pop-up
// afterwards.
bool PopupController::RemovePopup(SubscribedControl& popup)
{
    if (!m_stack.Contains(&popup)) {
        return false;
    }
    // Keyboards editing for this pop-up go first, while their target objects still exist.
    DropKeyboardsOf(popup);
    m_keyboardHomes.erase(&popup);
    const bool wasTop = m_stack.Remove(&popup);
    // A pop-up closed before the transition that deferred it ended is not shown at its end.
    std::erase_if(m_deferred, [&](const Deferred& entry) { return entry.popup == &popup; });
    // A keyboard the loader read is the cache's: the stack only borrowed it.
    if (m_loader.OwnsPopup(popup)) {
        CGUIEventHandler::GetInstance().RemoveModalObject(&popup);
        m_loader.PopupClosed(popup);
    } else if (!popup.IsPersistent()) {
        CGUIEventHandler::GetInstance().RemoveModalObject(&popup);
        // Taken out of its parent before the delete, so that the parent does not keep a pointer to
        // a deleted object.
        m_screens.RemoveObject(&popup);
        delete &popup;
    }
    if (wasTop) {
        // This notice goes to the nearest dialog or the screen and passes over keyboards, unlike
        // the Reactivate calls of the closing methods.
        if (SubscribedControl* below = GetTopDialogOrScreen()) {
            below->OnPopupClosedAbove();
        }
    }
    return wasTop;
}

// Climbs from the object through its parents until one of them is an open pop-up, so a button in a
// group in a dialog yields the dialog. The target is tried before the requester. For objects on
// the main screen the result is null and no tie is recorded.
SubscribedControl* PopupController::PopupHolding(const KeyboardRequest& request) const
{
    for (const ScreenObjectCommon* common : {request.target, request.requester}) {
        const CGUIObject* object = common != nullptr ? common->GetKitObject() : nullptr;
        for (; object != nullptr; object = object->GetParent()) {
            for (std::size_t i = 0; i < m_stack.Count(); ++i) {
                if (m_stack.At(i) == object) {
                    return m_stack.At(i);
                }
            }
        }
    }
    return nullptr;
}

SubscribedControl* PopupController::TopKeyboardOf(const SubscribedControl& popup) const
{
    // Counting n down from Count and reading n - 1 keeps the unsigned index from wrapping: three
    // pop-ups are read as 2, 1, 0.
    for (std::size_t n = m_stack.Count(); n > 0; --n) {
        SubscribedControl* keyboard = m_stack.At(n - 1);
        const auto home = m_keyboardHomes.find(keyboard);
        if (home != m_keyboardHomes.end() && home->second == &popup) {
            return keyboard;
        }
    }
    return nullptr;
}

void PopupController::DropKeyboardsOf(const SubscribedControl& popup)
{
    // The search starts afresh each round, because closing one keyboard can change the stack.
    while (SubscribedControl* keyboard = TopKeyboardOf(popup)) {
        // CloseKeyboard acts on the topmost keyboard, so it is used only when that is this one. If
        // it refuses, or the keyboard lies deeper, the forced way below removes it.
        if (keyboard == m_stack.Top()) {
            CloseKeyboard(false, kDropped, kNoScreen);
        }
        if (m_stack.Contains(keyboard)) {
            ForceDropKeyboard(*keyboard);
        }
    }
}

// Unlike CloseKeyboard, this asks no permission, runs no script and reactivates nothing below. The
// entry is discarded before RemovePopup can delete the keyboard.
void PopupController::ForceDropKeyboard(SubscribedControl& keyboard)
{
    if (keyboard.IsModal()) {
        HideBlocker();
    }
    keyboard.ReleaseFocus();
    keyboard.Deactivate();
    keyboard.SetInvisible(true);
    CGUIEventHandler::GetInstance().RemoveModalObject(&keyboard);
    m_project.UpdateSubscriptions();
    keyboard.DiscardEntry();
    RemovePopup(keyboard);
    ShowBlockerFor(m_stack.Top());
}

void PopupController::LogState(const SubscribedControl* helpScreen, const SubscribedControl* messageScreen)
{
    // With the log line disabled m_logged is left alone, so the first call after enabling compares
    // with the last state written.
    if (!IsLogLineEnabled(lq::Logger::Log::Test, "PopUp")) {
        return;
    }
    LoggedState now;
    now.count = m_stack.Count();
    now.helpShown = helpScreen != nullptr;
    now.helpId = now.helpShown ? helpScreen->GetId() : 0;
    now.messageShown = messageScreen != nullptr;
    now.messageId = now.messageShown ? messageScreen->GetId() : 0;
    now.topId = m_stack.Top() != nullptr ? m_stack.Top()->GetId() : 0;
    // Of the stack only the count and the top id are compared: a change from ids 5, 7 to 6, 7
    // writes no new line.
    if (now == m_logged) {
        return;
    }
    m_logged = now;
    LogLine line(lq::Logger::Log::Test, "PopUp");
    if (now.helpShown) {
        line << "HS ON " << helpScreen->GetName() << "(" << now.helpId << ") | ";
    } else {
        line << "HS OFF | ";
    }
    if (now.messageShown) {
        line << "MS ON " << messageScreen->GetName() << "(" << now.messageId << ") | ";
    } else {
        line << "MS OFF | ";
    }
    if (m_stack.IsEmpty()) {
        line << "PU OFF | ";
    }
    for (std::size_t i = 0; i < m_stack.Count(); ++i) {
        const SubscribedControl& popup = *m_stack.At(i);
        // One open dialog X with id 12, without help or message screen, gives "HS OFF | MS OFF |
        // MD ON X(12) | ".
        line << (popup.IsKeyboard() ? "KB" : "") << (popup.IsDialog() ? "MD" : "") << " ON " << popup.GetName() << "("
             << popup.GetId() << ") | ";
    }
    line << "\n";
}
