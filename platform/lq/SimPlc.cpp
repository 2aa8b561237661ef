/*
 * Simulates a PLC for tests, with named byte areas and a symbol table behind an ordinary
 * transport. CreateTransport checks the settings, builds the Plc, registers it weakly under its
 * communication index and gives the transport an owning pointer; tests reach the same Plc through
 * Plc::Get. The transport turns tags into addresses, reads and writes the memory with them, and
 * passes the hook questions on to the Plc. Separate mutexes guard the memory with its symbols, the
 * hooks, and the attached communication. Calls into the communication are made with none of them
 * held, since it may ask the Plc back.
 */
#include "platform/lq/SimPlc.h"

#include "platform/lq/Communication.h"
#include "platform/os/Tick.h"

#include <algorithm>
#include <sstream>

namespace lq::Sim {

namespace TA = Core::TagAddress;
using detail::Value;

namespace {

// Guards both maps below. Statics inside functions are built on first use, so the maps work
// whatever the order in which other static objects are initialised.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Weak, so that the registry does not keep a Plc alive after its transport has gone; an expired
// entry stays in the map and reads as null.
std::map<int, std::weak_ptr<Plc>>& Registry()
{
    static std::map<int, std::weak_ptr<Plc>> plcs;
    return plcs;
}

// Creation errors ordered by a test, by communication index. CreateTransport uses each one up.
std::map<int, std::string>& Refusals()
{
    static std::map<int, std::string> refusals;
    return refusals;
}

// Where a data object lives in the simulated memory or symbol table.
class SimAddress final : public detail::ItemAddress {
public:
    bool symbolic = false;
    int area = 0;
    std::uint32_t offset = 0;
    // 0 to 7 picks one bit of the byte at the offset; -1 means the object takes whole bytes.
    int bit = -1;
    bool bigEndian = false;
    std::string symbol;
    std::string areaName;

    // Gives "M:10.3" for bit 3 of byte 10 in area M, "M:10" for whole bytes, and the bare symbol
    // for a symbolic address. Predicates set with RejectTag compare against exactly this text.
    std::string Describe() const override
    {
        if (symbolic) {
            return symbol;
        }
        std::string text = areaName + ":" + std::to_string(offset);
        if (bit >= 0) {
            text += "." + std::to_string(bit);
        }
        return text;
    }
};

// Tells leaves, arrays and structs apart.
class Kind final : public Core::Tag::VisitorAbs {
public:
    enum { Leaf, Array, Struct } kind = Leaf;
    bool VisitLeaf(const Core::Tag::Base&) override { kind = Leaf; return true; }
    bool VisitArray(const Core::Tag::CompositeBase&) override { kind = Array; return true; }
    bool VisitStruct(const Core::Tag::CompositeBase&) override { kind = Struct; return true; }
};

int KindOf(const Core::Tag::Base& tag)
{
    Kind kind;
    tag.Accept(kind);
    return kind.kind;
}

// A missing bag and a missing key both give the fallback, so callers need not test the bag first.
std::int32_t IntOr(const TA::Bag* bag, const char* key, std::int32_t fallback)
{
    const std::int32_t* value = bag ? TA::GetInt(*bag, key) : nullptr;
    return value ? *value : fallback;
}

std::string TextOr(const TA::Bag* bag, const char* key)
{
    const std::string* value = bag ? TA::GetText(*bag, key) : nullptr;
    return value ? *value : std::string();
}

// "Motor" with index 3 becomes "Motor[3]"; without an index the name stays as it is.
std::string WithIndex(std::string name, std::int32_t index)
{
    if (index != TA::NoIndex) {
        name += "[" + std::to_string(index) + "]";
    }
    return name;
}

class SimTransport final : public detail::TransportAbs {
public:
    SimTransport(std::shared_ptr<Plc> plc, bool /*symbolic*/) : m_plc(std::move(plc)) {}

