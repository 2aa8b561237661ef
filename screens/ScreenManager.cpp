/*
 * Holds the screen on display and carries a change of it from request to finish. ChangeScreen
 * posts itself to the GUI thread if need be, takes the new screen from m_loads, clears away
 * pop-ups and help, swaps m_current and runs the scripts. Then it calls FinishScreenChange at
 * once, or starts an animation whose callback does. A set m_previous marks a transition still
 * running, and input stays suspended until the change is finished. The other methods pass
 * keyboard, pop-up, help and loading-animation requests on to the member objects, which ask back
 * for the current screen through callbacks.
 */
#include "screens/ScreenManager.h"

#include "controls/gauges/GaugeReaders.h"
#include "controls/lists/ListReaders.h"
#include "controls/valuefields/ValueFieldReaders.h"
#include "gui/GuiCommands.h"
#include "gui/InputSuspension.h"
#include "objects/actions/ButtonReaders.h"
#include "objects/actions/ScreenActions.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/periphery/HelpScreenFactory.h"
#include "objects/pictures/PictureImages.h"
#include "objects/reading/ControlReaders.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/os/Tick.h"
#include "screens/ScreenHistoryChangeCommand.h"
#include "screens/ScreenProjectAbs.h"
#include "screens/ScreenTransition.h"
#include "screens/ShownObjects.h"
#include "screens/SlideBox.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The services' keep flag for the length of one screen change.
class ScreenChangeKeepScope {
public:
    ScreenChangeKeepScope(ScreenServicesAbs& services, bool keep)
        : m_services(services), m_before(services.IsScreenChangeKeep())
    {
        // The value found before is put back at the end, not a plain false, so a scope inside
        // another one leaves the outer flag in force.
        m_services.SetScreenChangeKeep(keep);
    }
    ~ScreenChangeKeepScope() { m_services.SetScreenChangeKeep(m_before); }
    ScreenChangeKeepScope(const ScreenChangeKeepScope&) = delete;
    ScreenChangeKeepScope& operator=(const ScreenChangeKeepScope&) = delete;

private:
    ScreenServicesAbs& m_services;
    bool m_before;
};

// System values the manager keeps.
constexpr std::uint32_t kScreenFileName = 4;
constexpr std::uint32_t kScreenName = 5;
constexpr std::uint32_t kScreenTitle = 142;
constexpr std::uint32_t kChangeDuration = 132;
constexpr std::uint32_t kPreviousScreenId = 138;
constexpr std::uint32_t kCurrentScreenId = 147;

// One pixel in 16.16 fixed point: a display 800 pixels wide makes the manager 800 * 65536 =
// 52428800 wide. From 32768 pixels on the product no longer fits in a signed 32-bit value.
constexpr std::int32_t kFixedOne = 0x10000;
constexpr std::int32_t kMoveEasing = 4;
constexpr std::uint32_t kMoveStepMs = 25;

// A change asked for on another thread, made on the GUI thread.
class PostedChangeCommand final : public CGUICommand {
public:
    PostedChangeCommand(ScreenManager& manager, std::uint16_t screenId, int transition, std::function<void(bool)> done,
                        bool noIdleRestart)
        : m_manager(manager), m_screenId(screenId), m_transition(transition), m_done(std::move(done)),
          m_noIdleRestart(noIdleRestart)
    {
    }
    void Do() override
    {
        // True means that the new screen has become the current one; its transition may still be
        // running when done is called.
        const bool changed = m_manager.ChangeScreen(m_screenId, m_transition, false, m_noIdleRestart) != 0;
        // Emptied before the call, so done runs at most once even if the command is run again. A
        // change without a callback has an empty one, which is skipped.
        if (auto done = std::exchange(m_done, {})) {
            done(changed);
        }
    }

private:
    ScreenManager& m_manager;
    std::uint16_t m_screenId;
    int m_transition;
    std::function<void(bool)> m_done;
    bool m_noIdleRestart;
};

// The screen's file name without folder and extension.
std::string ScreenFileName(const std::string& path)
{
    const std::string file = path.substr(path.find_last_of('/') + 1);
    const std::string::size_type dot = file.find_last_of('.');
    // Only the last extension goes: "Pump.old.dat" gives "Pump.old", and a name without a dot
    // stays whole.
    return dot == std::string::npos ? file : file.substr(0, dot);
}

} // namespace

