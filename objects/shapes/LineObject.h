#pragma once
// The line (object type 2): from its first to its second point across its box, with a dash style,
// a cap at each end, a width that may come from a tag and a colour binding; it blinks always or
// while its blink tag has the given value. Its kit area is its box grown by the outline margin,
// so that wide lines and caps are not cut off.

#include "objects/core/ObjectHeader.h"
#include "objects/shapes/ShapeObject.h"
#include "objects/style/ColourBinding.h"
#include "platform/kit/FixedPoint.h"

#include <optional>

class SelectionTableSet;

// The 28-byte line record.
struct LineRecordValues {
    static constexpr std::size_t kSize = 28;

    uint8_t flags = 0; // bit 0 width from a tag, 1 blinks, 2 blink by tag, 3 blink while the tag is true
    uint8_t dashStyle = 0;
    uint8_t caps = 0; // low nibble the start cap, high nibble the end cap
    uint32_t width = 0; // pixels, or the width tag's id
    ColourSpec colour;
    int32_t blinkTag = -1;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    static LineRecordValues Decode(const uint8_t (&bytes)[kSize]);
    // Axis-parallel lines lose their last pixel: a vertical one at its larger y, then a
    // horizontal one at its larger x.
    void ShortenAxisParallel();
};

class LineObject final : public ShapeObject {
public:
    LineObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
               const LineRecordValues& record, const SelectionTableSet* tables);
    ~LineObject() override;

    // Starts blinking when the line blinks: for good, or by its blink tag.
    void UpdateBlink();
    // Joins the blink set (also when on is false) and keeps whether the line blinks now.
    void StartBlink(bool on);
    bool IsBlinkingNow() const { return m_blinkingNow; }

    // w in pixels; the kit area becomes base grown by the outline margin.
    void SetLineWidth(const CGUIRect& base, int32_t pixels);
    int32_t GetLineWidth() const { return m_lineWidth; }
    // A stroke reaches half its width past the points, an arrow head its width.
    int32_t GetDrawOverhang() const override { return Fixed16::Add(m_lineWidth, 2 << 16); }
    int32_t GetOutlineMargin() const { return m_margin; }

    bool DoDraw() override;
    void OnTagChanged(DataModel::DataAbs* changed) override;

private:
    bool BlinksWhileTagIs(const TagValue& tag) const;
    void StopBlink();

    bool m_widthFromTag;
    bool m_blinks;
    bool m_blinkByTag;
    bool m_blinkWhileTrue;
    int32_t m_blinkTagId;
    uint8_t m_dashStyle;
    uint8_t m_startCap;
    uint8_t m_endCap;
    int32_t m_lineWidth = 0x10000;
    int32_t m_margin = 0;
    std::optional<ColourBinding> m_colour;
    TagValue* m_widthTag = nullptr;
    TagValue* m_blinkTag = nullptr;
    bool m_blinkingNow = false;
    CGUIRect m_baseBox;
};
