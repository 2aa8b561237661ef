#include "project/RuntimePanelActions.h"

void RuntimePanelActions::OfferScreenChanges(ScreenChange change)
{
    std::lock_guard lock(m_lock);
    m_change = std::move(change);
}

void RuntimePanelActions::ChangeScreen(std::uint16_t screenId, std::function<void(bool changed)> done)
{
    {
        // Held while the change is handed over, so that the screen manager cannot go meanwhile.
        std::lock_guard lock(m_lock);
        if (m_change) {
            m_change(screenId, std::move(done));
            return;
        }
    }
    if (done) {
        done(false);
    }
}

void RuntimePanelActions::OfferRecipeLoads(RecipeLoad load)
{
    std::lock_guard lock(m_lock);
    m_recipeLoad = std::move(load);
}

bool RuntimePanelActions::LoadRecipe(std::uint8_t recipeId, std::uint16_t entry, std::function<void()> done)
{
    // Held while the load is handed over, so that the recipes cannot go meanwhile.
    std::lock_guard lock(m_lock);
    if (!m_recipeLoad) {
        return m_none.LoadRecipe(recipeId, entry, std::move(done));
    }
    return m_recipeLoad(recipeId, entry, std::move(done));
}

void RuntimePanelActions::OfferAlarmRefresh(std::function<void()> refresh)
{
    std::lock_guard lock(m_lock);
    m_refreshAlarms = std::move(refresh);
}

void RuntimePanelActions::RefreshAlarms()
{
    std::function<void()> refresh;
    {
        std::lock_guard lock(m_lock);
        refresh = m_refreshAlarms;
    }
    if (refresh) {
        refresh();
    }
}
