#pragma once
// The ellipse and its arc (object type 5) on the shape base that other screen parts also build
// without a record (gauges, pop-up backgrounds): a filled ellipse always shows the whole ellipse;
// an unfilled one is an arc from the start to the end angle, built once as render shapes in
// parent-relative coordinates and only moved at each draw. Outlines wider than 10 pixels are
// drawn as rings of 10 pixels every 9 pixels.

#include "objects/core/ObjectHeader.h"
#include "objects/shapes/BlinkConditions.h"
#include "objects/shapes/ShapeObject.h"
#include "objects/style/ColourBinding.h"

#include <memory>
#include <optional>
#include <vector>

class SelectionTableSet;
namespace Rnd {
class RenderPrimitiveeGML;
}

class ShapeBase : public ShapeObject {
public:
    static constexpr int32_t kFullTurn = 0x6487E; // 2 pi in 16.16

    ShapeBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder);

    virtual void SetArea(const CGUIRect& rect) = 0;
    virtual void SetLineWidth(int32_t pixels);
    virtual void SetLineWidthFixed(int32_t width);
    int32_t GetLineWidth() const { return m_lineWidth; }

    // Radians in 16.16; the owner sets geometry changed and invalidates afterwards.
    int32_t startAngle = 0;
    int32_t endAngle = kFullTurn;
    bool filled = false;
    bool geometryChanged = true;

protected:
    int32_t m_lineWidth = 0x10000;
    std::optional<ColourBinding> m_border;
    std::optional<ColourBinding> m_fill;
};

class ArcObject final : public ShapeBase {
public:
    static constexpr int32_t kLargestRingWidth = 0xA0000; // 10.0
    static constexpr int32_t kRingStep = 0x90000;         // 9.0

    // Constant border colour, black fill, not filled, the whole ellipse; no rings until a width
    // setter runs.
    ArcObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area, uint32_t borderColour);
    // From a shape record (the reader sets the filled flag).
    ArcObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
              const ShapeRecordValues& record, const SelectionTableSet* tables);
    ~ArcObject() override;

    void SetArea(const CGUIRect& rect) override;
    void SetLineWidth(int32_t pixels) override;
    void SetLineWidthFixed(int32_t width) override;
    void ResolveBlink() { m_blink.Resolve(); }
    // Ring count: 0 when filled; 1; or w / 9.0 rounded up when w is wider than 10.0.
    void SetUpRings();
    std::size_t RingCount() const { return m_ringCount; }

    bool DoDraw() override;
    void OnTagChanged(DataModel::DataAbs* changed) override;
    void OnMoved() override;

private:
    void DrawFilled(const CGUIRect& area, bool off);
    void DrawRings(bool off);
    bool BuildRings();
    uint32_t BorderColour() { return Common().ResolveColour(m_border->Get()); }
    uint32_t FillColour() { return Common().ResolveColour(m_fill->Get()); }

    BlinkConditions m_blink;
    std::vector<std::shared_ptr<Rnd::RenderPrimitiveeGML>> m_rings;
    std::size_t m_ringCount = 0;
    bool m_widthFromTag = false;
    TagValue* m_widthTag = nullptr;
};
