#pragma once
// A gauge (type id 1017): one numeric tag as a needle over a round scale, with up to three range
// arcs from the tag's limits, three levels of tick marks, scale labels, a readout of the value
// and a colour or picture background. Its scale (bounds, label and tick steps, decimals) comes
// from the scale record whose id is the selected entry of its display format, so switching the
// unit switches the scale. Gauge holds the layout; TypedGauge<T> what depends on the value type.
// GUI thread only.

#include "controls/gauges/GaugeGeometry.h"
#include "controls/gauges/GaugeParts.h"
#include "controls/gauges/GaugeRecords.h"
#include "objects/core/ObjectHeader.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/text/TextStyle.h"
#include "tags/ConstDynamic.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ArcObject;
class DisplayableValue;
class DisplayFormatTable;
class Gauge;
class StaticTextBox;
class ValuePicture;
struct ControlDefaults;

// The gauge's common member: tag changes and unit switches reach the gauge.
class GaugeCommon final : public ScreenObjectCommon {
public:
    GaugeCommon(Gauge& gauge, CGUIObject* owner, TagBinderAbs* binder);
    void Refresh(DataModel::DataAbs* changed) override;
    void RunHelperIfVisible(intptr_t a, intptr_t b) override;
    // The common refresh of states, items and geometry.
    void RefreshCommon(DataModel::DataAbs* changed) { ScreenObjectCommon::Refresh(changed); }

private:
    Gauge& m_gauge;
};

// What a gauge needs besides its record: texts' fonts, the control style, pictures.
struct GaugeServices {
    const DisplayFormatTable* formats = nullptr;
    const ControlDefaults* controlStyle = nullptr;
    class PictureImagesAbs* images = nullptr;
    class ConfigAbs* pictureContext = nullptr;
    // Turns the records' font requests into kit fonts; the runner's registry when empty.
    std::function<uint32_t(const Rnd::FontRequest&)> fontLookup;
};

class Gauge : public CompositeScreenObjectBase {
public:
    ~Gauge() override;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;
    bool DoPostDraw() override;
    void SetWidth(int32_t width) override;
    void SetHeight(int32_t height) override;
    GaugeCommon& Common() { return m_common; }

    // The first record of an id wins.
    void AddScaleRecord(const GaugeScaleRecord& record);
    void BuildColourBackground(const ObjectHeader& header, const GaugeRecord& record);
    void BuildPictureBackground(const ObjectHeader& header, const GaugeRecord& record);
    void BuildParts(const GaugeRecord& record);
    void Relayout();

    void OnUpdate(DataModel::DataAbs* changed);
    void OnFormatChanged();
    void ReloadScale();

    // --- what the gauge shows, for its users and checks ---
    const GaugeScaleRecord& CurrentScale() const { return m_current; }
    bool LayoutFailed() const { return m_layoutFailed; }
    bool RadiiFailed() const { return m_radiiFailed; }
    const GaugeMath::Angles& Angles() const { return m_angles; }
    const GaugeMath::Radii& Radii() const { return m_radii; }
    int32_t FittedRadius() const { return m_fitted; }
    int32_t CentreX() const { return m_cx; }
    int32_t CentreY() const { return m_cy; }
    GaugeNeedle* Needle() const { return m_needle; }
    int32_t NeedleAngle() const { return m_needleAngle; }
    ArcObject* RangeArc(int i) const { return m_rangeArcs[static_cast<std::size_t>(i)]; }
    ArcObject* ScaleArc() const { return m_scaleArc; }
    std::size_t TickLevelCount() const { return m_ticks.size(); }
    GaugeTickMark* TickMark(std::size_t i) const { return m_ticks[i].mark; }
    std::vector<std::string> LabelTexts() const;
    std::string LabelWarning() const;
    std::string TickWarning() const;
    ValuePicture* Readout() const { return m_readout; }
    double Minimum() const { return BoundValue(m_minimum); }
    double Maximum() const { return BoundValue(m_maximum); }

    virtual bool IsIntegerGauge() const = 0;
    virtual bool IsRangeValid() const = 0;

protected:
    Gauge(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services, const ObjectHeader& header,
          const GaugeRecord& record);

    // --- the value type's part ---
    virtual void BindValueTag(const GaugeRecord& record) = 0;
    virtual void UnbindValueTag() = 0;
    virtual DataModel::DataAbs* ValueData() const = 0;
    virtual bool IsLimitData(const DataModel::DataAbs* changed) const = 0;
    virtual int32_t ComputeNeedleAngle() = 0;
    virtual GaugeMath::RangeAngles ComputeRangeAngles() = 0;
    virtual GaugeMath::MarkSeries ComputeMarkSeries(uint32_t maxCount, float step) = 0;
    // Sets one bound from the value tag's own limit (maximum or minimum).
    virtual void TakeTagLimit(ConstDynamic& bound, bool maximum) = 0;
    virtual std::unique_ptr<TagValue> MakeDisplayValueObject() const = 0;
    virtual double ValueAsDouble() const = 0;

