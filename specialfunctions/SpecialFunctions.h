#pragma once
// The registry of special functions: every id bound to one functor at start-up, a permission
// check per caller kind, and the entries for everybody (Execute) and for the PLC
// (ExecuteFromPlc). Filled completely while it is created and read-only afterwards, so the one
// caller off the GUI thread (the user action log switching itself off) needs no lock; the
// pending confirmation is the only state that changes, on the GUI thread.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/PendingConfirmation.h"
#include "gui/SpecialFunctionsAbs.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ProjectRoot;
class ScreenManagerAbs;

namespace SF {

class ScreenOperations;
struct ServiceContext;
struct Subsystems;

class SpecialFunctions : public SpecialFunctionsAbs {
public:
    // Sorted by ascending id, each id at most once.
    using Registry = std::vector<std::pair<std::uint16_t, Functor>>;
    static constexpr std::size_t ReservedEntries = 320;
    static constexpr std::uint16_t KeyEntryId = 0x04AC;
    static constexpr const char* LogCategory = "SpecialFunction";

    // Takes a copy of the project's permission table; later changes of the table do not count.
    explicit SpecialFunctions(PermissionMap permissions);
    ~SpecialFunctions() override;
    SpecialFunctions(const SpecialFunctions&) = delete;
    SpecialFunctions& operator=(const SpecialFunctions&) = delete;

    // An id registered already keeps its first functor; the new one is dropped silently.
    std::pair<Registry::iterator, bool> Register(std::uint16_t id, Functor functor);
    // The variant the PLC gets instead of the main one (no permission check, no log line).
    std::pair<Registry::iterator, bool> RegisterByPlc(std::uint16_t id, Functor functor);

    int Execute(std::uint16_t id, const Argument& first, const Argument& second, ScreenObject* caller, int mode,
                std::int16_t parameter) override;
    int ExecuteFromPlc(std::uint16_t id, const Argument& first, const Argument& second, std::int16_t parameter,
                       Completion done) override;

    bool IsAllowed(std::uint16_t id, int mode) const override;
    // The low 8 bits of the mask are kept; an id listed twice keeps its first entry.
    static void AddPermission(PermissionMap& permissions, std::uint16_t id, std::uint16_t mask);

    // Registers every id of the runtime with the services of the project (RegisterAll below).
    void RegisterAll(ProjectRoot& root, ScreenManagerAbs& screenManager, const Subsystems& subsystems);
    // Registers every id of the runtime with these services; called once, at creation.
    void RegisterAll(const ServiceContext& context);

    PendingConfirmation& GetPendingConfirmation() { return m_pending; }
    std::size_t RegisteredCount() const { return m_main.size(); }
    std::size_t RegisteredByPlcCount() const { return m_byPlc.size(); }
    std::vector<std::uint16_t> RegisteredIds() const;
    bool IsRegistered(std::uint16_t id) const;

private:
    int Execute(std::uint16_t id, const Argument& first, const Argument& second, ScreenObject* caller, int mode,
                std::int16_t parameter, Completion* completion);
    static Registry::const_iterator Find(const Registry& registry, std::uint16_t id);
    static std::pair<Registry::iterator, bool> InsertSorted(Registry& registry, std::uint16_t id, Functor functor);
    static void ReportUnknownId(std::uint16_t id);
    void LogCall(std::uint16_t id, const Argument& first) const;

    Registry m_main;
    Registry m_byPlc;
    PermissionMap m_permissions;
    PendingConfirmation m_pending;
    // Asked whether a typed character went into a password, which the log line then masks.
    ScreenOperations* m_screens = nullptr;
};

} // namespace SF
