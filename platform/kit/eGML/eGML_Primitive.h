#pragma once
// A vertex primitive of the graphics layer: a list of 16.16 points drawn on a 32-bit bitmap with
// the screen's render state (colour, alpha, blending, line width) and a set of draw flags.
//
// Draw flags, decoded for Cairo:
//   bit 0 (1) or bit 1 (2)  stroke the points as a line (strip) with the line width
//   bit 2 (4)               fill the polygon the points describe (fill wins over stroke)
//   bit 3 (8)               smooth (anti-aliased); kept for the callers, drawing is smooth
//                           unless the kit mode bit is set
//   bit 4 (16)              the outline is closed
//   100                     a list of flat-coloured triangles (SetTriangles)
//   0x10000                 kit mode: no anti-aliasing
// So 10 is a line strip, 12 a filled quadrilateral, 26 (= 24|2 = 10|16) a closed outline, 28 a
// filled polygon. Axis-aligned rectangles are filled without anti-aliasing, so that adjacent
// fills share no half-covered pixel.
//
// A transform (2x2 matrix and offset, both 16.16) maps the points as
// x' = m11 x + m12 y + ox, y' = m21 x + m22 y + oy; it replaces any earlier transform and is
// dropped when new points are committed.

#include <cstdint>
#include <vector>

class eGML_Bitmap;
class eGML_Screen;

struct eGML_Matrix2 {
    int32_t m11 = 0x10000;
    int32_t m12 = 0;
    int32_t m21 = 0;
    int32_t m22 = 0x10000;
};

struct eGML_Vector2 {
    int32_t x = 0;
    int32_t y = 0;
};

enum eGML_DrawFlags : uint32_t {
    eGML_DRAW_STROKE_PLAIN = 1,
    eGML_DRAW_STROKE = 2,
    eGML_DRAW_FILL = 4,
    eGML_DRAW_SMOOTH = 8,
    eGML_DRAW_CLOSED = 16,
    eGML_DRAW_TRIANGLES = 100,
    eGML_DRAW_KITMODE = 0x10000,
};

class eGML_Primitive {
public:
    eGML_Primitive(eGML_Screen* screen, uint32_t vertexCount);
    virtual ~eGML_Primitive() = default;

    uint32_t GetVertexCount() const { return static_cast<uint32_t>(m_points.size() / 2); }
    // x, y pairs (16.16) for writing; Commit makes them the drawn points.
    int32_t* Lock() { return m_points.data(); }
    void Commit() { m_transformed.clear(); }
    const int32_t* GetPoints() const { return m_points.data(); }

    void Transform(const eGML_Matrix2& first, const eGML_Vector2& second);
    bool HasTransformedPositions() const { return !m_transformed.empty(); }
    // Three values per vertex: x, y, 1.0 (16.16). Null without a transform.
    const int32_t* GetTransformedPositions() const { return m_transformed.empty() ? nullptr : m_transformed.data(); }
    void ReleaseTransformedPositions() { m_transformed.clear(); }

    // Triangles for draw flag 100: three vertex indices per triangle and one native colour (with
    // its alpha in the top byte; 0 there means opaque) per triangle.
    void SetTriangles(const std::vector<uint16_t>& indices, const std::vector<uint32_t>& colours);

    // Draws on a 32-bit target; false when there is nothing to draw on or with.
    bool Draw(eGML_Bitmap* target, uint32_t flags) const;

    eGML_Screen* GetScreen() const { return m_screen; }

private:
    void PathPoints(void* cr, bool closed) const;
    double X(uint32_t i) const;
    double Y(uint32_t i) const;
    bool IsAxisAlignedRect() const;

    eGML_Screen* m_screen;
    std::vector<int32_t> m_points;
    std::vector<int32_t> m_transformed;
    std::vector<uint16_t> m_triangleIndices;
    std::vector<uint32_t> m_triangleColours;
};
