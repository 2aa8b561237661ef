/*
 * Answers the special functions' screen operations by passing them to the screen manager held by
 * reference. The Post methods queue a GUI command, while the others call the manager directly. A
 * lookup picks a screen, asks it or its directory for an object, then goes on to that object's kit
 * object; a missing screen, object or kit type ends in null or false. The one piece of state kept
 * here is the keyboard wrapper m_target, which refers to a keyboard screen and so has to be
 * dropped when one is closed or opened.
 */
#include "specialfunctions/ScreenOperationsOfManager.h"
#include "objects/pictures/AnimatedPictureObject.h"
#include "objects/pictures/PictureFileCheck.h"
#include "objects/containers/SubScreenContainer.h"
#include "project/ProjectRoot.h"
#include "objects/containers/SubScreenRegistry.h"

#include "controls/keyboards/KeyboardScreenBase.h"
#include "controls/lists/AlarmList.h"
#include "controls/lists/ListBox.h"
#include "controls/lists/ParameterList.h"
#include "gui/GuiCommands.h"
#include "gui/ScreenCommands.h"
#include "objects/actions/ClickableObjectBase.h"
#include "objects/periphery/TrendGraphAbs.h"
#include "screens/ScreenHistoryChangeCommand.h"
#include "screens/ScreenManager.h"
#include "screens/ShownObjects.h"
#include "specialfunctions/MediaFunctions.h"

