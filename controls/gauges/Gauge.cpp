/*
 * Lays out a dial with arcs, ticks, labels, needle and readout, and keeps it in step with tags,
 * limits, formats and size. BuildParts binds the value, selects a scale record, measures texts,
 * fits the dial and then creates the children, since later steps read what earlier ones computed.
 * Afterwards a new format goes through ReloadScale, a new size or label width through Relayout,
 * and a tag change through OnUpdate, which refreshes just the parts concerned. The methods share
 * the centre, the radii and the failure flags; parts that cannot be placed are hidden. Coordinates
 * are 16.16 fixed point.
 */
#include "controls/gauges/Gauge.h"

#include "controls/gauges/TextExtentProbe.h"
#include "objects/pictures/AnimatedPicture.h"
#include "objects/shapes/ArcObject.h"
#include "objects/reading/CompositeRecord.h"
#include "objects/style/FrameStyleHolder.h"
#include "objects/style/FrameStyles.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureStyle.h"
#include "objects/text/StaticTextBox.h"
#include "objects/text/TextHolder.h"
#include "objects/pictures/ValuePicture.h"
#include "project/ScreenObjectTypes.h"
#include "project/ControlDefaults.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericConversion.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "platform/kit/EcString.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "tags/TagRegistry.h"
#include "utility/Logging.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

using namespace GaugeMath;

namespace {

constexpr uint8_t kKindDecimal = 0;
constexpr uint8_t kKindWithPoint = 13;
// Five pixels kept free between the frame and the dial on each side.
constexpr int32_t kInnerMargin = 5 * kOne;
// The readout is framed as the gauge's other texts are.
constexpr uint8_t kReadoutFrameStyle = 5;
// Room of one label per this many pixels of width.
constexpr int64_t kPixelsPerLabel = 5;

// The static object outlives the call, so the constructor can keep its address in m_services when
// the caller gave no style.
const ControlDefaults& DefaultControlStyle()
{
    static const ControlDefaults kDefaults;
    return kDefaults;
}

// Takes the pointer by reference and clears it, so a warning can be dropped repeatedly and its
// text getter sees that it is gone. A null box is fine, as delete ignores it.
void DeleteBox(StaticTextBox*& box)
{
    delete box;
    box = nullptr;
}

// The readout's horizontal alignment by the record's alignment byte: 1 left, 2 right, 3 centred;
// 0 and any other value keep the readout style's own.
void AlignGaugeReadout(TextStyle& style, uint8_t alignment)
{
    int32_t horizontal = 0;
    switch (alignment) {
    case 1: horizontal = 0; break;
    case 2: horizontal = 2; break;
    case 3: horizontal = 1; break;
    default: return;
    }
    // The low two bits hold the horizontal alignment, as 0 left, 1 centred and 2 right, so the
    // record's 2 and 3 map to 2 and 1. The other bits keep what the style had.
    style.alignment = static_cast<uint8_t>((style.alignment & ~0x03u) | static_cast<uint32_t>(horizontal));
}

void LogUnknownBoundTag(uint32_t id)
{
    if (IsLogLineEnabled(lq::Logger::Log::Error, "SerializedItems")) {
        LogLine(lq::Logger::Log::Error, "SerializedItems")
            << "Gauge: tag " << id << " of a scale bound does not exist; the constant 0 is used\n";
    }
}

} // namespace

// --- common member ---

GaugeCommon::GaugeCommon(Gauge& gauge, CGUIObject* owner, TagBinderAbs* binder)
    : ScreenObjectCommon(owner, binder, false, false, false), m_gauge(gauge)
{
}

void GaugeCommon::Refresh(DataModel::DataAbs* changed) { m_gauge.OnUpdate(changed); }

// Both arguments are ignored: OnFormatChanged finds out for itself whether the selected format
// differs.
void GaugeCommon::RunHelperIfVisible(intptr_t, intptr_t) { m_gauge.OnFormatChanged(); }

// --- construction ---

Gauge::Gauge(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services,
             const ObjectHeader& header, const GaugeRecord& record)
    : CompositeScreenObjectBase(parent, CGUIRect(0, 0, 0, 0)),
      m_common(*this, this, binder),
      m_formats(services.formats),
      m_services(services),
      m_formatIndex(record.formatIndex),
      m_readoutPosition(record.readoutPosition),
      m_ticksInside(!record.ticksOutside),
      m_needleWidth(int32_t{record.needleWidth} * kOne),
      m_needleOverhang(int32_t{record.needleOverhang} * kOne),
      m_scaleArcWidth(record.scaleArcShown ? int32_t{record.scaleArcWidth} * kOne : 0),
      m_tailRatio(static_cast<int32_t>((int64_t{record.tailPercent} << 32) / (int64_t{100} << 16))),
      m_rangesInside(!record.rangesOutside),
      m_rangeWidth(std::any_of(record.rangeArcShown.begin(), record.rangeArcShown.end(), [](bool b) { return b; })
                       ? int32_t{record.rangeArcWidth} * kOne
                       : 0),
      m_labelDistance(int32_t{record.labelDistance} * kOne),
      m_labelsInside(!record.labelsOutside),
      m_labelsShown(record.labelsShown)
{
    // A gauge takes the touches on its area (a transparent colour background gives them through).
    NotHitTestable = 0;
    // A file's rectangle may span more than 32 bits of 16.16: the setters keep its extent.
    SetObjectRect(*this, header.Rect());
    // The bounds borrow no tag until BuildParts applies the first scale record.
    m_maximum = ConstDynamic::BorrowedFrom(nullptr);
    m_minimum = ConstDynamic::BorrowedFrom(nullptr);
    m_scales.reserve(11);
    const TextFontLookup fonts = m_services.fontLookup ? m_services.fontLookup : TextFontLookup(LookUpRunnerFont);
    CompositeRecord::Decode(m_readoutStyle, record.style2, fonts);
    // Comes after the style is decoded, because it overwrites the alignment bits that decoding has
    // set.
    AlignGaugeReadout(m_readoutStyle, record.readoutAlignment);
    CompositeRecord::Decode(m_labelStyle, record.style1, fonts);
    // The pointer is dereferenced later for frames and text boxes, so a null one is replaced here.
    if (m_services.controlStyle == nullptr) {
        m_services.controlStyle = &DefaultControlStyle();
    }
}