// Several members are given lambdas instead of values, because m_current, m_transition and the
// read environment change after construction and have to be read at the time of the call. The
// start screen is only noted here; ShowStartScreen makes the change.
ScreenManager::ScreenManager(CGUICompositeObject* parent, ScreenProjectAbs& project, std::int32_t startScreen)
    : CGUICompositeObject(parent, 0, 0, project.GetDisplayWidth() * kFixedOne, project.GetDisplayHeight() * kFixedOne),
      m_project(project),
      m_guiThread(std::this_thread::get_id()),
      m_loads(project, m_readers, *this),
      m_overlap(*this, project.GetOverlapCheck()),
      m_blink(*this),
      m_services(m_blink, m_overlap, project.GetDisplayWidth() * kFixedOne, project.GetDisplayHeight() * kFixedOne),
      m_popups(project, *this,
               {[this] { return m_current; },
                [this] { return (m_transition != 0 && m_project.AreTransitionsEnabled()) || m_message.IsAnimating(); },
                [this] { return MakePopupRead(); }}),
      m_selectionLists([this](const SelectionListRequest& request) {
          KeyboardRequest keyboard;
          keyboard.requester = request.owner;
          keyboard.target = request.owner;
          keyboard.value = request.target;
          m_popups.OpenKeyboardFromTable(request.explicitOptions, request.dialogId, keyboard);
      }),
      m_message(project, *this,
                {[this] { return m_current; }, [this] { m_popups.CloseAllPopups(); },
                 [this] { m_popups.FlushDeferredPopups(); }, [this] { return MakePopupRead(); }}),
      m_singlePopup(project, *this),
      m_saver(project.GetBacklight(), project.ScreenSaverDims(),
              [this](std::uint16_t screenId) { ScreenChangeCallWithDone(*this, screenId, {}).Invoke(); }),
      m_loadingAnimations(*this, DefaultPictureImages(), [this] { return GuardScene(); }),
      m_help(project, m_readers, *this)
{
    // From here on both hold pointers into m_popups; the destructor sets them back to null once
    // the pop-ups are closed.
    m_services.SetPopups(&m_popups.Stack());
    m_loads.SetPopupLoading(&m_popups.Loading());
    // m_loads and m_help were handed m_readers while it was still empty, so it has to be filled
    // before the first screen is read. The keyboard table gets the same readers and those of the
    // keyboard buttons on top.
    RegisterReaders(m_readers);
    RegisterReaders(m_keyboardReaders);
    RegisterKeyboardButtonReaders(m_keyboardReaders, std::make_shared<DialogListFactoryVRN>(m_selectionLists.Handover()));
    // The special functions the keys run are made after the manager.
    m_keyboardReader = std::make_unique<KeyboardScreenReader>(m_keyboardReaders, [this] {
        ObjectReadEnvironment keyboards = m_project.MakeReadEnvironment();
        CompleteEnvironment(keyboards);
        return keyboards;
    });
    m_popups.SetKeyboardReader(m_keyboardReader.get());
    m_project.OfferPlcScreenChanges([this](std::uint16_t screenId, std::function<void(bool)> done) {
        // Nobody touched the panel: a PLC that changes screens every few seconds must not keep
        // the touch lock, the logout or the screen saver from ever coming. The screen left goes
        // into the history as for the operator's own changes, so that going back returns to it.
        ScreenChangeCallWithDone(*this, screenId, std::move(done)).Invoke();
    });
    // Put together at each call, so the loads see the screen shown, the one being left and the one
    // asked for as they are at that moment.
    m_loads.SetShownScreensSource([this] { return ShownScreens{m_current, m_previous, m_requestedId}; });
    m_loads.SetEnvironmentCompletion([this](ObjectReadEnvironment& environment) {
        CompleteEnvironment(environment);
        // Set on this path alone: pop-ups, keyboards and LoadScreenFile use CompleteEnvironment
        // without it.
        environment.mainScreenRead = true;
    });
    // Help screens get the action targets only, not the sub-screen and recipe registries that
    // CompleteEnvironment adds for the others.
    m_help.SetEnvironmentCompletion([this](ObjectReadEnvironment& environment) {
        environment.actions.screenManager = this;
        environment.actions.screens = this;
    });
    m_help.SetSceneSource([this] { return GuardScene(); });
    m_project.SetBeforeLanguageSwitch([this] { BeforeLanguageSwitch(); });
    if (startScreen != kNoStartScreen) {
        m_hasStartScreen = true;
        m_startScreen = static_cast<std::uint16_t>(startScreen);
    }
    SetDisabled(false);
}

// The project must not be null, as it is dereferenced before ownership moves. The move changes
// only the owner, not the object's address, so the m_project reference set by the other
// constructor stays valid.
ScreenManager::ScreenManager(CGUICompositeObject* parent, std::unique_ptr<ScreenProjectAbs> project,
                             std::int32_t startScreen)
    : ScreenManager(parent, *project, startScreen)
{
    m_ownedProject = std::move(project);
}

ScreenManager::~ScreenManager()
{
    // These callbacks capture this, so they are taken back before anything is torn down; a project
    // owned by the caller can outlive the manager.
    m_project.SetBeforeLanguageSwitch({});
    m_project.OfferPlcScreenChanges({});
    // A transition may still be running, and its animation must not call back into a manager that
    // is going away.
    CGUIAnimationHandler::GetInstance().RemoveObserver(this);
    m_loads.ClearQueue();
    // A screen half read in the background goes now, while the sub-screen registry its containers
    // entered still exists (the members go in reverse order, the registry before the loads).
    m_loads.CloseBackgroundLoad();
    m_help.Close();
    // They delete kit children of their own, before the other children go.
    m_loadingAnimations.Clear();
    m_message.Close(false);
    m_singlePopup.Close(false);
    m_popups.CloseAllPopups();
    m_services.SetPopups(nullptr);
    m_loads.SetPopupLoading(nullptr);
    // The screens go with the kit children, before the readers they were made with.
    m_current = nullptr;
    m_previous = nullptr;
    m_transitionBox = nullptr;
    m_blink.Clear();
    DeleteAllObjects();
    // Gives back what an unfinished transition or a deferred open script still holds, so that
    // input does not stay suspended. EndInputSuspend lowers the count on each turn even if the
    // project has no suspension object any more, so the loop ends.
    while (m_suspensions > 0) {
        EndInputSuspend();
    }
}

