#pragma once
// What the sub-screen containers share beyond one screen: the containers of the current screen by
// object id (the first with an id wins; a container leaves when it is destroyed), and the saved
// page of each container id, with the screen history's two flags that decide whether a container
// restores it. Navigation buttons (the special functions next, previous, first and last page)
// register for a container id: with the container when it exists, else they wait in the pending
// lists until a container with that id is made. The screen manager owns one and empties the
// containers and the pending buttons at every screen change; the saved pages live on. GUI thread
// only.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class CGUIObject;
class SubScreenContainer;

// The special functions whose buttons a container hides at its ends, and the one that goes to a
// page.
enum class SubScreenFunction : uint16_t { Next = 4608, Previous = 4609, Goto = 4610, First = 4611, Last = 4612 };

class SubScreenRegistry {
public:
    struct SavedPage {
        // The page's index among all pages of its container, hidden ones counted.
        uint16_t page = 0;
        int32_t position = 0;
    };

    // False when another container has the id already.
    bool Register(uint32_t id, SubScreenContainer& container);
    // Only the container registered under its id leaves.
    void Unregister(uint32_t id, const SubScreenContainer& container);
    SubScreenContainer* Find(uint32_t id) const;
    void ClearContainers() { m_containers.clear(); }

    // A button whose special function is one of SubScreenFunction, with the function's parameter as
    // the container id. A button of another function is given to an existing container (which then
    // applies its first-page state) and otherwise ignored.
    void RegisterNavigationButton(uint32_t containerId, CGUIObject& button, uint16_t functionId);
    // The buttons waiting for a container of that id, of one function (they stay in the list).
    std::vector<CGUIObject*> PendingButtons(uint32_t containerId, SubScreenFunction function) const;
    void ClearPendingButtons() { m_pending.clear(); }
    // A button that is being destroyed leaves the pending lists and its container's lists.
    void ForgetButton(const CGUIObject& button);

    void SavePage(uint32_t id, SavedPage page) { m_saved[id] = page; }
    std::optional<SavedPage> FindSavedPage(uint32_t id) const;

    // Set while the previous-screen command changes the screen.
    bool returning = false;
    // Set while a screen change pushes the current screen into the history.
    bool forwardChange = false;

private:
    std::map<uint32_t, SubScreenContainer*> m_containers;
    std::map<uint32_t, SavedPage> m_saved;
    struct PendingButton {
        CGUIObject* button;
        SubScreenFunction function;
    };
    std::multimap<uint32_t, PendingButton> m_pending;
};
