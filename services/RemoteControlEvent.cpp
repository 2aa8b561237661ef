/*
 * Applies the observed value to the backlight; a value that cannot be read changes nothing.
 */
#include "services/RemoteControlEvent.h"

#include "services/DataNumber.h"

void RemoteControlEvent::PostUpdate(DataModel::DataAbs*) {
    if (const std::optional<uint64_t> level = ReadDataNumber(m_value)) {
        m_target.ApplyLevel(static_cast<uint8_t>(*level));
    }
}
