#pragma once
// The PLC's recipe load (the control words' "RecipeLoad" handshake): the recipe named by its
// number and the entry go to the PLC on the GUI thread, and the PLC's handshake ends when the
// transfer ended, loaded or not. Asked from the communication thread.

#include <cstdint>
#include <functional>
#include <memory>

namespace Recipes {

class RecipeManager;

class RecipeLoadOperation {
public:
    explicit RecipeLoadOperation(std::weak_ptr<RecipeManager> manager) : m_manager(std::move(manager)) {}
    // False (and `done` is not called) when no recipe has the number; otherwise the load is
    // posted to the GUI thread.
    bool operator()(std::uint8_t recipeNumber, std::uint16_t entry, std::function<void()> done) const;
    // The load itself, on the GUI thread.
    static void Run(RecipeManager& manager, std::uint16_t index, std::uint16_t entry, std::function<void()> done);

private:
    std::weak_ptr<RecipeManager> m_manager;
};

} // namespace Recipes
