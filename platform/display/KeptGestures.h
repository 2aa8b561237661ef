#pragma once
// The gesture records a back-end has posted: a gesture message carries its record's address, so
// the newest records stay alive until the runtime has read them. Safe to fill from any thread.

#include "platform/kit/CGUIEvent.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace KitDisplay {

class KeptGestures {
public:
    // How many recognised gestures are kept for the runtime to collect.
    static constexpr std::size_t kKept = 64;

    // Keeps a copy and answers its address for the message's value.
    intptr_t Keep(const CGUIGestureRecord& gesture);

private:
    std::mutex m_mutex;
    std::deque<std::unique_ptr<CGUIGestureRecord>> m_records;
};

} // namespace KitDisplay
