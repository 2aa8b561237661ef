#pragma once
// What the screen loading keeps for reuse is decided by two policies behind one interface: the
// screen cache (loaded screens, pop-ups and keyboards) and the image policy (the kit's image
// cache). Each answers the operations it has; the others do nothing.

#include "project/LinkedScreens.h"

#include <cstdint>
#include <vector>

class CachePolicy {
public:
    virtual ~CachePolicy() = default;

    virtual void Start() {}
    // One piece of background work; false when there was none.
    virtual bool Step(int32_t, int32_t) { return false; }
    // Repeats Step while it works; whether the first step did.
    bool RunAll(int32_t a, int32_t b)
    {
        if (!Step(a, b)) {
            return false;
        }
        while (Step(a, b)) {
        }
        return true;
    }
    // The screens the current screen can reach, sorted by screen id, then kind.
    virtual void SetPreloadList(const std::vector<PreloadItem>&) {}
    virtual void Age() {}
    virtual void DiscardAll() {}
    virtual void ReleaseDiscarded() {}
    // Bytes in use and the size in bytes; -1 where the policy has no such figure.
    virtual int64_t GetUsedBytes() const = 0;
    virtual int64_t GetCacheSize() const = 0;
    virtual bool SetCacheSize(uint64_t) { return false; }
    // Entries held; -1 where the policy does not count entries.
    virtual int32_t GetCount() const = 0;

protected:
    CachePolicy() = default;
    CachePolicy(const CachePolicy&) = delete;
    CachePolicy& operator=(const CachePolicy&) = delete;
};
