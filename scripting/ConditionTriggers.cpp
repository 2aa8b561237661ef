/*
 * Builds triggers from the byte records of a project and decides when their conditions hold. A
 * constructor decodes its record, looks up the tags and observes them; IsOwnData then recognises a
 * change of their data, and Evaluate reads the current values. Comparison and range triggers keep
 * their last result, which AwaitsEvent reports inverted. The cyclic and screen triggers observe no
 * tag and ask to be evaluated on each poll.
 */
#include "scripting/ConditionTriggers.h"

#include "scripting/ScriptHost.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

namespace {

std::uint32_t RecordLong(const std::uint8_t* bytes)
{
    // The lowest byte comes first: 1, 2, 0, 0 gives 513. Reading single bytes makes the result
    // independent of alignment and host byte order, and the casts keep the shift by 24 out of
    // signed arithmetic.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

TagValue* FindTag(std::uint32_t id) { return TagRegistry::Instance().Find(id); }

// The tag of an operand that names one (null for a constant or a missing tag).
TagValue* TagOf(const ConstDynamic& operand) { return operand.IsBorrowed() ? operand.Get() : nullptr; }

// A missing tag matches nothing, not even a null `data`.
bool Holds(const TagValue* tag, const DataModel::DataAbs* data) { return tag != nullptr && tag->GetData() == data; }

template <class T>
bool Apply(std::uint8_t op, T a, T b)
{
    switch (op) {
    case CompareTrigger::Equal: return a == b;
    case CompareTrigger::NotEqual: return a != b;
    case CompareTrigger::Greater: return a > b;
    case CompareTrigger::GreaterEqual: return a >= b;
    case CompareTrigger::Less: return a < b;
    case CompareTrigger::LessEqual: return a <= b;
    // An operator code outside the six known ones makes the comparison false, so such a trigger
    // does not fire.
    default: return false;
    }
}

template <class T>
bool InRange(T value, T low, T high)
{
    // Both limits belong to the range. If low is above high, no value is inside.
    return low <= value && value <= high;
}

// The three ways of reading: by the watched tag's type.
template <class Visit>
bool ByType(const TagValue& watched, Visit visit)
{
    // The watched tag's type governs both sides, so the two are never compared in different types.
    // A signed -1 is then below 0, where an unsigned reading could make it a huge number.
    if (watched.IsFloatingPoint()) {
        return visit([](const TagValue& v) { return v.AsDouble(); });
    }
    if (watched.IsSigned()) {
        return visit([](const TagValue& v) { return v.AsInt64(); });
    }
    return visit([](const TagValue& v) { return v.AsUInt64(); });
}

} // namespace

CyclicTrigger::CyclicTrigger(const TriggerSetup& setup) : EventTrigger(setup)
{
    SetKind(0);
    SetEvaluateOnPoll();
}

CompareTrigger::CompareTrigger(const TriggerSetup& setup, const std::uint8_t* extra) : EventTrigger(setup)
{
    SetKind(1);
    m_operator = extra[1];
    m_watched = FindTag(RecordLong(extra + 4));
    // Needs m_watched, so the watched tag is looked up first. The flag bit tells whether the eight
    // bytes at offset 8 name a tag or hold a constant.
    m_value.SetFromOperand(m_watched, (extra[0] & 1u) != 0, RecordLong(extra + 8), RecordLong(extra + 12));
    ObserveTag(m_watched);
    // Works only after SetFromOperand, which decides whether there is a tag at all; for a constant
    // TagOf gives null.
    ObserveTag(TagOf(m_value));
    SetPendingFirstEvaluation();
}

bool CompareTrigger::Evaluate()
{
    // Cleared before the checks, so a missing tag or value leaves false behind and AwaitsEvent
    // answers true.
    m_lastResult = false;
    if (m_watched == nullptr || !m_value.HasValue()) {
        return false;
    }
    const TagValue& other = *m_value.Get();
    m_lastResult = ByType(*m_watched, [&](auto read) { return Apply(m_operator, read(*m_watched), read(other)); });
    return m_lastResult;
}

bool CompareTrigger::IsOwnData(const DataModel::DataAbs* data)
{
    // The base class is asked first and in every case, so that its own handling is not skipped
    // when a tag matches below.
    const bool own = EventTrigger::IsOwnData(data);
    if (Holds(TagOf(m_value), data) || Holds(m_watched, data)) {
        MarkChanged();
        return true;
    }
    return own;
}

RangeTrigger::RangeTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool inside)
    : EventTrigger(setup), m_inside(inside)
{
    SetKind(inside ? 2 : 3);
    m_watched = FindTag(RecordLong(extra + 4));
    m_low.SetFromOperand(m_watched, (extra[0] & 1u) != 0, RecordLong(extra + 8), RecordLong(extra + 12));
    // Bit 1 belongs to the high limit and bit 0 to the low one: flags of 2 mean a constant low and
    // a tag as high.
    m_high.SetFromOperand(m_watched, (extra[0] & 2u) != 0, RecordLong(extra + 16), RecordLong(extra + 20));
    ObserveTag(m_watched);
    ObserveTag(TagOf(m_low));
    ObserveTag(TagOf(m_high));
    SetPendingFirstEvaluation();
}

