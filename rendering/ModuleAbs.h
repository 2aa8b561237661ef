#pragma once
// The rendering module as the application holds it: while it lives, the renderer model is
// installed and the kit draws through the runtime's graphics wrapper.

namespace Rnd {

class ModuleAbs {
public:
    virtual ~ModuleAbs() = default;
};

// Stands in where a test or a tool runs without drawing.
class ModuleNull : public ModuleAbs {};

} // namespace Rnd
