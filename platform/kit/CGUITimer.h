#pragma once
// The kit's global timer list. A client registered with a period is first called one period
// after registration and then at registration time + k x period; a late frame step calls it once
// and skips the missed periods (no catch-up bursts). Period 0 means every frame step.
// Re-registering a client restarts its phase. Clients run on the GUI thread inside the frame
// step and may remove or re-add themselves or others while they run.

#include "platform/kit/CGUIAnimatable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CGUITimer {
public:
    static CGUITimer& GetInstance();

    void AddAnimationCallback(uint32_t periodMs, CGUIAnimatable* client);
    void RemoveAnimationCallback(CGUIAnimatable* client);
    bool IsAnimating(const CGUIAnimatable* client) const;

    void AddCallback(uint32_t periodMs, CTimerCallback* client);
    void RemoveCallback(CTimerCallback* client);
    bool IsRegistered(const CTimerCallback* client) const;

    // The kit clock in milliseconds.
    uint32_t GetTime() const;
    // The shortest registered period, at most 1000 ms (1000 when nothing is registered).
    uint32_t GetShortestPeriod() const;
    // Milliseconds until the next client is due (0 when one is due now), at most 1000.
    uint32_t GetTimeToNextDue() const;
    size_t GetClientCount() const { return m_entries.size(); }

    // Calls every client due now, each at most once.
    void Process();

private:
    struct Entry {
        CGUIAnimatable* animatable = nullptr;
        CTimerCallback* callback = nullptr;
        uint32_t periodMs = 0;
        uint32_t registeredAt = 0;
        uint32_t dueAt = 0;
        uint64_t serial = 0;
    };
    CGUITimer() = default;
    void Add(uint32_t periodMs, CGUIAnimatable* animatable, CTimerCallback* callback);
    void Remove(const void* client);
    const Entry* Find(const void* client) const;

    std::vector<Entry> m_entries;
    uint64_t m_nextSerial = 1;
};
