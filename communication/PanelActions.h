#pragma once
// What a PLC's control words ask the panel to do beyond the tag layer: change the screen, run a
// special function, load a recipe entry, switch the touchscreen and refresh the alarms. The GUI
// runtime, the special functions, the recipes and the panel services implement it; the
// do-nothing variant completes every request at once (a screen change as not made).

#include <cstdint>
#include <functional>

namespace Tag::CS {

class PanelActionsAbs {
public:
    virtual ~PanelActionsAbs() = default;
    // Posts a screen change; `done` runs once after it and learns whether the screen asked for
    // is shown.
    virtual void ChangeScreen(std::uint16_t screenId, std::function<void(bool changed)> done) = 0;
    // Runs a special function for the PLC; `done` runs exactly once when it has finished.
    virtual void ExecuteFunctionFromPlc(std::uint16_t id, std::uint16_t argument1, std::uint16_t argument2, bool flag,
                                        std::function<void()> done) = 0;
    // Writes entry `entry` of recipe `recipeId` to the PLC; `done` runs when the transfer ends.
    // False (and `done` is not called) when the project has no recipe with that id.
    virtual bool LoadRecipe(std::uint8_t recipeId, std::uint16_t entry, std::function<void()> done) = 0;
    virtual void DisableTouchscreen() = 0;
    virtual void EnableTouchscreen() = 0;
    // The alarm service recounts after its bit tags were read again.
    virtual void RefreshAlarms() = 0;
};

class PanelActionsNull final : public PanelActionsAbs {
public:
    void ChangeScreen(std::uint16_t, std::function<void(bool)> done) override { done(false); }
    void ExecuteFunctionFromPlc(std::uint16_t, std::uint16_t, std::uint16_t, bool, std::function<void()> done) override
    {
        done();
    }
    bool LoadRecipe(std::uint8_t, std::uint16_t, std::function<void()>) override { return false; }
    void DisableTouchscreen() override {}
    void EnableTouchscreen() override {}
    void RefreshAlarms() override {}
};

} // namespace Tag::CS
