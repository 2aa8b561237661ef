#pragma once
// The points a password change passes on the password worker while its files are written. The
// running program has nobody listening; a test installs a listener that holds the worker at one
// of them, to close the runtime at that moment.

#include "platform/os/Replaceable.h"

namespace Users {

class PasswordChangeStages {
public:
    enum class Stage {
        BeforeFiles,  // the change is in memory, neither file is written
        BetweenFiles, // the key file is written, the data file not yet
        AfterFiles,   // both files are written, the change's result part has not run
    };

    virtual ~PasswordChangeStages() = default;
    // Worker thread.
    virtual void Reached(Stage) {}
};

using PasswordChangeStagesSlot = Os::Replaceable<PasswordChangeStages, PasswordChangeStages>;

} // namespace Users
