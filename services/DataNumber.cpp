/*
 * Converts between typed data objects and a plain 64-bit number by double dispatch: Accept picks
 * the Visit overload for the object's type, and the visitor keeps the outcome for the caller. The
 * reader starts without a number and the writer with stored false, so the empty overloads for
 * texts and durations report failure by doing nothing. Each visitor lives for one call, and
 * nothing is shared between calls.
 */
#include "services/DataNumber.h"

namespace {

// The using declaration keeps the base class overloads visible, which the ones declared here would
// otherwise hide.
class NumberReader final : public DataModel::VisitorAbs {
public:
    std::optional<uint64_t> number;

    using DataModel::VisitorAbs::Visit;

    void Visit(const DataModel::Data<bool>& data) override { number = data.Get() ? 1 : 0; }
    void Visit(const DataModel::Data<std::int8_t>& data) override { Signed(data.Get()); }
    void Visit(const DataModel::Data<std::uint8_t>& data) override { number = data.Get(); }
    void Visit(const DataModel::Data<std::int16_t>& data) override { Signed(data.Get()); }
    void Visit(const DataModel::Data<std::uint16_t>& data) override { number = data.Get(); }
    void Visit(const DataModel::Data<std::int32_t>& data) override { Signed(data.Get()); }
    void Visit(const DataModel::Data<std::uint32_t>& data) override { number = data.Get(); }
    void Visit(const DataModel::Data<std::int64_t>& data) override { Signed(data.Get()); }
    void Visit(const DataModel::Data<std::uint64_t>& data) override { number = data.Get(); }
    // The fraction is cut toward zero before the sign is handled: 3.9 gives 3 and -2.7 gives -2.
    void Visit(const DataModel::Data<float>& data) override { Signed(static_cast<int64_t>(data.Get())); }
    void Visit(const DataModel::Data<double>& data) override { Signed(static_cast<int64_t>(data.Get())); }
    void Visit(const DataModel::Data<DataModel::String>&) override {}
    void Visit(const DataModel::Data<DataModel::Duration>&) override {}

private:
    // Going through int64_t extends the sign: an int8_t of -1 becomes 0xFFFFFFFFFFFFFFFF, while a
    // uint8_t of 255 stays 255.
    void Signed(int64_t value) { number = static_cast<uint64_t>(value); }
};

class NumberWriter final : public DataModel::StoringVisitor {
public:
    explicit NumberWriter(uint64_t value) : m_value(value) {}
    bool stored = false;

    using DataModel::StoringVisitor::Visit;

    void Visit(DataModel::Data<bool>& data) override { Store(data, m_value != 0); }
    // Narrowing keeps the low bits without a range check. The sign-extended form of -1 therefore
    // comes back as -1, and 300 stored in a uint8_t becomes 44.
    void Visit(DataModel::Data<std::int8_t>& data) override { Store(data, static_cast<std::int8_t>(m_value)); }
    void Visit(DataModel::Data<std::uint8_t>& data) override { Store(data, static_cast<std::uint8_t>(m_value)); }
    void Visit(DataModel::Data<std::int16_t>& data) override { Store(data, static_cast<std::int16_t>(m_value)); }
    void Visit(DataModel::Data<std::uint16_t>& data) override { Store(data, static_cast<std::uint16_t>(m_value)); }
    void Visit(DataModel::Data<std::int32_t>& data) override { Store(data, static_cast<std::int32_t>(m_value)); }
    void Visit(DataModel::Data<std::uint32_t>& data) override { Store(data, static_cast<std::uint32_t>(m_value)); }
    void Visit(DataModel::Data<std::int64_t>& data) override { Store(data, static_cast<std::int64_t>(m_value)); }
    void Visit(DataModel::Data<std::uint64_t>& data) override { Store(data, m_value); }
    // A float holds whole numbers exactly only up to 16777216; 16777217 is stored as 16777216.
    void Visit(DataModel::Data<float>& data) override { Store(data, static_cast<float>(m_value)); }
    void Visit(DataModel::Data<double>& data) override { Store(data, static_cast<double>(m_value)); }
    void Visit(DataModel::Data<DataModel::String>&) override {}
    void Visit(DataModel::Data<DataModel::Duration>&) override {}

private:
    // T is deduced from both arguments, so a value not cast to the object's exact type does not
    // compile.
    template <class T>
    void Store(DataModel::Data<T>& data, T value) {
        data.Store(value);
        // Says that the type takes numbers, not that the value changed or fitted.
        stored = true;
    }

    uint64_t m_value;
};

} // namespace

std::optional<uint64_t> ReadDataNumber(const DataModel::DataAbs& data) {
    NumberReader reader;
    data.Accept(reader);
    return reader.number;
}

bool StoreDataNumber(DataModel::DataAbs& data, uint64_t value) {
    NumberWriter writer(value);
    data.Accept(writer);
    return writer.stored;
}
