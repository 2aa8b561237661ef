#pragma once
// The panel service's worker: while a touch indicator is up it moves it to a random place every
// 3000 ms, so that it does not burn into the screen. Stopped by command 1; it can be started
// again later.

#include "utility/BlockingQueue.h"
#include "utility/WorkerThread.h"

#include <functional>

namespace KTN::Touch {

class IndicatorMover final : public WorkerThread {
public:
    // `step` moves the indicator once; it runs on the mover's thread.
    explicit IndicatorMover(std::function<void()> step);
    ~IndicatorMover() override;

protected:
    uint32_t Run() override;
    void RequestStop() override;

private:
    std::function<void()> m_step;
    CommandQueue m_queue;
};

} // namespace KTN::Touch
