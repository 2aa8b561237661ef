#pragma once
// The screen manager: the kit composite over the whole display whose children are the screens;
// it shows the start screen, changes screens (foreground loading, the close and open scripts,
// animated transitions), keeps the screens it loaded for later changes and loads queued screens
// in the background one record per GUI-loop step. It is what start-up, the GUI runtime, the
// overlap check, the blink scheduler and the screen objects ask of the screens.
//
// Every change runs on the GUI thread (the thread that built the manager): a change asked for
// on another thread is posted there. Input is suspended from the request to the end of the
// change, after the transition when there is one.

#include "controls/keyboards/KeyboardScreenReader.h"
#include "gui/GuiScreenManagerAbs.h"
#include "objects/actions/ActionScreens.h"
#include "objects/reading/ObjectReaderTable.h"
#include "platform/kit/CGUIAnimation.h"
#include "platform/kit/CGUICompositeObject.h"
#include "rendering/BlinkScheduler.h"
#include "rendering/OverlapChecker.h"
#include "rendering/OverlapScreensAbs.h"
#include "screens/AnimatedPopup.h"
#include "objects/containers/SubScreenRegistry.h"
#include "screens/HelpController.h"
#include "screens/LoadingAnimations.h"
#include "screens/MessageScreen.h"
#include "screens/PopupController.h"
#include "screens/ScreenChangeRequest.h"
#include "screens/ScreenChangeProbe.h"
#include "screens/ScreenHistory.h"
#include "screens/ScreenLoadManager.h"
#include "screens/ScreenManagerServices.h"
#include "controls/lists/SelectionListOpener.h"
#include "services/IndicatorViewAbs.h"
#include "services/ScreenManagerAbs.h"
#include "project/RecipeViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class ProjectRoot;
class ScreenProjectAbs;
class SubscribedControl;

