/*
 * Reads and writes tag values over one Modbus TCP connection held through libmodbus. A tag's
 * address bag is resolved to table, unit and offset, and items are batched into ranges before any
 * traffic. Connect has to succeed before Read or Write; Read walks the ranges and passes decoded
 * values from one shared word buffer to the sink, while Write encodes, sorts and merges items
 * first. Register reads are framed here on the raw socket, so the next request can travel while
 * the last answer is being stored; coil reads and writes use libmodbus calls. A result with
 * linkLost ends the whole transfer.
 */
#include "platform/lq/ModbusTransport.h"

#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include <poll.h>
#include <sys/socket.h>

namespace lq::Modbus {

namespace {

// Transaction, protocol, length and unit: the part of a Modbus TCP answer before its function.
constexpr int kAnswerHeader = 7;

} // namespace

namespace TA = Core::TagAddress;
using detail::TransferResult;

namespace {

// Accepts plain decimal digits only, so a sign, a blank or an empty text fails. `out` keeps its
// former value on failure.
bool ParseUnsigned(const std::string& text, std::uint32_t& out)
{
    // Nine digits reach at most 999999999, which fits 32 bits, so the loop below needs no overflow
    // check.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        // "502" builds up as 5, 50, 502.
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    out = value;
    return true;
}

// libmodbus reports an exception answer as MODBUS_ENOBASE plus its code, well above the system's
// own errno values, so one errno carries both kinds.
bool IsException(int error)
{
    return error > MODBUS_ENOBASE && error <= MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX;
}

// errno for the kind-2 tag: exceptions as 1000 + code.
std::uint32_t CodeOf(int error)
{
    // Exception 2, illegal data address, becomes 1002; ReadFailedRange compares against that
    // number to decide whether narrowing makes sense.
    return IsException(error) ? 1000u + static_cast<std::uint32_t>(error - MODBUS_ENOBASE) : static_cast<std::uint32_t>(error);
}

// The requests of a read, planned once per poll group.
class ReadPlan final : public detail::ReadPlan {
public:
    // The ranges point at the Item objects themselves, not into the `items` vector, so moving that
    // vector into the base leaves their pointers valid. The items have to outlive the plan.
    ReadPlan(std::vector<const detail::Item*> items, std::vector<Range> requests)
        : detail::ReadPlan(std::move(items)), ranges(std::move(requests))
    {
    }
    const std::vector<Range> ranges;
};

// Owns the libmodbus context. The context, the buffers and the transaction number have no lock, so
// Connect, Disconnect, Read and Write must not overlap; only the set of disabled stations may be
// touched from another thread meanwhile.
class ModbusTransport final : public detail::TransportAbs {
public:
    explicit ModbusTransport(Settings settings) : m_settings(std::move(settings)) {}
    ~ModbusTransport() override { Disconnect(); }

    // Builds the tag's base address from its bag, checks it, and leaves the layout of leaves and
    // members to Place. Only the table is required; the unit falls back to the section's, the
    // offset to 0 and the bit to -1, the whole register.
    bool Resolve(const Core::Tag::Base& tag, std::vector<detail::ResolvedLeaf>& out, std::string& reason) override
    {
        const TA::Bag* bag = tag.GetAddress();
        const std::int32_t* table = bag ? TA::GetInt(*bag, TA::Key::Table) : nullptr;
        if (!table) {
            reason = "no Modbus address";
            return false;
        }
        Address base;
        base.table = *table;
        base.unit = Int(*bag, TA::Key::Unit, static_cast<std::int32_t>(m_settings.unitId));
        // A negative offset turns into a huge unsigned number here (-1 gives 4294967295) and is
        // then refused by the 65535 check below.
        base.offset = static_cast<std::uint32_t>(Int(*bag, TA::Key::Offset, 0));
        base.bit = Int(*bag, TA::Key::Bit, -1);
        // Each flag is one bit of the format: 5 is binary 101, so it sets wordSwap and
        // stringLowFirst and leaves byteSwap off.
        const std::int32_t format = Int(*bag, TA::Key::Format, 0);
        base.wordSwap = format & 1;
        base.byteSwap = format & 2;
        base.stringLowFirst = format & 4;
        if (const std::string* name = TA::GetText(*bag, TA::Key::Name)) {
            base.name = *name;
        }
        // The table numbers have a hole at 2, so each one is compared instead of testing a range.
        if (base.table != Coils && base.table != DiscreteInputs && base.table != InputRegisters &&
            base.table != HoldingRegisters) {
            reason = "no Modbus table " + std::to_string(base.table);
            return false;
        }
        if (base.unit < 0 || base.unit > 255 || base.offset > 65535 || base.bit > 15 || base.bit < -1) {
            reason = base.Describe() + ": unit, offset or bit out of range";
            return false;
        }
        return Place(tag, base, out, reason);
    }