Gauge::~Gauge()
{
    // The children (arcs, needle, tick marks, texts) go with the kit composite.
    m_maximum.Reset();
    m_minimum.Reset();
}

// The first record of an id wins and a duplicate is dropped. m_scaleOrder keeps the order of
// arrival, which the map does not promise; its front is the fallback in SelectScaleRecord. Records
// have to be added before BuildParts for the first selection to find them.
void Gauge::AddScaleRecord(const GaugeScaleRecord& record)
{
    if (m_scales.emplace(record.id, record).second) {
        m_scaleOrder.push_back(record.id);
    }
}

int32_t Gauge::FrameWidth() const
{
    const FrameStylePainter* frame = m_common.GetFrameStyle();
    return frame != nullptr ? frame->GetBorderWidth() : 0;
}

void Gauge::BuildColourBackground(const ObjectHeader& header, const GaugeRecord& record)
{
    try {
        // The painter is set first because the holder below is given the frame style that the
        // common member then returns.
        m_common.SetFramePainter(
            FrameStyleFactory::Create(&m_common, *m_services.controlStyle, header.frameStyle, true));
        auto holder = std::make_unique<FrameStyleHolder>(&m_common, m_common.GetFrameStyle(), record.backgroundColour,
                                                         0xFFC0C0C0u, false);
        m_common.AddBoundItem(std::move(holder));
    } catch (const std::exception&) {
        m_layoutFailed = true;
    }
    // A colour without alpha lets touches through to what lies below.
    NotHitTestable = static_cast<uint8_t>((record.backgroundColour >> 24) == 0 ? 1 : 0);
}

void Gauge::BuildPictureBackground(const ObjectHeader& header, const GaugeRecord& record)
{
    try {
        m_common.SetFramePainter(
            FrameStyleFactory::Create(&m_common, *m_services.controlStyle, header.frameStyle, true));
        // Without a style in the record, or without an image source, the background is the frame
        // alone.
        if (record.backgroundStyle && m_services.images != nullptr) {
            const PictureStyle style = PictureStyle::FromRecord(*record.backgroundStyle, *m_services.images);
            m_common.AddBoundItem(std::make_unique<AnimatedPicture>(&m_common, m_common.GetFrameStyle(), style,
                                                                    *m_services.images, m_services.pictureContext));
        }
    } catch (const std::exception&) {
        m_layoutFailed = true;
    }
}

// The order carries the dependencies: display values before the scale selection that asks
// m_scaleValue for its format, bounds before the texts made from them, text and tick sizes before
// FitInObject, and radii before the children are placed. m_partsBuilt is set last, so
// OnFormatChanged and Relayout do nothing until all parts exist.
void Gauge::BuildParts(const GaugeRecord& record)
{
    // An odd diameter is rounded down to an even one so that half of it is whole pixels: 15
    // becomes 14 and gives 7.
    m_halfHub = int32_t{static_cast<uint16_t>(record.hubDiameter & ~1u)} / 2 * kOne;
    auto make = [this](uint8_t kind, uint8_t layout, bool raw) {
        // The display value gets a value object of its own, so formatting labels and converting
        // steps does not write to the gauge's tag.
        auto value = std::make_unique<DisplayableValue>(MakeDisplayValueObject(), kind, m_formats, m_formatIndex,
                                                        layout);
        value->SetRaw(raw);
        return value;
    };
    m_labelValue = make(kKindWithPoint, 0, true);
    m_scaleValue = make(kKindWithPoint, 0, true);
    m_stepValue = make(kKindDecimal, 0, false);
    m_textValue = make(kKindDecimal, 4, false);
    // Steps are floats even for an integer gauge, so StepToRaw converts them through a float value
    // of its own.
    m_floatValue = std::make_unique<DisplayableValue>(std::unique_ptr<TagValue>(MakeNumericValueFloat(0.0f)),
                                                      kKindDecimal, m_formats, m_formatIndex, uint8_t{0});
    if (record.readoutShown) {
        // The gauge owns this value until BuildReadout hands it to the readout picture.
        // m_readoutValue goes on pointing at it for measuring and format checks.
        m_readoutOwned =
            std::make_unique<DisplayableValue>(record.tagId, kKindDecimal, m_formats, m_formatIndex, uint8_t{4});
        m_readoutValue = m_readoutOwned.get();
    }
    BindValueTag(record);
    SelectScaleRecord();
    ApplyScaleRecord();
    MeasureLabelExtent();
    MeasureValueTextExtent();
    // One radius and one margin serve all tick levels, so the longest and the widest shown level
    // decide. Hidden levels take no room.
    for (const GaugeTickLevel& level : record.ticks) {
        if (level.shown) {
            m_tickLength = std::max(m_tickLength, int32_t{level.length} * kOne);
            m_tickWidth = std::max(m_tickWidth, int32_t{level.width} * kOne);
        }
    }
    m_angles.Set(record.startAngle, record.sweep, record.direction);
    m_extents = ArcExtents(m_angles, m_tailRatio);
    FitInObject();
    for (std::size_t i = 0; i < 3; ++i) {
        auto* arc = new ArcObject(this, m_common.GetTagBinder(), Square(m_radii.rangeArc), record.rangeArcColour[i]);
        // All three arcs are created, so the index always matches its range; one that is not shown
        // gets width 0.
        arc->SetLineWidth(record.rangeArcShown[i] ? record.rangeArcWidth : 0);
        m_rangeArcs[i] = arc;
    }
    UpdateRangeArcs();
    m_scaleArc = new ArcObject(this, m_common.GetTagBinder(), Square(m_radii.scaleArc), record.scaleArcColour);
    m_scaleArc->SetLineWidthFixed(m_scaleArcWidth);
    // NaN or infinity has no fixed-point equivalent, so the arc then keeps the angles it was built
    // with.
    if (std::isfinite(record.startAngle) && std::isfinite(record.sweep)) {
        const int32_t start = DegreesToRadians(ToFixed(static_cast<double>(record.startAngle)));
        const int32_t end = DegreesToRadians(ToFixed(static_cast<double>(record.startAngle + record.sweep)));
        m_scaleArc->startAngle = start;
        m_scaleArc->endAngle = end;
    }
    PlaceScaleArc();
    for (int level = 0; level < 3; ++level) {
        const GaugeTickLevel& tick = record.ticks[static_cast<std::size_t>(level)];
        if (!tick.shown) {
            continue;
        }
        auto* mark = new GaugeTickMark(this, m_common.GetTagBinder(), CGUIRect(0, 0, Width, Height));
        mark->SetLineWidth(int32_t{tick.width} * kOne);
        mark->SetColour(tick.colour);
        // The step here is provisional. UpdateTickSteps below puts in the level's own step and has
        // to run before PlaceAllTicks uses it.
        m_ticks.push_back({mark, int32_t{tick.length} * kOne, m_current.labelStep, level});
    }
    UpdateTickSteps();
    PlaceAllTicks();
    // Without an image source the picture needle is still made, with image 0 and a size of zero.
    if (record.needleShape == GaugeRecord::kPictureNeedle) {
        int32_t image = 0;
        int32_t width = 0;
        int32_t height = 0;
        if (m_services.images != nullptr) {
            image = m_services.images->GetImage(static_cast<int32_t>(record.needlePicture), true);
            width = m_services.images->ImageWidth(image) * kOne;
            height = m_services.images->ImageHeight(image) * kOne;
        }
        m_needle = new GaugePictureNeedle(this, Square(m_radii.needle), record, width, height, image);
    } else {
        m_needle = new GaugePolygonNeedle(this, Square(m_radii.needle), record);
    }
    PlaceNeedle();
    if (record.readoutShown && m_readoutOwned) {
        BuildReadout();
    }
    LayoutScaleLabels();
    UpdateNeedle();
    m_partsBuilt = true;
}