    // A symbol wins over an area when the address has both. The list must come in empty, because
    // its first entry is taken for this tag's first leaf and a rejection clears it. After a failed
    // placement it may still hold the leaves placed before the failure, so it counts only when the
    // result is true.
    bool Resolve(const Core::Tag::Base& tag, std::vector<detail::ResolvedLeaf>& out, std::string& reason) override
    {
        const TA::Bag* bag = tag.GetAddress();
        if (!bag) {
            reason = "no address";
            return false;
        }
        bool ok = false;
        if (TA::GetText(*bag, TA::Key::Symbol)) {
            const std::string base = WithIndex(TextOr(bag, TA::Key::Symbol), IntOr(bag, TA::Key::Index, TA::NoIndex));
            ok = PlaceSymbolic(tag, base, out, reason);
        } else if (TA::GetInt(*bag, TA::Key::Area)) {
            Cursor cursor;
            cursor.area = IntOr(bag, TA::Key::Area, 0);
            cursor.offset = static_cast<std::uint32_t>(IntOr(bag, TA::Key::Offset, 0));
            cursor.bit = IntOr(bag, TA::Key::Bit, -1);
            // Only the lowest bit of the format matters here: odd values mean big-endian, even
            // ones and a missing format little-endian.
            cursor.bigEndian = (IntOr(bag, TA::Key::Format, 0) & 1) != 0;
            if (cursor.area < 0 || static_cast<std::size_t>(cursor.area) >= m_plc->AreaCount()) {
                reason = "no area " + std::to_string(cursor.area);
                return false;
            }
            ok = PlaceNumeric(tag, cursor, true, out, reason);
        } else {
            reason = "an element address cannot stand alone";
            return false;
        }
        // The predicate sees the address of the first leaf only, and its verdict holds for the
        // whole tag. A predicate that matches just a later member of a struct does not reject that
        // struct.
        if (ok && !out.empty() && m_plc->RejectsTag(*out.front().address)) {
            reason = "rejected by the simulator";
            out.clear();
            return false;
        }
        return ok;
    }

    bool ResolveDateTime(const TA::Bag& bag, std::shared_ptr<const detail::ItemAddress>& out,
                         std::string& reason) override
    {
        auto address = std::make_shared<SimAddress>();
        if (const std::string* symbol = TA::GetText(bag, TA::Key::Symbol)) {
            address->symbolic = true;
            address->symbol = WithIndex(*symbol, IntOr(&bag, TA::Key::Index, TA::NoIndex));
            // Makes the clock readable before anyone has written it. A symbol that exists already
            // keeps its value.
            m_plc->MakeSymbol(address->symbol, Value(std::uint32_t(0)));
        } else {
            // With no area given the index is -1, which the range check below refuses, so an
            // address with neither symbol nor area fails here too.
            address->area = IntOr(&bag, TA::Key::Area, -1);
            address->offset = static_cast<std::uint32_t>(IntOr(&bag, TA::Key::Offset, 0));
            address->bigEndian = (IntOr(&bag, TA::Key::Format, 0) & 1) != 0;
            // The clock value takes 4 bytes, all of which must lie in the area. The sum is made in
            // 64 bits because an offset close to 2^32 would wrap in 32 and pass.
            if (address->area < 0 || static_cast<std::size_t>(address->area) >= m_plc->AreaCount() ||
                std::uint64_t(address->offset) + 4 > m_plc->AreaSize(address->area)) {
                reason = "clock address outside the memory";
                return false;
            }
            address->areaName = m_plc->AreaName(address->area);
        }
        out = std::move(address);
        return true;
    }

    detail::TransferResult Connect() override
    {
        if (!m_plc->IsLinkUp()) {
            return detail::TransferResult::Fail(Error::Kind::ConnectFailed, 111,
                                                "Simulated PLC '" + m_plc->Name() + "': connection refused");
        }
        return detail::TransferResult::Ok();
    }

    void Disconnect() override {}

    detail::TransferResult Read(const detail::ReadPlan& plan, detail::ReadSinkAbs& sink) override
    {
        if (!m_plc->IsLinkUp()) {
            return LinkLost();
        }
        // One unreadable item does not end the read: the sink is told of it and the rest follow.
        // Only a link that is down fails the transfer as a whole.
        for (const detail::Item* item : plan.Items()) {
            if (const std::optional<Value> value = ReadItem(*item)) {
                sink.Store(*item, *value);
            } else {
                sink.Failed(*item);
            }
        }
        return detail::TransferResult::Ok();
    }

    detail::TransferResult Write(const std::vector<std::pair<const detail::Item*, Value>>& items) override
    {
        if (!m_plc->IsLinkUp()) {
            return LinkLost();
        }
        for (const auto& [item, value] : items) {
            WriteItem(*item, value);
        }
        return detail::TransferResult::Ok();
    }

    std::uint32_t BudgetMs(std::size_t) const override { return 5000; }

    void Attach(std::weak_ptr<detail::Communication> communication) override { m_plc->Attach(std::move(communication)); }
    detail::HookDecision Decide(detail::Operation operation, const std::string& detail,
                                const Core::DataList* list) override
    {
        return m_plc->Decide(operation, detail, list);
    }
    void Record(const std::string& call) override { m_plc->Record(call); }
    std::optional<bool> OkCheckOverride() const override { return m_plc->OkCheckAnswer(); }
    std::optional<bool> FailureQueryOverride() const override { return m_plc->FailureAnswer(); }
    bool HoldCompletions() const override { return m_plc->HoldsCompletions(); }
    bool ManualPolling() const override { return m_plc->IsManualPolling(); }

private:
    // Where the next leaf goes. PlaceNumeric takes it by reference and moves it on, which is how
    // the members of a composite come to lie one after another.
    struct Cursor {
        int area = 0;
        std::uint32_t offset = 0;
        int bit = -1;
        bool bigEndian = false;
    };