    // Resolves the address of a clock, which always takes two registers. `out` is set only on
    // success.
    bool ResolveDateTime(const TA::Bag& bag, std::shared_ptr<const detail::ItemAddress>& out,
                         std::string& reason) override
    {
        auto address = std::make_shared<Address>();
        const std::int32_t* table = TA::GetInt(bag, TA::Key::Table);
        // A bag without a table gets -1, which the check for a register table below refuses like
        // any other unsuitable table.
        address->table = table ? *table : -1;
        address->unit = Int(bag, TA::Key::Unit, static_cast<std::int32_t>(m_settings.unitId));
        address->offset = static_cast<std::uint32_t>(Int(bag, TA::Key::Offset, 0));
        address->count = 2;
        const std::int32_t format = Int(bag, TA::Key::Format, 0);
        address->wordSwap = format & 1;
        address->byteSwap = format & 2;
        if (address->table != HoldingRegisters && address->table != InputRegisters) {
            reason = "the clock needs two registers";
            return false;
        }
        out = std::move(address);
        return true;
    }

    // Opens a fresh connection, dropping an existing one first so that its context is not leaked.
    // After a failure m_context is null again, and Read and Write answer "not connected".
    TransferResult Connect() override
    {
        Disconnect();
        const std::string port = std::to_string(m_settings.port);
        m_context = modbus_new_tcp_pi(m_settings.host.c_str(), port.c_str());
        if (!m_context) {
            return Failure(Error::Kind::Configuration, errno, Endpoint() + ": cannot make a connection: " +
                                                                  modbus_strerror(errno), false);
        }
        // libmodbus limits the connection attempt by its response timeout, so the connect timeout
        // is put there for the moment and replaced by the real response timeout once connected.
        SetTimeout(m_settings.connectTimeoutMs);
        // libmodbus takes seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
        modbus_set_byte_timeout(m_context, m_settings.byteTimeoutMs / 1000, (m_settings.byteTimeoutMs % 1000) * 1000);
        if (modbus_connect(m_context) != 0) {
            // errno is saved first, because closing and freeing the context may change it before
            // the text is made.
            const int error = errno;
            Disconnect();
            return Failure(Error::Kind::ConnectFailed, error,
                           "Modbus '" + m_settings.name + "' " + Endpoint() + ": connect failed: " +
                               modbus_strerror(error),
                           false);
        }
        SetTimeout(m_settings.responseTimeoutMs);
        return TransferResult::Ok();
    }

    // May be called repeatedly: the pointer is cleared after the free, so a second call, or the
    // destructor after an explicit call, does nothing.
    void Disconnect() override
    {
        if (m_context) {
            modbus_close(m_context);
            modbus_free(m_context);
            m_context = nullptr;
        }
    }

    // Plans without touching the connection. The configured limits are capped at what libmodbus
    // allows in one request.
    std::shared_ptr<const detail::ReadPlan> PlanRead(std::vector<const detail::Item*> items) const override
    {
        std::vector<Range> ranges =
            PlanReads(items, std::min<std::uint32_t>(m_settings.maxReadRegisters, MODBUS_MAX_READ_REGISTERS),
                      std::min<std::uint32_t>(m_settings.maxReadBits, MODBUS_MAX_READ_BITS), m_settings.maxGap);
        // The items are moved only now, since PlanReads above still needed them.
        return std::make_shared<ReadPlan>(std::move(items), std::move(ranges));
    }

    // Handles the ranges in order, with at most one request on its way at a time. Failures that
    // leave the link up are noted and reading goes on, so the result is the last such failure; a
    // lost link returns at once.
    TransferResult Read(const detail::ReadPlan& plan, detail::ReadSinkAbs& sink) override
    {
        if (!m_context) {
            return NotConnected();
        }
        // A plan that is not this transport's own type has no ranges, so its items are planned
        // again. `replanned` keeps the new plan alive for the whole loop.
        const auto* planned = dynamic_cast<const ReadPlan*>(&plan);
        std::shared_ptr<const detail::ReadPlan> replanned;
        if (!planned) {
            replanned = PlanRead(plan.Items());
            planned = static_cast<const ReadPlan*>(replanned.get());
        }
        TransferResult overall;
        const std::vector<Range>& ranges = planned->ranges;
        bool sentAhead = false; // the request of ranges[i] is on its way already
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const Range& range = ranges[i];
            TransferResult result =
                sentAhead ? AwaitAhead(range) : Fetch(range.unit, range.table, range.first, range.count);
            // Cleared before the outcome is known, so after a failed range nothing is outstanding
            // and ReadFailedRange is free to send requests of its own.
            sentAhead = false;
            if (result.ok) {
                // The device answers the next request while these values are stored.
                if (i + 1 < ranges.size() && CanSendAhead(ranges[i + 1])) {
                    // Sending ahead must leave m_units alone: DeliverRange below still reads the
                    // current range's words from it. The next range overwrites them only in
                    // AwaitAhead.
                    SendAhead(ranges[i + 1]);
                    sentAhead = true;
                }
                DeliverRange(range, sink);
                continue;
            }
            result = ReadFailedRange(range, std::move(result), sink);
            if (!result.ok) {
                if (result.linkLost) {
                    return result;
                }
                overall = result;
            }
        }
        return overall;
    }

