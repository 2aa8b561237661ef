#pragma once
// The closed polygon (object type 6): its points parent-relative in 16.16, the first repeated
// after the last; a border of a width that may come from a tag, a fill and blink conditions as
// the rectangle has them. Its box is the points' base box grown by half the line width (and one
// pixel more to the right and bottom), so that the border is not cut off.

#include "objects/core/ObjectHeader.h"
#include "objects/shapes/BlinkConditions.h"
#include "objects/shapes/ShapeObject.h"
#include "objects/style/ColourBinding.h"

#include <optional>
#include <vector>

class SelectionTableSet;

class PolygonObject final : public ShapeObject {
public:
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
    };

    PolygonObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                  const ShapeRecordValues& record, const SelectionTableSet* tables);
    ~PolygonObject() override;

    // Whole pixels, parent-relative; keeps them in 16.16 with the first repeated at the end.
    void SetPoints(const std::vector<Point>& pixels);
    const std::vector<Point>& GetPoints() const { return m_points; }
    void SetFilled(bool filled) { m_filled = filled; }
    void ResolveBlink() { m_blink.Resolve(); }
    int32_t GetLineWidth() const { return m_lineWidth; }
    // A stroke reaches half its width past the points, an arrow head its width.
    int32_t GetDrawOverhang() const override { return m_lineWidth + (2 << 16); }

    bool DoDraw() override;
    void OnTagChanged(DataModel::DataAbs* changed) override;
    void OnMoved() override;

private:
    // The base box grown by half the current width.
    void PlaceBox();
    uint32_t BorderColour() { return Common().ResolveColour(m_border->Get()); }
    uint32_t FillColour() { return Common().ResolveColour(m_fill->Get()); }

    BlinkConditions m_blink;
    bool m_widthFromTag = false;
    int32_t m_lineWidth = 0x10000;
    std::optional<ColourBinding> m_border;
    std::optional<ColourBinding> m_fill;
    bool m_filled = false;
    TagValue* m_widthTag = nullptr;
    std::vector<Point> m_points;
    // The box before the growth by the width: the header box, moved with the object.
    CGUIRect m_baseBox;
};
