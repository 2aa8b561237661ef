#pragma once
// A step a worker thread needs done on the GUI thread, and waits for: a kit command holding a
// plain callback, the shared object it is called with (kept alive while the command is
// pending) and a shared completion record. The kit runs the command in its next frame step on
// the GUI thread; the callback runs, then the record is set.
//
// Only worker threads may wait: the GUI thread would wait for a frame step it has to run itself.

#include "platform/kit/CGUICommand.h"
#include "utility/Future.h"

#include <memory>

class CallbackCommand final : public CGUICommand {
public:
    using Callback = void (*)(void* object);
    struct Binding {
        Callback callback = nullptr;
        std::shared_ptr<void> object;
    };

    // Throws KTN::Utility::SystemError when the completion record cannot be made.
    explicit CallbackCommand(Binding binding);

    void Do() override;
    // Set to true once the callback has run.
    const KTN::Utility::FutureBool& GetCompletion() const { return m_completion; }

    // Adds the command to the kit's command handler; the record to wait on.
    static KTN::Utility::FutureBool Post(Binding binding);

private:
    KTN::Utility::FutureBool m_completion;
    Binding m_binding;
};