    // Bits inside holding registers are written one by one while the items are sorted into groups;
    // everything else follows afterwards as merged runs. The result is the last failure that left
    // the link up, and a lost link stops the rest.
    TransferResult Write(const std::vector<std::pair<const detail::Item*, detail::Value>>& items) override
    {
        if (!m_context) {
            return NotConnected();
        }
        // Runs per unit and table in offset order, merged when adjacent.
        std::map<std::pair<int, int>, std::vector<std::pair<const Address*, std::vector<std::uint16_t>>>> groups;
        TransferResult overall;
        for (const auto& [item, value] : items) {
            const auto& address = static_cast<const Address&>(*item->address);
            if (!IsWritableTable(address.table)) {
                overall = TransferResult::Fail(Error::Kind::Configuration, 0,
                                               Prefix(address.unit) + "read-only table writing " + address.Describe());
                continue;
            }
            // A single bit is changed by a mask write, in which the device itself keeps the other
            // 15 bits, so no read of the register is needed first. For bit 3 the AND mask is
            // 0xFFF7 and the OR mask is 0x0008 to set it or 0 to clear it.
            if (address.bit >= 0 && address.table == HoldingRegisters) {
                // A value that holds no bool counts as off.
                const bool on = std::get_if<bool>(&value) && std::get<bool>(value);
                TransferResult result = Call(address.unit, [&] { return "writing " + address.Describe(); }, [&] {
                    return modbus_mask_write_register(m_context, static_cast<int>(address.offset),
                                                      static_cast<std::uint16_t>(~(1u << address.bit)),
                                                      static_cast<std::uint16_t>(on ? (1u << address.bit) : 0));
                });
                if (!result.ok) {
                    if (result.linkLost) {
                        return result;
                    }
                    overall = result;
                }
                continue;
            }
            // The group keeps a pointer to the item's address, which stays valid because the items
            // outlive this call.
            groups[{address.unit, address.table}].emplace_back(&address, Encode(*item, value));
        }
        for (auto& [key, group] : groups) {
            // Merging below compares a run only with the item after it, so neighbours have to
            // stand next to each other.
            std::sort(group.begin(), group.end(),
                      [](const auto& a, const auto& b) { return a.first->offset < b.first->offset; });
            const bool bits = key.second == Coils;
            const std::uint32_t maxRun = bits ? std::min<std::uint32_t>(m_settings.maxWriteBits, MODBUS_MAX_WRITE_BITS)
                                              : std::min<std::uint32_t>(m_settings.maxWriteRegisters,
                                                                        MODBUS_MAX_WRITE_REGISTERS);
            std::size_t i = 0;
            while (i < group.size()) {
                const std::uint32_t first = group[i].first->offset;
                std::vector<std::uint16_t> run = group[i].second;
                std::size_t j = i + 1;
                // An item joins only when it starts exactly where the run ends, as a gap would
                // overwrite registers nobody asked to write. With items at 100 (two registers),
                // 102 (one) and 110, the run from 100 grows to three words, expects 103 next, and
                // 110 starts a new run.
                while (j < group.size() && group[j].first->offset == first + run.size() &&
                       run.size() + group[j].second.size() <= maxRun) {
                    run.insert(run.end(), group[j].second.begin(), group[j].second.end());
                    ++j;
                }
                TransferResult result = WriteRun(key.first, key.second, first, run);
                if (!result.ok) {
                    if (result.linkLost) {
                        return result;
                    }
                    overall = result;
                }
                // `j` is at least `i` + 1, so the loop always advances. An item longer than maxRun
                // forms a run by itself, which WriteRun splits.
                i = j;
            }
        }
        return overall;
    }

    // Switches reading of one unit id on or off in the set. Repeating a call changes nothing, as
    // the set holds each id once.
    void SetStationEnabled(std::uint8_t station, bool enabled) override
    {
        const std::lock_guard<std::mutex> lock(m_stationMutex);
        if (enabled) {
            m_disabledStations.erase(station);
        } else {
            m_disabledStations.insert(station);
        }
        // Updated under the lock so that the flag follows the set; readers test it without taking
        // the mutex.
        m_anyDisabled = !m_disabledStations.empty();
    }

    bool AnyStationDisabled() const override { return m_anyDisabled.load(); }

    bool IsStationEnabledFor(const detail::Item& item) const override
    {
        // While no station is disabled, the answer comes from the atomic flag alone and the mutex
        // is not taken for each item.
        if (!m_anyDisabled.load()) {
            return true;
        }
        const std::lock_guard<std::mutex> lock(m_stationMutex);
        // The cast relies on the item carrying this transport's own Address type.
        return m_disabledStations.count(static_cast<const Address&>(*item.address).unit) == 0;
    }

    // Estimates how long a transfer may take, reckoning one request per 100 items and every
    // attempt timing out. 250 items with one retry and a 1000 ms response timeout give 3 * 2 *
    // 1000 + 1000 = 7000 ms.
    std::uint32_t BudgetMs(std::size_t itemCount) const override
    {
        const std::uint64_t requests = 1 + itemCount / 100;
        // The product is taken in 64 bits, so large settings cannot wrap before the cap of two
        // minutes applies.
        const std::uint64_t budget =
            requests * (m_settings.retries + 1) * std::uint64_t(m_settings.responseTimeoutMs) + 1000;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(budget, 120000));
    }

