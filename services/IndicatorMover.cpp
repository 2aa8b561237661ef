#include "services/IndicatorMover.h"

namespace KTN::Touch {

IndicatorMover::IndicatorMover(std::function<void()> step) : m_step(std::move(step)) {}

IndicatorMover::~IndicatorMover() {
    Stop();
}

uint32_t IndicatorMover::Run() {
    for (;;) {
        m_step();
        if (m_queue.WaitPop(QueueCodes::TouchMoverWaitMs) == static_cast<uint32_t>(QueueCodes::TouchMover::Stop)) {
            return 0;
        }
    }
}

void IndicatorMover::RequestStop() {
    if (IsRunning()) { // a stop left queued would end the next run at once
        m_queue.Push(static_cast<uint32_t>(QueueCodes::TouchMover::Stop));
    }
}

} // namespace KTN::Touch