    detail::TransferResult LinkLost() const
    {
        return detail::TransferResult::Fail(Error::Kind::InputOutput, 104,
                                            "Simulated PLC '" + m_plc->Name() + "': connection lost", true);
    }

    // A leaf without a data object takes no room, so the tags after it do not shift.
    static std::uint32_t LeafBytes(const Core::Tag::Base& leaf)
    {
        return leaf.GetData() ? detail::WireBytes(*leaf.GetData()) : 0;
    }

    bool AddLeaf(const Core::Tag::Base& leaf, const Cursor& at, std::vector<detail::ResolvedLeaf>& out,
                 std::string& reason) const
    {
        auto address = std::make_shared<SimAddress>();
        address->area = at.area;
        address->offset = at.offset;
        address->bigEndian = at.bigEndian;
        address->areaName = m_plc->AreaName(at.area);
        const bool isBool = leaf.GetData() && leaf.GetData()->GetValueType() == DataModel::TypeBool;
        // Only bools keep the bit; any other type at the same address is placed by whole bytes.
        address->bit = isBool ? at.bit : -1;
        // Tests the bit as configured, not the one kept above, so a number with bit 9 is refused
        // as well, although its bit would not be used.
        if (at.bit > 7 || at.bit < -1) {
            reason = "bit " + std::to_string(at.bit) + " out of range";
            return false;
        }
        // A bit needs just the byte it lies in. In an area of 4096 bytes, a 4-byte leaf at offset
        // 4094 would end at 4098 and is refused.
        const std::uint64_t size = address->bit >= 0 ? 1 : LeafBytes(leaf);
        if (std::uint64_t(at.offset) + size > m_plc->AreaSize(at.area)) {
            reason = address->Describe() + " lies outside area " + address->areaName;
            return false;
        }
        // A leaf without data still has to pass the checks above, but gives nothing to transfer.
        if (leaf.GetData()) {
            out.push_back({leaf.GetData(), leaf.GetAccessMode(), leaf.GetLifeTimeCycle(), std::move(address)});
        }
        return true;
    }

    // Places a tag at the cursor and moves the cursor past it. `top` is the registered tag.
    bool PlaceNumeric(const Core::Tag::Base& tag, Cursor& cursor, bool top, std::vector<detail::ResolvedLeaf>& out,
                      std::string& reason) const
    {
        const int kind = KindOf(tag);
        if (kind == Kind::Leaf) {
            if (!AddLeaf(tag, cursor, out, reason)) {
                return false;
            }
            const bool isBool = tag.GetData() && tag.GetData()->GetValueType() == DataModel::TypeBool;
            // The bit is still set only when the registered tag is itself a leaf, as composites
            // clear it for their members. A bool inside a struct therefore moves the cursor by its
            // wire size.
            cursor.offset += (isBool && cursor.bit >= 0) ? 1 : LeafBytes(tag);
            return true;
        }
        // The cast relies on KindOf: what is not a leaf was visited as an array or a struct, and
        // both are visited as CompositeBase.
        const auto& composite = static_cast<const Core::Tag::CompositeBase&>(tag);
        // Bool elements of a top-level array with a bit address take consecutive bits.
        if (kind == Kind::Array && top && cursor.bit >= 0) {
            // Counts bits from the start of the cursor's byte. Four bools from offset 10, bit 6,
            // have the indexes 6, 7, 8 and 9 and land on 10.6, 10.7, 11.0 and 11.1.
            std::uint32_t bitIndex = static_cast<std::uint32_t>(cursor.bit);
            for (std::size_t i = 0; i < composite.GetElementCount(); ++i) {
                const Core::Tag::Base& element = composite.GetElement(i);
                const bool isBool = element.GetData() && element.GetData()->GetValueType() == DataModel::TypeBool;
                if (!isBool || KindOf(element) != Kind::Leaf) {
                    reason = "an array with a bit address holds only bools";
                    return false;
                }
                // Works on a copy: bitIndex / 8 counts from the array's first byte, so moving the
                // cursor itself would add the same bytes again for each element.
                Cursor at = cursor;
                at.offset = cursor.offset + bitIndex / 8;
                at.bit = static_cast<int>(bitIndex % 8);
                if (!AddLeaf(element, at, out, reason)) {
                    return false;
                }
                ++bitIndex;
            }
            // Rounds up to whole bytes. In the example above bitIndex ends at 10, (10 + 7) / 8 is
            // 2, and the cursor moves from 10 to 12.
            cursor.offset += (bitIndex + 7) / 8;
            return true;
        }
        // From here down members are placed by whole bytes. Without this, each bool inside a
        // struct would take over the bit meant for the registered tag.
        cursor.bit = -1;
        for (std::size_t i = 0; i < composite.GetElementCount(); ++i) {
            // The shared cursor packs members without padding: from offset 10, a 2-byte member
            // followed by a 4-byte one lie at 10 and 12. The first failure ends the placement,
            // leaving its reason in place.
            if (!PlaceNumeric(composite.GetElement(i), cursor, false, out, reason)) {
                return false;
            }
        }
        return true;
    }

