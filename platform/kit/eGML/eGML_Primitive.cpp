/*
 * Turns 16.16 vertices into Cairo paths and paints them on a bitmap's context. X and Y read the
 * transformed positions when there are any and the raw points otherwise, so the path and the
 * rectangle test follow the last Transform alike. Colour, alpha and line width are fetched from
 * the screen at the moment of Draw, so render state has to be set before that call.
 */
#include "platform/kit/eGML/eGML_Primitive.h"

#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Screen.h"

#include <cairo.h>


namespace {

// Cairo takes straight channels from 0 to 1: 0x80FF0000 becomes red 1.0 with alpha 128/255, about
// 0.5.
void SetSourceArgb(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

} // namespace

eGML_Primitive::eGML_Primitive(eGML_Screen* screen, uint32_t vertexCount)
    : m_screen(screen), m_points(static_cast<size_t>(vertexCount) * 2, 0) {}

// Works from the raw points, so a second call does not compound with the first. With m11 =
// 0x20000, m12 = 0 and v.x = 0x8000, x = 1.5 becomes 3.5.
void eGML_Primitive::Transform(const eGML_Matrix2& m, const eGML_Vector2& v) {
    const uint32_t n = GetVertexCount();
    m_transformed.assign(static_cast<size_t>(n) * 3, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t x = m_points[i * 2];
        const int32_t y = m_points[i * 2 + 1];
        m_transformed[i * 3] = Fixed16::Mul(m.m11, x) + Fixed16::Mul(m.m12, y) + v.x;
        m_transformed[i * 3 + 1] = Fixed16::Mul(m.m21, x) + Fixed16::Mul(m.m22, y) + v.y;
        m_transformed[i * 3 + 2] = Fixed16::kOne;
    }
}

void eGML_Primitive::SetTriangles(const std::vector<uint16_t>& indices, const std::vector<uint32_t>& colours) {
    m_triangleIndices = indices;
    m_triangleColours = colours;
}

// An empty m_transformed is the sign for no transform; the stride is then two values per vertex
// instead of three.
double eGML_Primitive::X(uint32_t i) const {
    return Fixed16::ToDouble(m_transformed.empty() ? m_points[i * 2] : m_transformed[i * 3]);
}

double eGML_Primitive::Y(uint32_t i) const {
    return Fixed16::ToDouble(m_transformed.empty() ? m_points[i * 2 + 1] : m_transformed[i * 3 + 1]);
}

void eGML_Primitive::PathPoints(void* context, bool closed) const {
    auto* cr = static_cast<cairo_t*>(context);
    const uint32_t n = GetVertexCount();
    for (uint32_t i = 0; i < n; ++i) {
        if (i == 0) {
            cairo_move_to(cr, X(i), Y(i));
        } else {
            cairo_line_to(cr, X(i), Y(i));
        }
    }
    if (closed) {
        cairo_close_path(cr);
    }
}

bool eGML_Primitive::IsAxisAlignedRect() const {
    if (GetVertexCount() != 4) {
        return false;
    }
    // The two tests cover a first edge that runs along x or along y. (0,0), (4,0), (4,3), (0,3)
    // passes the first; a difference of one 16.16 unit in a shared edge fails both.
    const bool horizontalFirst = Y(0) == Y(1) && X(1) == X(2) && Y(2) == Y(3) && X(3) == X(0);
    const bool verticalFirst = X(0) == X(1) && Y(1) == Y(2) && X(2) == X(3) && Y(3) == Y(0);
    return horizontalFirst || verticalFirst;
}

bool eGML_Primitive::Draw(eGML_Bitmap* target, uint32_t flags) const {
    if (target == nullptr || m_screen == nullptr || GetVertexCount() == 0) {
        return false;
    }
    cairo_t* cr = target->GetContext();
    if (cr == nullptr) {
        return false;
    }
    const bool kitMode = (flags & eGML_DRAW_KITMODE) != 0;
    const uint32_t f = flags & 0xFFFF;
    cairo_save(cr);
    cairo_set_antialias(cr, kitMode ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);

    // Must be compared as a whole before the bit tests: 100 is 64 + 32 + 4 and would otherwise
    // pass as a polygon fill.
    if (f == eGML_DRAW_TRIANGLES) {
        // Flat-coloured triangles: sharp edges, so that neighbouring triangles leave no seam.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        const uint32_t n = GetVertexCount();
        // Stops at the shorter list and drops an incomplete triple: 7 indices with 5 colours give
        // 2 triangles.
        for (size_t t = 0; t * 3 + 2 < m_triangleIndices.size() && t < m_triangleColours.size(); ++t) {
            const uint16_t a = m_triangleIndices[t * 3];
            const uint16_t b = m_triangleIndices[t * 3 + 1];
            const uint16_t c = m_triangleIndices[t * 3 + 2];
            // An index past the vertices would read beyond the point arrays; that triangle alone
            // is left out.
            if (a >= n || b >= n || c >= n) {
                continue;
            }
            uint32_t colour = m_triangleColours[t];
            // With blending on and an alpha attribute of 0x40, 0x00112233 is painted as
            // 0x40112233.
            if ((colour >> 24) == 0) {
                const uint32_t alpha = m_screen->GetRenderState(eGML_RS_BLENDING) ? m_screen->GetRenderState(eGML_RS_ALPHA) : 255;
                colour |= alpha << 24;
            }
            SetSourceArgb(cr, colour);
            cairo_move_to(cr, X(a), Y(a));
            cairo_line_to(cr, X(b), Y(b));
            cairo_line_to(cr, X(c), Y(c));
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        return true;
    }

    SetSourceArgb(cr, m_screen->GetDrawColor());
    const bool fill = (f & eGML_DRAW_FILL) != 0;
    const bool closed = (f & eGML_DRAW_CLOSED) != 0;
    if (fill) {
        if (IsAxisAlignedRect()) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        }
        PathPoints(cr, true);
        cairo_fill(cr);
    } else {
        double width = Fixed16::ToDouble(static_cast<int32_t>(m_screen->GetRenderState(eGML_RS_LINEWIDTH)));
        // Cairo strokes nothing at width 0, so zero and values that turn negative in the cast draw
        // one pixel wide.
        if (width <= 0.0) {
            width = 1.0;
        }
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        PathPoints(cr, closed);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    return true;
}
