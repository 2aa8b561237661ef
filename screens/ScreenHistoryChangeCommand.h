#pragma once
// The screen changes asked for from outside the screen manager. ScreenChangeCall and
// ScreenChangeCallWithDone are plain values built anywhere and invoked from any thread; each
// invocation posts a ScreenHistoryChangeCommand, which on the GUI thread pushes the screen being left
// into the history, changes the screen and takes the push back when the change was refused.
// PreviousScreenCommand goes back to the newest history entry and consumes it, whether the change
// succeeds or not.

#include "platform/kit/CGUICommand.h"

#include <cstdint>
#include <functional>

class ScreenManager;

class ScreenHistoryChangeCommand final : public CGUICommand {
public:
    // Learns on the GUI thread whether the screen asked for is shown.
    using Done = std::function<void(bool changed)>;

    ScreenHistoryChangeCommand(ScreenManager& manager, std::uint16_t screenId, std::uint8_t transition, Done done,
                        bool noIdleRestart);
    void Do() override;

private:
    ScreenManager& m_manager;
    std::uint16_t m_screenId;
    std::uint8_t m_transition;
    Done m_done;
    bool m_noIdleRestart;
};

class PreviousScreenCommand final : public CGUICommand {
public:
    // Nothing is posted while the history is empty. GUI thread.
    static void Post(ScreenManager& manager, std::uint8_t transition);

    PreviousScreenCommand(ScreenManager& manager, std::uint8_t transition);
    void Do() override;

private:
    ScreenManager& m_manager;
    std::uint8_t m_transition;
};

class ScreenChangeCall {
public:
    ScreenChangeCall(ScreenManager& manager, std::uint16_t screenId, std::uint8_t transition)
        : m_manager(&manager), m_screenId(screenId), m_transition(transition)
    {
    }
    void Invoke() const;

private:
    ScreenManager* m_manager;
    std::uint16_t m_screenId;
    std::uint8_t m_transition;
};

// The change of the PLC and of the screen saver: no transition, the idle timers go on.
class ScreenChangeCallWithDone {
public:
    ScreenChangeCallWithDone(ScreenManager& manager, std::uint16_t screenId, ScreenHistoryChangeCommand::Done done)
        : m_manager(&manager), m_screenId(screenId), m_done(std::move(done))
    {
    }
    void Invoke() const;

private:
    ScreenManager* m_manager;
    std::uint16_t m_screenId;
    ScreenHistoryChangeCommand::Done m_done;
};
