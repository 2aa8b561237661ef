#pragma once
// The special functions as the module factory makes them for the GUI runner: a factory made
// once per module factory and a module made with it per request. The do-nothing variants
// register no special function.

#include <memory>

namespace SF {

class FactoryAbs {
public:
    virtual ~FactoryAbs() = default;
};

class FactoryNull : public FactoryAbs {};

class ModuleAbs {
public:
    virtual ~ModuleAbs() = default;
};

class ModuleNull : public ModuleAbs {
public:
    explicit ModuleNull(std::shared_ptr<FactoryAbs> factory) : m_factory(std::move(factory)) {}

private:
    std::shared_ptr<FactoryAbs> m_factory;
};

} // namespace SF