class ScreenManager final : public CGUICompositeObject,
                            public ScreenManagerAbs,
                            public GuiScreenManagerAbs,
                            public Rnd::OverlapScreensAbs,
                            public ActionScreensAbs,
                            public CGUIAnimationObserver,
                            public KTN::Touch::IndicatorViewAbs {
public:
    static constexpr std::int32_t kNoStartScreen = -1;

    // Covers the display under parent; `project` outlives the manager.
    ScreenManager(CGUICompositeObject* parent, ScreenProjectAbs& project, std::int32_t startScreen);
    ScreenManager(CGUICompositeObject* parent, std::unique_ptr<ScreenProjectAbs> project, std::int32_t startScreen);
    ~ScreenManager() override;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // 1 when the new screen is shown or being shown, 0 when it could not be had (reported) or
    // when the call came from another thread (the change is posted to the GUI thread).
    int ChangeScreen(std::uint16_t screenId, int transition, bool reload, bool noIdleRestart);
    // Posts a change from any thread; `done` (may be empty) learns on the GUI thread whether it
    // was made. noIdleRestart: a change nobody at the panel asked for leaves the idle timers.
    void PostChange(std::uint16_t screenId, int transition, std::function<void(bool)> done = {},
                    bool noIdleRestart = false);
    // -1 before a screen is shown.
    std::int32_t CurrentScreenId() const { return m_currentId; }
    SubscribedControl* GetCurrentScreen() const { return m_current; }
    // The screen a running transition brings in; null between changes.
    SubscribedControl* GetIncomingScreen() const { return m_previous != nullptr ? m_current : nullptr; }
    ProjectRoot* GetProjectRoot() const;
    bool IsChangePending() const { return m_previous != nullptr || m_message.IsAnimating(); }
    // The screen of the change running now; 0xFFFF between changes.
    std::uint16_t GetRequestedScreenId() const { return m_requestedId; }
    ScreenHistory& GetHistory() { return m_history; }
    ScreenLoadManager& GetLoads() { return m_loads; }
    // A screen read at once from another file of screen `screenId` (a page of a report screen),
    // apart from the cache and the screens shown; null after a report. GUI thread only.
    std::unique_ptr<SubscribedControl> LoadScreenFile(std::uint16_t screenId, const std::string& path);
    SubScreenRegistry& GetSubScreens() { return m_subScreens; }
    bool IsGuiThread() const { return std::this_thread::get_id() == m_guiThread; }

    // --- ScreenManagerAbs ---
    bool HasPendingStartScreen() const override { return m_hasStartScreen; }
    void DropPendingStartScreen() override { m_hasStartScreen = false; }
    void ShowStartScreen() override;
    // Through the navigation command: the screen left goes into the history.
    void ChangeScreen(std::uint16_t screenId, std::uint8_t transition) override;
    std::uint16_t GetCurrentScreenId() const override
    {
        return m_currentId < 0 ? kNoScreen : static_cast<std::uint16_t>(m_currentId);
    }

    // --- GuiScreenManagerAbs ---
    bool HasCurrentMainScreen() const override { return m_current != nullptr; }
    void NotifyConversionChanged() override;
    void UpdateHelpScreen(int32_t value) override { m_help.Update(value); }
    void ShowLoadingAnimation(uint16_t kind, const GuiLoadingRect& rect, bool modal) override;
    void MoveLoadingAnimation(uint16_t kind, int32_t x, int32_t y) override;
    void HideLoadingAnimation(uint16_t kind) override;
    bool HasScreenSaverRequest() const override { return true; }
    bool StartScreenSaver() override { return m_saver.Execute(); }
    bool EndScreenSaver() override { return m_saver.Complete(); }
    void ReloadCurrentScreen() override;
    void CloseDialogsForFlag(bool all) override { all ? CloseAllPopups() : CloseTopDialog(); }

    // --- KTN::Touch::IndicatorViewAbs: the touchscreen's lock and disable indicators, from any thread, as
    // the loading animations of their kinds (1 locked, 2 disabled) over the screens ---
    void ShowIndicator(int kind, bool showFlag) override;
    void HideIndicator(int kind) override;
    void MoveIndicator(int kind, int32_t x, int32_t y) override;
    void ShowIndicatorPage(int, int) override {}
    void ReleasePressedObjects() override;
    void RefreshOverlay() override;
    void RetargetInput() override {}
    // Step of the language switch before the texts change.
    void BeforeLanguageSwitch();
    void RunCloseScriptOfCurrentScreen() override;
    bool ProcessLoadQueue() override { return m_loads.ProcessQueue(); }
    bool IsClickableInside(const CGUIObject* object) const override;
    void OpenKeyboardFromTable(uint16_t screenId, const GuiKeyboardOptions& options, CGUIObject* requester,
                               CGUIObject* target, DisplayableValue* value, KeyboardCompletion* completion) override;
    void OpenKeyboardWithDefaults(uint16_t screenId, CGUIObject* requester, CGUIObject* target,
                                  DisplayableValue* value, KeyboardCompletion* completion) override;
    void SwitchTopKeyboardLayout(uint16_t screenId) override { SwitchKeyboardLayout(screenId); }
    void ShowHelpScreenForEntry(uint16_t screenId, const GuiHelpEntryRecord& entry) override;

    // --- pop-ups and keyboards ---
    // The keyboards are read through `reader` (borrowed; null: no keyboard opens).
    void SetKeyboardReader(KeyboardReaderAbs* reader) { m_popups.SetKeyboardReader(reader); }
    void OpenPopup(CGUIObject* requester, std::uint16_t screenId, std::uint8_t placement, bool optionA, bool optionB,
                   bool replace, std::uint16_t rangeLow, std::uint16_t rangeHigh, std::uint16_t dialogParameter)
    {
        m_popups.OpenPopup(requester, screenId, placement, optionA, optionB, replace, rangeLow, rangeHigh,
                           dialogParameter);
    }
    // n: a keyboard table index (useTable) or a screen id opened with the project's defaults.
    void OpenKeyboardForObject(bool useTable, std::uint32_t n, ScreenObjectCommon* requester, ScreenObjectCommon* target,
                               DisplayableValue* value, std::int32_t extra);
    // The requester is passed on only when it is a clickable object of a shown screen.
    void OpenKeyboard(bool useTable, std::uint32_t n, ScreenObjectCommon* requester, ScreenObjectCommon* target,
                      bool systemReader, std::uint8_t option2, std::uint8_t option3, DisplayableValue* value);
    void OpenKeyboardWithOptions(const KeyboardRequest& request) { m_popups.OpenKeyboardWithOptions(request); }
    void SwitchKeyboardLayout(std::uint16_t screenId) { m_popups.SwitchKeyboardLayout(screenId); }
    void ShowPopupNow(SubscribedControl& popup, bool modal) { m_popups.ShowPopupNow(popup, modal); }
    void ShowPopupDeferred(SubscribedControl& popup, bool modal) { m_popups.ShowPopupDeferred(popup, modal); }
    void FlushDeferredPopups() { m_popups.FlushDeferredPopups(); }
    void CloseTopDialog() { m_popups.CloseTopDialog(); }
    void CloseAllPopups() { m_popups.CloseAllPopups(); }
    bool RemovePopup(SubscribedControl& popup) { return m_popups.RemovePopup(popup); }
    void PreparePopupOpen() { m_popups.PreparePopupOpen(); }
    bool IsPopupOpen(const SubscribedControl* popup) const { return m_popups.Stack().Contains(popup); }
    std::uint16_t GetKeyboardTableScreenId(std::uint32_t index) const;
    SubscribedControl* GetTopKeyboard() const { return m_popups.Stack().TopKeyboard(); }
    SubscribedControl* GetTopDialog() const { return m_popups.Stack().TopDialog(); }
    SubscribedControl* GetTopDialogOrScreen() const { return m_popups.GetTopDialogOrScreen(); }
    SubscribedControl* GetTopPopupOrScreen() const { return m_popups.GetTopPopupOrScreen(); }
    const PopupController& GetPopups() const { return m_popups; }

    // --- the message screen ---
    SubscribedControl* GetMessageScreen() const { return m_message.Get(); }
    void ShowMessageScreenById(std::uint16_t screenId, std::uint8_t edge, bool overlay, bool dim, CGUIObject* notify)
    {
        m_message.ShowById(screenId, edge, overlay, dim, notify);
    }
    void CloseMessageScreen(bool animate) { m_message.Close(animate); }

    // --- the one pop-up shown by ShowPopup ---
    void ClosePopup(bool animate) { m_singlePopup.Close(animate); }
    void StepBackPopup() override { ClosePopup(true); }
    void ShowHelpForRecord(std::uint16_t helpId, const std::array<std::uint8_t, 32>& record) override
    {
        ShowHelpScreenForEntry(helpId, record);
    }
    SubscribedControl* GetCurrentPopup() const { return m_singlePopup.Get(); }
    const AnimatedPopup& GetSinglePopup() const { return m_singlePopup; }

    // --- ActionScreensAbs ---
    void OpenPopup(CGUIObject* requester, const PopupRequest& request) override;
    void ShowPopup(CGUIObject* popup, std::uint8_t kind, bool animated, bool framed, CGUIObject* source) override
    {
        m_singlePopup.Show(popup, kind, animated, framed, source);
    }
    CGUIObject* LoadMessageScreen(std::uint16_t screenId, CGUICompositeObject* parent) override;
    void ShowMessageScreen(CGUIObject* screen, std::uint8_t edge, bool overlay, bool dim, CGUIObject* notify) override
    {
        m_message.Show(screen, edge, overlay, dim, notify);
    }
    void OpenKeyboardWithOptions(std::uint16_t keyboard, const KeyboardOptions& options, ScreenObjectCommon& target,
                                 DisplayableValue* value) override;
    void CloseKeyboard(bool wait, std::uint16_t closingId, std::uint16_t script) override
    {
        m_popups.CloseKeyboard(wait, closingId, script);
    }

    // --- Rnd::OverlapScreensAbs ---
    CGUICompositeObject* GetKitComposite() override { return this; }
    bool IsAnyPopupOpen() override { return !m_popups.Stack().IsEmpty(); }
    bool IsHelpActive() override { return m_help.IsActive(); }
    CGUIObject* GetTopPopup() override;
    size_t GetPopupCount() override { return m_popups.Stack().Count(); }
    CGUIObject* GetPopupAt(size_t n) override;
    bool IsSeeThrough(const CGUIObject&) override { return false; }
    bool GetScreenItem(const CGUIObject& object, ScreenItem& item) override;
    bool IsCoveredByPopup(const CGUIObject& object) override;

    // --- help screens ---
    void ShowHelpForObject(std::uint16_t entry, CGUIObject* object);
    void ShowHelpEntry(std::uint16_t entry, std::int32_t value, CGUIObject* object) override;
    void ShowHelpScreen(std::uint16_t screenId, CGUIObject* object) { m_help.ShowScreen(screenId, object); }
    void CloseHelp() { m_help.Close(); }
    void CloseHelpForObject(const CGUIObject* object) { m_help.CloseForObject(object); }
    std::uint16_t GetHelpScreenId() const { return m_help.GetScreenId(); }
    HelpController& GetHelp() { return m_help; }

    // --- loading animations, the native windows and the screen saver ---
    // 1 when the kind is shown (and moved), else 0.
    int MoveLoadingAnimationTo(std::uint16_t kind, std::int32_t x, std::int32_t y);
    LoadingAnimationObject* FindLoadingAnimation(std::uint16_t kind) const { return m_loadingAnimations.Find(kind); }
    const LoadingAnimations& GetLoadingAnimations() const { return m_loadingAnimations; }
    // The media controls' answer for the screens' native windows (null: none); outlives the manager.
    void SetNativeWindows(NativeWindowsAbs* windows) { m_nativeWindows = windows; }
    // The saver's screen (0xFFFF: none) and its idle time; 0 switches the saver off.
    void SetScreenSaver(std::uint32_t timeoutMs, std::uint16_t screenId);
    const ScreenChangeRequest& GetScreenSaverRequest() const { return m_saver; }

    // The recipe lists on the screens, for the recipe manager and the lists themselves.
    RecipeViews& GetRecipeViews() { return m_recipeViews; }

    // --- kit ---
    bool DoDraw() override;
    // Its white fill covers its whole rectangle.
    bool IsOpaque() const override { return true; }
    bool DoPostDraw() override;
    void callback(int32_t status, CGUIAnimation* animation) override;

private:
    void RegisterReaders(ObjectReaderTable& table) const;
    void FinishScreenChange(bool reload);
    void PlaceTransition(SubscribedControl& shown, SubscribedControl& left);
    void EndTransitionPlaces();
    void RunOpenScript(SubscribedControl& screen, bool reload);
    void PublishScreenNames();
    void BeginInputSuspend();
    void EndInputSuspend();
    FocusGuardScene GuardScene();
    void CompleteEnvironment(ObjectReadEnvironment& environment);
    PopupScreenRead MakePopupRead();
    // The current main screen and the open pop-ups.
    std::vector<const CGUICompositeObject*> ShownScreenRoots() const;

    std::unique_ptr<ScreenProjectAbs> m_ownedProject;
    ScreenProjectAbs& m_project;
    std::thread::id m_guiThread;
    ObjectReaderTable m_readers;
    ScreenLoadManager m_loads;
    ScreenHistory m_history;
    Rnd::OverlapChecker m_overlap;
    Rnd::BlinkScheduler m_blink;
    ScreenManagerServices m_services;
    // The sub-screen containers of the loaded screens and their saved pages.
    SubScreenRegistry m_subScreens;
    PopupController m_popups;
    // Opens the selection-list dialog with its item source.
    SelectionListOpener m_selectionLists;
    // Keyboard screens read their keys in the compact form, so they have a table of their own.
    ObjectReaderTable m_keyboardReaders;
    std::unique_ptr<KeyboardScreenReader> m_keyboardReader;
    MessageScreen m_message;
    AnimatedPopup m_singlePopup;
    bool m_hasStartScreen = false;
    std::uint16_t m_startScreen = kNoScreen;
    SubscribedControl* m_current = nullptr;
    // The screen being replaced while a transition runs.
    SubscribedControl* m_previous = nullptr;
    std::int32_t m_currentId = -1;
    std::uint16_t m_requestedId = kNoScreen;
    int m_transition = 0;
    // Types 9 and above: the container both screens move in.
    CGUICompositeObject* m_transitionBox = nullptr;
    std::uint16_t m_deferredOpenScript = kNoScreen;
    bool m_firstChange = true;
    int m_suspensions = 0;
    std::int32_t m_animationId = -1;
    ScreenChangeProbe m_probe;
    NativeWindowsAbs* m_nativeWindows = nullptr;
    ScreenChangeRequest m_saver;
    LoadingAnimations m_loadingAnimations;
    HelpController m_help;
    RecipeViews m_recipeViews;
};
