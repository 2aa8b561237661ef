#pragma once
// What the sub-screen containers share beyond one screen: the containers of the current screen by
// object id (the first with an id wins; a container leaves when it is destroyed), and the saved
// page of each container id, with the screen history's two flags that decide whether a container
// restores it. The screen manager owns one and empties the containers at every screen change;
// the saved pages live on. GUI thread only.

#include <cstdint>
#include <map>
#include <optional>

class SubScreenContainer;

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

    void SavePage(uint32_t id, SavedPage page) { m_saved[id] = page; }
    std::optional<SavedPage> FindSavedPage(uint32_t id) const;

    // Set while the previous-screen command changes the screen.
    bool returning = false;
    // Set while a screen change pushes the current screen into the history.
    bool forwardChange = false;

private:
    std::map<uint32_t, SubScreenContainer*> m_containers;
    std::map<uint32_t, SavedPage> m_saved;
};
