/*
 * Builds a marker's outline from its kind and size, and draws it through the renderer. The
 * constructor works out points, stroke and detail in 16.16 without needing a renderer. DrawMarker
 * looks up the renderer, DrawAt has MakeShape create the primitive on the first call, then moves
 * that same primitive to the sample and draws it. The primitive and the failure mark are mutable,
 * so const draws share them.
 */
#include "trends/CurveMarker.h"

#include "platform/kit/CGUIRect.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RenderPrimitiveeGML.h"
#include "rendering/RendererInstall.h"

#include <algorithm>

namespace {

constexpr std::int32_t kMarkerPx = 0x10000;
constexpr std::int32_t kFullCircle = 360 * kMarkerPx;

} // namespace

std::unique_ptr<CurveMarker> CurveMarker::Create(std::uint8_t kind, std::uint8_t sizePx)
{
    // The check comes before the cast, so an out-of-range byte never becomes a Shape.
    if (kind > static_cast<std::uint8_t>(Shape::Triangle)) {
        return nullptr;
    }
    return std::make_unique<CurveMarker>(static_cast<Shape>(kind), static_cast<std::int32_t>(sizePx) * kMarkerPx);
}

CurveMarker::CurveMarker(Shape shape, std::int32_t size) : m_shape(shape), m_size(size)
{
    const std::int32_t a = size;
    // Halving in 16.16 keeps the half pixel: a size of 5 pixels reaches 2.5 pixels to either side
    // of the origin.
    const std::int32_t h = a / 2;
    const std::int32_t third = a / 3;
    // A 10-pixel marker gets strokes 2 pixels wide; below 5 pixels the one-pixel minimum applies.
    const std::int32_t stroke = std::max(a / 5, kMarkerPx);
    switch (shape) {
    case Shape::Circle: {
        const std::int64_t pixels = a / kMarkerPx;
        // 8 pixels give 8 * 8 / 2 = 32 edges; 1 pixel would give 0 and is raised to 1.
        m_detail = static_cast<std::uint32_t>(std::max<std::int64_t>(pixels * pixels / 2, 1));
        break;
    }
    case Shape::Triangle:
        m_points = {0, third, -h, -third, h, -third};
        m_kind = 4;
        break;
    case Shape::Square: m_points = {h, h, -h, h, -h, -h, h, -h}; break;
    case Shape::Diamond: m_points = {0, h, -h, 0, 0, -h, h, 0}; break;
    case Shape::Plus:
        // Kind 1 takes the points two by two: first the vertical stroke, then the horizontal one.
        m_points = {0, h, 0, -h, -h, 0, h, 0};
        m_kind = 1;
        m_lineWidth = stroke;
        break;
    case Shape::Cross:
        m_points = {-h, -h, h, h, -h, h, h, -h};
        m_kind = 1;
        m_lineWidth = stroke;
        break;
    }
}

CurveMarker::~CurveMarker() = default;

bool CurveMarker::MakeShape(Rnd::DrawRenderer& draw) const
{
    // Making the shape is tried once; success and failure are both remembered, so a failed marker
    // costs nothing more on later draws.
    if (m_primitive || m_failed) {
        return m_primitive != nullptr;
    }
    m_primitive = draw.CreateShape();
    bool made = m_primitive != nullptr;
    if (made && m_shape == Shape::Circle) {
        const std::int32_t h = m_size / 2;
        made = m_primitive->SetArc(CGUIRect(-h, -h, h, h), m_detail, true, m_lineWidth, 0, kFullCircle);
    } else if (made) {
        made = m_primitive->SetPoints(m_points.data(), static_cast<std::uint32_t>(m_points.size() / 2), m_kind);
    }
    if (!made) {
        // A marker the renderer cannot make is left out; the curve still draws.
        m_primitive.reset();
        m_failed = true;
    }
    return made;
}

void CurveMarker::DrawAt(Rnd::DrawRenderer& draw, std::int32_t x, std::int32_t y, std::uint32_t colour) const
{
    if (!MakeShape(draw)) {
        return;
    }
    m_primitive->MoveTo(x, y);
    m_primitive->SetLineWidth(m_lineWidth);
    draw.DrawShape(*m_primitive, colour, m_lineWidth);
}

void CurveMarker::DrawMarker(ObjectCanvas&, int32_t x, int32_t y, uint32_t colour) const
{
    if (Rnd::DrawRenderer* draw = GetDrawRenderer()) {
        DrawAt(*draw, x, y, colour);
    }
}
