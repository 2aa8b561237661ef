#pragma once
// The small shape a curve may draw at each of its samples: circle, plus, square, cross, diamond or
// triangle, centred on the origin and moved to each point. The renderer's shape is made on the
// first draw, so markers can be built before a screen exists.

#include "objects/periphery/TrendGraphAbs.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Rnd {
class DrawRenderer;
class RenderPrimitiveeGML;
} // namespace Rnd

// The trend legend and the graph menu's curve list draw three of them beside a curve's name.
class CurveMarker final : public TrendMarkerPainterAbs {
public:
    // In the order of the curve record's marker kinds 0 to 5.
    enum class Shape : std::uint8_t { Circle, Plus, Square, Cross, Diamond, Triangle };

    // Null for a kind above 5.
    static std::unique_ptr<CurveMarker> Create(std::uint8_t kind, std::uint8_t sizePx);
    // size: 16.16 pixels.
    CurveMarker(Shape shape, std::int32_t size);
    ~CurveMarker() override;
    CurveMarker(const CurveMarker&) = delete;
    CurveMarker& operator=(const CurveMarker&) = delete;

    Shape GetShape() const { return m_shape; }
    // 16.16: plus and cross draw their strokes a fifth of the size wide (at least a pixel).
    std::int32_t GetLineWidth() const { return m_lineWidth; }
    // The shape's x, y pairs (16.16) around the origin; empty for the circle.
    const std::vector<std::int32_t>& GetPoints() const { return m_points; }
    // The circle's number of edges: size squared over two, at least 1.
    std::uint32_t GetDetailCount() const { return m_detail; }
    // The renderer's primitive kind: 1 separate segments, 4 filled polygon, 6 filled outline.
    std::uint32_t GetPrimitiveKind() const { return m_kind; }

    // x, y: 16.16 screen position.
    void DrawAt(Rnd::DrawRenderer& draw, std::int32_t x, std::int32_t y, std::uint32_t colour) const;
    // The legend's canvas draws on the same screen: the marker goes through the renderer, when one exists.
    void DrawMarker(ObjectCanvas& canvas, int32_t x, int32_t y, uint32_t colour) const override;

private:
    bool MakeShape(Rnd::DrawRenderer& draw) const;

    Shape m_shape;
    std::int32_t m_size;
    std::int32_t m_lineWidth = 0x10000;
    std::uint32_t m_kind = 6;
    std::uint32_t m_detail = 1;
    std::vector<std::int32_t> m_points;
    // Made on the first draw.
    mutable std::unique_ptr<Rnd::RenderPrimitiveeGML> m_primitive;
    mutable bool m_failed = false;
};