    std::string Endpoint() const override { return m_settings.host + ":" + std::to_string(m_settings.port); }

private:
    // Reads an optional number from the bag, with `fallback` when the key is absent.
    static std::int32_t Int(const TA::Bag& bag, const char* key, std::int32_t fallback)
    {
        const std::int32_t* value = TA::GetInt(bag, key);
        return value ? *value : fallback;
    }

    void SetTimeout(std::uint32_t ms)
    {
        modbus_set_response_timeout(m_context, ms / 1000, (ms % 1000) * 1000);
    }

    std::string Prefix(int unit) const
    {
        return "Modbus '" + m_settings.name + "' unit " + std::to_string(unit) + ": ";
    }

    // Marked as a lost link, so callers treat it like a connection that broke during a request.
    TransferResult NotConnected() const
    {
        return TransferResult::Fail(Error::Kind::InputOutput, ENOTCONN,
                                    "Modbus '" + m_settings.name + "' " + Endpoint() + ": not connected", true);
    }

    static TransferResult Failure(std::uint32_t kind, int error, std::string text, bool linkLost)
    {
        return TransferResult::Fail(kind, CodeOf(error), std::move(text), linkLost);
    }

    // What a request did, for its error text: "reading HR 0..124".
    static std::string Describe(const char* verb, int table, std::uint32_t first, std::size_t count)
    {
        // A single item shows only its own offset, as in "writing CO 7".
        return std::string(verb) + " " + TableName(table) + " " + std::to_string(first) +
            (count > 1 ? ".." + std::to_string(first + count - 1) : std::string());
    }

    // One request with the configured retries. Exception answers end it at once and keep the
    // connection; other failures close it. `what` is asked only for the text of a failure.
    template <class Request, class What>
    TransferResult Call(int unit, const What& what, Request request)
    {
        // The unit is set once for all attempts; both libmodbus's requests and SendRead take it
        // from the context.
        modbus_set_slave(m_context, unit);
        int error = 0;
        // Retries come on top of the first attempt: a setting of 2 allows three requests.
        for (std::uint32_t attempt = 0; attempt <= m_settings.retries; ++attempt) {
            if (request() >= 0) {
                return TransferResult::Ok();
            }
            // errno is read straight after the request, before anything else can change it.
            error = errno;
            // Only a timeout or a damaged answer is worth repeating. A closed or reset connection
            // would fail the same way again, so it leaves the loop at once.
            if (IsException(error) || (error != ETIMEDOUT && error != EMBBADDATA && error != EMBBADCRC)) {
                break;
            }
        }
        if (IsException(error)) {
            const int code = error - MODBUS_ENOBASE;
            return Failure(Error::Kind::Protocol, error,
                           Prefix(unit) + "exception " + std::to_string(code) + " (" + modbus_strerror(error) + ") " +
                               what(),
                           false);
        }
        // Reached only when the last attempt timed out too. The link counts as lost, since a late
        // answer could still arrive and be taken for that of a later request.
        if (error == ETIMEDOUT) {
            return Failure(Error::Kind::Timeout, error, Prefix(unit) + "timeout " + what(), true);
        }
        if (error == EMBMDATA || error == EINVAL) {
            // Refused before anything was sent (too many data for one request): the link is up.
            return Failure(Error::Kind::Configuration, error, Prefix(unit) + modbus_strerror(error) + " " + what(),
                           false);
        }
        return Failure(Error::Kind::InputOutput, error, Prefix(unit) + modbus_strerror(error) + " " + what(), true);
    }

    // Reads `count` registers (coils as 0/1) into m_units. A data object longer than one request
    // can carry (a long string) is read in several requests.
    TransferResult Fetch(int unit, int table, std::uint32_t first, std::uint32_t count)
    {
        // Sized for the whole count before the loop, because FetchPart gets pointers into this
        // buffer and a later resize could move it.
        m_units.assign(count, 0);
        const std::uint32_t most = MostPerRead(table);
        for (std::uint32_t done = 0; done < count;) {
            // With a limit of 125, 300 registers are read as 125, 125 and 50. A count of 0 sends
            // nothing and succeeds.
            const std::uint32_t part = std::min(most, count - done);
            TransferResult result = FetchPart(unit, table, first + done, part, m_units.data() + done);
            if (!result.ok) {
                return result;
            }
            done += part;
        }
        return TransferResult::Ok();
    }

