#pragma once
// The primary interface of every screen object, and the object tag by which code that holds only
// a kit object tells a screen object apart from a plain kit object. The tag is a member of this
// interface; the interface is reached from a kit object by a checked cast (AsScreenItem), never
// by reading memory next to the kit object.

#include "platform/kit/CGUIRect.h"

#include <cstdint>

class CGUIObject;

class ScreenItemInterface {
public:
    static constexpr uint32_t kObjectTag = 0xea12ea45;

    virtual ~ScreenItemInterface() = default;
    virtual bool GetHeaderFlag() const = 0;
    virtual uint16_t GetTypeId() const = 0;
    virtual int32_t GetObjectId() const = 0;
    // Only the objects on a plain kit object draw their decorations through this; composites
    // draw them themselves.
    virtual bool DrawDecorations() { return false; }

    uint32_t GetObjectTag() const { return m_objectTag; }

protected:
    ScreenItemInterface() = default;
    ScreenItemInterface(const ScreenItemInterface&) = delete;
    ScreenItemInterface& operator=(const ScreenItemInterface&) = delete;

private:
    const uint32_t m_objectTag = kObjectTag;
};

// The screen object a kit object belongs to, or null for a kit object that is not one.
ScreenItemInterface* AsScreenItem(CGUIObject* kitObject);

// Places a kit object: XPos, YPos, Width and Height from the rectangle, through the kit's four
// setters in that order.
void SetObjectRect(CGUIObject& kitObject, const CGUIRect& rect);
