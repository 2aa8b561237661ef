#pragma once
// What the PLC's control words ask of the running panel, as the project root answers it. The
// screen manager offers its screen changes while it lives; before it exists and after it went, a
// change asked by the PLC is not made (and the PLC is told so). The other actions answer as the
// do-nothing variant until their subsystems offer them; the alarm service offers its refresh.
// Any thread.

#include "communication/PanelActions.h"

#include <functional>
#include <mutex>

class RuntimePanelActions final : public Tag::CS::PanelActionsAbs {
public:
    using ScreenChange = std::function<void(std::uint16_t screenId, std::function<void(bool)> done)>;
    using RecipeLoad = std::function<bool(std::uint8_t recipeId, std::uint16_t entry, std::function<void()> done)>;

    // An empty change withdraws the offer.
    void OfferScreenChanges(ScreenChange change);
    // What the PLC's error refresh runs (on the GUI thread): the alarm service publishes its
    // indicators. An empty call withdraws the offer.
    void OfferAlarmRefresh(std::function<void()> refresh);
    void ChangeScreen(std::uint16_t screenId, std::function<void(bool changed)> done) override;
    void ExecuteFunctionFromPlc(std::uint16_t id, std::uint16_t argument1, std::uint16_t argument2, bool flag,
                                std::function<void()> done) override
    {
        m_none.ExecuteFunctionFromPlc(id, argument1, argument2, flag, std::move(done));
    }
    // The recipes offer their loads while they live; an empty load withdraws the offer.
    void OfferRecipeLoads(RecipeLoad load);
    bool LoadRecipe(std::uint8_t recipeId, std::uint16_t entry, std::function<void()> done) override;
    void DisableTouchscreen() override {}
    void EnableTouchscreen() override {}
    void RefreshAlarms() override;

private:
    Tag::CS::PanelActionsNull m_none;
    std::mutex m_lock;
    ScreenChange m_change;
    RecipeLoad m_recipeLoad;
    std::function<void()> m_refreshAlarms;
};