    // One request of at most what the protocol carries, into `units`.
    TransferResult FetchPart(int unit, int table, std::uint32_t first, std::uint32_t count, std::uint16_t* units)
    {
        const auto what = [&] { return Describe("reading", table, first, count); };
        if (IsBitTable(table)) {
            // libmodbus delivers one byte per coil; they are widened into words below so that
            // Decode gets the same kind of input for every table.
            m_bits.assign(count, 0);
            TransferResult result = Call(unit, what, [&] {
                return table == Coils
                    ? modbus_read_bits(m_context, static_cast<int>(first), static_cast<int>(count), m_bits.data())
                    : modbus_read_input_bits(m_context, static_cast<int>(first), static_cast<int>(count), m_bits.data());
            });
            std::copy(m_bits.begin(), m_bits.end(), units);
            return result;
        }
        return Call(unit, what, [&] { return ReadRegisters(table, first, count, units); });
    }

    // Stores the decoded value, or reports the item as failed when its words make no valid value.
    // `units` points at the item's first word, not at the start of the range.
    static void Deliver(const detail::Item& item, const std::uint16_t* units, detail::ReadSinkAbs& sink)
    {
        if (const std::optional<detail::Value> value = Decode(item, units)) {
            sink.Store(item, *value);
        } else {
            sink.Failed(item);
        }
    }

    // Hands the words in m_units to the sink in item order. Plain 16-bit items are collected into
    // runs, and any other item ends the run and goes through Decode.
    void DeliverRange(const Range& range, detail::ReadSinkAbs& sink) const
    {
        const bool registers = !IsBitTable(range.table);
        // A run of 16-bit tags in one register each, the commonest, goes to the sink in one call,
        // each its word as it is, without a Value.
        constexpr std::size_t RunMost = 128;
        std::uint16_t words[RunMost];
        std::size_t runStart = 0;
        std::size_t run = 0;
        // Passes the collected run on and empties it; with nothing collected it does nothing, so
        // it can be called at every break.
        const auto flush = [&] {
            if (run > 0) {
                sink.StoreWords(range.items.data() + runStart, words, run);
                run = 0;
            }
        };
        for (std::size_t i = 0; i < range.items.size(); ++i) {
            const detail::Item* item = range.items[i];
            const auto& address = static_cast<const Address&>(*item->address);
            // m_units starts at the range's first offset: in a range from 100, an item at 104
            // begins at word 4. Words read only to bridge a gap are never looked at.
            const std::uint16_t* units = m_units.data() + (address.offset - range.first);
            if (registers && item->storeWord && address.bit < 0) {
                if (run == 0) {
                    // StoreWords gets a slice of range.items beginning here, so a run must consist
                    // of items that follow each other without a break.
                    runStart = i;
                }
                // Runs bypass Decode, so the byte swap has to be done here: 0x1234 becomes 0x3412.
                // Word swap plays no part in a single register.
                words[run++] = address.byteSwap ? static_cast<std::uint16_t>(units[0] >> 8 | units[0] << 8) : units[0];
                if (run == RunMost) {
                    flush();
                }
                continue;
            }
            // The run goes out first, which keeps both the item order and the unbroken slice that
            // runStart describes.
            flush();
            Deliver(*item, units, sink);
        }
        // Items still collected when the range ends would otherwise be dropped.
        flush();
    }

    // How many bits or registers of the table one read request carries.
    std::uint32_t MostPerRead(int table) const
    {
        // The lower bound of 1 keeps Fetch moving: with a limit of 0 its loop would never end.
        return IsBitTable(table) ? std::clamp<std::uint32_t>(m_settings.maxReadBits, 1, MODBUS_MAX_READ_BITS)
                                 : std::clamp<std::uint32_t>(m_settings.maxReadRegisters, 1, MODBUS_MAX_READ_REGISTERS);
    }

    // A register range read in one request: its request may be sent before the values of the
    // range read before it are stored.
    bool CanSendAhead(const Range& range) const
    {
        // Coil reads go through a libmodbus call that sends and waits in one step, and a longer
        // range needs several requests, so neither can be split into sending and receiving.
        return !IsBitTable(range.table) && range.count <= MostPerRead(range.table);
    }

    // Sends the request of such a range without waiting for the answer; a failure to send is
    // the first attempt's error (AwaitAhead).
    void SendAhead(const Range& range)
    {
        // Set here because SendRead takes the unit from the context, and Call sets it only later,
        // in AwaitAhead.
        modbus_set_slave(m_context, range.unit);
        m_aheadError = SendRead(range.table, range.first, range.count) < 0 ? errno : 0;
    }

    // The answer to the request SendAhead sent, into m_units, with the retries of any request.
    TransferResult AwaitAhead(const Range& range)
    {
        // No zeroing as in Fetch: a successful answer fills every word, and after a failure the
        // words are not used.
        m_units.resize(range.count);
        bool sent = true;
        const auto what = [&] { return Describe("reading", range.table, range.first, range.count); };
        return Call(range.unit, what, [&] {
            // Only the first attempt has a request on its way. `sent` turns false with it, so each
            // retry sends the request anew and waits for its answer.
            if (!std::exchange(sent, false)) {
                return ReadRegisters(range.table, range.first, range.count, m_units.data());
            }
            if (m_aheadError != 0) {
                // Puts the saved send error back into errno, where Call looks for it, so it is
                // classed and retried like any other failed attempt.
                errno = m_aheadError;
                return -1;
            }
            return ReceiveRead(range.table, range.count, m_units.data());
        });
    }