    // A bound's number, through the display text for a record in display units.
    double ReadBound(const ConstDynamic& bound);
    double BoundValue(const ConstDynamic& bound) const;
    // A display value object of the gauge's kind holding the tag's minimum and maximum as its own
    // limits.
    std::unique_ptr<TagValue> RangeOfBoundTag(const TagValue& tag) const;
    // A label number of an integer gauge moved by b - a decimal places (the format's decimals a,
    // the scale's b), or by b places for a scale in display units; other gauges keep it.
    double ShiftDecimals(int a, int b, double value) const;
    bool BoundsReadable() const { return m_minimum.HasValue() && m_maximum.HasValue(); }
    // Unbinds exactly the tags the scale in force bound.
    void UnbindBounds();

    ConstDynamic m_maximum;
    ConstDynamic m_minimum;
    GaugeScaleRecord m_current{};
    GaugeScaleRecord m_previous{};
    bool m_selectionPending = true;
    GaugeMath::Angles m_angles;

private:
    struct TickLevel {
        GaugeTickMark* mark = nullptr;
        int32_t length = 0;
        float step = 0;
        int level = 0;
    };

    // Scale records (Part of the reload).
    void SelectScaleRecord();
    void ApplyScaleRecord();
    void SetBoundFromRecord(ConstDynamic& bound, bool& bound1, bool isTag, bool isUnsigned, uint64_t field);
    void UpdateTickSteps();
    float StepToRaw(float step);
    // Layout.
    void MeasureLabelExtent();
    void MeasureValueTextExtent();
    std::string BoundText(const ConstDynamic& bound, DisplayableValue& format, uint8_t decimals);
    void FitInObject();
    void PlaceRangeArcs();
    void UpdateRangeArcs();
    void PlaceScaleArc();
    void PlaceNeedle();
    void UpdateNeedle();
    void BuildReadout();
    void PlaceReadout();
    void UpdateReadoutText();
    void PlaceAllTicks();
    void LayoutTickLevel(TickLevel& level);
    void LayoutScaleLabels();
    void BuildTickWarning(bool ticks, uint32_t limit);
    bool Drawable() const;
    CGUIRect Square(int32_t radius) const;
    int32_t FrameWidth() const;

    GaugeCommon m_common;
    const DisplayFormatTable* m_formats;
    GaugeServices m_services;
    uint16_t m_formatIndex;
    std::unordered_map<uint16_t, GaugeScaleRecord> m_scales;
    std::vector<uint16_t> m_scaleOrder; // ids in file order: the first one stands in for an unknown id
    // Made with the gauge; the readout picture takes it over when it is built.
    std::unique_ptr<DisplayableValue> m_readoutOwned;
    DisplayableValue* m_readoutValue = nullptr;
    std::unique_ptr<DisplayableValue> m_scaleValue;
    std::unique_ptr<DisplayableValue> m_stepValue;
    std::unique_ptr<DisplayableValue> m_labelValue;
    std::unique_ptr<DisplayableValue> m_textValue;
    std::unique_ptr<DisplayableValue> m_floatValue;
    std::array<ArcObject*, 3> m_rangeArcs{};
    ArcObject* m_scaleArc = nullptr;
    GaugeNeedle* m_needle = nullptr;
    ValuePicture* m_readout = nullptr;
    std::vector<StaticTextBox*> m_labels;
    StaticTextBox* m_tickWarning = nullptr;
    StaticTextBox* m_labelWarning = nullptr;
    GaugeMath::Room m_extents{};
    int32_t m_labelHeight = 0, m_labelWidth = 0;
    int32_t m_readoutHeight = 0, m_readoutWidth = 0;
    GaugeMath::Radii m_radii;
    int32_t m_fitted = 0;
    int32_t m_cx = 0, m_cy = 0;
    int32_t m_halfHub = 0;
    int32_t m_needleAngle = 0;
    // Until BuildParts there is nothing to lay out.
    bool m_partsBuilt = false;
    bool m_layoutFailed = false;
    bool m_radiiFailed = false;
    bool m_minimumBound = false;
    bool m_maximumBound = false;
    // A bound named a tag the project does not have: the dial's moving parts stay hidden.
    bool m_boundMissing = false;
    TextStyle m_readoutStyle;
    TextStyle m_labelStyle;
    uint8_t m_readoutPosition;
    bool m_ticksInside;
    std::vector<TickLevel> m_ticks;
    int32_t m_tickLength = 0, m_tickWidth = 0;
    int32_t m_needleWidth;
    int32_t m_needleOverhang;
    int32_t m_scaleArcWidth;
    int32_t m_tailRatio;
    bool m_rangesInside;
    int32_t m_rangeWidth;
    int32_t m_labelDistance;
    bool m_labelsInside;
    bool m_labelsShown;
};