    bool PlaceSymbolic(const Core::Tag::Base& tag, const std::string& symbol, std::vector<detail::ResolvedLeaf>& out,
                       std::string& reason) const
    {
        const int kind = KindOf(tag);
        if (kind == Kind::Leaf) {
            if (symbol.empty()) {
                reason = "empty symbol";
                return false;
            }
            if (tag.GetData()) {
                auto address = std::make_shared<SimAddress>();
                address->symbolic = true;
                address->symbol = symbol;
                // A new symbol starts with the data object's present value, so a first read gives
                // that back. If the symbol exists, its value stays, and tags that name the same
                // symbol share it.
                m_plc->MakeSymbol(symbol, detail::ReadValue(*tag.GetData()));
                out.push_back({tag.GetData(), tag.GetAccessMode(), tag.GetLifeTimeCycle(), std::move(address)});
            }
            return true;
        }
        const auto& composite = static_cast<const Core::Tag::CompositeBase&>(tag);
        for (std::size_t i = 0; i < composite.GetElementCount(); ++i) {
            const Core::Tag::Base& element = composite.GetElement(i);
            const TA::Bag* bag = element.GetAddress();
            const std::string name = TextOr(bag, TA::Key::Symbol);
            const std::int32_t index = IntOr(bag, TA::Key::Index, TA::NoIndex);
            // From "Line", an array element with index 2 becomes "Line[2]", whatever its own name.
            // In a struct, member "Motor" with index 3 becomes "Line.Motor[3]", and a member
            // without a name or index keeps "Line".
            std::string child = symbol;
            if (kind == Kind::Array) {
                // Elements of an array: base[index], the element's position when it has none.
                child += "[" + std::to_string(index != TA::NoIndex ? index : static_cast<std::int32_t>(i)) + "]";
            } else if (KindOf(element) == Kind::Array) {
                child += name.empty() ? std::string() : "." + name; // its elements add the index
            } else {
                child = WithIndex(name.empty() ? child : child + "." + name, index);
            }
            if (!PlaceSymbolic(element, child, out, reason)) {
                return false;
            }
        }
        return true;
    }

    std::optional<Value> ReadItem(const detail::Item& item) const
    {
        // Brings the triangles up to the present tick before every item, so a long read may see
        // two items at different ticks.
        m_plc->Animate();
        // The cast holds as long as the item was resolved by this transport, because both
        // resolving methods create SimAddress objects.
        const auto& address = static_cast<const SimAddress&>(*item.address);
        if (address.symbolic) {
            return m_plc->GetSymbol(address.symbol);
        }
        if (item.valueType == DataModel::TypeBool && address.bit >= 0) {
            bool value = false;
            if (!m_plc->ReadBit(address.area, address.offset, address.bit, value)) {
                return std::nullopt;
            }
            return Value(value);
        }
        // The size is taken from the data object now, not remembered from Resolve; ReadRaw checks
        // the range again, so an item that no longer fits is reported as failed.
        const std::uint32_t size = detail::WireBytes(*item.data);
        std::vector<std::uint8_t> bytes(size);
        if (!m_plc->ReadRaw(address.area, address.offset, bytes.data(), size)) {
            return std::nullopt;
        }
        if (item.valueType == DataModel::TypeString) {
            // The current value is fetched only for its format and encoding, which the raw bytes
            // do not tell; its text is replaced.
            DataModel::String text = std::get<DataModel::String>(detail::ReadValue(*item.data));
            text = detail::DecodeText(bytes.data(), bytes.size(), text.GetFormat(), text.GetEncoding());
            return Value(std::move(text));
        }
        return detail::DecodeNumber(item.valueType, bytes.data(), bytes.size(), address.bigEndian);
    }