    // One register read on the wire: the request, then its answer into `units`.
    int ReadRegisters(int table, std::uint32_t first, std::uint32_t count, std::uint16_t* units)
    {
        return SendRead(table, first, count) < 0 ? -1 : ReceiveRead(table, count, units);
    }

    // A read request of a register range as libmodbus frames it, under a transaction number of
    // this transport: 0, or -1 with errno set.
    int SendRead(int table, std::uint32_t first, std::uint32_t count)
    {
        // Counts up for every request and wraps from 65535 to 0. ReceiveRead accepts only the
        // latest number, so a second request must not be sent before the first is answered.
        const std::uint16_t transaction = ++m_transaction;
        const auto high = [](std::uint32_t word) { return static_cast<std::uint8_t>((word >> 8) & 0xFF); };
        const auto low = [](std::uint32_t word) { return static_cast<std::uint8_t>(word & 0xFF); };
        // The 6 is the number of bytes after the length field: unit, function, two of offset and
        // two of count. Words go high byte first, so offset 300 is sent as 0x01, 0x2C.
        const std::uint8_t request[] = {high(transaction), low(transaction), 0, 0, 0, 6,
                                        static_cast<std::uint8_t>(modbus_get_slave(m_context)),
                                        FunctionOf(table), high(first), low(first), high(count), low(count)};
        // MSG_NOSIGNAL makes a connection closed by the device an ordinary error instead of a
        // SIGPIPE that would end the process.
        const ssize_t sent = send(modbus_get_socket(m_context), request, sizeof(request), MSG_NOSIGNAL);
        if (sent < 0) {
            return -1;
        }
        // A partly sent request cannot be answered properly, so it is reported as bad data, which
        // Call may retry.
        if (sent != static_cast<ssize_t>(sizeof(request))) {
            errno = EMBBADDATA;
            return -1;
        }
        return 0;
    }

    // The answer to the last SendRead, checked as libmodbus checks the answer of its own read:
    // `count` registers into `units` and their count, or -1 with errno set (an exception answer
    // as MODBUS_ENOBASE + its code).
    int ReceiveRead(int table, std::uint32_t registers, std::uint16_t* units)
    {
        std::uint8_t answer[MODBUS_TCP_MAX_ADU_LENGTH];
        const int length = ReceiveAnswer(answer);
        if (length < 0) {
            return -1;
        }
        const std::uint16_t transaction = m_transaction;
        // A late answer to an earlier request, one that had timed out for example, carries an
        // older number and is refused here instead of being stored as the wrong registers.
        if (answer[0] != (transaction >> 8) || answer[1] != (transaction & 0xFF) || answer[2] != 0 || answer[3] != 0) {
            errno = EMBBADDATA;
            return -1;
        }
        const std::uint8_t function = FunctionOf(table);
        // An exception answer repeats the function with its top bit set, 0x83 for holding
        // registers, followed by one code byte, nine bytes in all.
        if (answer[kAnswerHeader] >= 0x80) {
            const bool valid = length == kAnswerHeader + 2 && answer[kAnswerHeader] - 0x80 == function;
            errno = valid && answer[kAnswerHeader + 1] < MODBUS_EXCEPTION_MAX ? MODBUS_ENOBASE + answer[kAnswerHeader + 1]
                                                                              : EMBBADEXC;
            return -1;
        }
        const int count = static_cast<int>(registers);
        // The received length and the byte count in the answer must both match the request, so the
        // loop below cannot read past what arrived. 125 registers make 7 + 2 + 250 = 259 bytes.
        if (answer[kAnswerHeader] != function || length != kAnswerHeader + 2 + 2 * count ||
            answer[kAnswerHeader + 1] != 2 * count) {
            errno = EMBBADDATA;
            return -1;
        }
        for (int i = 0; i < count; ++i) {
            // Registers arrive high byte first: 0x12, 0x34 becomes 0x1234, whatever the byte order
            // of this machine. Swaps set in the address are applied later.
            units[i] = static_cast<std::uint16_t>(answer[kAnswerHeader + 2 + 2 * i] << 8 | answer[kAnswerHeader + 3 + 2 * i]);
        }
        return count;
    }

    // One answer of Modbus TCP into `answer`: its whole length, or -1 with errno set. Its header
    // (transaction, protocol, length, unit) says how long the rest is. An answer that is there
    // already is taken without waiting, in two reads where libmodbus waits and reads three times:
    // on a fast link the system calls are most of a request's cost.
    int ReceiveAnswer(std::uint8_t* answer)
    {
        const int socket = modbus_get_socket(m_context);
        // The device may think for the whole response timeout before its first byte; once the
        // header is here, the rest gets only the byte timeout.
        if (!ReceiveExactly(socket, answer, kAnswerHeader, m_settings.responseTimeoutMs)) {
            return -1;
        }
        // The unit byte was already read as the header's seventh byte. For ten registers the
        // length field says 23, so 22 bytes remain and the whole answer has 29.
        const int rest = (answer[4] << 8 | answer[5]) - 1; // the length counts the unit byte
        // At least a function and one more byte must follow, since ReceiveRead looks at both, and
        // the upper bound keeps the device's length within the answer buffer.
        if (rest < 2 || kAnswerHeader + rest > MODBUS_TCP_MAX_ADU_LENGTH) {
            errno = EMBBADDATA;
            return -1;
        }
        if (!ReceiveExactly(socket, answer + kAnswerHeader, rest, m_settings.byteTimeoutMs)) {
            return -1;
        }
        return kAnswerHeader + rest;
    }

