#pragma once
// What the application shell holds of the tags-and-communications subsystem: the tag module and
// the tag factory that make it, the gateway service, the core and emulation modules. The module
// factory makes them; until the subsystem provides its own, the do-nothing variants below stand
// in (no tags, no communications).

#include <memory>

class ProjectRoot;
class TagValue;

namespace KTN::Utility {
class TextTable;
}

namespace Tag {

namespace CS {
class ServiceVRN;
}
class ConnectionStatus;

class ModuleAbs {
public:
    virtual ~ModuleAbs() = default;
    // Receives the project's tag name table once the project is read.
    virtual void SetTagNameTable(std::shared_ptr<const void> tagNames) = 0;
    // The two objects the project root is constructed with.
    virtual std::shared_ptr<CS::ServiceVRN> GetControlStatusService() = 0;
    virtual std::shared_ptr<ConnectionStatus> GetConnectionStatus() = 0;
};

class ModuleNull : public ModuleAbs {
public:
    void SetTagNameTable(std::shared_ptr<const void>) override {}
    std::shared_ptr<CS::ServiceVRN> GetControlStatusService() override { return {}; }
    std::shared_ptr<ConnectionStatus> GetConnectionStatus() override { return {}; }
};

class FactoryAbs {
public:
    virtual ~FactoryAbs() = default;
    virtual std::shared_ptr<ModuleAbs> CreateModule() = 0;
    // Links the project's backlight-level system value (when it has one) to the panel's backlight
    // and reads the current level into it.
    virtual void CreateBacklightLevelValue(ProjectRoot& root) = 0;
};

class FactoryNull : public FactoryAbs {
public:
    std::shared_ptr<ModuleAbs> CreateModule() override { return std::make_shared<ModuleNull>(); }
    void CreateBacklightLevelValue(ProjectRoot&) override {}
};

namespace Gateway {
class ServiceAbs {
public:
    virtual ~ServiceAbs() = default;
    // From then on every change of the master's value is written into the slave's value.
    virtual bool LinkMasterToSlave(TagValue& /*master*/, TagValue& /*slave*/) { return false; }
};
class ServiceNull : public ServiceAbs {};
} // namespace Gateway

} // namespace Tag

namespace KTN::Core {
class ModuleAbs {
public:
    virtual ~ModuleAbs() = default;
};
class ModuleNull : public ModuleAbs {};
} // namespace KTN::Core

namespace CommEmulQ2Q {
class ModuleAbs {
public:
    virtual ~ModuleAbs() = default;
};
class ModuleNull : public ModuleAbs {};
} // namespace CommEmulQ2Q