    void WriteItem(const detail::Item& item, const Value& value)
    {
        const auto& address = static_cast<const SimAddress&>(*item.address);
        if (address.symbolic) {
            m_plc->SetSymbol(address.symbol, value);
            return;
        }
        // Changes the single bit, so bools that share the byte keep their state. A bool without a
        // bit address goes on to EncodeNumber and is written as bytes.
        if (const bool* flag = std::get_if<bool>(&value); flag && address.bit >= 0) {
            m_plc->WriteBit(address.area, address.offset, address.bit, *flag);
            return;
        }
        std::vector<std::uint8_t> bytes;
        if (const auto* text = std::get_if<DataModel::String>(&value)) {
            bytes = detail::EncodeText(*text, text->GetEncoding());
        } else {
            detail::EncodeNumber(value, address.bigEndian, bytes);
        }
        m_plc->WriteRaw(address.area, address.offset, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

    // Owning, so the Plc lives at least as long as its transport. The Plc holds the communication
    // weakly in return, which keeps the two from keeping each other alive.
    std::shared_ptr<Plc> m_plc;
};

} // namespace

// Reads a list such as "M:4096, DB:100". The order matters: the place in the list becomes the
// area's index in numeric addresses, here 0 for M and 1 for DB. An empty part between two commas
// is refused, while a single comma at the very end is not seen as a part. On failure the list may
// hold the areas read so far.
bool ParseAreas(const std::string& text, std::vector<std::pair<std::string, std::uint32_t>>& areas, std::string& error)
{
    areas.clear();
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        const auto trim = [](std::string s) {
            const auto first = s.find_first_not_of(" \t");
            const auto last = s.find_last_not_of(" \t");
            return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
        };
        part = trim(part);
        const auto colon = part.find(':');
        const std::string name = colon == std::string::npos ? std::string() : trim(part.substr(0, colon));
        const std::string size = colon == std::string::npos ? std::string() : trim(part.substr(colon + 1));
        std::uint64_t bytes = 0;
        // Nine digits are enough for the limit of 16777216. The loop below runs on over longer or
        // non-numeric text and its sum may then be meaningless, but digits is false by then and
        // the part is refused.
        bool digits = !size.empty() && size.size() <= 9;
        for (const char c : size) {
            digits = digits && c >= '0' && c <= '9';
            bytes = bytes * 10 + static_cast<unsigned>(c - '0');
        }
        if (name.empty() || !digits || bytes == 0 || bytes > (16u << 20)) {
            error = "Areas: '" + part + "' is not name:bytes (1 to 16777216 bytes)";
            return false;
        }
        // Names must be unique because AreaIndex returns the first match, and a second area of
        // that name could not be reached by name.
        for (const auto& area : areas) {
            if (area.first == name) {
                error = "Areas: area '" + name + "' is listed twice";
                return false;
            }
        }
        areas.emplace_back(name, static_cast<std::uint32_t>(bytes));
    }
    if (areas.empty()) {
        error = "Areas: no area";
        return false;
    }
    return true;
}

std::unique_ptr<detail::TransportAbs> CreateTransport(const Utility::CommunicationProperties& properties,
                                                      const detail::CommonSettings& settings, std::string& error)
{
    {
        // A refusal works once: it is erased as it is reported, so the next creation with this
        // index goes through. The block ends the lock early, because the same mutex is locked
        // again below to register the Plc.
        const std::lock_guard<std::mutex> lock(RegistryMutex());
        const auto it = Refusals().find(settings.commIndex);
        if (it != Refusals().end()) {
            error = it->second;
            Refusals().erase(it);
            return nullptr;
        }
    }
    std::vector<std::pair<std::string, std::uint32_t>> areas;
    if (!ParseAreas(Utility::GetText(properties, "Areas", "M:4096"), areas, error)) {
        return nullptr;
    }
    std::vector<Triangle> triangles;
    if (!ParseTriangles(Utility::GetText(properties, "Triangle", ""), triangles, error)) {
        return nullptr;
    }
    for (const Triangle& triangle : triangles) {
        const auto area = std::find_if(areas.begin(), areas.end(),
                                       [&](const auto& named) { return named.first == triangle.area; });
        // Any value serves to learn the encoded width, so 0 is encoded just for its size. The area
        // test has to come first in the condition, since the end iterator may not be read.
        const std::uint64_t end = std::uint64_t{triangle.offset} + triangle.Encode(0).size();
        if (area == areas.end() || end > area->second) {
            error = "Triangle: " + triangle.area + ":" + std::to_string(triangle.offset) + " lies outside the areas";
            return nullptr;
        }
    }
    const bool symbolic = Utility::GetText(properties, "Addressing", "numeric") == "symbolic";
    // Moves the areas away, so the triangles must have been checked against them by now.
    auto plc = std::make_shared<Plc>(settings.commIndex, settings.name, std::move(areas));
    plc->SetTriangles(std::move(triangles));
    {
        const std::lock_guard<std::mutex> lock(RegistryMutex());
        // A later communication with the same index takes over the entry, and Plc::Get then finds
        // the newer Plc even if the older one is still alive.
        Registry()[settings.commIndex] = plc;
    }
    return std::make_unique<SimTransport>(std::move(plc), symbolic);
}

// ----------------------------------------------------------------------------------------------

std::shared_ptr<Plc> Plc::Get(int commIndex)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    const auto it = Registry().find(commIndex);
    // Null both for an index never registered and for a Plc already destroyed. The pointer
    // returned keeps the Plc alive while the test holds it.
    return it == Registry().end() ? nullptr : it->second.lock();
}

void Plc::RefuseCreation(int commIndex, std::string message)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    Refusals()[commIndex] = std::move(message);
}