// --- scale records ---

void Gauge::SelectScaleRecord()
{
    m_previous = m_current;
    // Before the display values exist the id is 0xFFFF. An unchanged id keeps the current record
    // unless a selection is still pending, and with no records at all m_current stays as it is.
    const uint16_t id = m_scaleValue ? m_scaleValue->GetSelectedFormatId() : 0xFFFF;
    if (id == m_current.id && !m_selectionPending) {
        return;
    }
    m_selectionPending = false;
    const auto found = m_scales.find(id);
    if (found != m_scales.end()) {
        m_current = found->second;
    } else if (!m_scaleOrder.empty()) {
        // An id without a record: the first record of the file.
        m_current = m_scales.at(m_scaleOrder.front());
    }
}

void Gauge::UnbindBounds()
{
    // Exactly what the scale in force bound, tag limits included, so that switching scales
    // leaves every tag's registrations as they were.
    if (m_maximumBound) {
        m_common.UnbindTag(m_maximum.Get());
        m_maximumBound = false;
    }
    if (m_minimumBound) {
        m_common.UnbindTag(m_minimum.Get());
        m_minimumBound = false;
    }
}

// Reads the record's 64-bit field in one of several ways: the low 32 bits as a tag id, the bit
// pattern of a double for a gauge that is not integer, or a signed or unsigned integer. For a
// double gauge 0x4059000000000000 is therefore 100.0.
void Gauge::SetBoundFromRecord(ConstDynamic& bound, bool& isBound, bool isTag, bool isUnsigned, uint64_t field)
{
    if (isTag) {
        const auto id = static_cast<uint32_t>(field);
        TagValue* tag = TagRegistry::Instance().Find(id);
        if (tag != nullptr && tag->IsNumeric()) {
            bound = ConstDynamic::BorrowedFrom(tag);
            // If binding gives null the flag stays false, so UnbindBounds will not release a
            // registration that was not made.
            isBound = m_common.BindTag(tag) != nullptr;
            return;
        }
        LogUnknownBoundTag(id);
        // The flag makes Drawable false, so needle, ticks, range arcs and labels are hidden
        // instead of being drawn against the constant 0.
        m_boundMissing = true;
        bound.SetConstantS64(0);
        return;
    }
    if (!IsIntegerGauge()) {
        bound.SetConstantDouble(std::bit_cast<double>(field));
    } else if (isUnsigned) {
        bound.SetConstantU64(field);
    } else {
        bound.SetConstantS64(static_cast<int64_t>(field));
    }
}

void Gauge::ApplyScaleRecord()
{
    // Has to come first: UnbindBounds takes the tags to release from m_maximum and m_minimum,
    // which the code below overwrites.
    UnbindBounds();
    m_boundMissing = false;
    // The bounds come from the value tag's own limits here. A flag is set just for a limit that is
    // itself a tag, so a constant limit is not unbound later.
    if (m_current.Has(GaugeScaleRecord::kTagLimits)) {
        TakeTagLimit(m_minimum, false);
        m_minimumBound = m_minimum.IsBorrowed() && m_minimum.HasValue();
        TakeTagLimit(m_maximum, true);
        m_maximumBound = m_maximum.IsBorrowed() && m_maximum.HasValue();
        return;
    }
    SetBoundFromRecord(m_maximum, m_maximumBound, m_current.Has(GaugeScaleRecord::kMaximumIsTag),
                       m_current.Has(GaugeScaleRecord::kMaximumUnsigned), m_current.maximum);
    SetBoundFromRecord(m_minimum, m_minimumBound, m_current.Has(GaugeScaleRecord::kMinimumIsTag),
                       m_current.Has(GaugeScaleRecord::kMinimumUnsigned), m_current.minimum);
}

