// The Modbus driver's side of an answer: tags of every value type placed in the four tables
// (leaves, arrays and structs, bit addresses, word and byte orders, text layouts), their reads
// planned into requests, and each request's answer (the registers or coils a device sent back)
// decoded into the tags' data objects as the transport does; each decoded value is encoded
// again as a write would send it.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/lq/ModbusLayout.h"
#include "tests/platform/lq/LqTestSupport.h"

#include <memory>
#include <vector>

namespace {

namespace MB = lq::Modbus;
using LqTest::Composite;
using LqTest::Leaf;

// The first byte modulo 13 picks the type: 25 gives 12, the text. Cases 0 to 11 take that one
// byte, the text takes three more, for its encoding, its length argument and its layout. The
// caller must keep the returned object, since a leaf gets only a bare pointer to it.
std::unique_ptr<DataModel::DataAbs> MakeData(Fuzz::Input& input)
{
    switch (input.U8() % 13) {
    case 0: return std::make_unique<DataModel::Data<bool>>();
    case 1: return std::make_unique<DataModel::Data<std::int8_t>>();
    case 2: return std::make_unique<DataModel::Data<std::uint8_t>>();
    case 3: return std::make_unique<DataModel::Data<std::int16_t>>();
    case 4: return std::make_unique<DataModel::Data<std::uint16_t>>();
    case 5: return std::make_unique<DataModel::Data<std::int32_t>>();
    case 6: return std::make_unique<DataModel::Data<std::uint32_t>>();
    case 7: return std::make_unique<DataModel::Data<std::int64_t>>();
    case 8: return std::make_unique<DataModel::Data<std::uint64_t>>();
    case 9: return std::make_unique<DataModel::Data<float>>();
    case 10: return std::make_unique<DataModel::Data<double>>();
    case 11: return std::make_unique<DataModel::Data<DataModel::Duration>>();
    default: {
        // Just these four codes reach SetLayout: a byte of 6 picks index 2 and so layout 4, while
        // 2 and 3 never come up.
        static const std::uint8_t layouts[] = {0, 1, 4, 5};
        const auto encoding = static_cast<DataModel::StrEncoding::Type>(input.U8() % DataModel::StrEncoding::Count);
        DataModel::String text(encoding, input.U8(), "");
        text.SetLayout(layouts[input.U8() % 4]);
        return std::make_unique<DataModel::Data<DataModel::String>>(text);
    }
    }
}

// Owns what the bare pointers of a run point at. PlaceTag drops its tag on return, but the items
// go on using the leaves' data, so the data must live here as long as the items do. Holding each
// object by unique_ptr keeps its address fixed while the vectors grow.
struct World {
    std::vector<std::unique_ptr<DataModel::DataAbs>> data;
    std::vector<std::unique_ptr<lq::detail::Item>> items;
};

// One registered tag: a leaf, or an array or struct of up to eight leaves.
void PlaceTag(Fuzz::Input& input, World& world)
{
    static const int tables[] = {MB::Coils, MB::DiscreteInputs, MB::InputRegisters, MB::HoldingRegisters};
    MB::Address base;
    base.table = tables[input.U8() % 4];
    base.unit = input.U8();
    // Runs from -1 to 16, so it also takes in a value on either side of the bits 0 to 15 of a
    // 16-bit register.
    base.bit = static_cast<int>(input.U8() % 18) - 1;
    base.offset = input.U16();
    // Three independent flags from one byte: 5 sets wordSwap and stringLowFirst and leaves
    // byteSwap off.
    const std::uint8_t order = input.U8();
    base.wordSwap = (order & 1) != 0;
    base.byteSwap = (order & 2) != 0;
    base.stringLowFirst = (order & 4) != 0;

    // One byte gives both the form and the leaf count. A multiple of 3 is a single leaf; 10 leaves
    // remainder 1, so the composite's first argument is true, and it gets 1 + (10 / 3) % 8 = 4
    // leaves.
    const std::uint8_t shape = input.U8();
    std::unique_ptr<lq::Core::Tag::Base> tag;
    if (shape % 3 == 0) {
        world.data.push_back(MakeData(input));
        tag = std::make_unique<Leaf>(world.data.back().get(), nullptr);
    } else {
        auto composite = std::make_unique<Composite>(shape % 3 == 1, nullptr);
        const unsigned count = 1 + (shape / 3) % 8;
        for (unsigned i = 0; i < count; ++i) {
            world.data.push_back(MakeData(input));
            composite->Add(std::make_unique<Leaf>(world.data.back().get(), nullptr));
        }
        tag = std::move(composite);
    }
    std::vector<lq::detail::ResolvedLeaf> leaves;
    std::string reason;
    // A tag that can't be placed adds no items; its data objects simply stay in the world.
    if (!MB::Place(*tag, base, leaves, reason)) {
        return;
    }
    for (const lq::detail::ResolvedLeaf& leaf : leaves) {
        auto item = std::make_unique<lq::detail::Item>();
        item->data = leaf.data;
        item->valueType = leaf.data->GetValueType();
        item->accessMode = leaf.accessMode;
        item->address = leaf.address;
        const auto& address = static_cast<const MB::Address&>(*item->address);
        // The sum may reach 65536 but not pass it: offset 65535 with count 1 is the last place
        // that passes.
        Fuzz::Check(address.count >= 1 && address.offset + address.count <= 65536u, "a placed leaf lies in its table");
        world.items.push_back(std::move(item));
    }
}

} // namespace

HMI_FUZZ_TARGET(modbus_answer)
{
    Fuzz::Input input(data, size);
    World world;
    // One to eight tags are tried, but refused ones leave no items, so the plan may also get an
    // empty list.
    const unsigned tagCount = 1 + input.U8() % 8;
    for (unsigned i = 0; i < tagCount; ++i) {
        PlaceTag(input, world);
    }
    std::vector<const lq::detail::Item*> list;
    for (const auto& item : world.items) {
        list.push_back(item.get());
    }
    // Up to 125 registers or 2000 bits, the most a Modbus read request may ask for, and at least 1
    // of each; the gap limit may be 0.
    const std::uint32_t maxRegisters = 1 + input.U8() % 125;
    const std::uint32_t maxBits = 1 + input.U16() % 2000;
    const std::uint32_t maxGap = input.U8() % 32;
    for (const MB::Range& range : MB::PlanReads(list, maxRegisters, maxBits, maxGap)) {
        // The answer: exactly the requested registers, or coils as 0 and 1.
        std::vector<std::uint16_t> units(range.count, 0);
        for (std::uint16_t& unit : units) {
            unit = MB::IsBitTable(range.table) ? (input.U8() & 1) : input.U16();
        }
        for (const lq::detail::Item* item : range.items) {
            const auto& address = static_cast<const MB::Address&>(*item->address);
            // Must come before Decode, which gets a bare pointer into the units and no length.
            // With a range of 10 from 100, an item at 104 with count 4 ends at 108, within 110,
            // and is decoded from units[4].
            Fuzz::Check(address.offset >= range.first && address.offset + address.count <= range.first + range.count,
                        "a planned request covers its items");
            const std::optional<lq::detail::Value> value = MB::Decode(*item, units.data() + (address.offset - range.first));
            if (!value) {
                continue;
            }
            // Stored first, so that Encode works on what the data object gives back, not on the
            // decoded value itself.
            lq::detail::StoreValue(*item->data, *value);
            lq::detail::Describe(*value);
            MB::Encode(*item, lq::detail::ReadValue(*item->data));
        }
    }
}
