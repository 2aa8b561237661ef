#pragma once
// The trend graph (type id 1007): the samples of one graph block as curves over a plot, with value
// axes on the left and right, a time axis below, a ruler on a sample, a recording indicator, and
// touch navigation (drag scrolls, double tap and pinch zoom). It follows new samples while
// auto-scroll is on; the block's thread only posts refreshes, everything else runs on the GUI
// thread. Curves whose tag the block does not sample, and a missing block, leave the control
// usable: axes only.

#include "objects/containers/ContainerCommon.h"
#include "objects/core/DraggableObjectBase.h"
#include "objects/core/ObjectHeader.h"
#include "objects/core/OperatorWrite.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/periphery/TrendGraphAbs.h"
#include "platform/kit/CGUIAnimatable.h"
#include "platform/kit/CGUIObject.h"
#include "project/ControlDefaults.h"
#include "trends/AxisOperand.h"
#include "trends/AxisScale.h"
#include "trends/CurveMarker.h"
#include "trends/CurvePainter.h"
#include "trends/GraphClickTimer.h"
#include "trends/GraphAxes.h"
#include "trends/GraphColumn.h"
#include "trends/GraphDataSource.h"
#include "trends/GraphRuler.h"
#include "trends/GraphTimeFormat.h"
#include "trends/SampleRunWalker.h"
#include "trends/SampleTimeRuns.h"

#include <array>
#include <bitset>
#include <functional>
#include <string>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class GraphColumn;
class TagArrayGraphData;
class GraphBlock;
class GraphMenu;
class GraphRegistry;
class PictureObject;
namespace SF {
class SpecialFunctionsAbs;
}
class GraphBlockManagerAbs;
class TagValue;

// What the control reads of the 256-byte header and the 40-byte curve records.
struct TrendGraphLayout {
    static constexpr uint8_t kXY = 0x01;
    static constexpr uint8_t kMenuAllowed = 0x04;
    static constexpr uint8_t kTouchNavigation = 0x08;
    static constexpr uint8_t kIndicator = 0x10;
    static constexpr uint8_t kIndicatorShowsScroll = 0x20;

    uint16_t blockId = 0;
    uint8_t flags = 0;
    uint8_t sourceMode = 0;
    uint8_t chartType = 0;
    uint8_t menuButtons = 0;
    uint32_t menuColour = 0xFFD0D0D0;
    bool leftAxis = false;
    bool rightAxis = false;
    // Window length of the time axis in seconds (bytes 12-15); 0: 60 s.
    uint32_t windowSeconds = 0;
    uint32_t plotColour = 0xFFFFFFFF;
    uint32_t backgroundColour = 0xFFE0E0E0;
    uint32_t indicatorColour = 0xFFC00000;
    double leftMin = 0, leftMax = 100, rightMin = 0, rightMax = 100;
    // Flag words of the horizontal, left and right axis (the bits are AxisConfig's; 7 auto-scale).
    std::array<uint16_t, 3> axisFlags{};
    // End margin of the time window in percent (byte 9, the time axis's option).
    uint8_t endMarginPercent = 0;
    uint8_t rulerMode = 0;
    // Data-array graphs: the index axis's label mode (90-91; 3: element positions), first x
    // value (212-215) and x step (216-219).
    uint16_t labelMode = 0;
    uint32_t xStart = 0;
    uint32_t xStep = 1;
    // Bytes 240-255: the ruler's save-time tag (0xFFFFFFFF none), enable tag, width and colour.
    uint32_t rulerSaveTag = 0xFFFFFFFF;
    uint32_t rulerEnableTag = 0;
    uint8_t rulerWidth = 1;
    uint32_t rulerColour = 0xFF2050C0;

    static TrendGraphLayout FromHeader(const std::array<std::uint8_t, 256>& header);
};

// The most samples a curve draws, counted from the newest: a constant or a tag's value. The
// columns of tag arrays read it too, so that a limited array curve shows its first elements.
class CurvePointLimit final : public GraphColumnOwner {
public:
    CurvePointLimit(std::uint32_t constant, TagValue* tag) : m_constant(constant), m_tag(tag) {}
    std::uint32_t GetPointLimit() const override;

private:
    std::uint32_t m_constant;
    TagValue* m_tag;
};