// Converts a step of the scale record to the tag's raw units. Steps pass through unchanged when
// the scale is in display units or its steps are not marked as scaled. Otherwise the step goes in
// as text and comes out as a number, so the display format does the conversion. For an integer
// gauge with format attribute 2, a step of 0.5 enters as 50.
float Gauge::StepToRaw(float step)
{
    if (m_current.Has(GaugeScaleRecord::kDisplayUnits) || !m_current.Has(GaugeScaleRecord::kScaledSteps)) {
        return step;
    }
    float scaled = step;
    if (IsIntegerGauge()) {
        scaled = static_cast<float>(std::pow(10.0, m_floatValue->GetFormatAttribute())) * step;
    }
    m_floatValue->SetRaw(false);
    m_floatValue->SetFromText(std::to_string(scaled));
    return m_floatValue->GetValue()->AsFloat();
}

// Brings everything that hangs on m_current up to date, so it has to follow SelectScaleRecord and
// precede any layout of ticks or labels.
void Gauge::UpdateTickSteps()
{
    for (TickLevel& level : m_ticks) {
        level.step = StepToRaw(m_current.tickSteps[static_cast<std::size_t>(level.level)]);
    }
    // During BuildParts the record has been applied once already; the repeat releases the earlier
    // bindings before it makes new ones.
    ApplyScaleRecord();
    m_scaleValue->SetDecimals(m_current.decimals);
    m_labelValue->SetDecimals(m_current.decimals);
}

void Gauge::OnFormatChanged()
{
    if (!m_partsBuilt) {
        return;
    }
    // Either a stale readout format or another selected format id forces the full reload. The
    // readout text is refreshed below in both cases, since its format may matter even if the scale
    // stays.
    const bool changed = (m_readoutValue && m_readoutValue->IsFormatStale()) ||
                         (m_scaleValue && m_scaleValue->GetSelectedFormatId() != m_current.id);
    if (changed) {
        ReloadScale();
    }
    UpdateReadoutText();
}

// The new record is chosen first, then steps, bounds and decimals are taken from it, and the
// layout last measures and places with them.
void Gauge::ReloadScale()
{
    SelectScaleRecord();
    UpdateTickSteps();
    Relayout();
}

// --- bounds ---

double Gauge::BoundValue(const ConstDynamic& bound) const
{
    // A bound without a value reads as 0.
    const TagValue* value = bound.Get();
    return value != nullptr ? value->AsDouble() : 0.0;
}

double Gauge::ReadBound(const ConstDynamic& bound)
{
    const double v = BoundValue(bound);
    // Raw bounds are returned as they are. The null tests let this run before BuildParts has made
    // the two display values.
    if (!m_current.Has(GaugeScaleRecord::kDisplayUnits) || !m_labelValue || !m_stepValue) {
        return v;
    }
    // A bound in display units becomes raw units through the text the display format makes.
    double scaled = v;
    if (m_current.Has(GaugeScaleRecord::kScaledSteps) && IsIntegerGauge()) {
        scaled = v * std::pow(10.0, m_stepValue->GetFormatAttribute());
    }
    // m_labelValue turns the number into text in raw mode and m_stepValue, which is not raw, reads
    // it back. Both are overwritten as scratch objects, so their contents mean nothing between
    // calls. An integer gauge with scaled steps and attribute 2 sends a bound of 5 in as 500.
    m_labelValue->GetValue()->SetFromDouble(scaled);
    m_stepValue->SetFromText(m_labelValue->GetText());
    return m_stepValue->GetValue()->AsDouble();
}

// Moves an integer value from a decimals to b decimals: 1500 from 3 to 1 becomes 15, and 15 from 1
// to 3 becomes 1500. In display units a plays no part and the value is multiplied by 10 to the
// power b. Values of other gauges need no shift.
double Gauge::ShiftDecimals(int a, int b, double value) const
{
    if (!IsIntegerGauge()) {
        return value;
    }
    if (m_current.Has(GaugeScaleRecord::kDisplayUnits)) {
        return value * std::pow(10.0, b);
    }
    if (a > b) {
        return value / std::pow(10.0, a - b);
    }
    return a < b ? value * std::pow(10.0, b - a) : value;
}

// --- text extents ---

std::string Gauge::BoundText(const ConstDynamic& bound, DisplayableValue& format, uint8_t decimals)
{
    double v = BoundValue(bound);
    // In display units an integer gauge's bound gets the same power of ten that ShiftDecimals
    // gives the labels: 12 with one decimal becomes 120.
    if (m_current.Has(GaugeScaleRecord::kDisplayUnits) && IsIntegerGauge()) {
        v *= std::pow(10.0, decimals);
    }
    return FormatWithLabelLayout(format.GetFormatEntry(), m_current.Has(GaugeScaleRecord::kDisplayUnits),
                                 format.GetKind(), decimals, format.GetLabelLayout(), v, IsIntegerGauge());
}

