/*
 * Turns a trigger record into a comparison on one tag and keeps the block registered for that tag
 * while the trigger lives. Create finds the tag, MakeTest picks the reader and the constant by the
 * tag's type code, and the object is built only when a test came out. After that Holds just calls
 * the test, which reads the tag each time. The tag and the observer are held by reference and must
 * outlive the trigger.
 */
#include "trends/GraphTrigger.h"

#include "communication/TagSubscriber.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/UpdateObserver.h"

#include <bit>
#include <cstdint>

namespace {

enum Comparison : std::uint8_t { Equal = 0, Less = 1, LessOrEqual = 2, Greater = 3, GreaterOrEqual = 4 };

// The constant and the reader are copied into the returned function, so it does not depend on the
// record. Both sides have the tag's type, which keeps signed and unsigned comparisons apart. A
// floating-point NaN on either side makes each of the five comparisons false.
template <class T, class Read>
GraphTrigger::Test Compare(std::uint8_t comparison, T constant, Read read)
{
    switch (comparison) {
    case Equal: return [=](const TagValue& tag) { return read(tag) == constant; };
    case Less: return [=](const TagValue& tag) { return read(tag) < constant; };
    case LessOrEqual: return [=](const TagValue& tag) { return read(tag) <= constant; };
    case Greater: return [=](const TagValue& tag) { return read(tag) > constant; };
    case GreaterOrEqual: return [=](const TagValue& tag) { return read(tag) >= constant; };
    // An empty function tells Create that there is no trigger.
    default: return {};
    }
}

} // namespace

GraphTrigger::Test GraphTrigger::MakeTest(int typeCode, const GraphTriggerRecord& record)
{
    // Only the low three bits choose the comparison: mode 0x0A gives 2, LessOrEqual.
    const std::uint8_t comparison = record.mode & 0x07;
    const std::uint32_t low = record.valueLow;
    const std::uint64_t wide = (static_cast<std::uint64_t>(record.valueHigh) << 32) | low;
    switch (typeCode) {
    case TagTypeBool:
        // Any set bit in either word makes the constant true; false counts as less than true.
        return Compare(comparison, low != 0 || record.valueHigh != 0, [](const TagValue& t) { return t.AsBool(); });
    case TagTypeInt8:
        // Narrow types take only their low bits, with the sign: 0xFF becomes -1 here but 255 for
        // an unsigned 8-bit tag.
        return Compare(comparison, static_cast<std::int8_t>(low & 0xFF), [](const TagValue& t) { return t.AsInt8(); });
    case TagTypeInt16:
        return Compare(comparison, static_cast<std::int16_t>(low & 0xFFFF), [](const TagValue& t) { return t.AsInt16(); });
    case TagTypeInt32:
        return Compare(comparison, static_cast<std::int32_t>(low), [](const TagValue& t) { return t.AsInt32(); });
    case TagTypeInt64:
        return Compare(comparison, static_cast<std::int64_t>(wide), [](const TagValue& t) { return t.AsInt64(); });
    case TagTypeUInt8:
        return Compare(comparison, static_cast<std::uint8_t>(low & 0xFF), [](const TagValue& t) { return t.AsUInt8(); });
    case TagTypeUInt16:
        return Compare(comparison, static_cast<std::uint16_t>(low & 0xFFFF), [](const TagValue& t) { return t.AsUInt16(); });
    case TagTypeUInt32:
        return Compare(comparison, low, [](const TagValue& t) { return t.AsUInt32(); });
    case TagTypeUInt64:
        return Compare(comparison, wide, [](const TagValue& t) { return t.AsUInt64(); });
    case TagTypeFloat:
        // The bits are taken as they are, not converted as a number: 0x3F800000 is 1.0.
        return Compare(comparison, std::bit_cast<float>(low), [](const TagValue& t) { return t.AsFloat(); });
    case TagTypeDouble:
        return Compare(comparison, std::bit_cast<double>(wide), [](const TagValue& t) { return t.AsDouble(); });
    default: return {};
    }
}

std::unique_ptr<GraphTrigger> GraphTrigger::Create(const GraphTriggerRecord& record, UpdateObserver& observer)
{
    TagValue* tag = TagRegistry::Instance().Find(record.tagId);
    if (tag == nullptr) {
        return nullptr;
    }
    Test test = MakeTest(tag->GetTypeCode(), record);
    // Checked before construction, because the constructor registers at once and Holds calls the
    // test unchecked.
    if (!test) {
        return nullptr;
    }
    return std::make_unique<GraphTrigger>(*tag, std::move(test), observer);
}

GraphTrigger::GraphTrigger(TagValue& tag, Test test, UpdateObserver& observer)
    : m_tag(tag), m_test(std::move(test)), m_observer(observer)
{
    if (DataModel::DataAbs* data = m_tag.GetData()) {
        // The data object only borrows the observer, so the destructor must take it out again.
        data->AddObserver(DataModel::ObserverWord::Borrowed(&m_observer));
    }
    if (!m_tag.IsSystemValue()) {
        TagSubscriptionManager::Instance().AddUse(&m_tag);
        // Remembers that a use was added, so that the destructor releases exactly that one and
        // none for a system value.
        m_counted = true;
    }
}

GraphTrigger::~GraphTrigger()
{
    if (DataModel::DataAbs* data = m_tag.GetData()) {
        data->RemoveObserver(&m_observer);
    }
    if (m_counted) {
        TagSubscriptionManager::Instance().ReleaseUse(&m_tag);
    }
}
