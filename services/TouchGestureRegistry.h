#pragma once
// The receivers of touch gestures for the runtime window: a list in insertion order, one of them
// active at a time. The registered window message "TouchGestureMessage" carries the gestures;
// the input model turns it into a kit event of type 20. GUI thread only.

#include <cstdint>
#include <functional>
#include <vector>

class CGUIObject;

class TouchGestureReceiver {
public:
    virtual ~TouchGestureReceiver() = default;
    virtual void Deactivate() = 0;
    virtual void Activate(CGUIObject* target) = 0;
    // The object whose gestures this receiver takes.
    virtual CGUIObject* GetTarget() const = 0;
};

class TouchGestureRegistry {
public:
    // The kit object that two gesture values name (the GUI runner's lookup).
    using ObjectLookup = std::function<CGUIObject*(uint32_t first, uint32_t second)>;

    // Makes the registry on first use and registers the window message.
    static TouchGestureRegistry& Create();
    static TouchGestureRegistry& Instance();
    // Frees the registry (the runtime window's gesture handler, when it goes).
    static void Destroy();

    // Appends; the same receiver may be added twice.
    void Add(TouchGestureReceiver* receiver);
    // Removes the first entry of that receiver.
    void Remove(TouchGestureReceiver* receiver);

    // Only a change of the flag acts. On: the first receiver whose target is the object the two
    // values name, or one of its ancestors, is activated (the flag is set even when none is).
    // Off: the active receiver is deactivated and forgotten.
    void SetActive(bool active, uint32_t first, uint32_t second, const ObjectLookup& lookup = {});

    bool IsActive() const { return m_active; }
    TouchGestureReceiver* GetActiveReceiver() const { return m_activeReceiver; }
    const std::vector<TouchGestureReceiver*>& GetReceivers() const { return m_receivers; }
    uint32_t GetMessageId() const { return m_messageId; }

private:
    TouchGestureRegistry();

    bool m_active = false;
    TouchGestureReceiver* m_activeReceiver = nullptr;
    std::vector<TouchGestureReceiver*> m_receivers;
    uint32_t m_messageId = 0;
};
