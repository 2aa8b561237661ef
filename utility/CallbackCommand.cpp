/*
 * Queues a callback for the GUI thread and hands the caller a record to wait on.
 */
#include "utility/CallbackCommand.h"

CallbackCommand::CallbackCommand(Binding binding)
    : m_completion(KTN::Utility::MakeFutureBool()), m_binding(std::move(binding)) {}

void CallbackCommand::Do() {
    if (m_binding.callback != nullptr) {
        m_binding.callback(m_binding.object.get());
    }
    // Set even when the callback is null, so that a waiter does not hang.
    m_completion->Set(true);
}

KTN::Utility::FutureBool CallbackCommand::Post(Binding binding) {
    const CGUICommandPtr command(new CallbackCommand(std::move(binding)));
    KTN::Utility::FutureBool completion = static_cast<CallbackCommand*>(command.Get())->GetCompletion();
    CGUICommandHandler::GetInstance().AddCommand(command);
    return completion;
}
