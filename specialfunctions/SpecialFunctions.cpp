/*
 * Keeps functors in two vectors sorted by id and runs them on request. A call through Execute is
 * looked up in the main registry, checked against the permissions, run and then logged. A call
 * from the PLC tries the PLC's own registry first and falls back to that same path, after which
 * the completion is called here unless a functor took it. Registration belongs before the calls,
 * because an insertion can move the entry a running call uses.
 */
#include "specialfunctions/SpecialFunctions.h"

#include "specialfunctions/ScreenOperations.h"

#include "utility/SystemMessagePosters.h"
#include "utility/Logging.h"

#include <algorithm>
#include <cstdio>

namespace SF {

namespace {

constexpr std::uint16_t GraphConfirmationId = 0xFF00;
constexpr std::uint16_t RevealPasswordId = 0xFF01;

// The high byte decides: 0xFF00 to 0xFFFF are system ids, so 0xFFFE is one and 0x04AC is not.
bool IsSystemId(std::uint16_t id) { return (id >> 8) == 0xFF; }

bool IdLess(const std::pair<std::uint16_t, Functor>& entry, std::uint16_t id) { return entry.first < id; }

} // namespace

SpecialFunctions::SpecialFunctions(PermissionMap permissions) : m_permissions(std::move(permissions))
{
    m_main.reserve(ReservedEntries);
}

SpecialFunctions::~SpecialFunctions() = default;

std::pair<SpecialFunctions::Registry::iterator, bool> SpecialFunctions::Register(std::uint16_t id, Functor functor)
{
    return InsertSorted(m_main, id, std::move(functor));
}

std::pair<SpecialFunctions::Registry::iterator, bool> SpecialFunctions::RegisterByPlc(std::uint16_t id,
                                                                                      Functor functor)
{
    return InsertSorted(m_byPlc, id, std::move(functor));
}

// Inserting at the lower bound keeps the ascending order that the binary search in Find needs. For
// a duplicate the result is the existing entry and false. A later insertion can invalidate the
// returned iterator.
std::pair<SpecialFunctions::Registry::iterator, bool> SpecialFunctions::InsertSorted(Registry& registry,
                                                                                     std::uint16_t id,
                                                                                     Functor functor)
{
    const auto position = std::lower_bound(registry.begin(), registry.end(), id, IdLess);
    if (position != registry.end() && position->first == id) {
        return {position, false};
    }
    return {registry.emplace(position, id, std::move(functor)), true};
}

SpecialFunctions::Registry::const_iterator SpecialFunctions::Find(const Registry& registry, std::uint16_t id)
{
    const auto position = std::lower_bound(registry.begin(), registry.end(), id, IdLess);
    return position != registry.end() && position->first == id ? position : registry.end();
}

int SpecialFunctions::Execute(std::uint16_t id, const Argument& first, const Argument& second, ScreenObject* caller,
                              int mode, std::int16_t parameter)
{
    // Empty, so the functor has a completion to point at although this caller waits for none.
    Completion none;
    return Execute(id, first, second, caller, mode, parameter, &none);
}

int SpecialFunctions::Execute(std::uint16_t id, const Argument& first, const Argument& second, ScreenObject* caller,
                              int mode, std::int16_t parameter, Completion* completion)
{
    const auto entry = Find(m_main, id);
    if (entry == m_main.end()) {
        ReportUnknownId(id);
        return 0;
    }
    if (!IsAllowed(id, mode)) {
        return 0;
    }
    // Whatever the caller passed, a functor run for the operator sees -1.
    if (mode == ModeOperator) {
        parameter = -1;
    }
    // The functor's own result is dropped: the 1 below says only that it was found, allowed and
    // run.
    entry->second(Call{id, first, second, caller, parameter, mode, completion});
    LogCall(id, first);
    return 1;
}

int SpecialFunctions::ExecuteFromPlc(std::uint16_t id, const Argument& first, const Argument& second,
                                     std::int16_t parameter, Completion done)
{
    // The functions get the PLC's completion on both paths, so that one which finishes later
    // can take it and acknowledge the PLC only then.
    int result = 0;
    const auto entry = Find(m_byPlc, id);
    if (entry != m_byPlc.end()) {
        result = entry->second(Call{id, first, second, nullptr, parameter, ModePlc, &done});
    } else {
        result = Execute(id, first, second, nullptr, ModePlc, parameter, &done);
    }
    // Still set when no functor took it, which includes an unknown or refused id, so the PLC is
    // answered then too. It is emptied before the call, so it runs once.
    if (Completion pending = std::exchange(done, Completion{})) {
        pending();
    }
    return result;
}

bool SpecialFunctions::IsAllowed(std::uint16_t id, int mode) const
{
    // This check and the next must precede the system id rule, which would let both ids through in
    // every mode.
    if (id == GraphConfirmationId && mode == ModePlc) {
        return false;
    }
    // Showing a password in clear is for the operator at the panel only.
    if (id == RevealPasswordId && mode != ModeOperator) {
        return false;
    }
    if (IsSystemId(id)) {
        return true;
    }
    // One shared bit is enough: a mask of 0x03 admits a mode of 0x02. An id without an entry is
    // refused.
    const auto permission = m_permissions.find(id);
    return permission != m_permissions.end() && (permission->second & mode) != 0;
}

void SpecialFunctions::AddPermission(PermissionMap& permissions, std::uint16_t id, std::uint16_t mask)
{
    permissions.emplace(id, static_cast<std::uint8_t>(mask & 0xFFu));
}

std::vector<std::uint16_t> SpecialFunctions::RegisteredIds() const
{
    std::vector<std::uint16_t> ids;
    ids.reserve(m_main.size());
    for (const auto& entry : m_main) {
        ids.push_back(entry.first);
    }
    return ids;
}

bool SpecialFunctions::IsRegistered(std::uint16_t id) const { return Find(m_main, id) != m_main.end(); }

void SpecialFunctions::ReportUnknownId(std::uint16_t id)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(id));
    SystemMessage::PostFunctionNotSupported(text, SystemMessage::Action::None);
}

void SpecialFunctions::LogCall(std::uint16_t id, const Argument& first) const
{
    if (!IsLogLineEnabled(lq::Logger::Log::Test, LogCategory)) {
        return;
    }
    LogLine line(lq::Logger::Log::Test, LogCategory);
    line << id << "(";
    // Only a key entry shows its argument, masked for a password; other ids log empty parentheses.
    if (id == KeyEntryId) {
        const KeyboardTarget* target = m_screens != nullptr ? m_screens->GetKeyboardTarget() : nullptr;
        if (target != nullptr && target->IsPasswordTarget()) {
            line << "*";
        } else {
            line << first.Value();
        }
    }
    line << ")\n";
}

} // namespace SF