    // Reads `size` bytes, waiting at most `timeoutMs` for each arrival; false with errno set
    // (ETIMEDOUT, ECONNRESET when the device closed the connection).
    static bool ReceiveExactly(int socket, std::uint8_t* into, int size, std::uint32_t timeoutMs)
    {
        int have = 0;
        while (have < size) {
            // Tries to read before waiting, so poll is called only when nothing has arrived yet.
            const ssize_t got = recv(socket, into + have, static_cast<std::size_t>(size - have), MSG_DONTWAIT);
            if (got > 0) {
                have += static_cast<int>(got);
                continue;
            }
            // Zero bytes mean the device closed its side. That leaves errno unset, so it gets a
            // value that Call does not retry.
            if (got == 0) {
                errno = ECONNRESET;
                return false;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            }
            // The wait starts afresh after each arrival, so a slow answer in many pieces may take
            // longer than `timeoutMs` altogether.
            pollfd watched{socket, POLLIN, 0};
            const int ready = poll(&watched, 1, static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX)));
            if (ready == 0) {
                errno = ETIMEDOUT;
                return false;
            }
            // A signal that interrupts the wait is no failure; the loop simply tries to read
            // again.
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    // Reads of the two register tables differ on the wire only in this code. Bit tables must not
    // come here, as anything but holding registers counts as input registers.
    static std::uint8_t FunctionOf(int table)
    {
        return table == HoldingRegisters ? MODBUS_FC_READ_HOLDING_REGISTERS : MODBUS_FC_READ_INPUT_REGISTERS;
    }

    // A range whose request failed: an "illegal data address" is narrowed down to its data
    // objects, any other failure fails them all.
    TransferResult ReadFailedRange(const Range& range, TransferResult result, detail::ReadSinkAbs& sink)
    {
        // Only this refusal can concern a part of the range; after a timeout or another exception,
        // reading the items singly would just repeat the trouble for each.
        const bool illegalAddress = result.code == 1000u + MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
        if (!illegalAddress) {
            for (const detail::Item* item : range.items) {
                sink.Failed(*item);
            }
            return result;
        }
        // Narrow the refused address down to its data objects; the others are read alone.
        TransferResult first;
        for (const detail::Item* item : range.items) {
            const auto& address = static_cast<const Address&>(*item->address);
            // Each item is read from its own offset, so its words start at the beginning of
            // m_units and Deliver needs no shift.
            TransferResult single = Fetch(range.unit, range.table, address.offset, address.count);
            // Without a link the remaining items cannot be read either, so narrowing stops and
            // Read ends as well.
            if (single.linkLost) {
                return single;
            }
            if (single.ok) {
                Deliver(*item, m_units.data(), sink);
                continue;
            }
            if (single.code == 1000u + MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS) {
                // Marks the very item whose address the device refused; its neighbours in the
                // range stay unmarked.
                item->faulty = true;
                // Replaces the text of the request with one that gives the item's address and, if
                // it has one, its name.
                single.text = "Modbus '" + m_settings.name + "': illegal data address " + address.Describe() +
                    (address.name.empty() ? std::string() : " (" + address.name + ")");
            }
            sink.Failed(*item);
            // Keeps the first failure for the caller; the later ones still reach the sink through
            // Failed.
            if (first.ok) {
                first = single;
            }
        }
        // Still a success when every item could be read alone, as happens when the refused address
        // lay in a gap between them.
        return first;
    }

    // A run longer than one request can carry (a long string) is written in several requests.
    TransferResult WriteRun(int unit, int table, std::uint32_t first, const std::vector<std::uint16_t>& run)
    {
        // At least 1, so that the loop below moves on with each piece.
        const std::uint32_t most = table == Coils
            ? std::clamp<std::uint32_t>(m_settings.maxWriteBits, 1, MODBUS_MAX_WRITE_BITS)
            : std::clamp<std::uint32_t>(m_settings.maxWriteRegisters, 1, MODBUS_MAX_WRITE_REGISTERS);
        if (run.size() <= most) {
            return WritePart(unit, table, first, run);
        }
        for (std::size_t done = 0; done < run.size(); done += most) {
            // With a limit of 123, 200 registers are written as 123 and 77, the second piece
            // starting at `first` + 123.
            const std::size_t part = std::min<std::size_t>(most, run.size() - done);
            const std::vector<std::uint16_t> piece(run.begin() + static_cast<std::ptrdiff_t>(done),
                                                   run.begin() + static_cast<std::ptrdiff_t>(done + part));
            TransferResult result = WritePart(unit, table, first + static_cast<std::uint32_t>(done), piece);
            // Pieces already written stay in the device, so a failure here can leave a long value
            // half updated.
            if (!result.ok) {
                return result;
            }
        }
        return TransferResult::Ok();
    }

