// Where tags land in the Modbus tables, how reads are batched, and the word and byte orders.

#include "LqTestSupport.h"

#include "platform/lq/ModbusLayout.h"

#include <gtest/gtest.h>

using namespace LqTest;
namespace MB = lq::Modbus;

namespace {

// The cast is unchecked, so it holds only for leaves whose address is an MB::Address, as those
// MB::Place puts out are. The reference points into the leaf, so use it before the vector holding
// the leaf is cleared.
const MB::Address& AddressOf(const lq::detail::ResolvedLeaf& leaf)
{
    return static_cast<const MB::Address&>(*leaf.address);
}

// A bit of -1 means that the address names a whole register or table entry, not one bit of a
// register. Fields not set here, such as the unit and the swaps, keep their defaults.
MB::Address Base(int table, std::uint32_t offset, int bit = -1)
{
    MB::Address address;
    address.table = table;
    address.offset = offset;
    address.bit = bit;
    return address;
}

TEST(ModbusLayout, LeavesTakeTheirSizeInTheirTable)
{
    DataModel::Data<bool> b;
    DataModel::Data<std::int8_t> s8;
    DataModel::Data<std::uint16_t> u16;
    DataModel::Data<float> f;
    DataModel::Data<double> d;
    DataModel::Data<DataModel::Duration> t;
    DataModel::Data<DataModel::String> text(DataModel::String(DataModel::StrEncoding::Iso8859_1, 9, ""));
    struct Case {
        DataModel::DataAbs* data;
        int table;
        int bit;
        std::uint32_t count; // 0 = refused
    };
    // A register holds 16 bits, so a float takes two and a double or a Duration four. A bool or an
    // int8 still takes a whole one. The last two cases are refused because a value that is not a
    // bool has no place in a table of single bits.
    const Case cases[] = {
        {&b, MB::Coils, -1, 1},        {&b, MB::HoldingRegisters, 3, 1}, {&b, MB::InputRegisters, -1, 1},
        {&s8, MB::HoldingRegisters, -1, 1}, {&u16, MB::InputRegisters, -1, 1}, {&f, MB::HoldingRegisters, -1, 2},
        {&d, MB::HoldingRegisters, -1, 4}, {&t, MB::HoldingRegisters, -1, 4},
        {&text, MB::HoldingRegisters, -1, 5}, // 9 bytes + terminator = 10 bytes
        {&u16, MB::Coils, -1, 0},      {&f, MB::DiscreteInputs, -1, 0},
    };
    for (const Case& c : cases) {
        Leaf leaf(c.data, nullptr);
        // Fresh for each case, so that out[0] is the leaf of this case and not of an earlier one.
        std::vector<lq::detail::ResolvedLeaf> out;
        std::string reason;
        const bool placed = MB::Place(leaf, Base(c.table, 100, c.bit), out, reason);
        EXPECT_EQ(c.count != 0, placed) << c.data->GetValueType() << " in table " << c.table;
        if (placed) {
            EXPECT_EQ(c.count, AddressOf(out[0]).count);
            // Only a bool may carry a bit: 3 for the case that asks for it, and -1 for a bool
            // placed without one.
            EXPECT_EQ(c.data->GetValueType() == DataModel::TypeBool ? c.bit : -1, AddressOf(out[0]).bit);
        }
    }
    // A float at 65535 would need register 65536 too, which a 16-bit Modbus address cannot name.
    Leaf last(&f, nullptr);
    std::vector<lq::detail::ResolvedLeaf> out;
    std::string reason;
    EXPECT_FALSE(MB::Place(last, Base(MB::HoldingRegisters, 65535), out, reason)) << "past the last register";
}

TEST(ModbusLayout, CompositesFollowInOrder)
{
    DataModel::Data<float> f0, f1, f2;
    // The first argument is true for the arrays of this test and false for its records. Each float
    // takes two registers, so from 10 the elements start at 10, 12 and 14.
    Composite floats(true, nullptr);
    for (auto* d : {&f0, &f1, &f2}) {
        floats.Add(std::make_unique<Leaf>(d, nullptr));
    }
    std::vector<lq::detail::ResolvedLeaf> out;
    std::string reason;
    ASSERT_TRUE(MB::Place(floats, Base(MB::HoldingRegisters, 10), out, reason));
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(10u, AddressOf(out[0]).offset);
    EXPECT_EQ(12u, AddressOf(out[1]).offset);
    EXPECT_EQ(14u, AddressOf(out[2]).offset);

    // struct { bool flag; struct { int32 a; } sub; int16 values[2]; }
    DataModel::Data<bool> flag;
    DataModel::Data<std::int32_t> a;
    DataModel::Data<std::int16_t> v0, v1;
    Composite sub(false, nullptr);
    sub.Add(std::make_unique<Leaf>(&a, nullptr));
    Composite values(true, nullptr);
    values.Add(std::make_unique<Leaf>(&v0, nullptr)).Add(std::make_unique<Leaf>(&v1, nullptr));
    Composite record(false, nullptr);
    // The nested composites are handed over as copies, so they are filled before this point.
    record.Add(std::make_unique<Leaf>(&flag, nullptr))
        .Add(std::make_unique<Composite>(sub))
        .Add(std::make_unique<Composite>(values));
    // The vector is reused, and the size and indexes below must count this placement alone.
    out.clear();
    ASSERT_TRUE(MB::Place(record, Base(MB::HoldingRegisters, 0), out, reason));
    // Nesting is flattened in member order: flag at 0, a at 1 and 2, then the two values at 3 and
    // 4.
    ASSERT_EQ(4u, out.size());
    EXPECT_EQ(0u, AddressOf(out[0]).offset) << "a bool member takes one register";
    EXPECT_EQ(1u, AddressOf(out[1]).offset);
    EXPECT_EQ(3u, AddressOf(out[2]).offset);
    EXPECT_EQ(4u, AddressOf(out[3]).offset);

    // Bools at a bit address: consecutive bits across registers.
    std::vector<std::unique_ptr<DataModel::Data<bool>>> bits;
    // Each bool is allocated on its own, because the leaves keep pointers to them and a growing
    // vector would move its elements.
    Composite bitArray(true, nullptr);
    for (int i = 0; i < 3; ++i) {
        bits.push_back(std::make_unique<DataModel::Data<bool>>());
        bitArray.Add(std::make_unique<Leaf>(bits.back().get(), nullptr));
    }
    out.clear();
    // Counting starts at bit 14 of register 7, so the second bool is bit 15 and the third wraps to
    // bit 0 of register 8.
    ASSERT_TRUE(MB::Place(bitArray, Base(MB::HoldingRegisters, 7, 14), out, reason));
    EXPECT_EQ(7u, AddressOf(out[1]).offset);
    EXPECT_EQ(15, AddressOf(out[1]).bit);
    EXPECT_EQ(8u, AddressOf(out[2]).offset);
    EXPECT_EQ(0, AddressOf(out[2]).bit);

    // The flag fits coil 0. The int16 after it would land on coil 1, which is the address the
    // reason names.
    Composite coilRecord(false, nullptr);
    coilRecord.Add(std::make_unique<Leaf>(&flag, nullptr)).Add(std::make_unique<Leaf>(&v0, nullptr));
    out.clear();
    EXPECT_FALSE(MB::Place(coilRecord, Base(MB::Coils, 0), out, reason));
    EXPECT_EQ("CO 1: the coil and input tables hold only bools", reason);
}

TEST(ModbusLayout, ReadsAreMergedWithinGapAndSpan)
{
    std::vector<std::unique_ptr<DataModel::Data<std::int16_t>>> data;
    std::vector<std::unique_ptr<lq::detail::Item>> items;
    // Makes an item with its own data object and returns a plain pointer to it. The two vectors
    // above own both, so the pointers in the list stay valid while the vectors grow and after the
    // list is cleared.
    auto add = [&](int table, std::uint32_t offset, int unit = 1) {
        data.push_back(std::make_unique<DataModel::Data<std::int16_t>>());
        auto item = std::make_unique<lq::detail::Item>();
        auto address = std::make_shared<MB::Address>(Base(table, offset));
        address->unit = unit;
        item->data = data.back().get();
        item->valueType = DataModel::TypeInt16;
        item->address = address;
        items.push_back(std::move(item));
        return items.back().get();
    };
    std::vector<const lq::detail::Item*> list;
    // Out of order on purpose: the ranges must come out sorted by offset.
    for (std::uint32_t offset : {200u, 0u, 1u, 2u, 10u}) {
        list.push_back(add(MB::HoldingRegisters, offset));
    }
    // At most 125 registers or 2000 bits per request, and a gap of up to 8 unused entries is read
    // along. Between 2 and 10 lie seven unused registers, so 0 to 10 become one request of 11
    // registers for four items, while 200 is too far away.
    auto ranges = MB::PlanReads(list, 125, 2000, 8);
    ASSERT_EQ(2u, ranges.size());
    EXPECT_EQ(0u, ranges[0].first);
    EXPECT_EQ(11u, ranges[0].count);
    EXPECT_EQ(4u, ranges[0].items.size());
    EXPECT_EQ(200u, ranges[1].first);

    list.clear();
    // 130 adjacent registers exceed one request and split into 125 and 5.
    for (std::uint32_t offset = 0; offset < 130; ++offset) {
        list.push_back(add(MB::InputRegisters, offset));
    }
    list.push_back(add(MB::InputRegisters, 5, 2)); // another unit: its own request
    ranges = MB::PlanReads(list, 125, 2000, 8);
    ASSERT_EQ(3u, ranges.size());
    EXPECT_EQ(125u, ranges[0].count);
    EXPECT_EQ(5u, ranges[1].count);
    EXPECT_EQ(2, ranges[2].unit);
}

TEST(ModbusLayout, WordAndByteOrders)
{
    DataModel::Data<float> f;
    DataModel::Data<std::int8_t> s8;
    DataModel::Data<DataModel::String> text(DataModel::String(DataModel::StrEncoding::Utf8, 4, ""));
    // The item only points to the data object, which must outlive it. The returned item itself
    // lives until the end of the full expression, long enough for the Encode or Decode call it is
    // passed to.
    auto item = [](DataModel::DataAbs& data, std::uint32_t count, bool wordSwap, bool byteSwap, bool lowFirst) {
        auto result = std::make_shared<lq::detail::Item>();
        auto address = std::make_shared<MB::Address>(Base(MB::HoldingRegisters, 0));
        address->count = count;
        address->wordSwap = wordSwap;
        address->byteSwap = byteSwap;
        address->stringLowFirst = lowFirst;
        result->data = &data;
        result->valueType = data.GetValueType();
        result->address = address;
        return result;
    };
    const lq::detail::Value one(1.0f); // 0x3F800000
    // The high word goes first by default. A word swap exchanges the two registers, while a byte
    // swap turns 0x3F80 into 0x803F and leaves the word order alone.
    EXPECT_EQ((std::vector<std::uint16_t>{0x3F80, 0x0000}), MB::Encode(*item(f, 2, false, false, false), one));
    EXPECT_EQ((std::vector<std::uint16_t>{0x0000, 0x3F80}), MB::Encode(*item(f, 2, true, false, false), one));
    EXPECT_EQ((std::vector<std::uint16_t>{0x803F, 0x0000}), MB::Encode(*item(f, 2, false, true, false), one));
    const std::uint16_t swapped[] = {0x0000, 0x3F80};
    EXPECT_EQ(lq::detail::Value(1.0f), *MB::Decode(*item(f, 2, true, false, false), swapped));

    // An int8 is taken from the low byte: 0xFF is -1, and the 0x12 above it is ignored.
    const std::uint16_t minusOne[] = {0x12FF};
    EXPECT_EQ(lq::detail::Value(std::int8_t(-1)), *MB::Decode(*item(s8, 1, false, false, false), minusOne));

    DataModel::String ab = text.Get();
    ab = "AB";
    // 'A' is 0x41 and 'B' is 0x42. The first character goes into the high byte, or into the low
    // one with stringLowFirst, and the rest of the three registers is filled with zeros.
    EXPECT_EQ((std::vector<std::uint16_t>{0x4142, 0x0000, 0x0000}),
              MB::Encode(*item(text, 3, false, false, false), lq::detail::Value(ab)));
    EXPECT_EQ((std::vector<std::uint16_t>{0x4241, 0x0000, 0x0000}),
              MB::Encode(*item(text, 3, false, false, true), lq::detail::Value(ab)));
    // Read low byte first, these are 'A', 'B', 'C' and a zero, which ends the text after three
    // characters.
    const std::uint16_t lowFirst[] = {0x4241, 0x0043, 0};
    EXPECT_EQ("ABC", std::get<DataModel::String>(*MB::Decode(*item(text, 3, false, false, true), lowFirst)).GetUtf8());
}

TEST(ModbusLayout, AddressTexts)
{
    struct Case {
        const char* text;
        bool ok;
        int table, offset, bit;
    };
    // The refused texts are a bit on a coil, an offset above 65535, a bit above 15, an unknown
    // table and a missing number.
    const Case cases[] = {
        {"HR:100", true, MB::HoldingRegisters, 100, -1}, {"HR:100.3", true, MB::HoldingRegisters, 100, 3},
        {"IR:5", true, MB::InputRegisters, 5, -1},       {"CO:7", true, MB::Coils, 7, -1},
        {"DI:3", true, MB::DiscreteInputs, 3, -1},       {"CO:7.1", false, 0, 0, 0},
        {"HR:65536", false, 0, 0, 0},                    {"HR:1.16", false, 0, 0, 0},
        {"XX:1", false, 0, 0, 0},                        {"HR:", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -9, so an output the parser leaves unset fails the comparison.
        int table = -9, offset = -9, bit = -9;
        EXPECT_EQ(c.ok, MB::ParseAddressText(c.text, table, offset, bit)) << c.text;
        // After a refusal the outputs are not compared, so the zeros in those cases mean nothing.
        if (c.ok) {
            EXPECT_EQ(c.table, table) << c.text;
            EXPECT_EQ(c.offset, offset) << c.text;
            EXPECT_EQ(c.bit, bit) << c.text;
        }
    }
}

} // namespace