// Measures the texts of the two bounds and lets them stand for the labels in between, plus two
// pixels of width. Hidden labels or unreadable bounds give a zero extent, so FitInObject is given
// no label size.
void Gauge::MeasureLabelExtent()
{
    if (!m_labelsShown || !BoundsReadable()) {
        m_labelHeight = m_labelWidth = 0;
        return;
    }
    TextExtentProbe probe(m_labelStyle.fontId);
    probe.Measure(BoundText(m_maximum, *m_scaleValue, m_current.decimals));
    probe.Measure(BoundText(m_minimum, *m_scaleValue, m_current.decimals));
    m_labelHeight = probe.Height();
    m_labelWidth = probe.Width() + 2 * kOne;
}

namespace {

// Tries a single source type S. A failed cast returns false and leaves the target alone, so the
// caller can go on to the next type.
template <class R, class S>
bool GaugeCopyLimitsAs(const TagValue& from, NumericValueBase<R>& to)
{
    const auto* source = dynamic_cast<const NumericValueBase<S>*>(&from);
    if (source == nullptr) {
        return false;
    }
    to.SetMinimum(TagConversion::Saturate<R>(source->GetMinimum()));
    to.SetMaximum(TagConversion::Saturate<R>(source->GetMaximum()));
    return true;
}

// The tag's minimum and maximum into the display value's own limits: a bool's are 0 and 1, a
// value without numeric limits gives 0 and 0.
template <class R>
void GaugeCopyLimitsInto(const TagValue& from, NumericValueBase<R>& to)
{
    if (from.IsBool()) {
        to.SetMinimum(0);
        to.SetMaximum(1);
        return;
    }
    // The chain stops at the first type that matches, so the limits are written once.
    const bool copied = GaugeCopyLimitsAs<R, int8_t>(from, to) || GaugeCopyLimitsAs<R, int16_t>(from, to) ||
                        GaugeCopyLimitsAs<R, int32_t>(from, to) || GaugeCopyLimitsAs<R, int64_t>(from, to) ||
                        GaugeCopyLimitsAs<R, uint8_t>(from, to) || GaugeCopyLimitsAs<R, uint16_t>(from, to) ||
                        GaugeCopyLimitsAs<R, uint32_t>(from, to) || GaugeCopyLimitsAs<R, uint64_t>(from, to) ||
                        GaugeCopyLimitsAs<R, float>(from, to) || GaugeCopyLimitsAs<R, double>(from, to);
    if (!copied) {
        to.SetMinimum(0);
        to.SetMaximum(0);
    }
}

} // namespace

// Returns a temporary value of the gauge's display type that carries the tag's limits instead of
// the limits it was made with, for the caller to measure. The tag itself is only read.
std::unique_ptr<TagValue> Gauge::RangeOfBoundTag(const TagValue& tag) const
{
    std::unique_ptr<TagValue> target = MakeDisplayValueObject();
    if (auto* s64 = dynamic_cast<NumericValueBase<int64_t>*>(target.get())) {
        GaugeCopyLimitsInto(tag, *s64);
    } else if (auto* u64 = dynamic_cast<NumericValueBase<uint64_t>*>(target.get())) {
        GaugeCopyLimitsInto(tag, *u64);
    } else if (auto* f64 = dynamic_cast<NumericValueBase<double>*>(target.get())) {
        GaugeCopyLimitsInto(tag, *f64);
    }
    return target;
}

void Gauge::MeasureValueTextExtent()
{
    if (!m_readoutValue || !BoundsReadable()) {
        m_readoutHeight = m_readoutWidth = 0;
        return;
    }
    // A bound that is a tag may take any value within that tag's limits, so the readout is sized
    // for those rather than for the tag's value of the moment.
    TextExtentProbe probe(m_readoutStyle.fontId, m_readoutValue->GetKind(), m_current.decimals,
                          m_readoutValue->GetFormatEntry(), m_readoutValue->GetLabelLayout());
    const uint8_t decimals = m_readoutValue->GetFormatAttribute();
    for (const ConstDynamic* bound : {&m_maximum, &m_minimum}) {
        // An owned bound is a constant, and its one text is enough. The other branch dereferences
        // a borrowed tag, which is why BoundsReadable is tested before the loop.
        if (bound->IsOwned()) {
            probe.Measure(BoundText(*bound, *m_readoutValue, decimals));
        } else {
            probe.MeasureRange(*RangeOfBoundTag(*bound->Get()));
        }
    }
    const uint8_t layout = m_readoutValue->GetLabelLayout();
    // Label layouts 2 and 3 get room for two text heights; a text of 20 pixels then reserves 40.
    m_readoutHeight = (layout == 2 || layout == 3) ? 2 * probe.Height() : probe.Height();
    m_readoutWidth = probe.Width();
}

// --- layout ---

CGUIRect Gauge::Square(int32_t radius) const
{
    // The square around the dial's centre that arcs and needle use as their area; its side is
    // twice the radius.
    return CGUIRect(m_cx - radius, m_cy - radius, m_cx + radius, m_cy + radius);
}

// The gate for parts that depend on the bounds: needle, ticks, range arcs and labels. The Place
// methods test just the layout flags, because a radius can be valid while the range is not.
bool Gauge::Drawable() const { return !m_radiiFailed && !m_layoutFailed && !m_boundMissing && IsRangeValid(); }

