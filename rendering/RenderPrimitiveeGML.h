#pragma once
// One eGML vertex primitive with its kind, line width and draw flags: the graphics wrapper builds
// its arcs, ellipses and rounded rectangles in it, and controls build their own shapes in it.
//
// Kinds and the draw flags they give (SetKind): 0 -> 1, 1 -> 2 with the points drawn as separate
// segments 0-1, 2-3, ..., 2 -> 26 (outline), 3 -> 18, 4/5/6 -> 4 (filled). A primitive whose arc
// was too thick for an outline is solid: it keeps the draw flags 4 whatever kind it is given.

#include "platform/kit/CGUIRect.h"
#include "platform/kit/eGML/eGML_Primitive.h"

#include <cstdint>
#include <memory>

class eGML_Bitmap;
class eGML_Screen;

namespace Rnd {

class RenderPrimitiveeGML {
public:
    static constexpr uint32_t kKitModeFlag = 0x10000;

    // The screen makes the primitives; without one every operation fails or does nothing.
    explicit RenderPrimitiveeGML(eGML_Screen* screen) : m_screen(screen) {}
    virtual ~RenderPrimitiveeGML() = default;
    RenderPrimitiveeGML(const RenderPrimitiveeGML&) = delete;
    RenderPrimitiveeGML& operator=(const RenderPrimitiveeGML&) = delete;

    // count 16.16 x, y pairs; false when the vertices cannot be had.
    virtual bool SetPoints(const int32_t* points, uint32_t count, uint32_t kind);
    // Keeps the primitive when it already has count vertices.
    virtual bool Allocate(uint32_t count);
    // An arc of the ellipse in rect from start to end (16.16 degrees, counter-clockwise from
    // 3 o'clock); false when start is not below end or the rectangle is less than a pixel.
    virtual bool SetArc(const CGUIRect& rect, uint32_t segmentLimit, bool filled, int32_t lineWidth,
                        int32_t startDegrees, int32_t endDegrees);
    virtual void Translate(const eGML_Vector2& offset);
    virtual void TransformFirst(const eGML_Matrix2& value);
    virtual void Transform(const eGML_Matrix2& first, const eGML_Vector2& second);
    virtual void SetKitMode(bool on);
    virtual void SetLineWidth(int32_t width) { m_lineWidth = width; }
    // Throws std::invalid_argument("type") for a kind above 6.
    virtual void GetKind(uint8_t& kind) const;
    virtual uint32_t GetVertexCount() const { return m_primitive ? m_primitive->GetVertexCount() : 0; }
    // Throws std::logic_error for a kind above 6.
    virtual bool IsFilledKind() const;
    // Draws with the screen's render state; the line width attribute is this primitive's.
    virtual bool Draw(eGML_Bitmap* target, eGML_Screen* screen) const;
    virtual bool LockPoints(int32_t*& points);
    virtual void UnlockPoints();
    virtual void SetKind(uint32_t kind);

    // Moves every point by the difference to the previous origin.
    void MoveTo(int32_t originX, int32_t originY);
    // A rounded rectangle inset by half the line width, as one filled outline of four quarter arcs.
    bool SetRoundedRect(const CGUIRect& rect, int32_t lineWidth, int32_t radiusX, int32_t radiusY);

    uint32_t GetDrawFlags() const { return m_drawFlags; }
    int32_t GetLineWidth() const { return m_lineWidth; }
    bool IsSolid() const { return m_solid; }
    bool HasSeparateSegments() const { return m_separateSegments; }
    const eGML_Primitive* GetPrimitive() const { return m_primitive.get(); }

private:
    bool DrawSeparateSegments(eGML_Bitmap* target) const;

    eGML_Screen* m_screen;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    std::unique_ptr<eGML_Primitive> m_primitive;
    uint32_t m_kind = 0;
    uint32_t m_drawFlags = 0;
    int32_t m_lineWidth = 0;
    bool m_separateSegments = false;
    bool m_solid = false;
};

} // namespace Rnd
