#pragma once
// What start-up needs of the screen manager: the pending start screen, shown at the end of
// start-up unless a start-up script changed the screen first; and what the screen objects' actions
// need: the screen change and the current screen's id. The do-nothing variant has no screens.

#include <cstdint>

class ScreenManagerAbs {
public:
    static constexpr std::uint16_t kNoScreen = 0xFFFF;

    virtual ~ScreenManagerAbs() = default;
    virtual bool HasPendingStartScreen() const = 0;
    virtual void DropPendingStartScreen() = 0;
    // Changes to the stored start screen when the pending flag is set.
    virtual void ShowStartScreen() = 0;
    // GUI thread: changes the current screen to the screen id with that transition type, keeping
    // the history of previous screens.
    virtual void ChangeScreen(std::uint16_t screenId, std::uint8_t transition) = 0;
    // kNoScreen before a screen is shown.
    virtual std::uint16_t GetCurrentScreenId() const = 0;
};

class ScreenManagerNull : public ScreenManagerAbs {
public:
    bool HasPendingStartScreen() const override { return false; }
    void DropPendingStartScreen() override {}
    void ShowStartScreen() override {}
    void ChangeScreen(std::uint16_t, std::uint8_t) override {}
    std::uint16_t GetCurrentScreenId() const override { return kNoScreen; }
};
