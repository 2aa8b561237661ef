#pragma once
// What the trend legend uses of a trend graph: its curve records (colour, line width, markers,
// name, visibility tag), the 256-bit curve mask whose bits the legend toggles, and the scale and
// plot updates that follow a toggle. The trend graph implements it on its kit object, so that the
// legend finds it among the screen's objects. GUI thread only.

#include <cstdint>

class ObjectCanvas;
class TagValue;

// Draws one marker of a curve centred on a point (absolute, 16.16).
class TrendMarkerPainterAbs {
public:
    virtual ~TrendMarkerPainterAbs() = default;
    virtual void DrawMarker(ObjectCanvas& canvas, int32_t x, int32_t y, uint32_t colour) const = 0;
};

struct TrendCurveRecord {
    // Bit 1: markers shown; bit 6: the legend may toggle the curve; bit 7: the value of the
    // visibility tag that means "on".
    static constexpr uint8_t kMarkersShown = 0x02;
    static constexpr uint8_t kToggleAllowed = 0x40;
    static constexpr uint8_t kOnValue = 0x80;

    // Borrowed; null: the curve has no markers.
    const TrendMarkerPainterAbs* markers = nullptr;
    uint8_t flags = 0;
    uint32_t colour = 0xFF000000u;
    // Pixels.
    uint8_t lineWidth = 1;
    int32_t textId = -1;
    // Borrowed; may be null.
    TagValue* visibilityTag = nullptr;
};

class TrendGraphAbs {
public:
    virtual ~TrendGraphAbs() = default;
    virtual int32_t GetObjectId() const = 0;
    virtual uint16_t GetCurveCount() const = 0;
    // Null for an index beyond the graph's records (the count and the records are not tied).
    virtual const TrendCurveRecord* GetCurveRecord(uint32_t index) const = 0;
    // The flag byte of the record, 0 beyond the records.
    virtual uint8_t GetCurveFlag(uint32_t index) const = 0;
    // Bits 0 to 254; others are ignored and test false.
    virtual void SetMaskBit(uint32_t index) = 0;
    virtual void ClearMaskBit(uint32_t index) = 0;
    virtual void ToggleMaskBit(uint32_t index) = 0;
    virtual bool TestMaskBit(uint32_t index) const = 0;
    virtual void UpdateScales() = 0;
    // Updates the scales when forced or while the graph's menu is open.
    virtual void RequestScaleUpdate(bool force) = 0;
    virtual void InvalidatePlot() = 0;
    virtual void SetAutoScale(bool on) = 0;

    // --- what the graph keys of the special functions do (nothing on a graph without them) ---
    // Whether the graph shows a graph block; the keys leave a graph without one alone.
    virtual bool ShowsGraphBlock() const { return false; }
    // Moves the window by a fraction of its width (negative: to older samples).
    virtual void ScrollBy(double fraction) { (void)fraction; }
    // Multiplies the window's length by the factor (below 1 zooms in) around its centre.
    virtual void ZoomBy(double factor) { (void)factor; }
    virtual void ScrollWindowToEnd() {}
    virtual void ScrollWindowToStart() {}
    virtual bool GetAutoScroll() const { return false; }
    virtual void SetAutoScrollOn(bool on) { (void)on; }
    // The ruler keys: move by a fraction of the window, one sample newer or older, to the newest
    // or the oldest sample.
    virtual void MoveRulerBy(double fraction) { (void)fraction; }
    virtual void StepRuler(bool toNewer) { (void)toNewer; }
    virtual void RulerToEnd() {}
    virtual void RulerToStart() {}
};
