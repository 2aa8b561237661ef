#pragma once
// A data object's value as an unsigned number, whatever its numeric type: what the system
// services need to read and set system values and internal tags. Texts and durations are no
// numbers.

#include "platform/lq/DataModelData.h"

#include <cstdint>
#include <optional>

// Bool as 0 or 1, signed values as their two's complement, floating-point values truncated.
std::optional<uint64_t> ReadDataNumber(const DataModel::DataAbs& data);
// Converts the number to the object's type (bool: non-zero) and stores it through the typed
// store, which notifies the observers on a change. False for a text or a duration.
bool StoreDataNumber(DataModel::DataAbs& data, uint64_t value);
