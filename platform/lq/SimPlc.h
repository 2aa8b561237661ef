#pragma once
// The simulated PLC: named memory areas per communication, in this process. It is the demo
// project's PLC and the one every communication test scripts.
//
// Numeric addresses name an area (its number in the "Areas" setting, or its name as the
// address text), a byte offset, a bit (-1 = whole bytes) and the byte order (address byte
// bit 0 = big-endian; little-endian otherwise). Symbolic addresses are names joined with "."
// plus "[i]"; each symbol is made when a tag registers it and holds a value of the tag's type.
//
// Composites: array elements follow one another at the element size (bool elements of an
// array whose address has a bit take consecutive bits); struct members follow one another,
// each starting on a byte boundary (a bool member takes one byte).

#include "platform/lq/Error.h"
#include "platform/lq/SimTriangle.h"
#include "platform/lq/Transport.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lq::Sim {

// Creates the simulator transport of one communication (Driver=sim).
std::unique_ptr<detail::TransportAbs> CreateTransport(const Utility::CommunicationProperties& properties,
                                                      const detail::CommonSettings& settings, std::string& error);

// "DB1:1024,M:256" into (name, size) pairs; false with a message on a bad list.
bool ParseAreas(const std::string& text, std::vector<std::pair<std::string, std::uint32_t>>& areas,
                std::string& error);

class Plc {
public:
    using Operation = detail::Operation;
    using Decider = std::function<std::optional<detail::HookDecision>(Operation, const std::string& detail,
                                                                      const Core::DataList* list)>;

    // The simulated PLC of communication `commIndex` (the latest one made for that index), or
    // null when there is none.
    static std::shared_ptr<Plc> Get(int commIndex);
    // The next creation of a communication with that index fails with the message.
    static void RefuseCreation(int commIndex, std::string message);
    // Forgets every pending refusal (between tests).
    static void ResetCreationHooks();

    Plc(int commIndex, std::string name, std::vector<std::pair<std::string, std::uint32_t>> areas);

    int CommIndex() const { return m_commIndex; }
    const std::string& Name() const { return m_name; }

    // --- memory ---
    bool Write(const std::string& area, std::uint32_t offset, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> Read(const std::string& area, std::uint32_t offset, std::uint32_t count) const;
    bool WriteU16(const std::string& area, std::uint32_t offset, std::uint16_t value, bool bigEndian = false);
    std::uint16_t ReadU16(const std::string& area, std::uint32_t offset, bool bigEndian = false) const;
    bool SetBit(const std::string& area, std::uint32_t offset, int bit, bool value);
    bool GetBit(const std::string& area, std::uint32_t offset, int bit) const;
    bool SetSymbol(const std::string& name, const detail::Value& value);
    std::optional<detail::Value> GetSymbol(const std::string& name) const;

    // --- addresses that move by themselves ---
    void SetTriangles(std::vector<Triangle> triangles);
    // Writes every triangle's value at the current tick (the transport does it before each read).
    void Animate();

    // --- faults and test hooks ---
    // The next `count` calls of the operation (for Execute: of the command named `detail`,
    // any command when empty) are refused (answer false, no completion).
    void RefuseNext(Operation operation, unsigned count, std::string detail = {});
    // The next `count` calls are accepted but their transfer fails.
    void FailNext(Operation operation, unsigned count);
    // Decides every call before the counters above; return nullopt to let them decide.
    void SetDecider(Decider decider);
    void Delay(Operation operation, std::uint32_t ms);
    void RejectTag(std::function<bool(const std::string& address)> predicate);
    void RefuseSpecial(const std::string& kind, bool refuse = true);

    // Completions of accepted asynchronous calls are kept instead of called.
    void HoldCompletions(bool hold);
    void ReleaseCompletions(std::size_t count);
    std::size_t PendingCompletions() const;

    // The link to the PLC: taking it away drops the connection (connection callback false on
    // every attempt, connection state false); giving it back lets the next attempt succeed.
    void SetConnected(bool connected);
    bool IsLinkUp() const;
    bool IsConnected() const;
    void SetConnectionFailureAnswer(std::optional<bool> answer);
    void SetOkCheckAnswer(std::optional<bool> answer);
    void InjectError(const std::string& text, std::uint32_t kind);

    // Manual polling: the communication reads cyclically only when Step runs (on the caller's
    // thread, one pass over every subscribed object).
    void SetManualPolling(bool manual);
    void Step();

    bool IsSubscribed(const DataModel::DataAbs* data) const;
    std::size_t SubscribedCount() const;

    // The API calls in order, e.g. "Subscribe(c=0, add=2, drop=0)": the last kCallLimit of
    // them, since the simulator may run as long as the runtime does and every script run adds some.
    static constexpr std::size_t kCallLimit = 2048;
    std::vector<std::string> Calls() const;
    void Clear();

    // --- used by the transport ---
    struct Area {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    void Attach(std::weak_ptr<detail::Communication> communication);
    detail::HookDecision Decide(Operation operation, const std::string& detail, const Core::DataList* list);
    void Record(const std::string& call);
    // Described only when a test set a predicate: every registered tag is asked.
    bool RejectsTag(const detail::ItemAddress& address) const;
    bool HoldsCompletions() const;
    bool IsManualPolling() const;
    std::optional<bool> OkCheckAnswer() const;
    std::optional<bool> FailureAnswer() const;
    int AreaIndex(const std::string& name) const;
    std::size_t AreaCount() const;
    std::uint32_t AreaSize(int area) const;
    std::string AreaName(int area) const;
    bool ReadRaw(int area, std::uint32_t offset, std::uint8_t* out, std::uint32_t count) const;
    bool WriteRaw(int area, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t count);
    bool ReadBit(int area, std::uint32_t offset, int bit, bool& value) const;
    bool WriteBit(int area, std::uint32_t offset, int bit, bool value);
    void MakeSymbol(const std::string& name, const detail::Value& initial);

private:
    std::shared_ptr<detail::Communication> Core() const;

    const int m_commIndex;
    const std::string m_name;

    mutable std::mutex m_memoryMutex;
    std::vector<Area> m_areas;
    std::map<std::string, detail::Value> m_symbols;
    std::vector<Triangle> m_triangles;

    mutable std::mutex m_hookMutex;
    struct Counter {
        unsigned refuse = 0;
        unsigned fail = 0;
        std::string detail;
        std::uint32_t delayMs = 0;
    };
    std::map<Operation, Counter> m_counters;
    Decider m_decider;
    std::function<bool(const std::string&)> m_rejectTag;
    std::map<std::string, bool> m_refuseSpecial;
    bool m_holdCompletions = false;
    bool m_linkUp = true;
    bool m_manual = false;
    std::optional<bool> m_okAnswer;
    std::optional<bool> m_failureAnswer;
    std::deque<std::string> m_calls;

    mutable std::mutex m_attachMutex;
    std::weak_ptr<detail::Communication> m_communication;
};

} // namespace lq::Sim
