/*
 * Routes every time read through one atomic source pointer, with null meaning the system tick. A
 * FakeKitClock remembers the source it replaces and puts it back when destroyed, so nested fakes
 * must end in reverse order.
 */
#include "platform/kit/KitClock.h"

#include "platform/os/Tick.h"

namespace {

std::atomic<const KitClockSource*> g_source{nullptr};

} // namespace

namespace KitClock {

uint32_t NowMs() {
    const KitClockSource* source = g_source.load();
    return source ? source->NowMs() : GetTickCountMs();
}

void Install(const KitClockSource* source) { g_source.store(source); }

const KitClockSource* Installed() { return g_source.load(); }

bool IsFake() { return g_source.load() != nullptr; }

} // namespace KitClock

FakeKitClock::FakeKitClock(uint32_t startMs) : m_now(startMs), m_previous(KitClock::Installed()) {
    KitClock::Install(this);
}

FakeKitClock::~FakeKitClock() { KitClock::Install(m_previous); }
