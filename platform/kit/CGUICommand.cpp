/*
 * Queues commands from any thread and runs them in batches. AddCommand appends under the mutex,
 * then wakes the input medium with the mutex already released. Process swaps the queue into a
 * local batch and runs it unlocked, so a command can post another one without deadlocking on the
 * mutex.
 */
#include "platform/kit/CGUICommand.h"

#include "platform/kit/CGUI.h"
#include "platform/kit/CGUIInputWindows.h"

void CGUICommand::Execute() {
    Do();
    for (const auto& command : m_additional) {
        command->Execute();
    }
}

void CGUICommand::AddAdditionalCommand(const NSmartPtr::SharedPtr<CGUICommand>& command) {
    if (command) {
        m_additional.push_back(command);
    }
}

CGUICommandHandler& CGUICommandHandler::GetInstance() {
    static CGUICommandHandler instance;
    return instance;
}

void CGUICommandHandler::AddCommand(const CGUICommandPtr& command) {
    if (!command) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(command);
    }
    if (CGUIInputWindows* input = CGUIInputWindows::GetCurrent()) {
        input->Wakeup();
    }
}

void CGUICommandHandler::Process() {
    std::deque<CGUICommandPtr> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_commands);
    }
    while (!batch.empty()) {
        CGUICommandPtr command = std::move(batch.front());
        batch.pop_front();
        try {
            command->Execute();
        } catch (...) {
            // The error leaves the frame step; the commands not run yet keep their place.
            std::lock_guard lock(m_mutex);
            // With A, B, C queued, B throwing and D posted meanwhile, the queue becomes C, D; B
            // itself is not run again.
            m_commands.insert(m_commands.begin(), std::make_move_iterator(batch.begin()),
                              std::make_move_iterator(batch.end()));
            throw;
        }
    }
}

bool CGUICommandHandler::HasPendingCommands() const {
    std::lock_guard lock(m_mutex);
    return !m_commands.empty();
}

size_t CGUICommandHandler::GetPendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_commands.size();
}

void CGUICommandHandler::Clear() {
    // Declared before the lock and so destroyed after it: command destructors triggered by the
    // drop run with the mutex free.
    std::deque<CGUICommandPtr> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_commands);
}

void CGUIQuitCmd::Do() {
    if (CGUI* gui = CGUI::GetInstance()) {
        gui->Quit();
    }
}
