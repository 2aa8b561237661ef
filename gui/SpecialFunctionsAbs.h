#pragma once
// The special functions as their callers see them: buttons, keyboards, the help screen, scripts
// and the PLC start a numbered function with two arguments through SpecialFunctionsAbs; the GUI
// runner gets the registry from the module the module factory makes. The do-nothing variants
// register no special function and run none.

#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class DisplayableValue;
class ProjectRoot;
class ScreenManagerAbs;

namespace SF {

// Who starts a call; the permission table keeps a mask of these bits per id.
enum Mode : int {
    ModeOperator = 1,
    ModeScript = 2,
    ModePlc = 4,
};

// Permission table of the project: id -> mask of the modes allowed to run it.
using PermissionMap = std::map<std::uint16_t, std::uint8_t>;

// What a PLC waits for: run exactly once when the function has finished.
using Completion = std::function<void()>;

// One call argument: a 32-bit value and a text.
class Argument {
public:
    // The callers' kind code of a 16-bit number (PLC words, graph arguments, empty seconds).
    static constexpr int KindWord = 9;
    // The kind code of a typed character or a graph menu value.
    static constexpr int KindCharacter = 25;

    Argument() = default;

    // Kind 9 keeps only the low 16 bits; the upper bits are cleared, never left over.
    static Argument FromValue(int kind, std::uint32_t value)
    {
        return Argument(kind == KindWord ? (value & 0xFFFFu) : value, {});
    }
    static Argument FromText(std::uint32_t value, std::string text) { return Argument(value, std::move(text)); }
    // A script operand's first 32-bit word, little-endian; an operand of fewer than four bytes
    // gives what it has, zero-extended (0 without bytes).
    static Argument FromScriptValue(int /*kind*/, const std::uint8_t* bytes, std::size_t length)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; bytes != nullptr && i < length && i < 4; ++i) {
            value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        }
        return Argument(value, {});
    }

    std::uint32_t Value() const { return m_value; }
    std::uint16_t Word() const { return static_cast<std::uint16_t>(m_value & 0xFFFFu); }
    std::uint8_t LowByte() const { return static_cast<std::uint8_t>(m_value & 0xFFu); }
    const std::string& Text() const { return m_text; }
    // The tag whose id is the value; null when the registry has none.
    TagValue* GetTag() const { return TagRegistry::Instance().Find(m_value); }

private:
    Argument(std::uint32_t value, std::string text) : m_value(value), m_text(std::move(text)) {}

    std::uint32_t m_value = 0;
    std::string m_text;
};

// A screen object as the special functions use it: the object that started a call (a button)
// or the object a keyboard edits. Screen objects implement it.
class ScreenObject {
public:
    ScreenObject() = default;
    // A copy is another object with a lifetime of its own.
    ScreenObject(const ScreenObject&) : ScreenObject() {}
    ScreenObject& operator=(const ScreenObject&) { return *this; }
    virtual ~ScreenObject() = default;
    // Expires with the object: a command posted for it and run later asks this before using it.
    std::weak_ptr<const void> Lifetime() const { return m_lifetime; }
    // The value the object shows and edits; null when it has none.
    virtual DisplayableValue* GetValueBinding() = 0;
    virtual std::uint16_t PageCount() const = 0;
    virtual std::uint16_t CurrentPage() const = 0;
    virtual void ShowPage(std::uint16_t page) = 0;

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

class SpecialFunctionsAbs {
public:
    virtual ~SpecialFunctionsAbs() = default;
    // 1 when a function ran, 0 when the id is unknown (reported) or not allowed (silent). With
    // the operator's mode the parameter becomes -1.
    virtual int Execute(std::uint16_t id, const Argument& first, const Argument& second, ScreenObject* caller, int mode,
                        std::int16_t parameter) = 0;
    // A call of the PLC (mode 4). `done` runs exactly once: when the function has finished,
    // also when it was unknown or refused. An exception of the function leaves it uncalled.
    virtual int ExecuteFromPlc(std::uint16_t id, const Argument& first, const Argument& second, std::int16_t parameter,
                               Completion done) = 0;
    // The permission check of Execute alone: for callers that do a function's work themselves
    // (the date-time buttons open their keyboard directly) and must be refused as Execute would.
    virtual bool IsAllowed(std::uint16_t id, int mode) const = 0;
};

class SpecialFunctionsNull : public SpecialFunctionsAbs {
public:
    int Execute(std::uint16_t, const Argument&, const Argument&, ScreenObject*, int, std::int16_t) override { return 0; }
    int ExecuteFromPlc(std::uint16_t, const Argument&, const Argument&, std::int16_t, Completion done) override
    {
        if (done) {
            done();
        }
        return 0;
    }
    bool IsAllowed(std::uint16_t, int) const override { return false; }
};

// Made once per module factory; told about every registry a module creates.
class FactoryAbs {
public:
    virtual ~FactoryAbs() = default;
    virtual void OnSpecialFunctionsCreated(const std::shared_ptr<SpecialFunctionsAbs>& registry, bool flag) = 0;
};

class FactoryNull : public FactoryAbs {
public:
    void OnSpecialFunctionsCreated(const std::shared_ptr<SpecialFunctionsAbs>&, bool) override {}
};

// Made per request of the GUI runner. Create builds the registry (CreateSpecialFunctions) and
// tells the factory; an empty result means the special functions could not be loaded.
class ModuleAbs {
public:
    explicit ModuleAbs(std::shared_ptr<FactoryAbs> factory) : m_factory(std::move(factory)) {}
    virtual ~ModuleAbs() = default;
    ModuleAbs(const ModuleAbs&) = delete;
    ModuleAbs& operator=(const ModuleAbs&) = delete;

    std::shared_ptr<SpecialFunctionsAbs> Create(const PermissionMap& permissions, ProjectRoot& root,
                                                ScreenManagerAbs& screenManager)
    {
        std::shared_ptr<SpecialFunctionsAbs> registry = CreateSpecialFunctions(permissions, root, screenManager);
        if (m_factory) {
            m_factory->OnSpecialFunctionsCreated(registry, true);
        }
        return registry;
    }
    virtual std::shared_ptr<SpecialFunctionsAbs> CreateSpecialFunctions(const PermissionMap& permissions,
                                                                        ProjectRoot& root,
                                                                        ScreenManagerAbs& screenManager) = 0;

private:
    std::shared_ptr<FactoryAbs> m_factory;
};

class ModuleNull : public ModuleAbs {
public:
    explicit ModuleNull(std::shared_ptr<FactoryAbs> factory) : ModuleAbs(std::move(factory)) {}
    std::shared_ptr<SpecialFunctionsAbs> CreateSpecialFunctions(const PermissionMap&, ProjectRoot&,
                                                                ScreenManagerAbs&) override
    {
        return std::make_shared<SpecialFunctionsNull>();
    }
};

} // namespace SF
