#pragma once
// The rectangle and the rounded rectangle (object types 3 and 4): a border of a line width that
// may come from a tag, a fill, colours from constants, tags or selection tables, and blink
// conditions that leave out the border or the fill in the blink's off phase.

#include "objects/core/ObjectHeader.h"
#include "objects/shapes/BlinkConditions.h"
#include "objects/shapes/ShapeObject.h"
#include "objects/style/ColourBinding.h"

#include <optional>

class SelectionTableSet;

class Rectangle final : public ShapeObject {
public:
    // From a shape record; the reader sets the filled flag and the corner radii.
    Rectangle(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
              const ShapeRecordValues& record, const SelectionTableSet* tables);
    // A plain rectangle of constant colours: no blinking, width 1, not filled, no corners.
    Rectangle(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area, uint32_t borderColour,
              uint32_t fillColour);
    ~Rectangle() override;

    void SetFilled(bool filled) { m_filled = filled; }
    // 16.16.
    void SetCornerRadii(int32_t radiusX, int32_t radiusY);
    int32_t GetCornerRadiusX() const { return m_radiusX; }
    int32_t GetCornerRadiusY() const { return m_radiusY; }
    void SetLineWidthFixed(int32_t width) { m_lineWidth = width; }
    int32_t GetLineWidth() const { return m_lineWidth; }
    // Binds the blink tags and evaluates both conditions.
    void ResolveBlink() { m_blink.Resolve(); }

    bool DoDraw() override;
    void OnTagChanged(DataModel::DataAbs* changed) override;

private:
    void DrawRounded(const CGUIRect& area, bool off, bool borderBlinks, bool fillBlinks);
    void DrawPlain(const CGUIRect& area, bool off, bool borderBlinks, bool fillBlinks);
    uint32_t BorderColour() { return Common().ResolveColour(m_border->Get()); }
    uint32_t FillColour() { return Common().ResolveColour(m_fill->Get()); }

    BlinkConditions m_blink;
    bool m_widthFromTag = false;
    int32_t m_lineWidth = 0x10000;
    std::optional<ColourBinding> m_border;
    std::optional<ColourBinding> m_fill;
    bool m_filled = false;
    int32_t m_radiusX = 0;
    int32_t m_radiusY = 0;
    TagValue* m_widthTag = nullptr;
};