void Plc::ResetCreationHooks()
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    // Drops only the refusals still waiting; registered PLCs stay reachable.
    Refusals().clear();
}

Plc::Plc(int commIndex, std::string name, std::vector<std::pair<std::string, std::uint32_t>> areas)
    : m_commIndex(commIndex), m_name(std::move(name))
{
    // Memory starts as zeros, and areas keep the order of the list, on which the numeric area
    // index rests.
    for (auto& [areaName, size] : areas) {
        m_areas.push_back({areaName, std::vector<std::uint8_t>(size, 0)});
    }
}

void Plc::SetTriangles(std::vector<Triangle> triangles)
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    m_triangles = std::move(triangles);
}

// The triangles have no thread: their bytes are brought up to date when the transport reads an
// item. Whatever else was written to those bytes is overwritten then. The raw reads below do not
// call this, so a test that reads memory directly sees the values of the last animation.
void Plc::Animate()
{
    // Read once, so that all triangles of one pass show the same moment.
    const std::uint32_t tick = GetTickCountMs();
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    for (const Triangle& triangle : m_triangles) {
        for (Area& area : m_areas) {
            if (area.name != triangle.area) {
                continue;
            }
            const std::vector<std::uint8_t> bytes = triangle.Encode(triangle.ValueAt(tick));
            // SetTriangles takes its list unchecked, so a triangle that does not fit its area is
            // skipped here and not written past the end.
            if (std::uint64_t{triangle.offset} + bytes.size() <= area.bytes.size()) {
                std::copy(bytes.begin(), bytes.end(), area.bytes.begin() + triangle.offset);
            }
        }
    }
}

// The -1 for an unknown name can be passed straight on: the raw and bit accesses refuse a negative
// index, so the methods that take a name need no check of their own.
int Plc::AreaIndex(const std::string& name) const
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        if (m_areas[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::size_t Plc::AreaCount() const
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    return m_areas.size();
}

std::uint32_t Plc::AreaSize(int area) const
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    // An unknown area has size 0, so any range check for at least one byte fails against it.
    return area >= 0 && static_cast<std::size_t>(area) < m_areas.size()
        ? static_cast<std::uint32_t>(m_areas[static_cast<std::size_t>(area)].bytes.size())
        : 0;
}

std::string Plc::AreaName(int area) const
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    return area >= 0 && static_cast<std::size_t>(area) < m_areas.size() ? m_areas[static_cast<std::size_t>(area)].name
                                                                         : std::string();
}

bool Plc::ReadRaw(int area, std::uint32_t offset, std::uint8_t* out, std::uint32_t count) const
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    if (area < 0 || static_cast<std::size_t>(area) >= m_areas.size()) {
        return false;
    }
    const auto& bytes = m_areas[static_cast<std::size_t>(area)].bytes;
    // All or nothing: when the range does not fit, the output is left untouched. The sum needs 64
    // bits, as offset 4294967295 plus 4 would wrap to 3 in 32 bits and pass.
    if (std::uint64_t(offset) + count > bytes.size()) {
        return false;
    }
    std::copy_n(bytes.begin() + offset, count, out);
    return true;
}

bool Plc::WriteRaw(int area, std::uint32_t offset, const std::uint8_t* data, std::uint32_t count)
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    if (area < 0 || static_cast<std::size_t>(area) >= m_areas.size()) {
        return false;
    }
    auto& bytes = m_areas[static_cast<std::size_t>(area)].bytes;
    // Refuses a range that does not fit as a whole, so no part of a value is left behind in
    // memory.
    if (std::uint64_t(offset) + count > bytes.size()) {
        return false;
    }
    std::copy_n(data, count, bytes.begin() + offset);
    return true;
}

bool Plc::ReadBit(int area, std::uint32_t offset, int bit, bool& value) const
{
    std::uint8_t byte = 0;
    if (bit < 0 || bit > 7 || !ReadRaw(area, offset, &byte, 1)) {
        return false;
    }
    // For byte 0x28 and bit 3, the shift gives 5, whose lowest bit is 1, hence true. On failure
    // the value is left as the caller set it, which GetBit relies on.
    value = (byte >> bit) & 1;
    return true;
}