// Turns the object's size, less frame and margin, into a centre and a radius, and that radius into
// one for each part. A width of 200 with a frame of 2 leaves 200 - 2 * 7 = 186 pixels.
void Gauge::FitInObject()
{
    const int32_t inset = FrameWidth() + kInnerMargin;
    FitInput in;
    in.x = inset;
    in.y = inset;
    in.width = Width - 2 * inset;
    in.height = Height - 2 * inset;
    in.halfNeedleWidth = m_needleWidth / 2;
    in.halfHub = m_halfHub;
    in.readout = ReadoutRoom(m_readoutPosition, m_readoutWidth, m_readoutHeight, m_halfHub);
    in.labelsOutside = !m_labelsInside;
    in.labelHeight = m_labelHeight;
    in.labelWidth = m_labelWidth;
    const Fit fit = FitDial(in, m_angles, m_extents);
    m_layoutFailed = !fit.ok;
    // Without a fit the centre and all radii keep their former values; m_layoutFailed tells the
    // callers not to place anything by them.
    if (!fit.ok) {
        return;
    }
    m_fitted = fit.radius;
    m_cx = fit.cx;
    m_cy = fit.cy;
    RadiiInput radii;
    radii.fitted = fit.radius;
    radii.scaleArcWidth = m_scaleArcWidth;
    radii.tickLength = m_tickLength;
    radii.ticksInside = m_ticksInside;
    radii.rangesInside = m_rangesInside;
    radii.rangeWidth = m_rangeWidth;
    radii.needleOverhang = m_needleOverhang;
    radii.labelsShown = m_labelsShown;
    radii.labelsInside = m_labelsInside;
    radii.labelDistance = m_labelDistance;
    radii.labelHeight = m_labelHeight;
    radii.halfHub = m_halfHub;
    // The dial may fit and still leave no valid radii for its parts, so this failure has its own
    // flag.
    m_radiiFailed = !ComputeRadii(radii, m_radii);
}

void Gauge::Relayout()
{
    // A size change before the parts exist just stores the size, as BuildParts does the first
    // layout itself.
    if (!m_partsBuilt) {
        return;
    }
    m_extents = ArcExtents(m_angles, m_tailRatio);
    // Text extents go into the fit and the fit into all placements, so this order has to stay.
    // Range arcs and needle are placed before they are updated: placing makes them visible again,
    // and updating then hides empty ranges or a needle without a valid range.
    MeasureLabelExtent();
    MeasureValueTextExtent();
    FitInObject();
    PlaceRangeArcs();
    UpdateRangeArcs();
    PlaceAllTicks();
    PlaceScaleArc();
    LayoutScaleLabels();
    PlaceNeedle();
    UpdateNeedle();
    PlaceReadout();
    Invalidate();
}

void Gauge::SetWidth(int32_t width)
{
    if (width == Width) {
        return;
    }
    // The base class stores the new width first, because Relayout reads Width.
    CGUICompositeObject::SetWidth(width);
    Relayout();
}

void Gauge::SetHeight(int32_t height)
{
    if (height == Height) {
        return;
    }
    CGUICompositeObject::SetHeight(height);
    Relayout();
}

void Gauge::PlaceRangeArcs()
{
    const bool hidden = m_radiiFailed || m_layoutFailed;
    for (ArcObject* arc : m_rangeArcs) {
        if (arc == nullptr) {
            continue;
        }
        arc->SetInvisible(hidden);
        if (!hidden) {
            arc->SetArea(Square(m_radii.rangeArc));
        }
    }
}

void Gauge::UpdateRangeArcs()
{
    const bool hidden = !Drawable();
    const RangeAngles angles = hidden ? RangeAngles{} : ComputeRangeAngles();
    // Four boundaries make three ranges: arc i spans at[i] to at[i + 1], so base to low, low to
    // high and high to end.
    const std::array<int32_t, 4> at{angles.base, angles.low, angles.high, angles.end};
    for (std::size_t i = 0; i < 3; ++i) {
        ArcObject* arc = m_rangeArcs[i];
        if (arc == nullptr) {
            continue;
        }
        arc->SetInvisible(hidden || angles.empty[i]);
        if (hidden || angles.empty[i]) {
            continue;
        }
        // Angles may fall along the scale, depending on its direction, but an arc is given its
        // smaller angle first. Boundaries 3, 2, 1, 0 give arc 0 the span 2 to 3.
        arc->startAngle = std::min(at[i], at[i + 1]);
        arc->endAngle = std::max(at[i], at[i + 1]);
        // The angles were written straight into the arc's fields, so its geometry has to be marked
        // as changed before the redraw.
        arc->geometryChanged = true;
        arc->Invalidate();
    }
}

void Gauge::PlaceScaleArc()
{
    if (m_scaleArc == nullptr) {
        return;
    }
    // The scale arc depends on neither bounds nor value, so it stays visible while the range is
    // invalid.
    m_scaleArc->SetInvisible(m_layoutFailed);
    if (!m_layoutFailed) {
        m_scaleArc->SetArea(Square(m_radii.scaleArc));
    }
}

void Gauge::PlaceNeedle()
{
    if (m_needle == nullptr) {
        return;
    }
    const bool hidden = m_radiiFailed || m_layoutFailed;
    m_needle->SetInvisible(hidden);
    if (hidden) {
        return;
    }
    m_needle->SetLength(m_radii.needle);
    // The needle's area is the square of its own length around the centre, so the pivot at
    // (radius, radius) inside it falls exactly on the dial's centre.
    m_needle->SetPivot(m_radii.needle, m_radii.needle);
    SetObjectRect(*m_needle, Square(m_radii.needle));
}

void Gauge::UpdateNeedle()
{
    if (m_needle == nullptr) {
        return;
    }
    const bool hidden = !Drawable();
    m_needle->SetInvisible(hidden);
    if (!hidden) {
        m_needleAngle = ComputeNeedleAngle();
        m_needle->SetAngle(m_needleAngle);
    }
    // The readout is refreshed even if the needle is hidden, since the value can be shown as text
    // without a valid range.
    UpdateReadoutText();
}

void Gauge::PlaceReadout()
{
    if (m_readout == nullptr) {
        return;
    }
    const bool hidden = m_radiiFailed || m_layoutFailed;
    m_readout->SetInvisible(hidden);
    if (hidden) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    ReadoutPosition(m_readoutPosition, m_cx, m_cy, m_readoutWidth, m_readoutHeight, m_halfHub, x, y);
    SetObjectRect(*m_readout, CGUIRect(x, y, x + m_readoutWidth, y + m_readoutHeight));
    UpdateReadoutText();
}