void ScreenManager::ShowStartScreen()
{
    if (!m_hasStartScreen) {
        return;
    }
    // Cleared before the change, so a second call does nothing, even if this change fails.
    m_hasStartScreen = false;
    ChangeScreen(m_startScreen, 0, false, false);
}

void ScreenManager::ChangeScreen(std::uint16_t screenId, std::uint8_t transition)
{
    // The command is run here and now, not posted. The overload with four arguments makes the
    // change itself, without this command.
    CGUICommandPtr command(new ScreenHistoryChangeCommand(*this, screenId, transition, {}, false));
    command->Do();
}

// Returns before the change is made; done hears the outcome later, on the GUI thread.
void ScreenManager::PostChange(std::uint16_t screenId, int transition, std::function<void(bool)> done,
                               bool noIdleRestart)
{
    PostGuiCommand(new PostedChangeCommand(*this, screenId, transition, std::move(done), noIdleRestart));
}

// Returns 1 once the screen asked for is the current one, possibly with its transition still
// running, and 0 if nothing changed. The pop-ups, the scripts and the shown screen are left alone
// until the new screen is there, so a failed load keeps the old display. With reload set neither
// the close nor the open script runs. noIdleRestart leaves the idle timers running on.
int ScreenManager::ChangeScreen(std::uint16_t screenId, int transition, bool reload, bool noIdleRestart)
{
    if (!IsGuiThread()) {
        // Screens are kit objects of the GUI thread.
        PostChange(screenId, transition, {}, noIdleRestart);
        // Says only that nothing has changed yet; the posted change is made without a callback, so
        // the caller does not learn its outcome.
        return 0;
    }
    // Refused before any state is touched, since kNoScreen also stands for "none" in m_requestedId
    // and m_deferredOpenScript.
    if (screenId == kNoScreen) {
        SystemMessage::PostError("Requested screen does not exist in current visualization",
                                 SystemMessage::Action::None);
        return 0;
    }
    if (m_previous != nullptr) {
        // A change asked for during a transition: the running one ends first, so that the screen
        // it was leaving does not stay on the display.
        if (CGUIAnimation* running = CGUIAnimationHandler::GetInstance().GetAnimation(std::exchange(m_animationId, -1))) {
            // Taken off first, so that callback cannot finish the same change a second time; the
            // call below does it. The id was already reset to -1 when the animation was looked up.
            running->RemoveObserver(this);
            delete running;
        }
        // Also gives back the input suspension of the change cut short and posts its deferred open
        // script, if it has one.
        FinishScreenChange(false);
    }
    m_probe.Start(GetTickCountMs());
    // Has to follow the finishing of a running change, because FinishScreenChange sets it to
    // kNoScreen.
    m_requestedId = screenId;
    // Matched by EndInputSuspend in FinishScreenChange, or by the one in the branch below when the
    // load fails.
    BeginInputSuspend();
    // The change's last argument is its keep flag while the screens it lets go are destroyed.
    const ScreenChangeKeepScope keep(m_services, noIdleRestart);
    m_loads.ReleaseDiscarded();

    // Needed twice: to restore m_currentId if the load fails, and to publish the previous screen
    // if it succeeds.
    const std::int32_t oldId = m_currentId;
    m_currentId = screenId;
    // The containers and waiting navigation buttons are those of the screen left; the screen
    // shown next brings its own (a kept one when it is shown).
    m_subScreens.ClearContainers();
    m_subScreens.ClearPendingButtons();
    m_probe.Note(ScreenChangeProbe::Prepared, GetTickCountMs());
    m_project.ForgetTrendButtons();
    bool fromCache = false;
    SubscribedControl* screen = m_loads.GetScreen(screenId, fromCache);
    m_probe.Note(fromCache ? ScreenChangeProbe::TakenFromCache : ScreenChangeProbe::LoadedFromFile, GetTickCountMs());
    if (screen == nullptr) {
        // The registry was emptied for a screen that does not come, so the screen that stays shows
        // its sub-screens anew.
        if (m_current != nullptr) {
            m_current->ShowSubScreens();
        }
        m_currentId = oldId;
        m_requestedId = kNoScreen;
        // Without this the next draw would report a duration for a change that never took place.
        m_probe.Cancel();
        EndInputSuspend();
        return 0;
    }
    // The pop-ups and the message screen belong to the screen left.
    m_message.Close(false);
    m_singlePopup.Close(false);
    m_popups.CloseAllPopups();
    // Called before the swap, while m_current is still the screen being left.
    m_loads.BuildPreloadList(*screen, m_current, m_history);
    CloseHelp();
    // Going from screen 3 to 7 publishes 3 as previous and 7 as current; a reload of 7 publishes 7
    // for both.
    m_project.SetSystemNumber(kPreviousScreenId, oldId);
    m_project.SetSystemNumber(kCurrentScreenId, screenId);
    // 0 stands for no transition, and the change is then finished before this method returns.
    m_transition = m_project.AreTransitionsEnabled() ? transition : 0;

    // If the loads return the very screen that is shown, it is not being left: its close script
    // does not run, m_previous stays null and no transition is made. A reload skips the script
    // too, but its old screen still becomes m_previous so that it gets hidden.
    if (!m_firstChange && m_current != nullptr && m_current != screen) {
        if (!reload && m_project.IsValidScript(m_current->GetCloseScript())) {
            m_project.RunScript(m_current->GetCloseScript());
        }
        m_previous = m_current;
    }
    // Its close script may have opened some.
    m_popups.CloseAllPopups();
    m_current = screen;
    if (m_previous != nullptr) {
        m_previous->Deactivate();
    }
    screen->SetInvisible(false);
    BringObjectToFront(screen);
    // A system message shown over the screen left stays in front of the new one.
    m_project.OpenSystemMessagePopup();
    // A screen kept loaded may have been laid out for another size of its pages.
    screen->UpdateSubScreenScrollBars();
    // A kept screen still marks the screen it was left for as the current one.
    screen->UpdateNavigationStates(screenId);
    screen->Show();
    // The screen shown brings its own screen-saver time and screen.
    SetScreenSaver(screen->GetScreenSaverTimeout(), screen->GetScreenSaverScreen());
    m_project.ArmTouchLock(screen->GetTouchLockTimeout());
    RunOpenScript(*screen, reload);
    // Cleared only now, because RunOpenScript reads it: the first screen's script runs at once
    // even where open scripts are deferred.
    m_firstChange = false;

    if (m_transition != 0 && m_previous != nullptr) {
        PlaceTransition(*screen, *m_previous);
    } else {
        // A transition needs a screen to leave; on the first change there is none, so the one
        // asked for is dropped here.
        m_transition = 0;
        FinishScreenChange(reload);
    }
    // Reached only if the change took place, as a failed load has returned before.
    if (!noIdleRestart) {
        m_project.RestartIdleTimers();
    }
    return 1;
}

