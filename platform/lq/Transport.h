#pragma once
// What a driver supplies to the communication core: turning registered tags into wire items,
// and the transfers themselves. The core owns the threads, the queues, the subscriptions and
// every rule about when to read or write; a transport is called by one thread at a time.

#include "platform/lq/CommTag.h"
#include "platform/lq/Command.h"
#include "platform/lq/TagAddress.h"
#include "platform/lq/ValueCodec.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lq::detail {

class Communication;

// Where one data object lives on the wire; each driver derives its own.
class ItemAddress {
public:
    virtual ~ItemAddress() = default;
    // Short text for error messages and call records ("HR 100", "M:12.3").
    virtual std::string Describe() const = 0;
};

// One data object known to a communication.
struct Item {
    DataModel::DataAbs* data = nullptr;
    int valueType = 0;
    std::uint32_t accessMode = 0;
    std::uint16_t cycle = 0; // seconds (the tag's life-time cycle)
    std::shared_ptr<const ItemAddress> address;
    LockedStore store = &StoreValue; // under the data object's lock
    WordStore storeWord = nullptr;   // the same for a 16-bit data object, from one word
    // The device refuses its address; no longer read cyclically. Set by the transport.
    mutable std::atomic<bool> faulty{false};
};

// A leaf of a registered tag with its resolved address.
struct ResolvedLeaf {
    DataModel::DataAbs* data = nullptr;
    std::uint32_t accessMode = 0;
    std::uint16_t cycle = 0;
    std::shared_ptr<const ItemAddress> address;
};

struct TransferResult {
    bool ok = true;
    bool linkLost = false;    // the connection is gone; the core closes and reconnects
    std::uint32_t kind = 0;   // lq::Error::Kind
    std::uint32_t code = 0;   // last-error code for the kind-2 special tag
    std::string text;         // the error text (UTF-8)

    static TransferResult Ok() { return {}; }
    static TransferResult Fail(std::uint32_t kind, std::uint32_t code, std::string text, bool linkLost = false)
    {
        TransferResult r;
        r.ok = false;
        r.linkLost = linkLost;
        r.kind = kind;
        r.code = code;
        r.text = std::move(text);
        return r;
    }
};

// The requests of one read of a fixed set of items. The transport plans them once (PlanRead)
// and runs the plan on every poll of the items' group. It holds the items by pointer: whoever
// keeps the plan keeps its items.
class ReadPlan {
public:
    explicit ReadPlan(std::vector<const Item*> items) : m_items(std::move(items)) {}
    virtual ~ReadPlan() = default;
    const std::vector<const Item*>& Items() const { return m_items; }

private:
    std::vector<const Item*> m_items;
};

// Takes what a read brought, on the reading thread, item by item.
class ReadSinkAbs {
public:
    virtual void Store(const Item& item, const Value& value) = 0;
    // A value that is one 16-bit word, for an item with a word store (Item::storeWord).
    virtual void StoreWord(const Item& item, std::uint16_t word) { Store(item, WordValue(*item.data, word)); }
    // Several of those at once, item i's word in words[i]: one call for a run of a read's
    // values rather than one for each.
    virtual void StoreWords(const Item* const* items, const std::uint16_t* words, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            StoreWord(*items[i], words[i]);
        }
    }
    // That item alone could not be read.
    virtual void Failed(const Item& item) = 0;

protected:
    ~ReadSinkAbs() = default;
};

// Operations a test driver can make fail or refuse.
enum class Operation { Create, Register, Special, Subscribe, ReadSync, WriteSync, ReadAsync, Execute };

// What the simulator's test hooks decide for one call; drivers without hooks answer "go ahead".
struct HookDecision {
    bool refuse = false;   // the call answers false at once (refused)
    bool fail = false;     // the call is accepted but its transfer fails
    std::uint32_t kind = 0;
    std::string text;
    std::uint32_t delayMs = 0;
};

class TransportAbs {
public:
    virtual ~TransportAbs() = default;

    // Registration (caller's thread). Appends one leaf per data object of the tag; false with
    // a reason when the tag cannot be placed.
    virtual bool Resolve(const Core::Tag::Base& tag, std::vector<ResolvedLeaf>& out, std::string& reason) = 0;
    // The clock special tag: a 32-bit count of seconds at the bag's address.
    virtual bool ResolveDateTime(const Core::TagAddress::Bag& bag, std::shared_ptr<const ItemAddress>& out,
                                 std::string& reason) = 0;

    // Transfers (one thread at a time).
    virtual TransferResult Connect() = 0;
    virtual void Disconnect() = 0;
    // Any thread, without touching the connection: the requests that read these items.
    virtual std::shared_ptr<const ReadPlan> PlanRead(std::vector<const Item*> items) const
    {
        return std::make_shared<ReadPlan>(std::move(items));
    }
    // Runs a plan of this transport.
    virtual TransferResult Read(const ReadPlan& plan, ReadSinkAbs& sink) = 0;
    virtual TransferResult Write(const std::vector<std::pair<const Item*, Value>>& items) = 0;

    // Modbus stations; other drivers only record.
    virtual void SetStationEnabled(std::uint8_t /*station*/, bool /*enabled*/) {}
    // False while every station is enabled: then no item needs asking.
    virtual bool AnyStationDisabled() const { return false; }
    virtual bool IsStationEnabledFor(const Item& /*item*/) const { return true; }

    // The longest a synchronous request may wait for the transfers of `itemCount` items.
    virtual std::uint32_t BudgetMs(std::size_t itemCount) const = 0;
    // The endpoint for texts ("127.0.0.1:502"), empty when there is none.
    virtual std::string Endpoint() const { return {}; }

    // Test hooks and the record of calls; only the simulator has them.
    virtual void Attach(std::weak_ptr<Communication> /*communication*/) {}
    virtual HookDecision Decide(Operation /*operation*/, const std::string& /*detail*/, const Core::DataList* /*list*/)
    {
        return {};
    }
    virtual void Record(const std::string& /*call*/) {}
    virtual std::optional<bool> OkCheckOverride() const { return std::nullopt; }
    virtual std::optional<bool> FailureQueryOverride() const { return std::nullopt; }
    virtual bool HoldCompletions() const { return false; }
    virtual bool ManualPolling() const { return false; }
};

// Settings every driver shares, from the creation bag.
struct CommonSettings {
    std::int32_t commIndex = 0;
    std::string name;
    std::string driver;
    std::uint32_t defaultPollMs = 200;
    std::uint32_t cycleUnitMs = 1000;
    std::uint32_t lifeTimeCycleS = 10;
    std::uint32_t connectFailConfirm = 3;
    std::uint32_t reconnectMinMs = 500;
    std::uint32_t reconnectMaxMs = 10000;
    bool ungracefulShutdown = false;
};

} // namespace lq::detail