void Gauge::BuildReadout()
{
    // A value picture of the readout's box: its three pages (above, within, below the tag's
    // limits) each show the value in the readout style.
    ObjectHeader header;
    header.typeId = ScreenObjectType::ValuePicture;
    // The header takes whole pixels in 16 bits, so the 16.16 size is shifted down and clamped to 0
    // to 32767 before the narrowing cast.
    header.right = static_cast<int16_t>(std::clamp(m_readoutWidth >> 16, 0, 0x7FFF));
    header.bottom = static_cast<int16_t>(std::clamp(m_readoutHeight >> 16, 0, 0x7FFF));
    header.frameStyle = kReadoutFrameStyle;
    // Ownership leaves the gauge here whatever the outcome, so m_readoutValue has to be cleared if
    // no picture comes back.
    m_readout = ValueImageFactory::Create(this, m_common.GetTagBinder(), header, m_readoutOwned.release());
    if (m_readout == nullptr) {
        // The factory deleted the value of a tag it has no picture for.
        m_readoutValue = nullptr;
        return;
    }
    // Touches on the readout are meant for the gauge around it.
    m_readout->NotHitTestable = 1;
    ScreenObjectCommon& readout = m_readout->Common();
    readout.SetFramePainter(FrameStyleFactory::Create(&readout, *m_services.controlStyle, kReadoutFrameStyle, true));
    for (int page = 0; page < 3; ++page) {
        readout.AddBoundItem(std::make_unique<TextHolder>(&readout, readout.GetFrameStyle(), m_readoutStyle, false));
    }
    readout.SetHelper(std::make_unique<ValuePictureHelper>(*m_readout));
    // The header gave a size in whole pixels at position zero; this sets the real position and the
    // exact 16.16 size.
    PlaceReadout();
}

void Gauge::UpdateReadoutText()
{
    // A hidden readout is not evaluated; PlaceReadout catches up when it shows it again.
    if (m_readout != nullptr && !m_readout->Invisible) {
        m_readout->Evaluate();
    }
}

void Gauge::PlaceAllTicks()
{
    for (TickLevel& level : m_ticks) {
        LayoutTickLevel(level);
    }
}

void Gauge::LayoutTickLevel(TickLevel& level)
{
    GaugeTickMark& mark = *level.mark;
    const bool drawable = Drawable();
    mark.SetInvisible(!drawable);
    if (!drawable) {
        return;
    }
    const int32_t r = m_radii.tick;
    // Ticks grow inward or outward from the tick radius. With radius 100 and length 10 they run
    // from 90 to 100 inside, or from 100 to 110 outside.
    const int32_t inner = m_ticksInside ? r - level.length : r;
    const int32_t outer = m_ticksInside ? r : r + level.length;
    // The arc's extreme points give the mark's box: e[2] and e[3] left and right, e[0] and e[1]
    // top and bottom. Sines are subtracted because y grows downward. The margin of the longest
    // tick plus the widest line leaves room around the tick ends.
    const int32_t m = m_tickLength + m_tickWidth;
    const auto& e = m_angles.extremes;
    const int32_t x1 = m_cx + Mul(outer, e[2].cosine) - m;
    const int32_t y1 = m_cy - Mul(outer, e[0].sine) - m;
    const int32_t x2 = m_cx + Mul(outer, e[3].cosine) + m;
    const int32_t y2 = m_cy - Mul(outer, e[1].sine) + m;
    SetObjectRect(mark, CGUIRect(x1, y1, x2, y2));
    DeleteBox(m_tickWarning);
    // At most one tick per pixel of width: 200 pixels allow 200 ticks.
    const auto maxCount = static_cast<uint32_t>(Width >> 16);
    const MarkSeries series = ComputeMarkSeries(maxCount, level.step);
    // Cleared before the test, so a series with too many ticks leaves no old lines beside the
    // warning.
    mark.Clear();
    if (!series.fits) {
        BuildTickWarning(true, maxCount);
        return;
    }
    mark.Reserve(series.count);
    int32_t angle = series.firstAngle;
    for (uint32_t i = 0; i < series.count; ++i) {
        int32_t c = 0;
        int32_t s = 0;
        CosSin(angle, c, s);
        // Lines are relative to the mark's own rectangle, so its corner x1, y1 is taken off the
        // dial coordinates.
        mark.AddLine(Mul(inner, c) + m_cx - x1, (m_cy - y1) - Mul(inner, s), Mul(outer, c) + m_cx - x1,
                     (m_cy - y1) - Mul(outer, s));
        angle += series.angleStep;
    }
}