bool Plc::WriteBit(int area, std::uint32_t offset, int bit, bool value)
{
    // Reads and writes the byte under one lock. Built from ReadRaw and WriteRaw, it could lose a
    // change that another thread makes to a neighbouring bit in between.
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    if (area < 0 || static_cast<std::size_t>(area) >= m_areas.size() || bit < 0 || bit > 7) {
        return false;
    }
    auto& bytes = m_areas[static_cast<std::size_t>(area)].bytes;
    if (offset >= bytes.size()) {
        return false;
    }
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    // Bit 3 gives the mask 0x08: switching it on turns 0x01 into 0x09, switching it off turns 0x09
    // back into 0x01.
    bytes[offset] = value ? (bytes[offset] | mask) : (bytes[offset] & ~mask);
    return true;
}

bool Plc::Write(const std::string& area, std::uint32_t offset, const std::vector<std::uint8_t>& bytes)
{
    // AreaIndex has let go of the memory lock before WriteRaw takes it; the mutex is not
    // recursive, so the two must not be nested.
    return WriteRaw(AreaIndex(area), offset, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

std::vector<std::uint8_t> Plc::Read(const std::string& area, std::uint32_t offset, std::uint32_t count) const
{
    std::vector<std::uint8_t> bytes(count);
    if (!ReadRaw(AreaIndex(area), offset, bytes.data(), count)) {
        // An empty result marks a failed read; otherwise it has exactly the requested number of
        // bytes. A count of 0 gives an empty result either way.
        bytes.clear();
    }
    return bytes;
}

bool Plc::WriteU16(const std::string& area, std::uint32_t offset, std::uint16_t value, bool bigEndian)
{
    std::vector<std::uint8_t> bytes;
    // The same encoder as in the transport's WriteItem, so a value set by a test and one written
    // through a tag have the same byte layout.
    detail::EncodeNumber(Value(value), bigEndian, bytes);
    return Write(area, offset, bytes);
}

std::uint16_t Plc::ReadU16(const std::string& area, std::uint32_t offset, bool bigEndian) const
{
    const auto bytes = Read(area, offset, 2);
    // Outside the memory the result is 0, just as for a stored zero; Read tells the two apart.
    if (bytes.size() != 2) {
        return 0;
    }
    const auto value = detail::DecodeNumber(DataModel::TypeUInt16, bytes.data(), 2, bigEndian);
    return value ? std::get<std::uint16_t>(*value) : 0;
}

bool Plc::SetBit(const std::string& area, std::uint32_t offset, int bit, bool value)
{
    return WriteBit(AreaIndex(area), offset, bit, value);
}

bool Plc::GetBit(const std::string& area, std::uint32_t offset, int bit) const
{
    bool value = false;
    ReadBit(AreaIndex(area), offset, bit, value);
    return value;
}

bool Plc::SetSymbol(const std::string& name, const Value& value)
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    // Creates the symbol if need be and replaces value and type alike, unlike MakeSymbol.
    m_symbols[name] = value;
    return true;
}

std::optional<Value> Plc::GetSymbol(const std::string& name) const
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    const auto it = m_symbols.find(name);
    if (it == m_symbols.end()) {
        return std::nullopt;
    }
    return it->second;
}

void Plc::MakeSymbol(const std::string& name, const Value& initial)
{
    const std::lock_guard<std::mutex> lock(m_memoryMutex);
    // emplace does nothing when the name exists, so resolving a tag does not wipe a value set
    // earlier.
    m_symbols.emplace(name, initial);
}

void Plc::RefuseNext(Operation operation, unsigned count, std::string detail)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    // Sets the count and does not add to it: a second call replaces what was left of the first,
    // and 0 cancels it. An empty detail matches every operation of this kind.
    m_counters[operation].refuse = count;
    m_counters[operation].detail = std::move(detail);
}

void Plc::FailNext(Operation operation, unsigned count)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_counters[operation].fail = count;
}

void Plc::SetDecider(Decider decider)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_decider = std::move(decider);
}

void Plc::Delay(Operation operation, std::uint32_t ms)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    // Not counted down: the delay applies to each such operation until it is set again.
    m_counters[operation].delayMs = ms;
}

void Plc::RejectTag(std::function<bool(const std::string& address)> predicate)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_rejectTag = std::move(predicate);
}

void Plc::RefuseSpecial(const std::string& kind, bool refuse)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_refuseSpecial[kind] = refuse;
}