void ScreenManager::RunOpenScript(SubscribedControl& screen, bool reload)
{
    const std::uint16_t script = screen.GetOpenScript();
    if (reload || !m_project.IsValidScript(script)) {
        return;
    }
    // A second suspension on top of the one ChangeScreen took. For a deferred script the count
    // goes from 1 to 2 here, back to 1 in FinishScreenChange, and to 0 when the posted script has
    // run.
    BeginInputSuspend();
    if (!m_project.IsOpenScriptDeferred() || m_firstChange) {
        m_project.RunScript(script);
        EndInputSuspend();
    } else {
        // Runs once the transition has ended; input stays suspended until then.
        m_deferredOpenScript = script;
    }
}

// Turns the planned transition into one animated object: the new screen coming in, the old one
// going out, or a box that carries both. The animation only moves things; hiding the old screen
// and putting everything back in place is left to FinishScreenChange.
void ScreenManager::PlaceTransition(SubscribedControl& shown, SubscribedControl& left)
{
    const TransitionPlan plan =
        PlanTransition(m_transition, GetWidth(), GetHeight(), TransitionPlaceOf(shown), TransitionPlaceOf(left));
    CGUIObject* target = &shown;
    switch (plan.moved) {
    case TransitionPlan::Moved::NewScreen:
        BringObjectToFront(&shown);
        break;
    case TransitionPlan::Moved::OldScreen:
        // The new screen is put in place first and the old one then raised above it, so the new
        // one is uncovered as the old one moves away.
        if (plan.placesNew) {
            MoveTransitionObject(shown, plan.newX, plan.newY);
        }
        BringObjectToFront(&left);
        target = &left;
        break;
    case TransitionPlan::Moved::Container:
        m_transitionBox =
            new SlideBox(this, plan.containerWidth, plan.containerHeight, shown.GetBackgroundColour());
        // Both screens become children of the box, so moving the box moves them together.
        // EndTransitionPlaces must take them out again before the box is deleted.
        m_transitionBox->AddObject(&left);
        m_transitionBox->AddObject(&shown);
        MoveTransitionObject(left, plan.oldX, plan.oldY);
        MoveTransitionObject(shown, plan.newX, plan.newY);
        target = m_transitionBox;
        break;
    }
    // Moved to the start position before the animation's first step, so that it is not drawn
    // elsewhere in between.
    MoveTransitionObject(*target, plan.startX, plan.startY);
    auto* move = new CGUIAnimationMove(target, kMoveEasing, kMoveEasing, plan.startX, plan.startY, plan.endX,
                                       plan.endY, m_project.GetTransitionTimeMs(), true, kMoveStepMs);
    move->SetDeleteAfterFinish(true);
    move->AddObserver(this);
    // Only the id is kept, since the animation is deleted when it has finished and a pointer to it
    // would dangle. A change that cuts the transition short looks it up by this id.
    m_animationId = move->GetID();
    move->StartAnimation();
}