    // Sends one request, using the single-value function for one coil or register and the
    // multiple-value function for more. The run must already fit one request.
    TransferResult WritePart(int unit, int table, std::uint32_t first, const std::vector<std::uint16_t>& run)
    {
        const auto what = [&] { return Describe("writing", table, first, run.size()); };
        const int count = static_cast<int>(run.size());
        if (table == Coils) {
            // libmodbus expects one byte per coil, while runs hold them as words of 0 or 1.
            std::vector<std::uint8_t> bits(run.begin(), run.end());
            return Call(unit, what, [&] {
                return count == 1 ? modbus_write_bit(m_context, static_cast<int>(first), bits[0])
                                  : modbus_write_bits(m_context, static_cast<int>(first), count, bits.data());
            });
        }
        return Call(unit, what, [&] {
            return count == 1 ? modbus_write_register(m_context, static_cast<int>(first), run[0])
                              : modbus_write_registers(m_context, static_cast<int>(first), count, run.data());
        });
    }

    Settings m_settings;
    // Owned here and null while disconnected; Read and Write test it before any request.
    modbus_t* m_context = nullptr;
    // The words and bits of the request being read; kept to spare an allocation per request.
    std::vector<std::uint16_t> m_units;
    std::uint16_t m_transaction = 0; // of the last request SendRead framed
    int m_aheadError = 0;            // errno of sending the request sent ahead, 0 when it went
    std::vector<std::uint8_t> m_bits;
    mutable std::mutex m_stationMutex;
    // Unit ids switched off, guarded by m_stationMutex.
    std::set<int> m_disabledStations;
    // True while m_disabledStations has entries, so that the usual case needs no lock.
    std::atomic<bool> m_anyDisabled{false};
};

} // namespace

// Fills the settings from text properties, stopping at the first bad one with a text in `error`.
// Only Host is required. Values read before the failure remain in `settings`, so it should not be
// used when this returns false.
bool ReadSettings(const Utility::CommunicationProperties& properties, const std::string& name, Settings& settings,
                  std::string& error)
{
    settings.name = name;
    settings.host = Utility::GetText(properties, "Host");
    if (settings.host.empty()) {
        error = "Modbus '" + name + "': no Host";
        return false;
    }
    // A missing entry counts as "numeric", the only kind accepted.
    if (Utility::GetText(properties, "Addressing", "numeric") != "numeric") {
        error = "Modbus needs numeric addresses";
        return false;
    }
    // One numeric property: its key, where it goes, and its lowest and highest value, both
    // allowed.
    struct Number {
        const char* key;
        std::uint32_t* target;
        std::uint32_t min;
        std::uint32_t max;
    };
    // The upper limits for reads and writes equal libmodbus's own per request, so settings read
    // here already fit one request.
    const Number numbers[] = {
        {"Port", &settings.port, 1, 65535},
        {"UnitId", &settings.unitId, 0, 255},
        {"ConnectTimeoutMs", &settings.connectTimeoutMs, 1, 600000},
        {"ResponseTimeoutMs", &settings.responseTimeoutMs, 1, 600000},
        {"ByteTimeoutMs", &settings.byteTimeoutMs, 1, 600000},
        {"Retries", &settings.retries, 0, 10},
        {"MaxReadRegisters", &settings.maxReadRegisters, 1, 125},
        {"MaxReadBits", &settings.maxReadBits, 1, 2000},
        {"MaxWriteRegisters", &settings.maxWriteRegisters, 1, 123},
        {"MaxWriteBits", &settings.maxWriteBits, 1, 1968},
        {"MaxGap", &settings.maxGap, 0, 125},
    };
    for (const Number& number : numbers) {
        const std::string* text = properties.Get<std::string>(number.key);
        // An absent key leaves the default that Settings came with.
        if (!text) {
            continue;
        }
        std::uint32_t value = 0;
        // The target is written only after both checks: a Port of "70000" parses but exceeds
        // 65535, while "-1" already fails to parse.
        if (!ParseUnsigned(*text, value) || value < number.min || value > number.max) {
            error = std::string(number.key) + " must be a number from " + std::to_string(number.min) + " to " +
                std::to_string(number.max) + ", not '" + *text + "'";
            return false;
        }
        *number.target = value;
    }
    return true;
}

// Gives null with `error` set when the properties are unusable. The new transport is not connected
// yet; that takes a call to Connect.
std::unique_ptr<detail::TransportAbs> CreateTransport(const Utility::CommunicationProperties& properties,
                                                      const detail::CommonSettings& common, std::string& error)
{
    Settings settings;
    if (!ReadSettings(properties, common.name, settings, error)) {
        return nullptr;
    }
    return std::make_unique<ModbusTransport>(std::move(settings));
}

} // namespace lq::Modbus
