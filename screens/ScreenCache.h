#pragma once
// The screens, pop-ups and keyboards read so far, kept for the next time they are asked for,
// by screen id and kind (255 a main screen, else the value type code of what a pop-up edits).
// What must go is put on a discard list and deleted only when it is no longer shown, so that a
// change never deletes the screen still drawn or being changed to. GUI thread only.

#include "screens/CachePolicy.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class SubscribedControl;

// What the screen cache needs of the screen manager and the loaders.
class ScreenCacheHostAbs {
public:
    virtual ~ScreenCacheHostAbs() = default;
    // The main screen shown, or the one left while a transition still draws it.
    virtual bool IsShownScreen(const SubscribedControl& object) const = 0;
    // The screen a running change asks for; 0xFFFF between changes.
    virtual std::uint16_t GetRequestedScreenId() const = 0;
    // The id of the current main screen; 0xFFFF when none is shown.
    virtual std::uint16_t GetCurrentScreenId() const = 0;
    // Negative: no limit.
    virtual std::int32_t GetConfiguredCacheCount() const = 0;
    // Deletes a main screen that is no longer kept.
    virtual void ReleaseScreen(SubscribedControl& screen) = 0;
    // Deletes a pop-up or keyboard that is no longer kept, unless it is still open.
    virtual void ReleasePopup(SubscribedControl& popup) = 0;
};

class ScreenCache final : public CachePolicy {
public:
    explicit ScreenCache(ScreenCacheHostAbs& host);

    SubscribedControl* Find(std::uint16_t screenId, std::uint8_t kind) const;
    // A key already present keeps its object.
    void Store(std::uint16_t screenId, std::uint8_t kind, SubscribedControl* object);
    // To be deleted once it is no longer shown; listed once however often it is discarded.
    void Discard(SubscribedControl* object, std::uint8_t kind);
    bool Holds(const SubscribedControl& object) const;
    // Takes the object off the discard list: its other holder deletes it.
    void Withdraw(const SubscribedControl& object);
    // Takes the object out of the cache onto the discard list (it is read anew when asked for).
    void Forget(const SubscribedControl* object);

    // Discards every entry whose key the list (sorted by screen id, then kind) does not hold.
    void SetPreloadList(const std::vector<PreloadItem>& sorted) override;
    void DiscardAll() override;
    // Deletes the discarded objects that are not in use; the others wait for a later call.
    void ReleaseDiscarded() override;
    int64_t GetUsedBytes() const override { return -1; }
    int64_t GetCacheSize() const override { return -1; }
    int32_t GetCount() const override { return static_cast<int32_t>(m_entries.size()); }

    bool HasDiscarded() const { return !m_discarded.empty(); }
    std::size_t DiscardedCount() const { return m_discarded.size(); }

private:
    struct Discarded {
        SubscribedControl* object;
        std::uint8_t kind;
    };
    static std::uint32_t Key(std::uint16_t screenId, std::uint8_t kind)
    {
        return std::uint32_t{screenId} | (std::uint32_t{kind} << 16);
    }
    bool IsInUse(const Discarded& entry) const;

    ScreenCacheHostAbs& m_host;
    std::unordered_map<std::uint32_t, SubscribedControl*> m_entries;
    std::vector<Discarded> m_discarded;
};
