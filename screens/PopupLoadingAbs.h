#pragma once
// What the screen loading and the pop-up loader ask of each other. The loading asks for one
// background step of a keyboard that the preload list expects, and for the release of a pop-up
// or keyboard the cache no longer keeps (an open one stays until it closes). The loader reads
// keyboards into the screen cache, which then owns them; the pop-up stack only borrows them.
// Without a pop-up loader, keyboards are not loaded in the background and a released pop-up is
// deleted.

#include <cstdint>

class SubscribedControl;

// The screen cache as the pop-up loader uses it.
class PopupCacheAbs {
public:
    virtual ~PopupCacheAbs() = default;
    virtual SubscribedControl* FindCachedPopup(std::uint16_t screenId, std::uint8_t kind) const = 0;
    // Kept when the count and the memory allow, else put on the discard list.
    virtual void AddPopup(std::uint16_t screenId, std::uint8_t kind, SubscribedControl* popup) = 0;
    // There is memory to read another one in the background.
    virtual bool HasMemory() const = 0;
    virtual bool HoldsPopup(const SubscribedControl& popup) const = 0;
    // Takes it off the discard list: whoever deletes it now must be the only one to.
    virtual void WithdrawDiscarded(const SubscribedControl& popup) = 0;
    // Before a keyboard is read at once.
    virtual void DropKeyboardRequests(std::uint16_t screenId, std::uint8_t kind) = 0;
};

class PopupLoadingAbs {
public:
    virtual ~PopupLoadingAbs() = default;
    // Where read keyboards go; null: none (they are then the pop-up stack's own).
    virtual void SetCache(PopupCacheAbs* cache) = 0;
    // A pop-up file is being read step by step.
    virtual bool IsLoading() const = 0;
    // One step of reading keyboard screenId for a value of type `kind`; it adds what it finished
    // to the cache.
    virtual void LoadStep(std::uint16_t screenId, std::uint8_t kind) = 0;
    virtual void Release(SubscribedControl& popup) = 0;
};
