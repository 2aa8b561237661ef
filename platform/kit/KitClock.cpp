#include "platform/kit/KitClock.h"

#include <ctime>

namespace {

std::atomic<const KitClockSource*> g_source{nullptr};

uint32_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

} // namespace

namespace KitClock {

uint32_t NowMs() {
    const KitClockSource* source = g_source.load();
    return source ? source->NowMs() : MonotonicMs();
}

void Install(const KitClockSource* source) { g_source.store(source); }

const KitClockSource* Installed() { return g_source.load(); }

bool IsFake() { return g_source.load() != nullptr; }

} // namespace KitClock

FakeKitClock::FakeKitClock(uint32_t startMs) : m_now(startMs), m_previous(KitClock::Installed()) {
    KitClock::Install(this);
}

FakeKitClock::~FakeKitClock() { KitClock::Install(m_previous); }
