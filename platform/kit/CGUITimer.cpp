/*
 * Keeps one list of timed clients and calls those that are due whenever Process runs. The
 * animatable and callback entry points hand over to Add, Remove and Find, which tell clients apart
 * by address alone. Each entry remembers its registration time, from which Process computes later
 * due times, and a serial that names this one registration. Times are unsigned 32-bit milliseconds
 * compared by signed difference, so the order holds when the clock wraps.
 */
#include "platform/kit/CGUITimer.h"

#include "platform/kit/KitClock.h"

#include <algorithm>

// A destroyed client must not stay in the list, which holds plain pointers.
CGUIAnimatable::~CGUIAnimatable() { CGUITimer::GetInstance().RemoveAnimationCallback(this); }

void CGUIAnimatable::StartAnimationTimer(uint32_t periodMs) {
    CGUITimer::GetInstance().AddAnimationCallback(periodMs, this);
}

void CGUIAnimatable::StopAnimationTimer() { CGUITimer::GetInstance().RemoveAnimationCallback(this); }

bool CGUIAnimatable::IsAnimationTimerRunning() const { return CGUITimer::GetInstance().IsAnimating(this); }

CTimerCallback::~CTimerCallback() { CGUITimer::GetInstance().RemoveCallback(this); }

CGUITimer& CGUITimer::GetInstance() {
    static CGUITimer instance;
    return instance;
}

void CGUITimer::Add(uint32_t periodMs, CGUIAnimatable* animatable, CTimerCallback* callback) {
    const void* client = animatable ? static_cast<const void*>(animatable) : static_cast<const void*>(callback);
    if (client == nullptr) {
        return;
    }
    // Leaves at most one entry per client; the new entry starts a fresh phase under a fresh
    // serial.
    Remove(client);
    Entry entry;
    entry.animatable = animatable;
    entry.callback = callback;
    entry.periodMs = periodMs;
    entry.registeredAt = KitClock::NowMs();
    entry.dueAt = entry.registeredAt + periodMs;
    entry.serial = m_nextSerial++;
    m_entries.push_back(entry);
}

void CGUITimer::Remove(const void* client) {
    std::erase_if(m_entries, [client](const Entry& e) {
        return static_cast<const void*>(e.animatable) == client || static_cast<const void*>(e.callback) == client;
    });
}

const CGUITimer::Entry* CGUITimer::Find(const void* client) const {
    for (const Entry& e : m_entries) {
        if (static_cast<const void*>(e.animatable) == client || static_cast<const void*>(e.callback) == client) {
            return &e;
        }
    }
    return nullptr;
}

void CGUITimer::AddAnimationCallback(uint32_t periodMs, CGUIAnimatable* client) { Add(periodMs, client, nullptr); }

void CGUITimer::RemoveAnimationCallback(CGUIAnimatable* client) { Remove(client); }

// Null is ruled out first because every entry leaves one of its two pointers null, and Find would
// match that.
bool CGUITimer::IsAnimating(const CGUIAnimatable* client) const { return client && Find(client) != nullptr; }

void CGUITimer::AddCallback(uint32_t periodMs, CTimerCallback* client) { Add(periodMs, nullptr, client); }

void CGUITimer::RemoveCallback(CTimerCallback* client) { Remove(client); }

bool CGUITimer::IsRegistered(const CTimerCallback* client) const { return client && Find(client) != nullptr; }

uint32_t CGUITimer::GetTime() const { return KitClock::NowMs(); }

uint32_t CGUITimer::GetShortestPeriod() const {
    uint32_t shortest = 1000;
    for (const Entry& e : m_entries) {
        shortest = std::min(shortest, e.periodMs);
    }
    return shortest;
}

uint32_t CGUITimer::GetTimeToNextDue() const {
    const uint32_t now = KitClock::NowMs();
    uint32_t best = 1000;
    for (const Entry& e : m_entries) {
        // Signed, so an overdue entry gives a negative value and counts as 0: due at 990 with now
        // 1000 leaves -10.
        const auto left = static_cast<int32_t>(e.dueAt - now);
        best = std::min<uint32_t>(best, left <= 0 ? 0u : static_cast<uint32_t>(left));
    }
    return best;
}

void CGUITimer::Process() {
    const uint32_t now = KitClock::NowMs();
    // Due clients by serial: a client removed or re-registered by an earlier call gets a new
    // serial (or none) and is skipped in this pass.
    std::vector<uint64_t> due;
    for (const Entry& e : m_entries) {
        if (static_cast<int32_t>(now - e.dueAt) >= 0) {
            due.push_back(e.serial);
        }
    }
    for (uint64_t serial : due) {
        // Searched anew for every serial, since an earlier client may have added or removed
        // entries and so moved the others.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [serial](const Entry& e) { return e.serial == serial; });
        if (it == m_entries.end()) {
            continue;
        }
        // Next phase before the call, so that a client that re-adds itself wins.
        if (it->periodMs == 0) {
            it->dueAt = now;
        } else {
            const uint32_t sinceRegistration = now - it->registeredAt;
            // Registered at 1000 with period 25 and now 1060: 60 / 25 + 1 = 3, so it is next due
            // at 1075 and the times 1025 and 1050 are passed over.
            const uint32_t periods = sinceRegistration / it->periodMs + 1;
            it->dueAt = it->registeredAt + periods * it->periodMs;
        }
        // Copied out because the call may change m_entries, after which the iterator must not be
        // used.
        CGUIAnimatable* animatable = it->animatable;
        CTimerCallback* callback = it->callback;
        if (animatable) {
            animatable->DoAnimate();
        } else if (callback) {
            callback->DoCallback();
        }
    }
}
