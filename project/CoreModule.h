#pragma once
// The core module: held with the other modules until shut-down, it ends the GUI call queue when
// the application releases its modules, after the worker threads that post to it have stopped.

#include "communication/TagModuleAbs.h"

namespace KTN::Core {

class Module : public ModuleAbs {
public:
    Module() = default;
    ~Module() override;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
};

} // namespace KTN::Core
