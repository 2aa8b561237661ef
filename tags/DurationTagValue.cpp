/*
 * Keeps a duration in milliseconds beside a header, in one record read and replaced under its
 * lock.
 */
#include "tags/DurationTagValue.h"

#include <ostream>

DurationTagValue::DurationTagValue(std::uint32_t header, std::int64_t initialMilliseconds)
    : m_data(std::make_unique<DataModel::Data<DataModel::Duration>>(DataModel::Duration{header, 0, initialMilliseconds})),
      m_initial(initialMilliseconds)
{
}

std::unique_ptr<TagValue> DurationTagValue::Clone() const
{
    // One read supplies both fields. The clone's initial value is therefore the current duration,
    // not this tag's initial one.
    const DataModel::Duration current = m_data->Get();
    auto clone = std::make_unique<DurationTagValue>(current.header, current.milliseconds);
    clone->SetFlag(FlagLocalCopy, true);
    return clone;
}

bool DurationTagValue::SetFromBool(bool value)
{
    StoreValue(value ? 1 : 0);
    return true;
}

void DurationTagValue::WriteTo(std::ostream& out) const { out << GetRawValue() << " ms"; }

std::int64_t DurationTagValue::GetRawValue() const
{
    const DataModel::DataLock lock = m_data->Lock();
    return m_data->GetUnlocked().milliseconds;
}

bool DurationTagValue::StoreValue(std::int64_t milliseconds)
{
    // Held from read to store, so no other writer can come between, and the copied record keeps
    // its header.
    const DataModel::DataLock lock = m_data->Lock();
    DataModel::Duration next = m_data->GetUnlocked();
    next.milliseconds = milliseconds;
    return m_data->Store(next);
}