void ScreenManager::callback(int32_t status, CGUIAnimation*)
{
    // Without a screen being left there is no change to finish, and a status other than finished
    // is ignored.
    if (status == ANIMATION_FINISHED && m_previous != nullptr) {
        m_animationId = -1;
        FinishScreenChange(false);
    }
}

// Undoes what PlaceTransition did to the places and parents of the screens. It needs m_previous,
// so FinishScreenChange clears that only afterwards.
void ScreenManager::EndTransitionPlaces()
{
    if (m_transitionBox != nullptr) {
        if (m_previous != nullptr) {
            // Back to the manager before the box goes, as a kit container takes its children with
            // it when it is deleted.
            AddObject(m_previous);
        }
        AddObject(m_current);
        MoveTransitionObject(*m_current, 0, 0);
        delete m_transitionBox;
        m_transitionBox = nullptr;
    }
    if (m_previous != nullptr) {
        // The transition may have left it beside the display; a screen kept loaded has to be at 0,
        // 0 when it is shown again.
        MoveTransitionObject(*m_previous, 0, 0);
    }
}

// The common end of a change. ChangeScreen calls it directly when nothing is animated or when it
// cuts a running transition short, and callback calls it when the animation has ended. The old
// screen is made inactive and hidden first, before the subscriptions are updated and the new
// screen's names and id are published.
void ScreenManager::FinishScreenChange(bool /*reload*/)
{
    if (m_previous != nullptr) {
        m_previous->Deactivate();
        m_previous->SetInvisible(true);
    }
    m_project.UpdateSubscriptions();
    EndTransitionPlaces();
    // From here on a new change or a draw no longer takes a transition to be running.
    m_previous = nullptr;
    // ChangeScreen brought the new screen to the front, above the loading animations, so they are
    // raised again.
    m_loadingAnimations.RaiseAll();
    PublishScreenNames();
    m_project.WriteScreenToPlc(static_cast<std::uint16_t>(m_currentId));
    m_project.RefreshLockedTouchView();
    m_popups.FlushDeferredPopups();
    m_transition = 0;
    if (m_deferredOpenScript != kNoScreen) {
        // Emptied as it is read, so the script is posted once. The suspension RunOpenScript took
        // is given back by the second callback, not by the EndInputSuspend below, which belongs to
        // the change itself.
        const std::uint16_t script = std::exchange(m_deferredOpenScript, kNoScreen);
        DeferredServiceCall::Post([this](std::uint16_t id, std::uint8_t) { m_project.RunScript(id); }, script, 0,
                                  [this] { EndInputSuspend(); });
    }
    EndInputSuspend();
    m_requestedId = kNoScreen;
}

// For a screen file "a/Pump_Station_2.dat" the three texts are "Pump_Station_2.dat",
// "Pump_Station_2" and "Pump Station 2".
void ScreenManager::PublishScreenNames()
{
    const std::string path = m_project.GetScreenFilePath(static_cast<std::uint16_t>(m_currentId));
    const std::string file = path.substr(path.find_last_of('/') + 1);
    std::string name = ScreenFileName(path);
    m_project.SetSystemText(kScreenFileName, file);
    m_project.SetSystemText(kScreenName, name);
    std::replace(name.begin(), name.end(), '_', ' ');
    m_project.SetSystemText(kScreenTitle, name);
}

void ScreenManager::ReloadCurrentScreen()
{
    if (m_current == nullptr) {
        return;
    }
    // Read anew (texts of another language); the screen shown stays until the new one is there.
    // Its sub-screen containers keep their pages.
    // Its lists keep their selection and position by list key.
    // The screen is left and reached again in one step: the history keeps its entries, and the
    // marks say that the last navigation came back.
    m_history.MarkBack();
    ListPositions& lists = m_services.GetListPositions();
    lists.BeginRebuild();
    {
        const SubScreenRegistry::FlagScope reloading(m_subScreens.reloading);
        m_current->SaveSubScreenStates();
        // Has to come before the change, so that the loads read the file again and do not hand
        // back the screen already shown. The sub-screen states are saved before it for the same
        // reason: the new screen is another object.
        m_loads.Discard(m_current);
        // No transition and no scripts, but the idle timers start again.
        ChangeScreen(static_cast<std::uint16_t>(m_currentId), 0, true, false);
    }
    lists.EndRebuild();
    // If reading failed, this is still the old screen, which is then told of the new language
    // itself.
    if (m_current != nullptr) {
        m_current->NotifyLanguageChanged();
    }
}