bool RangeTrigger::Evaluate()
{
    m_lastResult = false;
    if (m_watched == nullptr || !m_low.HasValue() || !m_high.HasValue()) {
        return false;
    }
    const TagValue& low = *m_low.Get();
    const TagValue& high = *m_high.Get();
    // With limits 10 and 20 the values 10 and 20 are inside, 9 and 21 outside.
    const bool inside = ByType(*m_watched, [&](auto read) { return InRange(read(*m_watched), read(low), read(high)); });
    // Outside is its own test: with NaN a value is neither inside nor outside.
    const bool outside = ByType(*m_watched, [&](auto read) {
        return read(*m_watched) < read(low) || read(*m_watched) > read(high);
    });
    m_lastResult = m_inside ? inside : outside;
    return m_lastResult;
}

bool RangeTrigger::IsOwnData(const DataModel::DataAbs* data)
{
    const bool own = EventTrigger::IsOwnData(data);
    // A moving limit counts as much as the watched value, since either can change the result.
    if (Holds(TagOf(m_low), data) || Holds(TagOf(m_high), data) || Holds(m_watched, data)) {
        MarkChanged();
        return true;
    }
    return own;
}

// No first evaluation is requested, unlike in the comparison and range triggers. The remembered
// values start at 0, so a first evaluation that reads 5 fires and one that reads 0 does not.
ValueChangeTrigger::ValueChangeTrigger(const TriggerSetup& setup, const std::uint8_t* extra) : EventTrigger(setup)
{
    SetKind(4);
    m_watched = FindTag(RecordLong(extra));
    ObserveTag(m_watched);
}

bool ValueChangeTrigger::Evaluate()
{
    if (m_watched == nullptr) {
        return false;
    }
    if (m_watched->IsFloatingPoint()) {
        const double value = m_watched->AsDouble();
        if (value == m_lastDouble) {
            return false;
        }
        // The new value is stored before firing, so the same change does not fire twice.
        m_lastDouble = value;
        return true;
    }
    // Signed tags are read this way too, because only a difference matters here and not the order.
    const std::uint64_t value = m_watched->AsUInt64();
    if (value == m_lastUnsigned) {
        return false;
    }
    m_lastUnsigned = value;
    return true;
}

bool ValueChangeTrigger::IsOwnData(const DataModel::DataAbs* data)
{
    // MarkChanged is not called here; Evaluate finds the change itself by comparing with the
    // remembered value.
    return EventTrigger::IsOwnData(data) || Holds(m_watched, data);
}

ScreenShownTrigger::ScreenShownTrigger(const TriggerSetup& setup, const std::uint8_t* extra)
    : EventTrigger(setup), m_screenId(static_cast<std::uint16_t>(extra[0] | (extra[1] << 8)))
{
    SetKind(5);
    // No tag stands for the shown screen, so the host has to be asked at each poll.
    SetEvaluateOnPoll();
}

bool ScreenShownTrigger::Evaluate() { return Host().IsScreenShown(m_screenId); }

// Evaluate is always true for this trigger; the selection lies in the kind and in the value that
// GetEventValue reports.
EventValueTrigger::EventValueTrigger(const TriggerSetup& setup, std::uint8_t kind, std::uint32_t value)
    : EventTrigger(setup), m_value(value)
{
    SetKind(kind);
}

AlarmClassTrigger::AlarmClassTrigger(const TriggerSetup& setup, std::uint8_t kind) : EventTrigger(setup)
{
    // The alarm class is carried by the kind alone, so there is no value to store.
    SetKind(kind);
}