class TrendGraph final : public ScreenItemInterface,
                         public DraggableObjectBase,
                         public TrendGraphAbs,
                         public GraphViewerAbs {
public:
    struct Curve {
        TrendCurveRecord record;
        uint32_t tagId = 0;
        GraphColumn* values = nullptr;
        // X/Y graphs: the X values that go with the curve's values (Y).
        GraphColumn* xValues = nullptr;
        bool rightAxis = false;
        uint32_t visibilityTagId = 0;
        CurveStyle style;
        // The tag that holds the sample limit; null: the style's limit.
        TagValue* limitTag = nullptr;
        // What the curve and its array columns read of the limit (shared by the curve's copies).
        std::shared_ptr<CurvePointLimit> limit;
        // Takes the value where the ruler stands; null: none.
        TagValue* rulerTag = nullptr;
        int32_t lastRulerIndex = 0;
        // Drawn at every sample; null: no markers.
        std::shared_ptr<CurveMarker> marker;
    };

    TrendGraph(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
               const std::array<std::uint8_t, 256>& raw, const std::vector<std::vector<std::uint8_t>>& curves,
               GraphBlockManagerAbs* blocks, bool containerFlag = false);
    ~TrendGraph() override;

    // ScreenItemInterface / TrendGraphAbs
    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    ContainerCommon& Common() { return m_common; }

    uint16_t GetCurveCount() const override { return static_cast<uint16_t>(m_curves.size()); }
    const TrendCurveRecord* GetCurveRecord(uint32_t index) const override;
    uint8_t GetCurveFlag(uint32_t index) const override;
    void SetMaskBit(uint32_t index) override;
    void ClearMaskBit(uint32_t index) override;
    void ToggleMaskBit(uint32_t index) override;
    bool TestMaskBit(uint32_t index) const override;
    void UpdateScales() override;
    void RequestScaleUpdate(bool force) override;
    void InvalidatePlot() override { Invalidate(); }
    void SetAutoScale(bool on) override;

    // GraphViewerAbs: the block's thread posts; the work runs on the GUI thread.
    void PostRefresh() override;
    void PostReset() override;
    void Invalidate() override { CGUIObject::Invalidate(); }
    // Viewer graphs: the tag names of the curves (an X/Y curve's Y tag, then its X tag), each once.
    void CollectCurveNames(std::vector<std::string>& names) const override;

    bool ShowsGraphBlock() const override { return m_source != nullptr; }
    void ScrollBy(double fraction) override
    {
        NewTouch();
        Scroll(fraction);
    }
    void ZoomBy(double factor) override;
    void ScrollWindowToEnd() override { ScrollToEnd(); }
    void ScrollWindowToStart() override;
    bool GetAutoScroll() const override { return m_autoScroll; }
    void SetAutoScrollOn(bool on) override { SetAutoScroll(on); }
    void MoveRulerBy(double fraction) override;
    void StepRuler(bool toNewer) override;
    void RulerToEnd() override;
    void RulerToStart() override;
    // Null when the record asks for no ruler (a ruler tag that is missing fails the graph's construction).
    const GraphRuler* Ruler() const { return m_ruler.get(); }

    // Operations of the special functions and gestures.
    void Scroll(double fraction);
    // Zooms every axis around the point (absolute 16.16; -1 or outside the plot: its centre) and
    // switches auto-scaling off, so that the zoom stays; a factor of 0 does nothing.
    void Zoom(double factor, int32_t x, int32_t y);
    // The configured lengths of the window and the value ranges again, around the point.
    void ResetZoom(int32_t x, int32_t y);
    // The window starts at the second-newest sample (auto-scroll on) and the ruler stands on the newest.
    void ScrollToEnd();
    void SetAutoScroll(bool on);
    bool IsAutoScroll() const { return m_autoScroll; }
    const TimeWindow& Window() const { return m_window; }
    const AxisScale& LeftScale() const { return m_left; }
    const AxisScale& RightScale() const { return m_right; }
    // The plot as the last paint laid it out (absolute, 16.16).
    GraphRuler::Plot PlotRect() const { return RulerPlot(); }
    bool HasBlock() const { return m_block != nullptr; }
    // The columns a curve draws: its values, and the positions they stand at (null when missing).
    GraphColumn* GetCurveValues(uint32_t index) const { return index < m_curves.size() ? m_curves[index].values : nullptr; }
    GraphColumn* GetPositionColumn() const { return m_times; }
    // The fraction of the plot at an absolute point (16.16); 0.5 outside the plot.
    double PointToFraction(int32_t x) const;

    // Kit.
    bool DoDraw() override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;
    bool DoDragEnd(int32_t absX, int32_t absY) override;
    bool OnDoubleClick(int32_t x, int32_t y) override;
    // Direction 2 (a flick to the right) shows older samples, 4 (to the left) newer; the speed in plot widths (16.16) slows by a tenth
    // at every frame step until it falls below 327. A press stops it.
    void OnFlick(int32_t direction, int32_t speed);
    void OnFlickStep();
    bool IsFlickRunning() const;
    static constexpr int32_t kFlickStopSpeed = 327;

    // The menu: what its keys run and how its curve list looks; without functions the keys do nothing.
    void SetMenuServices(SF::SpecialFunctionsAbs* functions, const ControlDefaults& controlStyle);
    static constexpr uint32_t kMenuCloseMs = 3000;
    // How long a tap waits for a second one before it opens the menu: the project's click
    // interval (the project's default until the factory sets it).
    static constexpr uint32_t kDefaultClickIntervalMs = 500;
    void SetClickInterval(uint32_t ms) { m_clickTimer.SetPeriod(ms); }
    uint32_t GetClickInterval() const { return m_clickTimer.GetPeriod(); }
    static constexpr const char* kInvalidTag = "Invalid tag";
    static constexpr const char* kArrayNotFound = "Graph data array not found";
    static constexpr const char* kInvalidRange = "Graph axis range invalid";
    // The labels of index-axis label mode 3 from the list tag's text: the parts between commas,
    // the rest after the last comma only when not empty.
    static std::vector<std::string> SplitLabelList(const std::string& text);
    // The index axis's label at a position: 1 the number, 2 the project text of that number,
    // 3 the list entry (empty outside the list and beyond the arrays' elements), else none.
    std::string IndexLabel(double position) const;
    static std::string ProjectTextLabel(double position);
    bool IsDataArrayGraph() const { return !IsXYGraph() && m_layout.sourceMode >= 2; }
    // Curves of one tag's values against another's, over an X value axis; never a ruler.
    bool IsXYGraph() const { return (m_layout.flags & TrendGraphLayout::kXY) != 0; }
    // Drags, double taps and gestures move the graph only with touch navigation.
    bool Navigable() const { return (m_layout.flags & TrendGraphLayout::kTouchNavigation) != 0; }
    static constexpr const char* kTooSmall = "Graph control is too small for the Menu!";
    void OpenMenu();
    void CloseMenu();
    GraphMenu* GetMenu() const { return m_menu; }
    bool IsClickTimerRunning() const;
    // The timers' expiries (tests call them as the kit would).
    void OnClickTimer();
    void OnMenuTimer();
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override { return OnButtonUp(x, y); }

    // Enters the registry under the key (the object id) and takes the buttons waiting there.
    void AttachRegistry(const std::shared_ptr<GraphRegistry>& registry, uint32_t key);
    // A button that shows the window start (3072), window end (3073) or the ruler's time (3074).
    void LinkTimeText(PictureObject& button, uint16_t role, const GraphTimeFormat& format);
    std::size_t GetLinkedButtonCount() const { return m_timeTexts.size(); }
    // The text a linked button was last given.
    const std::string& GetLinkedText(std::size_t index) const { return m_timeTexts.at(index).shown; }
    // Writes the linked buttons' texts that changed.
    void UpdateTimeTexts();

    // Runs the refresh posted by the block (tests call it directly).
    void Refresh();
    // Runs the reset posted by the block: auto-scaling on, the zoom reset around the centre, the
    // window on the oldest sample with auto-scroll off, the hold released.
    void Reset();
    // The window zoom's product since the last reset (16.16, 1.0 unzoomed).
    int32_t WindowZoom() const { return m_windowZoom; }
    void OnActivating();
    void OnDeactivated();

protected:
    // Two fingers: the window follows the centre and zooms by the distance ratio around it.
    void OnPinch(int32_t x, int32_t y, int32_t factor, int32_t dx, int32_t dy) override;
    void OnGestureEnd() override;
    // A flick scrolls on by itself (kinetic scrolling), its speed taken in plot widths.
    void OnGestureFlick(int32_t x, int32_t y, int32_t direction, int32_t speed) override;

private:
    class Timer final : public CGUIAnimatable {
    public:
        explicit Timer(std::function<void()> fire) : m_fire(std::move(fire)) {}
        void DoAnimate() override { m_fire(); }

    private:
        std::function<void()> m_fire;
    };
    void StopTimer(Timer& timer);
    void StartTimer(Timer& timer, uint32_t periodMs);

    struct Plot {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    void ApplyVisibility(DataModel::DataAbs* changed);
    // Binds a tag to the graph's reaction; the graph unbinds all of them when it goes.
    TagValue* Bind(std::uint32_t id);
    void UnbindTags();
    // A value axis's configured range; the written flags make the axis ignore the echo of its
    // own write into a bound tag.
    struct AxisRange {
        AxisOperand min;
        AxisOperand max;
        bool minWritten = false;
        bool maxWritten = false;
        // The record's range was empty, backwards or no number.
        bool repaired = false;
        // The range the operator moved the axis to, still to be written into its tags.
        std::optional<std::pair<double, double>> moved;
    };
    // Reads the operands of a value axis (header bytes `at` and `at` + 8, flags byte `flagsAt`).
    AxisRange MakeAxisRange(const std::array<std::uint8_t, 256>& raw, std::size_t at, std::size_t flagsAt);
    // Follows a changed range tag of the axis: true, with the new range, when the change was not
    // the echo of the axis's own write. A change that leaves the range empty or backwards is
    // repaired in the changed tag, with a message that says so.
    static bool FollowRangeTag(AxisRange& range, DataModel::DataAbs* changed, double& min, double& max);
    // Keeps the range the operator moved an axis to; the operation writes the moved ranges of
    // every axis at its end, in one write (WriteMovedRanges).
    static void KeepMovedRange(AxisRange& range, double min, double max);
    // Writes the moved ranges into their tags and at once to the PLC, as a typed value is: a
    // range the PLC did not take leaves the tags as they were and is said once per touch; the
    // axes keep showing it.
    void WriteMovedRanges();
    // The operator's next touch of the graph (a press, a double tap, a key, a pinch, a flick).
    void NewTouch() { m_rangeWrites.NewTouch(); }
    // A range that is empty, backwards or from a constant that is no number is drawn as a repaired
    // range; the graph says so once.
    void CheckRanges();
    // The window's length without zoom: the record's window, the X operands' range or the positions.
    double ConfiguredWindowLength() const;
    void ZoomWindow(double factor, double fraction);
    void DoubleTap(int32_t x, int32_t y);
    void ZoomOrReset(int32_t x, int32_t y, bool zoomUnzoomed);
    void ResetWindowZoom(double column);
    // Moves the horizontal axis by a fraction of its window; an X/Y graph writes its X range back.
    void PanWindow(double fraction);
    // An X/Y graph writes its window into its X operands; other graphs have none.
    void WriteBackWindow();
    // After every pan of the time window: auto-scroll while the panned window reaches the sample
    // recorded last (and, after the clock was set back, does not lie wholly after it).
    void AfterPan();
    // A time trend's first window, over the samples the block holds when the graph is built.
    void InitWindow();
    // The share of the window kept free after the newest sample (none inside a container).
    double EndMargin() const;
    // The fraction of the plot's height at an absolute row (16.16), from the bottom; 0.5 outside.
    double RowFraction(int32_t y) const;
    // The operator drags the axes by a fraction of the plot height (up is positive): the value axes
    // move, and every axis, the X axis of an X/Y graph too, stops auto-scaling.
    void PanValueAxes(double fraction);
    // Zooms the value axes around a row of the plot (16.16, absolute; -1 or outside: the centre).
    void ZoomValueAxes(double factor, int32_t y);
    void Layout();
    // The control's rectangle inside its frame (absolute, 16.16).
    CGUIRect ContentRect() const;
    // What the horizontal axis shows now: its window and how a position is labelled.
    GraphAxes::HorizontalView HorizontalView() const;
    void ClampWindow();
    // The runs of falling times of the samples (or a data array's positions), scanned when the
    // block took a sample; none on X/Y graphs, whose X values are no recording.
    const SampleTimeRuns& TimeRuns() const;
    double Interval() const;
    void DrawFrame() const;
    void DrawValueAxis(const AxisScale& scale, bool right);
    void ApplyAutoScale();
    void DrawTimeAxis();
    void DrawCurves();
    // The samples of a curve drawn this paint, counted from the newest.
    uint32_t DrawnCount(const Curve& curve) const;
    // The samples of the first `count` a curve draws over the window, run by run.
    SampleRunWalker Walk(uint32_t count) const;
    void DrawLineCurve(const Curve& curve, AxisScale& scale, uint32_t count);
    void DrawAreaCurve(const Curve& curve, AxisScale& scale, uint32_t count, bool stacked);
    void DrawBarCurve(const Curve& curve, AxisScale& scale, uint32_t count, const CurvePainter::BarGeometry& bars,
                      int32_t index);
    // x of a time and y of a value on the scale (16.16 as doubles), wherever they lie.
    double XAt(double time) const;
    double YAt(const AxisScale& scale, double value) const;
    // The pixel (16.16) of a single point: one far outside the plot stands just beyond it.
    int32_t PointX(double x) const;
    int32_t PointY(double y) const;
    int32_t XOf(double time) const;
    int32_t YOf(const AxisScale& scale, double value) const;
    // The plot grown by a line's width and two pixels, which lines and areas are cut to.
    PlotBox CurveBox(int32_t lineWidth) const;
    // Where a curve's value stands on its axis (in the axis's own values): in percent mode the
    // value's share of its source's range; no number for a source range of no width.
    static double OnAxis(const AxisScale& scale, double value, const GraphColumn& source);
    void DrawIndicator() const;
    void DrawRuler();
    // Writes each curve's value at the ruler's sample to its ruler-value tag (0 while off).
    void UpdateRulerValues();
    void MakeRuler();
    void MakeArrayData(GraphBlockManagerAbs* blocks, const std::vector<std::vector<std::uint8_t>>& curves);
    void FindBlock(GraphBlockManagerAbs* blocks);
    void AddCurve(const std::vector<std::uint8_t>& bytes, bool viewer);
    void AddXYCurve(const std::vector<std::uint8_t>& bytes, std::size_t index, bool viewer);
    // Viewer graphs remember the names an archive's columns go by.
    void AddCurveName(const GraphColumn* column);
    // Where a record keeps the curve's tag, colour, visibility tag and the project text that names
    // it in the legend (40- and 32-byte records differ).
    struct CurveOffsets {
        std::size_t tag, colour, visibility, name;
    };
    Curve NewCurve(const std::vector<std::uint8_t>& bytes, const CurveOffsets& at, const CurveStyle& style);
    // Binds the visibility tag and appends the curve.
    void KeepCurve(Curve& curve);
    // The columns of tag arrays show only the curve's first elements when its points are limited.
    void LimitArrayColumns(const Curve& curve);
    void DrawXYCurves();
    // Draws the curve's marker at each x, y pair of the points, in the colour of its threshold band.
    void DrawMarkers(const Curve& curve, const std::vector<int32_t>& points, int32_t row1, int32_t row2);
    // The X axis follows the curves' X values when its flag word asks for auto-scaling.
    void ApplyXAutoScale(double low, double high);
    void SetIndexWindow();
    void BindLabelList();
    void AfterRulerMove();
    GraphRuler::Plot RulerPlot() const { return {m_plot.left, m_plot.top, m_plot.right, m_plot.bottom}; }

    ContainerCommon m_common;
    TrendGraphLayout m_layout;
    // The record's frame style; its painter comes with the project's control style.
    uint8_t m_frameStyle = 0;
    // The graph lies on a screen shown in a container: it starts without auto-scroll and its
    // window without end margin.
    bool m_containerFlag = false;
    GraphBlock* m_block = nullptr;
    // The curves' source: the graph block, or the tag arrays of a data-array graph (owned).
    std::unique_ptr<TagArrayGraphData> m_arrayData;
    GraphDataSource* m_source = nullptr;
    GraphColumn* m_times = nullptr;
    // A cache of m_times: const paints bring it up to date.
    mutable SampleTimeRuns m_runs;
    std::vector<Curve> m_curves;
    // Set once while building; read by the block's thread when an archive is loaded for viewing.
    std::vector<std::string> m_curveNames;
    std::vector<TagValue*> m_visibilityTags;
    std::unique_ptr<GraphRuler> m_ruler;
    TagValue* m_rulerEnableTag = nullptr;
    double m_rulerTime = 0.0;
    std::bitset<256> m_mask;
    AxisScale m_left;
    AxisScale m_right;
    std::vector<TagValue*> m_boundTags;
    AxisRange m_leftRange;
    AxisRange m_rightRange;
    // X/Y graphs: the X value axis's range (bytes 36-51, operand flags at 32).
    AxisRange m_xRange;
    TimeWindow m_window;
    int32_t m_windowZoom = 0x10000;
    // Data-array graphs: the positions' range the graph starts with.
    double m_indexLength = 1.0;
    GraphTimeFormat m_timeFormat;
    Plot m_plot;
    std::vector<int32_t> m_points;
    std::vector<int32_t> m_run;
    std::vector<int32_t> m_markerPoints;
    // Label mode 3: the list tag and its labels.
    TagValue* m_listTag = nullptr;
    std::vector<std::string> m_labels;
    // An area's outline (16.16 as doubles) before it is cut to the plot.
    std::vector<double> m_areaRun;
    std::vector<double> m_areaBelow;
    CurvePainter::AreaScratch m_scratch;
    // The stacked areas' sums by sample age, rebuilt at every paint.
    std::vector<double> m_stack;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    uint32_t m_fontId = 0;
    GraphAxes m_axes;
    int32_t m_pressX = 0;
    int32_t m_pressY = 0;
    bool m_pressed = false;
    bool m_autoScroll = true;
    // X/Y graphs: the X axis follows the X values until the operator zooms or moves the curves
    // vertically; it fits them again when their extremes change (or auto-scaling is switched on).
    bool m_xAutoScale = true;
    // Its configured range is the X operands' range as read or changed from outside, never the
    // zoomed range the axis wrote into them: a zoom reset gives that length back.
    AxisScale m_xFit{0.0, 1.0};
    bool m_registered = false;
    bool m_scaleUpdatePending = false;
    struct TimeText {
        PictureObject* button;
        uint16_t role;
        GraphTimeFormat format;
        std::string shown;
    };
    std::vector<TimeText> m_timeTexts;
    std::weak_ptr<GraphRegistry> m_registry;
    // Shown by the auto-scroll key's buttons; null without a registry.
    std::shared_ptr<TagValue> m_autoScrollValue;
    GraphMenu* m_menu = nullptr;
    SF::SpecialFunctionsAbs* m_functions = nullptr;
    ControlDefaults m_controlStyle;
    GraphClickTimer m_clickTimer{*this, kDefaultClickIntervalMs};
    // The writes of the operator's touch into the axes' range tags.
    OperatorWrite m_rangeWrites;
    // A pinch runs: its first step begins a touch.
    bool m_pinching = false;
    Timer m_menuTimer{[this] { OnMenuTimer(); }};
    Timer m_flickTimer{[this] { OnFlickStep(); }};
    int32_t m_flickSpeed = 0;
    int32_t m_flickDirection = 0;
    bool m_flickStopRequested = false;
};
