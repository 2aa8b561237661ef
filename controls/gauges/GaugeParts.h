#pragma once
// The parts a gauge draws itself, each a kit object child of the gauge: the needle with its hub
// (a polygon of one of four shapes, or a picture) and one tick mark object per tick level, which
// holds all segments of its level in one render shape. They draw through the shape canvas, as
// the drawn shapes do.

#include "controls/gauges/GaugeRecords.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/CGUIObject.h"
#include "platform/kit/eGML/eGML_Primitive.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Rnd {
class RenderPrimitiveeGML;
}
class ShapeCanvas;

class GaugeNeedle : public ScreenItemInterface, public CGUIObject {
public:
    ~GaugeNeedle() override;
    bool GetHeaderFlag() const override { return true; }
    uint16_t GetTypeId() const override { return 6; }
    int32_t GetObjectId() const override { return -1; }

    virtual void SetLength(int32_t length) = 0;
    // Radians in 16.16.
    virtual void SetAngle(int32_t angle) = 0;
    // In the needle's own coordinates.
    void SetPivot(int32_t x, int32_t y);

    int32_t HalfHub() const { return m_halfHub; }
    const eGML_Matrix2& Rotation() const { return m_rotation; }

protected:
    GaugeNeedle(CGUICompositeObject* parent, const CGUIRect& rect, const GaugeRecord& record);
    // Moves the hub to the pivot and draws it.
    void DrawHub(ShapeCanvas& canvas);
    bool MakeShape(std::unique_ptr<Rnd::RenderPrimitiveeGML>& shape, ShapeCanvas& canvas);
    // The pivot in screen coordinates.
    int32_t PivotX() const;
    int32_t PivotY() const;

    int32_t m_halfHub;
    int32_t m_width;
    int32_t m_hubOffset;
    uint32_t m_needleColour;
    uint32_t m_hubColour;
    int32_t m_pivotX = 0;
    int32_t m_pivotY = 0;
    eGML_Matrix2 m_rotation;
    uint8_t m_shape;

private:
    std::unique_ptr<Rnd::RenderPrimitiveeGML> m_hub;
    bool m_hubRefused = false;
};

class GaugePolygonNeedle final : public GaugeNeedle {
public:
    GaugePolygonNeedle(CGUICompositeObject* parent, const CGUIRect& rect, const GaugeRecord& record);
    ~GaugePolygonNeedle() override;
    void SetLength(int32_t length) override;
    void SetAngle(int32_t angle) override;
    bool DoDraw() override;

    // The polygon in the needle's own frame (x along the needle), x, y pairs.
    const std::vector<int32_t>& Points() const { return m_points; }
    int BuildCount() const { return m_builds; }

private:
    std::unique_ptr<Rnd::RenderPrimitiveeGML> m_needle;
    std::vector<int32_t> m_points;
    int32_t m_built = 0;
    bool m_shapeStale = true;
    int m_builds = 0;
};

class GaugePictureNeedle final : public GaugeNeedle {
public:
    GaugePictureNeedle(CGUICompositeObject* parent, const CGUIRect& rect, const GaugeRecord& record,
                       int32_t pictureWidth, int32_t pictureHeight, int32_t image);
    void SetLength(int32_t length) override { m_length = length; }
    void SetAngle(int32_t angle) override;
    bool DoDraw() override;
    // Rotation in 16.16 degrees.
    int32_t RotationDegrees() const { return m_degrees; }
    int32_t PictureScale(int32_t length, int32_t width) const;

private:
    int32_t m_pictureWidth;
    int32_t m_pictureHeight;
    int32_t m_degrees = 0;
    int32_t m_length = 0;
    int32_t m_tailRatio;
    int32_t m_image;
};

// All marks of one tick level: line segments in the object's own coordinates.
class GaugeTickMark final : public ScreenItemInterface, public CGUIObject {
public:
    GaugeTickMark(CGUICompositeObject* parent, TagBinderAbs* binder, const CGUIRect& rect);
    ~GaugeTickMark() override;
    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }

    void SetLineWidth(int32_t width) { m_lineWidth = width; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    void Clear();
    void Reserve(std::size_t segments) { m_points.reserve(segments * 4); }
    void AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    std::size_t SegmentCount() const { return m_points.size() / 4; }
    // x1, y1, x2, y2 per segment.
    const std::vector<int32_t>& Points() const { return m_points; }
    bool DoDraw() override;

private:
    ScreenObjectCommon m_common;
    int32_t m_lineWidth = 1;
    uint32_t m_colour = 0xFF000000;
    std::vector<int32_t> m_points;
    std::unique_ptr<Rnd::RenderPrimitiveeGML> m_shape;
    bool m_rebuild = true;
};