// The indicator calls post a command even when they are on the GUI thread, so their effect comes
// after they return.
void ScreenManager::ShowIndicator(int kind, bool showFlag)
{
    // A square of the panel service's indicator size at the top left; the service moves it about
    // while the touchscreen stays locked.
    constexpr int32_t kIndicatorPixels = 60;
    const GuiLoadingRect rect{0, 0, kIndicatorPixels, kIndicatorPixels};
    PostGuiCommand(new ShowLoadingAnimationCommand(*this, static_cast<uint16_t>(kind), rect, showFlag));
}

void ScreenManager::HideIndicator(int kind)
{
    PostGuiCommand(new HideLoadingAnimationCommand(*this, static_cast<uint16_t>(kind)));
}

// An x of 1310720 is 1310720 / 65536 = 20 pixels. The division cuts towards zero, so -32768, half
// a pixel to the left, gives 0.
void ScreenManager::MoveIndicator(int kind, int32_t x, int32_t y)
{
    // The service moves in 16.16, the animations in whole pixels.
    PostGuiCommand(new MoveLoadingAnimationCommand(*this, static_cast<uint16_t>(kind), x / kFixedOne, y / kFixedOne));
}

void ScreenManager::ReleasePressedObjects()
{
    // Posted because the kit's event handler is to be touched on the GUI thread only.
    PostGuiCommand(new GuiCallbackCommand([] { CGUIEventHandler::GetInstance().ClearPressedObject(); }));
}

void ScreenManager::RefreshOverlay()
{
    PostGuiCommand(new GuiCallbackCommand([this] { m_loadingAnimations.RaiseAll(); }));
}

ProjectRoot* ScreenManager::GetProjectRoot() const
{
    return m_project.GetProjectRoot();
}

void ScreenManager::BeforeLanguageSwitch()
{
    // Everything read in the old language goes: open pop-ups and help, and the screens and
    // keyboards read ahead, which are read again in the new one when they are asked for. The
    // shown screen stays until the change that reads it anew.
    m_popups.CloseAllPopups();
    CloseHelp();
    m_loads.ClearCache();
}

// Does not change m_current, so a screen change made afterwards runs the same close script again.
void ScreenManager::RunCloseScriptOfCurrentScreen()
{
    if (m_current != nullptr && m_project.IsValidScript(m_current->GetCloseScript())) {
        m_project.RunScript(m_current->GetCloseScript());
    }
}

void ScreenManager::NotifyConversionChanged()
{
    if (m_current != nullptr) {
        m_current->NotifyConversionChanged();
    }
    // The message screen and the single pop-up are held outside the pop-up stack, so the loop
    // below does not reach them.
    if (SubscribedControl* message = m_message.Get()) {
        message->NotifyConversionChanged();
    }
    if (SubscribedControl* popup = m_singlePopup.Get()) {
        popup->NotifyConversionChanged();
    }
    for (std::size_t i = 0; i < m_popups.Stack().Count(); ++i) {
        m_popups.Stack().At(i)->NotifyConversionChanged();
    }
}

// The constructor calls this once for each of its two tables, so each table gets help and list
// factories of its own. It uses nothing of the manager but m_project.
void ScreenManager::RegisterReaders(ObjectReaderTable& table) const
{
    RegisterObjectReaders(table);
    // The controls' readers; those whose controls are not there yet make inert objects.
    HelpScreenControlFactory::Sources help;
    help.entries = m_project.GetHelpEntries();
    RegisterControlReaders(table,
                           std::make_shared<HelpScreenControlFactory>(std::move(help), m_project.GetScreenControls()),
                           m_project.GetMediaControls());
    RegisterGaugeReaders(table);
    RegisterListReaders(table, std::make_shared<ListControlFactoryVRN>());
    RegisterValueFieldReaders(table);
}

std::uint16_t ScreenManager::GetKeyboardTableScreenId(std::uint32_t index) const
{
    return m_project.GetKeyboardFromTable(index).screenId;
}

// The current screen comes first, then the stacked pop-ups. A screen being left in a transition is
// not among them, so its objects no longer count as shown.
std::vector<const CGUICompositeObject*> ScreenManager::ShownScreenRoots() const
{
    std::vector<const CGUICompositeObject*> roots;
    if (m_current != nullptr) {
        roots.push_back(m_current);
    }
    for (std::size_t i = 0; i < m_popups.Stack().Count(); ++i) {
        roots.push_back(m_popups.Stack().At(i));
    }
    return roots;
}

bool ScreenManager::IsClickableInside(const CGUIObject* object) const
{
    return ShownObjects::HoldsClickable(ShownScreenRoots(), object);
}

void ScreenManager::OpenKeyboardFromTable(uint16_t screenId, const GuiKeyboardOptions& options, CGUIObject* requester,
                                          CGUIObject* target, DisplayableValue* value, KeyboardCompletion* completion)
{
    KeyboardRequest request;
    request.screenId = screenId;
    // Filled by position: option2 goes ahead of option0 and option1, so the arguments must not be
    // sorted by their numbers.
    request.options = KeyboardOptions{options.placement, options.option2, options.option0,
                                      options.option1, options.option4, options.option5};
    request.requester = ShownObjects::CommonOf(requester);
    request.target = ShownObjects::CommonOf(target);
    request.value = value;
    request.completion = completion;
    m_popups.OpenKeyboardWithOptions(request);
}

