#pragma once
// A time span as the communication library carries it: a header word, a reserved word and the
// signed count of milliseconds. The runtime reads and writes the fields directly.

#include "platform/lq/DataModelSize.h"

#include <cstdint>

namespace DataModel {

struct Duration {
    std::uint32_t header = 0;
    std::uint32_t reserved = 0;
    std::int64_t milliseconds = 0;

    // Two durations are the same value when their counts are equal; the header words do not
    // make a change of their own.
    friend bool operator==(const Duration& a, const Duration& b) { return a.milliseconds == b.milliseconds; }
};

namespace detail {
inline BufferSize GetBufferSize(const Duration&) { return BufferSize(64); }
} // namespace detail

} // namespace DataModel
