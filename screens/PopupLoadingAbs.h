#pragma once
// What the screen loading asks of the pop-up loader: one background step of a keyboard that the
// preload list expects, and the release of a pop-up or keyboard the cache no longer keeps (an
// open one stays). The pop-up loader implements it; without one, keyboards are not loaded in the
// background and a released pop-up is deleted.

#include <cstdint>

class SubscribedControl;

class PopupLoadingAbs {
public:
    virtual ~PopupLoadingAbs() = default;
    // A pop-up file is being read step by step.
    virtual bool IsLoading() const = 0;
    // One step of reading keyboard screenId for a value of type `kind`; it adds what it finished
    // to the cache.
    virtual void LoadStep(std::uint16_t screenId, std::uint8_t kind) = 0;
    virtual void Release(SubscribedControl& popup) = 0;
};