void ScreenManager::OpenKeyboardWithDefaults(uint16_t screenId, CGUIObject* requester, CGUIObject* target,
                                             DisplayableValue* value, KeyboardCompletion* completion)
{
    // The options stay at the request's defaults, and the screen id travels as the number argument
    // with the table flag off.
    KeyboardRequest request;
    request.requester = ShownObjects::CommonOf(requester);
    request.target = ShownObjects::CommonOf(target);
    request.value = value;
    request.completion = completion;
    m_popups.OpenKeyboardFromTable(false, screenId, request);
}

void ScreenManager::ShowHelpScreenForEntry(uint16_t screenId, const GuiHelpEntryRecord& /*entry*/)
{
    // The alarm entry's own texts come with the alarm list; the screen is shown for it already.
    m_help.ShowScreen(screenId, nullptr);
}

// Shared by main screens, other screen files, pop-ups and keyboards, so what is added here reaches
// all of them. Help screens have a completion of their own.
void ScreenManager::CompleteEnvironment(ObjectReadEnvironment& environment)
{
    environment.actions.screenManager = this;
    environment.actions.screens = this;
    environment.subScreens = &m_subScreens;
    environment.recipeViews = &m_recipeViews;
    // Set again with each environment, as the queue is asked of the project anew.
    m_subScreens.SetRequestQueue(m_project.GetGuiRequests());
}

std::unique_ptr<SubscribedControl> ScreenManager::LoadScreenFile(std::uint16_t screenId, const std::string& path)
{
    // A loader of its own: a background load in progress goes on undisturbed.
    ScreenLoader loader(m_project, m_readers);
    loader.SetEnvironmentCompletion([this](ObjectReadEnvironment& environment) { CompleteEnvironment(environment); });
    // Finish has released the screen from the loader by the time this returns, so it outlives the
    // local loader and belongs to the caller.
    return loader.LoadFileNow(screenId, path);
}

PopupScreenRead ScreenManager::MakePopupRead()
{
    ObjectReadEnvironment environment = m_project.MakeReadEnvironment();
    CompleteEnvironment(environment);
    // The read context goes out by value beside the environment. No pointer to it is set here,
    // since its address inside this method would not last.
    return {m_readers, m_project.MakeReadContext(), environment};
}

void ScreenManager::OpenPopup(CGUIObject* requester, const PopupRequest& request)
{
    m_popups.OpenPopup(requester, request.screenId, request.placement, request.options[0], request.options[1],
                       request.options[2], request.rangeLow, request.rangeHigh, request.dialogParameter);
}

void ScreenManager::OpenKeyboardForObject(bool useTable, std::uint32_t n, ScreenObjectCommon* requester,
                                          ScreenObjectCommon* target, DisplayableValue* value, std::int32_t extra)
{
    KeyboardRequest request;
    request.requester = requester;
    request.target = target;
    request.value = value;
    request.extra = extra;
    m_popups.OpenKeyboardFromTable(useTable, n, request);
}

// A requester that is not found among the shown objects is replaced by null, and the request is
// passed on all the same.
void ScreenManager::OpenKeyboard(bool useTable, std::uint32_t n, ScreenObjectCommon* requester,
                                 ScreenObjectCommon* target, bool systemReader, std::uint8_t option2,
                                 std::uint8_t option3, DisplayableValue* value)
{
    KeyboardRequest request;
    // Only an object of a shown screen that takes touches is told about the keyboard.
    request.requester = ShownObjects::HoldsClickableCommon(ShownScreenRoots(), requester) ? requester : nullptr;
    request.target = target;
    request.value = value;
    request.systemReader = systemReader;
    request.option2Word = option2;
    request.option3Word = option3;
    m_popups.OpenKeyboardFromTable(useTable, n, request);
}

void ScreenManager::OpenKeyboardWithOptions(std::uint16_t keyboard, const KeyboardOptions& options,
                                            ScreenObjectCommon& target, DisplayableValue* value)
{
    KeyboardRequest request;
    request.screenId = keyboard;
    request.options = options;
    // One object plays both parts, and as it comes by reference there is always a target.
    request.requester = &target;
    request.target = &target;
    request.value = value;
    m_popups.OpenKeyboardWithOptions(request);
}

CGUIObject* ScreenManager::LoadMessageScreen(std::uint16_t screenId, CGUICompositeObject* parent)
{
    return m_message.Load(screenId, parent);
}

CGUIObject* ScreenManager::GetTopPopup()
{
    return m_popups.Stack().Top();
}

CGUIObject* ScreenManager::GetPopupAt(size_t n)
{
    return m_popups.Stack().At(n);
}

// On false the item is left as it was, so the caller must look at the result first. The cast drops
// const only for the lookup; the object is read, not changed.
bool ScreenManager::GetScreenItem(const CGUIObject& object, ScreenItem& item)
{
    const ScreenItemInterface* screenItem = AsScreenItem(const_cast<CGUIObject*>(&object));
    if (screenItem == nullptr) {
        return false;
    }
    item.seeThrough = screenItem->GetHeaderFlag() ? 1 : 0;
    item.typeId = screenItem->GetTypeId();
    return true;
}

