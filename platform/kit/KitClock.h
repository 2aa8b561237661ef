#pragma once
// The kit's millisecond clock: timers, animation steps, message times, long-press detection and
// the "elapsed since last press" all read it. It wraps after about 49.7 days like the runtime's
// tick count; compare only unsigned differences.
//
// Without an installed source it is the system's millisecond tick (GetTickCountMs of platform/os),
// so the program and the kit share one clock, fake tick included. Tests of the kit alone install a
// FakeKitClock so that periodic behaviour is driven by hand.

#include <atomic>
#include <cstdint>

class KitClockSource {
public:
    virtual ~KitClockSource() = default;
    virtual uint32_t NowMs() const = 0;
};

namespace KitClock {

// The current time of the installed source, or the system tick when none is installed.
uint32_t NowMs();
// Installs a source (null = the system tick). The caller keeps it alive while installed.
void Install(const KitClockSource* source);
const KitClockSource* Installed();
// True while a source is installed: waits must not block then, because time only moves when the
// owner of the source moves it.
bool IsFake();

} // namespace KitClock

// A clock that moves only when told; installs itself for its lifetime.
class FakeKitClock : public KitClockSource {
public:
    explicit FakeKitClock(uint32_t startMs = 1000);
    ~FakeKitClock() override;
    FakeKitClock(const FakeKitClock&) = delete;
    FakeKitClock& operator=(const FakeKitClock&) = delete;

    uint32_t NowMs() const override { return m_now.load(); }
    void Advance(uint32_t ms) { m_now.fetch_add(ms); }
    void Set(uint32_t ms) { m_now.store(ms); }

private:
    std::atomic<uint32_t> m_now;
    const KitClockSource* m_previous;
};
