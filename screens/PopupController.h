#pragma once
// The pop-ups above the current main screen: opening dialogs (read from their screen files) and
// keyboards (through the keyboard reader), showing them at once or, while a transition runs, at
// its end, closing them in the fixed order of notifications and scripts, and the modal blocker
// that shades the display behind a modal pop-up. Pop-ups are kit children of the screen manager
// while open; one that is not persistent is deleted when it closes, except a keyboard the pop-up
// loader read, which the screen cache owns (the loader decides its fate). A pop-up that closes itself
// again from its own close script is closed once. A keyboard opened for an object of a pop-up
// closes (its entry dropped) before that pop-up goes, so that it never writes into an object
// that is gone. GUI thread only.

#include "objects/actions/ActionScreens.h"
#include "objects/popups/PopupPositionStore.h"
#include "screens/PopupLoader.h"
#include "screens/PopupScreenReaders.h"
#include "screens/PopupStack.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class CGUICompositeObject;
class CGUIObject;
class DisplayableValue;
class KeyboardCompletion;
class FullScreenContainer;
class ScreenObjectCommon;
class ScreenProjectAbs;
class SubscribedControl;

// One keyboard opening with everything its openings pass on.
struct KeyboardRequest {
    std::uint16_t screenId = 0xFFFF;
    KeyboardOptions options;
    ScreenObjectCommon* requester = nullptr;
    ScreenObjectCommon* target = nullptr;
    DisplayableValue* value = nullptr;
    // Read by the system reader with the given value (AfterOpen is not called then).
    bool systemReader = false;
    std::uint8_t option2Word = 0;
    std::uint8_t option3Word = 0;
    std::int32_t extra = 0;
    // Told when the entry ends; null: nobody.
    KeyboardCompletion* completion = nullptr;
};

class PopupController {
public:
    // The closing ids that drop the entered value and those that take it over.
    static constexpr std::uint16_t kDropEntry[] = {1051, 1156};
    static constexpr std::uint16_t kTakeEntry[] = {1155, 1167, 1195};
    static constexpr std::uint16_t kDropped = 1156;

    // What the controller asks of the screen manager.
    struct Hooks {
        std::function<SubscribedControl*()> currentScreen;
        std::function<bool()> transitionRunning;
        // The readers, texts and object environment of a pop-up's read.
        std::function<PopupScreenRead()> makeRead;
    };

    // The modal blocker is made a child of screens when first shown; screens deletes it.
    PopupController(ScreenProjectAbs& project, CGUICompositeObject& screens, Hooks hooks);
    PopupController(const PopupController&) = delete;
    PopupController& operator=(const PopupController&) = delete;

    void SetKeyboardReader(KeyboardReaderAbs* reader) { m_loader.SetReader(reader); }
    // What the screen loading asks of the pop-up loader.
    PopupLoadingAbs& Loading() { return m_loader; }

    // --- opening ---
    void OpenPopup(CGUIObject* requester, std::uint16_t screenId, std::uint8_t placement, bool optionA, bool optionB,
                   bool replace, std::uint16_t rangeLow, std::uint16_t rangeHigh, std::uint16_t dialogParameter);
    // useTable: n is an index of the keyboard table; else n is the screen id and the project's
    // defaults apply. The request's screen id and options are filled from them.
    void OpenKeyboardFromTable(bool useTable, std::uint32_t n, KeyboardRequest request);
    void OpenKeyboardWithOptions(const KeyboardRequest& request);
    void SwitchKeyboardLayout(std::uint16_t screenId);

    // --- showing ---
    void ShowPopupNow(SubscribedControl& popup, bool modal);
    void ShowPopupDeferred(SubscribedControl& popup, bool modal);
    void FlushDeferredPopups();

    // --- closing ---
    void CloseTopDialog();
    void CloseKeyboard(bool wait, std::uint16_t closingId, std::uint16_t script);
    void CloseAllPopups();
    // True when it was the top one.
    bool RemovePopup(SubscribedControl& popup);
    void PreparePopupOpen();

    // --- queries ---
    const PopupStack& Stack() const { return m_stack; }
    SubscribedControl* GetTopDialogOrScreen() const;
    SubscribedControl* GetTopPopupOrScreen() const;
    // Null until a modal pop-up was first shown.
    const FullScreenContainer* Blocker() const { return m_blocker; }

    // The "PopUp" state line, written when the state differs from the one written last; the help
    // and message screens shown, or null.
    void LogState(const SubscribedControl* helpScreen, const SubscribedControl* messageScreen);

private:
    void ShowBlockerFor(SubscribedControl* popup);
    void ShowBlockerAround(const SubscribedControl& popup);
    void HideBlocker();
    void Push(SubscribedControl& popup, bool modal, bool addModal);
    // The open pop-up that holds the request's requesting or target object, or null.
    SubscribedControl* PopupHolding(const KeyboardRequest& request) const;
    // The topmost keyboard that edits for an object of `popup`, or null.
    SubscribedControl* TopKeyboardOf(const SubscribedControl& popup) const;
    // Closes, as dropped, the keyboards that edit for an object of `popup`, which is about to go.
    void DropKeyboardsOf(const SubscribedControl& popup);
    // Takes a keyboard off the stack although it does not agree to close.
    void ForceDropKeyboard(SubscribedControl& keyboard);
    void RunScript(std::uint16_t script);

    struct Deferred {
        SubscribedControl* popup;
        bool modal;
    };
    struct LoggedState {
        std::size_t count = 0;
        bool helpShown = false;
        std::uint16_t helpId = 0;
        bool messageShown = false;
        std::uint16_t messageId = 0;
        std::uint16_t topId = 0;
        bool operator==(const LoggedState&) const = default;
    };

    ScreenProjectAbs& m_project;
    CGUICompositeObject& m_screens;
    Hooks m_hooks;
    PopupStack m_stack;
    std::vector<Deferred> m_deferred;
    std::set<std::uint16_t> m_closing;
    // Keyboard -> the pop-up holding the object it edits for: the keyboard must not outlive it.
    std::map<const SubscribedControl*, const SubscribedControl*> m_keyboardHomes;
    FullScreenContainer* m_blocker = nullptr;
    // Where the operator left the pop-up screens, shared by all of them.
    PopupPositionMap m_positions;
    PopupLoader m_loader;
    LoggedState m_logged;
};