bool ScreenManager::IsCoveredByPopup(const CGUIObject& object)
{
    return Rnd::IsCoveredByPopup(m_overlap, &object);
}

bool ScreenManager::DoDraw()
{
    // Fills the whole area with opaque white, so parts of the display that no screen covers, as
    // during a transition, do not keep old pixels.
    const CGUIRect area = GetAbsRect();
    KitCanvas().FillRect(area.GetX1(), area.GetY1(), area.GetX2(), area.GetY2(), 0xFFFFFFFF);
    return true;
}

bool ScreenManager::DoPostDraw()
{
    // The duration runs from the start of ChangeScreen to the first draw after the transition, so
    // loading, scripts and animation are all in it. While a screen is still being left, or the
    // message screen is moving, the probe is left running.
    if (m_probe.IsActive() && m_previous == nullptr && !m_message.IsAnimating()) {
        const std::string path = m_project.GetScreenFilePath(static_cast<std::uint16_t>(m_currentId));
        m_project.SetSystemNumber(kChangeDuration, m_probe.Finish(GetTickCountMs(), ScreenFileName(path)));
    }
    if (!m_message.IsAnimating()) {
        m_popups.LogState(m_help.GetScreen(), m_message.Get());
    }
    return false;
}

void ScreenManager::BeginInputSuspend()
{
    // Counted only if there is an object to suspend, so that the count matches the calls made to
    // it.
    if (JX::InputSuspension* input = m_project.GetInputSuspension()) {
        input->BeginInputSuspend();
        ++m_suspensions;
    }
}

void ScreenManager::EndInputSuspend()
{
    // An end without a counted begin does nothing, so callers need not know whether the project
    // has input suspension at all.
    if (m_suspensions == 0) {
        return;
    }
    --m_suspensions;
    if (JX::InputSuspension* input = m_project.GetInputSuspension()) {
        input->EndInputSuspend();
    }
}

void ScreenManager::ShowHelpForObject(std::uint16_t entry, CGUIObject* object)
{
    m_help.ShowForObject(entry, GetTopDialogOrScreen(), object);
}

void ScreenManager::ShowHelpEntry(std::uint16_t entry, std::int32_t value, CGUIObject* /*object*/)
{
    // Goes through the unsigned 32-bit type so that the sign is not spread over a 64-bit
    // pointer-sized value: -1 arrives as 0xFFFFFFFF, not as sixty-four set bits.
    m_help.ShowEntry(entry, GetTopDialogOrScreen(), static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)));
}

// From another thread the call is posted and comes back into this method on the GUI thread. The
// rectangle is captured by value, as the caller's may be gone by then.
void ScreenManager::ShowLoadingAnimation(uint16_t kind, const GuiLoadingRect& rect, bool modal)
{
    if (!IsGuiThread()) {
        // Its kit objects belong to the GUI thread.
        PostGuiCommand(new GuiCallbackCommand([this, kind, rect, modal] { ShowLoadingAnimation(kind, rect, modal); }));
        return;
    }
    m_loadingAnimations.Show(kind, LoadingArea{rect.x1, rect.y1, rect.x2, rect.y2}, modal);
}

void ScreenManager::HideLoadingAnimation(uint16_t kind)
{
    if (!IsGuiThread()) {
        PostGuiCommand(new GuiCallbackCommand([this, kind] { HideLoadingAnimation(kind); }));
        return;
    }
    m_loadingAnimations.Hide(kind);
}

void ScreenManager::MoveLoadingAnimation(uint16_t kind, int32_t x, int32_t y)
{
    if (!IsGuiThread()) {
        PostGuiCommand(new GuiCallbackCommand([this, kind, x, y] { MoveLoadingAnimation(kind, x, y); }));
        return;
    }
    MoveLoadingAnimationTo(kind, x, y);
}

// Does not check the thread, so it has to be called on the GUI thread; MoveLoadingAnimation sees
// to that for calls from elsewhere. The result is 1 if the move was made, else 0.
int ScreenManager::MoveLoadingAnimationTo(std::uint16_t kind, std::int32_t x, std::int32_t y)
{
    return m_loadingAnimations.Move(kind, x, y) ? 1 : 0;
}

void ScreenManager::SetScreenSaver(std::uint32_t timeoutMs, std::uint16_t screenId)
{
    // The target is set before the timer is armed, so a saver that comes at once already finds the
    // new screen's choice.
    m_saver.SetTarget(screenId);
    m_project.ArmScreenSaver(timeoutMs);
}

// Made anew at each call, so the scene holds the screen and help screen of that moment; a kept
// copy would go stale with the next change.
FocusGuardScene ScreenManager::GuardScene()
{
    FocusGuardScene scene;
    scene.screen = m_current;
    scene.helpScreen = m_help.GetScreen();
    scene.windows = m_nativeWindows;
    scene.requests = m_project.GetGuiRequests();
    return scene;
}
