#pragma once
// What the sub-screen containers share beyond one screen: the containers of the current screen by
// object id (the first with an id wins; a container leaves when it is destroyed), and the saved
// page of each container id, with the flags that decide whether a container saves and restores
// it. Navigation buttons (the special functions next, previous, first and last page) register for
// a container id: with the container when it exists, else they wait in the pending lists until a
// container with that id is made. The screen manager owns one and empties the containers and the
// pending buttons at every screen change, before the next screen is read; the saved pages live
// on. A screen kept loaded is shown again without being read, so its containers enter again
// whenever their screen is shown. The GUI request queue through which the containers defer their
// work is kept here too. GUI thread only.
//
// Main screens are also read ahead while another is shown, sharing this registry. The objects of
// a main screen therefore name the screen they were read into (ReadScreen): its buttons reach only
// containers of that screen, shown or not, and wait for them across screen changes until they go;
// its containers join the containers of the shown screen only when their screen is shown. Objects
// without one (pop-ups, dialogs, keyboards) reach the containers of the screen shown.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class CGUIObject;
class GuiRequestQueue;
class SubScreenContainer;

// The special functions whose buttons a container hides at its ends, and the one that goes to a
// page.
enum class SubScreenFunction : uint16_t { Next = 4608, Previous = 4609, Goto = 4610, First = 4611, Last = 4612 };

class SubScreenRegistry {
public:
    // The main screen an object was read into; none for every other kind of screen.
    using ReadScreen = std::optional<uint16_t>;

    struct SavedPage {
        // The page's index among all pages of its container, hidden ones counted.
        uint16_t page = 0;
        // The view's offset into that page along the scroll direction, in pixels.
        int32_t position = 0;
    };

    // False when another container has the id already (true when it is this one).
    bool Register(uint32_t id, SubScreenContainer& container);
    // Only the container registered under its id leaves.
    void Unregister(uint32_t id, const SubScreenContainer& container);
    SubScreenContainer* Find(uint32_t id) const;
    void ClearContainers() { m_containers.clear(); }

    // A button whose special function is one of SubScreenFunction, with the function's parameter as
    // the container id. A button of another function is given to an existing container (which then
    // applies its first-page state) and otherwise ignored.
    void RegisterNavigationButton(uint32_t containerId, CGUIObject& button, uint16_t functionId,
                                  ReadScreen screen = std::nullopt);
    // The buttons waiting for a container of that id, of one function (they stay in the list).
    std::vector<CGUIObject*> PendingButtons(uint32_t containerId, SubScreenFunction function) const;
    // A new container takes the buttons waiting for its id: those read into its own main screen,
    // and, once it is registered, those of no main screen. The latest container of a main screen
    // with an id is the one its buttons read later reach.
    void AddContainer(uint32_t containerId, SubScreenContainer& container, ReadScreen screen, bool registered);
    // The buttons of a main screen wait until they go: that screen may be read over a change.
    void ClearPendingButtons();
    // A button that is being destroyed leaves the pending lists and the lists of every container
    // that took it, whether that container is registered now or not.
    void ForgetButton(const CGUIObject& button);
    // A container that is being destroyed no longer hears of its buttons.
    void ForgetContainer(const SubScreenContainer& container);

    void SavePage(uint32_t id, SavedPage page) { m_saved[id] = page; }
    std::optional<SavedPage> FindSavedPage(uint32_t id) const;

    // Where the containers post their deferred work; null: they do it at once.
    void SetRequestQueue(GuiRequestQueue* queue) { m_requests = queue; }
    GuiRequestQueue* GetRequestQueue() const { return m_requests; }

    // Keeps one of the flags below set for its lifetime.
    class FlagScope {
    public:
        explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
        ~FlagScope() { m_flag = false; }
        FlagScope(const FlagScope&) = delete;
        FlagScope& operator=(const FlagScope&) = delete;

    private:
        bool& m_flag;
    };

    // Set while the previous-screen command changes the screen.
    bool returning = false;
    // Set while a screen change pushes the current screen into the history.
    bool forwardChange = false;
    // Set while the screen shown is read anew (a language change): the screen left saves its
    // pages and the one read restores them, whatever the history says.
    bool reloading = false;

private:
    void Attach(CGUIObject& button, SubScreenContainer& container, SubScreenFunction function);
    SubScreenContainer* FindOfScreen(uint16_t screen, uint32_t containerId) const;

    std::map<uint32_t, SubScreenContainer*> m_containers;
    // The containers of the main screens read, shown or not, by screen and id.
    std::map<std::pair<uint16_t, uint32_t>, SubScreenContainer*> m_ofScreens;
    std::map<uint32_t, SavedPage> m_saved;
    struct PendingButton {
        CGUIObject* button;
        SubScreenFunction function;
        ReadScreen screen;
    };
    std::multimap<uint32_t, PendingButton> m_pending;
    // Which containers took which button; outlives the screen changes, unlike m_containers.
    std::multimap<const CGUIObject*, SubScreenContainer*> m_attached;
    GuiRequestQueue* m_requests = nullptr;
};
