#pragma once
// What start-up needs of the screen manager: the pending start screen, shown at the end of
// start-up unless a start-up script changed the screen first. The do-nothing variant has no
// screens.

class ScreenManagerAbs {
public:
    virtual ~ScreenManagerAbs() = default;
    virtual bool HasPendingStartScreen() const = 0;
    virtual void DropPendingStartScreen() = 0;
    // Changes to the stored start screen when the pending flag is set.
    virtual void ShowStartScreen() = 0;
};

class ScreenManagerNull : public ScreenManagerAbs {
public:
    bool HasPendingStartScreen() const override { return false; }
    void DropPendingStartScreen() override {}
    void ShowStartScreen() override {}
};
