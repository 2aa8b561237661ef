#pragma once
// The handlers of the GUI request kinds. Kinds that act on a screen object take an object that
// implements GuiRequestTarget (the screen objects do); kind 2 takes a one-shot GuiObjectRequest,
// which is deleted after it ran; kind 3 takes the language number in the object word; kind 11 a
// std::string that the poster keeps alive until the request ran or was cancelled.

#include "gui/GuiRequestQueue.h"
#include "gui/GuiScreenManagerAbs.h"

#include <cstdint>
#include <functional>
#include <memory>

// What screen objects do for the object kinds of the GUI requests. Post a target's requests
// through GuiRequestQueue::Post(kind, flag, target, value): the request then expires with the
// target. A copy is another object with a token of its own.
class GuiRequestTarget {
public:
    GuiRequestTarget() = default;
    GuiRequestTarget(const GuiRequestTarget&) {}
    GuiRequestTarget& operator=(const GuiRequestTarget&) { return *this; }
    virtual ~GuiRequestTarget() = default;

    // Expires when the target is deleted; whoever keeps a target's pointer beyond a call keeps
    // this beside it.
    std::weak_ptr<const void> RequestLifetime() const { return m_lifetime; }

    // 1: refresh the selected row and clear the selection; 12: first sort (value), afterwards
    // also clear the edit state and redraw the list.
    virtual void RefreshTable(bool full, int32_t value) = 0;
    // 5: the end of a sub-screen container's scroll.
    virtual void SubScreenScrollEnd() = 0;
    // 6 (and 7 with value 0): show the object's native views again.
    virtual void ShowNativeControls(int32_t value) = 0;
    // 9: show the current page of a sub-screen container.
    virtual void ShowPage(bool keep) = 0;
    // 10: open the video of a video control.
    virtual void OpenVideo() = 0;

private:
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
};

// Kind 2: runs once with its requester, then the handler deletes it.
class GuiObjectRequest {
public:
    virtual ~GuiObjectRequest() = default;
    virtual void Run(int32_t requester) = 0;
};

struct GuiRequestContext {
    GuiScreenManagerAbs* screens = nullptr;
    // The runner's clock to now (kind 8).
    std::function<void()> updateClock;
    // Posts the language change for a checked language number (kind 3).
    std::function<void(uint8_t language)> changeLanguage;
};

namespace GuiRequest {

// The handler table over the context, which must outlive the queue's use of it.
GuiRequestQueue::Handlers MakeHandlers(const GuiRequestContext& context);

// The language number of a kind-3 request; throws boost's negative_overflow ("bad numeric
// conversion: negative overflow") below 0 and positive_overflow above 255.
uint8_t CheckedLanguageNumber(void* object);

inline void* LanguageObject(int32_t language)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(language));
}

} // namespace GuiRequest