namespace SF {

namespace {

// The closing id of a keyboard left without taking its entry over.
constexpr std::uint16_t kCancelEntry = 0x0484;

} // namespace

// The order of the two posts is what makes `done` run after the change; swapped, the callback
// would run with the old screen still shown. An empty `done` queues nothing.
void ScreenOperationsOfManager::PostPreviousScreen(std::uint8_t flags, Completion done)
{
    PreviousScreenCommand::Post(m_manager, flags);
    if (done) {
        PostGuiCommand(new GuiCallbackCommand(std::move(done)));
    }
}

void ScreenOperationsOfManager::CloseTopDialog()
{
    m_manager.CloseTopDialog();
}

void ScreenOperationsOfManager::CloseAllPopups()
{
    m_manager.CloseAllPopups();
}

// The wrapper is handed out again while the same keyboard stays on top. It is owned here, so the
// returned pointer ends once another keyboard or none is found on top, or once one is closed or
// opened through this class.
KeyboardTarget* ScreenOperationsOfManager::GetKeyboardTarget()
{
    auto* keyboard = dynamic_cast<KeyboardScreenBase*>(m_manager.GetTopPopup());
    if (keyboard == nullptr) {
        m_target.reset();
        return nullptr;
    }
    // Keyboards are told apart by address only. A new keyboard could be placed where a destroyed
    // one was, so the resets in the methods that close or open one are needed as well.
    if (m_target == nullptr || &m_target->Keyboard() != keyboard) {
        m_target = std::make_unique<KeyboardTargetOfScreen>(*keyboard);
    }
    return m_target.get();
}

void ScreenOperationsOfManager::CloseKeyboard(bool accept, std::uint16_t closingId, std::uint16_t script)
{
    // The keyboard's agreement to close is asked with `accept`: an accepting close lets it check
    // and write its entry first; the closing id then says whether the entry is taken over.
    m_manager.CloseKeyboard(accept, closingId, script);
    m_target.reset();
}

void ScreenOperationsOfManager::OpenKeyboardForObject(bool fromTable, std::uint16_t keyboard, ScreenObject& object,
                                                      DisplayableValue& binding)
{
    // The new keyboard edits what the one it replaces edited; the old one is cancelled first, or
    // it would stay below with an entry of its own for the same value. While an entry runs the
    // binding may be the keyboard's, so the object is asked for its own once the keyboard is gone.
    ScreenObjectCommon* edited = ShownObjects::CommonOf(dynamic_cast<CGUIObject*>(&object));
    DisplayableValue* value = &binding;
    if (dynamic_cast<KeyboardScreenBase*>(m_manager.GetTopPopup()) != nullptr) {
        m_manager.CloseKeyboard(false, kCancelEntry, NoScript);
        // Needed here besides the reset at the end, because the return for a missing binding skips
        // that one.
        m_target.reset();
        value = object.GetValueBinding();
        // Without a binding of its own the object gets no new keyboard, yet the old one is already
        // cancelled and stays closed.
        if (value == nullptr) {
            return;
        }
    }
    m_manager.OpenKeyboardForObject(fromTable, keyboard, edited, edited, value, 0);
    m_target.reset();
}

void ScreenOperationsOfManager::PostOpenKeyboard(std::uint16_t keyboard, ScreenObject* caller)
{
    KeyboardCommandRequest request;
    request.requester = dynamic_cast<CGUIObject*>(caller);
    request.number = keyboard;
    request.useTable = true;
    OpenKeyboardCommand::Post(request);
}

// Unlike PostOpenKeyboard, this names the value itself and leaves requester and useTable at their
// defaults. Only the address goes into the request, so the value must stay alive until the posted
// command has run.
void ScreenOperationsOfManager::PostOpenKeyboardForValue(std::uint16_t keyboard, DisplayableValue& value)
{
    KeyboardCommandRequest request;
    request.value = &value;
    request.number = keyboard;
    OpenKeyboardCommand::Post(request);
}

// Switch and completion share one queued callback, so `done` follows the switch directly. For
// NoScreen the switch is skipped but `done` still runs, so a caller waiting for it is not left
// hanging.
void ScreenOperationsOfManager::PostShowScreenId(std::uint16_t screenId, Completion done)
{
    // The callback holds `this` as a plain pointer, so this object has to outlive the queued
    // command.
    PostGuiCommand(new GuiCallbackCommand([this, screenId, done = std::move(done)] {
        if (screenId != NoScreen) {
            m_manager.SwitchKeyboardLayout(screenId);
        }
        if (done) {
            done();
        }
    }));
}

void ScreenOperationsOfManager::CloseHelp()
{
    m_manager.CloseHelp();
}

std::uint16_t ScreenOperationsOfManager::GetKeyboardTableScreenId(std::uint16_t index) const
{
    return m_manager.GetKeyboardTableScreenId(index);
}

ScreenObject* ScreenOperationsOfManager::FindTagPicture(TagPicture kind, std::uint32_t tagId)
{
    const SubscribedControl* screen = m_manager.GetTopDialogOrScreen();
    if (screen == nullptr) {
        return nullptr;
    }
    ScreenObjectInterface* found =
        kind == TagPicture::Value ? screen->FindValuePicture(tagId, true) : screen->FindInputPicture(tagId, true);
    return found != nullptr ? dynamic_cast<ScreenObject*>(found->GetKitObject()) : nullptr;
}

// Looks at the current screen, as the video player and HTML viewer lookups do; the tag picture,
// list and trend graph lookups ask for the top dialog or screen instead.
CGUIObject* ScreenOperationsOfManager::FindWebcam(std::int32_t objectId)
{
    const SubscribedControl* screen = m_manager.GetCurrentScreen();
    ScreenObjectInterface* found = screen != nullptr ? screen->FindWebcam(objectId) : nullptr;
    return found != nullptr ? found->GetKitObject() : nullptr;
}

CGUIObject* ScreenOperationsOfManager::FindVideoPlayer(std::int32_t objectId)
{
    const SubscribedControl* screen = m_manager.GetCurrentScreen();
    ScreenObjectInterface* found = screen != nullptr ? screen->FindVideoPlayer(objectId) : nullptr;
    return found != nullptr ? found->GetKitObject() : nullptr;
}

bool ScreenOperationsOfManager::HasHtmlViewer(std::uint32_t objectId)
{
    const SubscribedControl* screen = m_manager.GetCurrentScreen();
    return screen != nullptr && screen->FindHtmlViewer(objectId) != nullptr;
}

void ScreenOperationsOfManager::EnterTagPicture(ScreenObject& picture)
{
    auto* clickable = dynamic_cast<ClickableObjectBase*>(&picture);
    if (clickable == nullptr) {
        return;
    }
    clickable->Invalidate();
    // The entry action has to exist before Fire can run it. The result tells whether it was made
    // just for this call; a picture that already had one keeps its touch setting.
    const bool onDemand = clickable->CreateEntryActionOnDemand(&m_manager);
    clickable->Fire(1);
    if (onDemand) {
        // It stays a picture that only the special functions operate.
        clickable->SetTouchIgnored(true);
    }
}

TrendGraphAbs* ScreenOperationsOfManager::FindTrendGraph(std::uint32_t objectId)
{
    const SubscribedControl* screen = m_manager.GetTopDialogOrScreen();
    ScreenObjectInterface* graph =
        screen != nullptr ? screen->FindTrendGraph(static_cast<std::int32_t>(objectId)) : nullptr;
    return graph != nullptr ? dynamic_cast<TrendGraphAbs*>(graph->GetKitObject()) : nullptr;
}

ListBox* ScreenOperationsOfManager::FindListBox(std::uint32_t objectId)
{
    const SubscribedControl* screen = m_manager.GetTopDialogOrScreen();
    if (screen == nullptr) {
        return nullptr;
    }
    // The directory narrows the search to one type id. An object with the right id but another kit
    // type is passed over and the search goes on.
    for (ScreenObjectInterface* object : screen->GetDirectory().ObjectsOf(ListBox::kTypeId)) {
        // Compared as unsigned, so an object id of -1 would match a request for 4294967295.
        if (static_cast<std::uint32_t>(object->GetObjectId()) == objectId) {
            if (auto* box = dynamic_cast<ListBox*>(object->GetKitObject())) {
                return box;
            }
        }
    }
    return nullptr;
}

// Takes no id: the first alarm list in directory order wins, and further ones on the same screen
// are not reached.
Alarm::WindowAbs* ScreenOperationsOfManager::FindAlarmWindow()
{
    const SubscribedControl* screen = m_manager.GetTopDialogOrScreen();
    if (screen == nullptr) {
        return nullptr;
    }
    for (ScreenObjectInterface* object : screen->GetDirectory().ObjectsOf(AlarmList::kTypeId)) {
        if (auto* list = dynamic_cast<AlarmList*>(object->GetKitObject())) {
            return list;
        }
    }
    return nullptr;
}

ParameterList* ScreenOperationsOfManager::FindParameterList(std::uint32_t objectId)
{
    const SubscribedControl* screen = m_manager.GetTopDialogOrScreen();
    if (screen == nullptr) {
        return nullptr;
    }
    for (ScreenObjectInterface* object : screen->GetDirectory().ObjectsOf(ParameterList::kTypeId)) {
        if (static_cast<std::uint32_t>(object->GetObjectId()) == objectId) {
            if (auto* list = dynamic_cast<ParameterList*>(object->GetKitObject())) {
                return list;
            }
        }
    }
    return nullptr;
}

bool ScreenOperationsOfManager::PageSubScreen(std::uint32_t containerId, std::uint16_t function, std::uint16_t page)
{
    SubScreenContainer* container = m_manager.GetSubScreens().Find(containerId);
    if (container == nullptr) {
        return false;
    }
    // A number that matches no case leaves the switch and gives false, just as an unknown
    // container does. `page` counts for Goto alone.
    switch (static_cast<SubScreenFunction>(function)) {
    case SubScreenFunction::Next: return container->NextPage();
    case SubScreenFunction::Previous: return container->PreviousPage();
    case SubScreenFunction::Goto: return container->GotoPage(page);
    case SubScreenFunction::First: return container->FirstPage();
    case SubScreenFunction::Last: return container->LastPage();
    }
    return false;
}

CGUIObject* ScreenOperationsOfManager::FindImageControl(std::uint32_t objectId)
{
    // While a screen is coming in, it is the one searched; the top dialog or screen is not tried
    // even when the incoming one lacks the picture.
    SubscribedControl* screen = m_manager.GetIncomingScreen();
    if (screen == nullptr) {
        screen = m_manager.GetTopDialogOrScreen();
    }
    // The screen knows the picture by its common member; the control is the member's kit object.
    ScreenObjectInterface* found =
        screen != nullptr ? screen->FindAnimatedPicture(static_cast<std::int32_t>(objectId)) : nullptr;
    return found != nullptr ? dynamic_cast<AnimatedPictureObject*>(found->GetKitObject()) : nullptr;
}

std::string ScreenOperationsOfManager::ResolveCustomPath(const std::string& name)
{
    ProjectRoot* root = m_manager.GetProjectRoot();
    return root != nullptr ? root->ResolveCustomPath(name) : name;
}

// True means that the picture was found and given the file; the outcome of opening the file is not
// part of the result.
bool ScreenOperationsOfManager::LoadImageFile(std::uint32_t objectId, const std::string& name)
{
    auto* picture = dynamic_cast<AnimatedPictureObject*>(FindImageControl(objectId));
    if (picture == nullptr) {
        return false;
    }
    KitPictureMemory memory;
    // The project names the file by its device path; the picture opens it where the runtime keeps it.
    picture->SetImageFile(RuntimePathOf(ResolveCustomPath(name)), memory);
    return true;
}

} // namespace SF