void Gauge::LayoutScaleLabels()
{
    if (!m_labelsShown) {
        return;
    }
    // Deletes the labels from the given index on. The std::min keeps resize from growing the
    // vector with null pointers when more labels are wanted than exist.
    auto dropFrom = [this](std::size_t from) {
        for (std::size_t i = from; i < m_labels.size(); ++i) {
            delete m_labels[i];
        }
        m_labels.resize(std::min(from, m_labels.size()));
    };
    if (!Drawable()) {
        dropFrom(0);
        return;
    }
    // Both sides carry an extra factor of 65536, so this is the width in pixels divided by 5: 200
    // pixels allow 40 labels.
    const auto maxCount = static_cast<uint32_t>(((int64_t{Width} << 16) / (kPixelsPerLabel << 32)));
    DeleteBox(m_labelWarning);
    const float step = StepToRaw(m_current.labelStep);
    const MarkSeries series = ComputeMarkSeries(maxCount, step);
    if (!series.fits) {
        dropFrom(0);
        BuildTickWarning(false, maxCount);
        Invalidate();
        return;
    }
    // Labels beyond the new count go; the remaining ones are reused below with a new rectangle and
    // text.
    dropFrom(series.count);
    m_labels.reserve(series.count);
    // The mode changes for this loop only; after it the raw mode that BuildParts chose is
    // restored.
    m_scaleValue->SetRaw(m_current.Has(GaugeScaleRecord::kDisplayUnits));
    int32_t angle = series.firstAngle;
    double value = series.firstValue;
    Rnd::DrawRenderer* renderer = GetDrawRenderer();
    for (uint32_t i = 0; i < series.count; ++i) {
        int32_t c = 0;
        int32_t s = 0;
        CosSin(angle, c, s);
        const int32_t r = m_radii.label;
        // Adding half a pixel and clearing the fraction rounds the anchor to the nearest whole
        // pixel: 10.5 becomes 11 and 10.25 becomes 10.
        const int32_t ax = static_cast<int32_t>(static_cast<uint32_t>((m_cx + 0x8000) + Mul(r, c)) & 0xFFFF0000u);
        const int32_t ay = static_cast<int32_t>(static_cast<uint32_t>((m_cy - Mul(r, s)) + 0x8000) & 0xFFFF0000u);
        const double shown = ShiftDecimals(m_scaleValue->GetFormatAttribute(), m_current.decimals, value);
        m_scaleValue->GetValue()->SetFromDouble(shown);
        const std::string text = m_scaleValue->GetText();
        int32_t w = 0;
        int32_t h = 0;
        // Without a renderer the size stays 0, so the boxes have no extent until a later layout
        // measures them.
        if (renderer != nullptr) {
            renderer->MeasureText(ToEcString(text), w, h, m_labelStyle.fontId);
        }
        const int32_t half = h >> 1;
        // Labels extend away from the tick ring: outside ones to the right on the right half and
        // to the left on the left half, inside ones the other way round. With ax 100, width 30 and
        // height 10 the box starts at 95 on the far side, else at 75.
        const bool farSide = (!m_labelsInside && c > 0) || (m_labelsInside && c < 0);
        const int32_t x = farSide ? ax - half : ax + half - w;
        const int32_t y = ay - half;
        // Missing labels are appended one at a time, so i is never beyond the end of the vector.
        if (i == m_labels.size()) {
            m_labels.push_back(
                new StaticTextBox(this, m_common.GetTagBinder(), m_labelStyle, x, y, w, h, *m_services.controlStyle));
        } else {
            SetObjectRect(*m_labels[i], CGUIRect(x, y, x + w, y + h));
        }
        m_labels[i]->SetText(text);
        angle += series.angleStep;
        value += static_cast<double>(step);
    }
    m_scaleValue->SetRaw(true);
    Invalidate();
}

void Gauge::BuildTickWarning(bool ticks, uint32_t limit)
{
    // A row is a fifth of the height. The tick warning starts two rows above the hub or readout,
    // whichever is higher, and the label warning one, so both can show at once. With a height of
    // 200 these are 80 and 40 pixels.
    const int32_t c = Height / 5;
    const int32_t y0 = static_cast<int32_t>(static_cast<uint32_t>(m_cy - m_halfHub) & 0xFFFF0000u);
    const int32_t top = (m_readout != nullptr ? std::min(y0, m_readout->YPos) : y0) - (ticks ? 2 * c : c);
    StaticTextBox*& warning = ticks ? m_tickWarning : m_labelWarning;
    DeleteBox(warning);
    warning = new StaticTextBox(this, m_common.GetTagBinder(), m_labelStyle, 5 * kOne, top, Width - 10 * kOne, c,
                                *m_services.controlStyle);
    // A limit of 40 labels gives the text ">40 labels defined!".
    std::string text = ">";
    text += std::to_string(limit);
    text += ticks ? " ticks defined!" : " labels defined!";
    warning->SetText(text);
}

std::vector<std::string> Gauge::LabelTexts() const
{
    std::vector<std::string> texts;
    for (StaticTextBox* label : m_labels) {
        texts.push_back(label->Holder().GetText());
    }
    return texts;
}

std::string Gauge::LabelWarning() const { return m_labelWarning ? m_labelWarning->Holder().GetText() : ""; }
std::string Gauge::TickWarning() const { return m_tickWarning ? m_tickWarning->Holder().GetText() : ""; }

// --- tag changes and drawing ---

void Gauge::OnUpdate(DataModel::DataAbs* changed)
{
    m_common.RefreshCommon(changed);
    const bool boundChanged = (m_maximum.HasValue() && changed == m_maximum->GetData()) ||
                              (m_minimum.HasValue() && changed == m_minimum->GetData());
    // Labels outside the dial compete with it for room, so a bound whose text changes in width, as
    // from 9 to 1000, may need another radius. Relayout then refreshes everything, and the finer
    // updates below are skipped.
    if (m_labelsShown && !m_labelsInside && boundChanged) {
        const int32_t width = m_labelWidth;
        MeasureLabelExtent();
        if (width != m_labelWidth) {
            Relayout();
            return;
        }
    }
    // Without a fit there is no usable centre or radius to update the parts by.
    if (m_layoutFailed) {
        return;
    }
    if (changed == ValueData()) {
        UpdateNeedle();
    }
    // A moved bound shifts every position on the scale, so needle, ticks, arcs and labels all
    // follow. A changed limit moves just the borders between the range arcs, and if it also serves
    // as a bound the first branch has covered it.
    if (boundChanged) {
        UpdateNeedle();
        PlaceAllTicks();
        UpdateRangeArcs();
        LayoutScaleLabels();
    } else if (IsLimitData(changed)) {
        UpdateRangeArcs();
    }
}

bool Gauge::DoDraw()
{
    KitCanvas canvas;
    // The dial's parts are child objects of the composite, so this draws just what the common
    // member holds.
    return m_common.Draw(canvas);
}

bool Gauge::DoPostDraw()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}
