#pragma once
// Work for the GUI thread. A command is reference counted; any thread hands it to the
// process-wide command handler, which runs Do on the GUI thread in the next frame step, in
// posting order, and then releases it. A command posted while another's Do runs waits for the
// following frame step.

#include "platform/kit/NSmartPtr.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class CGUICommand : public NSmartPtr::RefCounted {
public:
    // A command without additional commands.
    CGUICommand() = default;
    ~CGUICommand() override = default;

    // Kept for the kit's streams; commands are never read from streams here.
    virtual void ReadFromStream() {}
    // Runs Do, then the additional commands in the order they were added.
    virtual void Execute();
    virtual void Do() = 0;

    void AddAdditionalCommand(const NSmartPtr::SharedPtr<CGUICommand>& command);

private:
    std::vector<NSmartPtr::SharedPtr<CGUICommand>> m_additional;
};

using CGUICommandPtr = NSmartPtr::SharedPtr<CGUICommand>;

class CGUICommandHandler {
public:
    static CGUICommandHandler& GetInstance();

    // Any thread: queues the command (one reference held by the handler) and wakes the GUI thread
    // through the current input medium.
    void AddCommand(const CGUICommandPtr& command);
    // GUI thread: runs the commands that were queued when it started.
    void Process();
    bool HasPendingCommands() const;
    size_t GetPendingCount() const;
    // Drops every queued command without running it.
    void Clear();

    // An inert setting the runtime writes once (100).
    void SetFirstValue(int32_t value) { m_firstValue = value; }
    int32_t GetFirstValue() const { return m_firstValue; }

private:
    CGUICommandHandler() = default;

    mutable std::mutex m_mutex;
    std::deque<CGUICommandPtr> m_commands;
    int32_t m_firstValue = 0;
};

// Clears the kit's running flag: the GUI loop ends after the frame step that runs it.
class CGUIQuitCmd : public CGUICommand {
public:
    void Do() override;
};
