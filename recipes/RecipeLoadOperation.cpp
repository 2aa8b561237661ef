/*
 * Looks up the recipe number on the calling thread and, if it exists, posts the load to the GUI
 * thread, holding the manager only weakly until then.
 */
#include "recipes/RecipeLoadOperation.h"

#include "recipes/RecipeManager.h"
#include "utility/GuiCallQueue.h"

namespace Recipes {

bool RecipeLoadOperation::operator()(std::uint8_t recipeNumber, std::uint16_t entry, std::function<void()> done) const
{
    const std::shared_ptr<RecipeManager> manager = m_manager.lock();
    // The definitions do not change after the project was read, so any thread may look.
    const std::int32_t index = manager ? manager->FindRecipeIndex(recipeNumber) : RecipeManagerAbs::kNoRecipe;
    if (index < 0) {
        return false;
    }
    GuiCallQueue::Instance().Post([weak = m_manager, index, entry, done = std::move(done)]() mutable {
        // The manager may be gone when the queue gets here. The completion still runs then,
        // because the caller was told true and waits for it.
        if (const std::shared_ptr<RecipeManager> alive = weak.lock()) {
            Run(*alive, static_cast<std::uint16_t>(index), entry, std::move(done));
        } else if (done) {
            done();
        }
    });
    return true;
}

void RecipeLoadOperation::Run(RecipeManager& manager, std::uint16_t index, std::uint16_t entry,
                              std::function<void()> done)
{
    manager.LoadForPlc(index, entry, std::move(done));
}

} // namespace Recipes