detail::HookDecision Plc::Decide(Operation operation, const std::string& detail, const Core::DataList* list)
{
    // Copied under the lock and called without it, so the decider may itself use the hook methods.
    // A decision it returns is final and uses up no counter; an empty one falls through to the
    // counters.
    Decider decider;
    {
        const std::lock_guard<std::mutex> lock(m_hookMutex);
        decider = m_decider;
    }
    if (decider) {
        if (auto decision = decider(operation, detail, list)) {
            return *decision;
        }
    }
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    detail::HookDecision decision;
    // Special operations look only at the refusals by kind, which last until switched off;
    // counters and delays set for them have no effect.
    if (operation == Operation::Special) {
        const auto it = m_refuseSpecial.find(detail);
        decision.refuse = it != m_refuseSpecial.end() && it->second;
        return decision;
    }
    const auto it = m_counters.find(operation);
    if (it == m_counters.end()) {
        return decision;
    }
    Counter& counter = it->second;
    // Set before the outcome is chosen, so a refused or failed operation carries the delay as
    // well.
    decision.delayMs = counter.delayMs;
    // Refusals come before failures: with one of each, the first operation is refused, the second
    // fails and the third passes. An operation whose detail does not match leaves the refusal
    // waiting, but can still use up a failure.
    if (counter.refuse > 0 && (counter.detail.empty() || counter.detail == detail)) {
        --counter.refuse;
        decision.refuse = true;
    } else if (counter.fail > 0) {
        --counter.fail;
        decision.fail = true;
        decision.kind = Error::Kind::InputOutput;
        decision.text = "Simulated PLC '" + m_name + "': injected failure";
    }
    return decision;
}

bool Plc::RejectsTag(const detail::ItemAddress& address) const
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    // The predicate runs under the hook lock, so it must not call Plc methods that take that lock,
    // or the thread blocks itself.
    return m_rejectTag && m_rejectTag(address.Describe());
}

void Plc::HoldCompletions(bool hold)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_holdCompletions = hold;
}

bool Plc::HoldsCompletions() const
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    return m_holdCompletions;
}

void Plc::ReleaseCompletions(std::size_t count)
{
    if (auto core = Core()) {
        core->ReleaseCompletions(count);
    }
}

std::size_t Plc::PendingCompletions() const
{
    auto core = Core();
    return core ? core->PendingCompletions() : 0;
}

void Plc::SetConnected(bool connected)
{
    {
        // The new state is stored and the lock released before the communication is told: its next
        // connect or transfer asks IsLinkUp, which needs both.
        const std::lock_guard<std::mutex> lock(m_hookMutex);
        m_linkUp = connected;
    }
    if (auto core = Core()) {
        core->LinkChanged();
    }
}

bool Plc::IsLinkUp() const
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    return m_linkUp;
}

bool Plc::IsConnected() const
{
    auto core = Core();
    // Asks the communication, not the simulated link: after SetConnected(true) this may still be
    // false until a connection has been made.
    return core && core->IsConnected();
}

void Plc::SetConnectionFailureAnswer(std::optional<bool> answer)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_failureAnswer = answer;
}

void Plc::SetOkCheckAnswer(std::optional<bool> answer)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_okAnswer = answer;
}

std::optional<bool> Plc::OkCheckAnswer() const
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    return m_okAnswer;
}

std::optional<bool> Plc::FailureAnswer() const
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    return m_failureAnswer;
}

void Plc::InjectError(const std::string& text, std::uint32_t kind)
{
    if (auto core = Core()) {
        core->InjectError(kind, text);
    }
}

void Plc::SetManualPolling(bool manual)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_manual = manual;
}

bool Plc::IsManualPolling() const
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    return m_manual;
}

void Plc::Step()
{
    if (auto core = Core()) {
        core->PollNow();
    }
}

bool Plc::IsSubscribed(const DataModel::DataAbs* data) const
{
    auto core = Core();
    return core && core->IsSubscribed(data);
}

std::size_t Plc::SubscribedCount() const
{
    auto core = Core();
    return core ? core->SubscribedCount() : 0;
}

std::vector<std::string> Plc::Calls() const
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    // A copy, so the caller can go through it while other threads keep recording.
    return {m_calls.begin(), m_calls.end()};
}

void Plc::Clear()
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_calls.clear();
}

void Plc::Record(const std::string& call)
{
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    // Testing for equality is enough, as calls are added one at a time. At the limit the oldest
    // call makes room, so Calls shows the latest ones.
    if (m_calls.size() == kCallLimit) {
        m_calls.pop_front();
    }
    m_calls.push_back(call);
}

void Plc::Attach(std::weak_ptr<detail::Communication> communication)
{
    const std::lock_guard<std::mutex> lock(m_attachMutex);
    m_communication = std::move(communication);
}

std::shared_ptr<detail::Communication> Plc::Core() const
{
    const std::lock_guard<std::mutex> lock(m_attachMutex);
    // Null before Attach and once the communication has gone, and each caller tests for that.
    // Otherwise the returned pointer keeps the communication alive through the call, which runs
    // after this lock is released.
    return m_communication.lock();
}

} // namespace lq::Sim
