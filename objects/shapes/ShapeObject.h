#pragma once
// What the drawn shapes (rectangles, lines, ellipses and arcs, polygons) share: the kit object
// with its common member, which hands each tag change and each move by the geometry tags on to
// the shape; the decoded shape record; the line width a width tag gives; and the helper that
// invalidates the shape unless it is invisible. GUI thread only.

#include "objects/core/ObjectAction.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/style/ColourBinding.h"
#include "platform/kit/CGUIObject.h"

#include <cstddef>
#include <cstdint>

class CGUICompositeObject;
class ShapeObject;
class TagBinderAbs;

// The record of rectangles, ellipses and polygons: 32 bytes, 36 for the rounded rectangle (corner
// width and height), 34 for the polygon (its point count).
struct ShapeRecordValues {
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kRoundedSize = 36;
    static constexpr std::size_t kPolygonSize = 34;

    // Bit 0 width from a tag; bits 1-3 the border blink condition, 4-6 the fill's; bit 7 unfilled.
    uint8_t style = 0;
    // Pixels, or the width tag's id.
    uint32_t width = 0;
    ColourSpec border;
    ColourSpec fill;
    int32_t borderBlinkTag = -1;
    int32_t fillBlinkTag = -1;
    // Rounded rectangle: corner width and height (signed pixels); polygon: the point count.
    uint16_t word32 = 0;
    uint16_t word34 = 0;

    bool WidthFromTag() const { return (style & 0x01) != 0; }
    bool Filled() const { return (style & 0x80) == 0; }

    // size bytes of a record; fields beyond them stay 0.
    static ShapeRecordValues Decode(const uint8_t* bytes, std::size_t size);
};

// The 8-byte colour part of a shape record: a constant colour (bytes R, G, B, A) or a tag.
ColourSpec DecodeShapeColour(const uint8_t* part);

// The common member of a shape.
class ShapeCommon final : public ScreenObjectCommon {
public:
    ShapeCommon(ShapeObject& shape, CGUIObject* owner, TagBinderAbs* tagBinder);

    void Refresh(DataModel::DataAbs* changed) override;
    void OnGeometryChanged() override;
    // From now on tag changes and moves no longer reach the shape (it is being destroyed).
    void DetachShape() { m_attached = false; }

private:
    ShapeObject& m_shape;
    bool m_attached = true;
};

// Invalidates the object unless it is invisible; the shapes' helper.
class InvalidateUnlessInvisible final : public ObjectAction {
public:
    explicit InvalidateUnlessInvisible(CGUIObject& object) : m_object(object) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    CGUIObject& m_object;
};

class ShapeObject : public ScreenItemInterface, public CGUIObject {
public:
    ShapeObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder);

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DrawDecorations() override;
    // Anti-aliased edges and outlines reach up to two pixels past the rectangle.
    int32_t GetDrawOverhang() const override { return 2 << 16; }

    ScreenObjectCommon& Common() { return m_common; }

    // After the common member's own reaction to a changed tag.
    virtual void OnTagChanged(DataModel::DataAbs* changed) = 0;
    // After the geometry tags moved or resized the object.
    virtual void OnMoved() {}

protected:
    // The derived shape's destructor calls this first.
    void DetachFromCommon() { m_common.DetachShape(); }
    // Line width in pixels from a width tag: 1 without a tag; the tag's value, 0 for 0 or less,
    // at most the whole pixels of the tag binder's height.
    int32_t WidthFromTag(const TagValue* tag) const;
    // Whether the screen manager lets the object draw in this pass.
    bool DrawAllowed() const;
    // Whether blinking parts are left out now.
    static bool BlinkOffPhase();
    // Where the parent's origin lies on the screen (16.16).
    void ParentOrigin(int32_t& x, int32_t& y) const;

private:
    ShapeCommon m_common;
};

// Rectangle shrunk by d (16.16) on every side; when d is positive and the result is inverted the
// rectangle is empty (invalid). Growing is shrinking by -d.
CGUIRect ShrinkShapeRect(const CGUIRect& rect, int32_t d);
