/*
 * Draws a bar from an origin to the current value between a minimum and a maximum, coloured and
 * blinking by the range the value is in. The untyped base does the geometry and painting and
 * leaves direction, band, scale and origin line to installed parts; the template reads the
 * operands in the number class that fits the tag's type. A tag change arrives through the common
 * member, may update the blinking, and invalidates the object; the layout is worked out afresh
 * while drawing. Coordinates are 16.16 fixed point.
 */
#include "controls/gauges/Bargraph.h"

#include "objects/core/ScreenServices.h"
#include "objects/shapes/ShapeCanvas.h"
#include "objects/style/FrameStyles.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "utility/Logging.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

using namespace BargraphLayout;

namespace {

// How far a bar may reach past its inner rectangle before it is cut: far enough to stay hidden
// behind the clip, near enough for every offset to fit in 16.16.
constexpr double kBarOverreachPixels = 4.0;

// The offset of a number from the start edge, whole pixels in 16.16.
int32_t BarOffset(double fromMinimum, double scale, double length)
{
    // The scaled number is rounded to the nearest whole pixel: 2.6 becomes 170393 in 16.16, plus
    // 0x8000 is 203161, and clearing the low 16 bits leaves 196608, which is 3 pixels. Negative
    // offsets round the same way: -1.4 gives -58982, then -65536, which is -1 pixel.
    double pixels = fromMinimum * scale;
    // The clamp would let a NaN through, and converting one to an integer is undefined; it is put
    // at the start edge instead.
    if (std::isnan(pixels)) {
        pixels = 0.0;
    }
    pixels = std::clamp(pixels, -kBarOverreachPixels, length + kBarOverreachPixels);
    // Even the largest object's offset fits once clamped; the sum is taken in 64 bits all the same.
    const auto t = static_cast<int64_t>(std::clamp(-pixels * 65536.0, -2147483648.0, 2147483647.0));
    return static_cast<int32_t>(std::clamp<int64_t>(0x8000 - t, INT32_MIN, INT32_MAX) & ~int64_t{0xFFFF});
}

// The strategies draw on the shape canvas: lines are one-pixel rectangles.
class ShapeBarCanvas final : public BarCanvas {
public:
    explicit ShapeBarCanvas(ShapeCanvas& canvas) : m_canvas(canvas) {}
    void FillRect(const CGUIRect& rect, uint32_t colour) override { m_canvas.FillRect(rect, colour); }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) override
    {
        // The flat side gets one pixel; along the line the larger coordinate is not included, so a
        // horizontal line from 0 to 10 pixels fills ten pixels by one.
        const int32_t right = std::max(x1, x2) + (x1 == x2 ? kPixel : 0);
        const int32_t bottom = std::max(y1, y2) + (y1 == y2 ? kPixel : 0);
        m_canvas.FillRect(CGUIRect(std::min(x1, x2), std::min(y1, y2), right, bottom), colour);
    }

private:
    ShapeCanvas& m_canvas;
};

void LogUnknownOperandTag(uint32_t id)
{
    if (IsLogLineEnabled(lq::Logger::Log::Error, "SerializedItems")) {
        LogLine(lq::Logger::Log::Error, "SerializedItems")
            << "Bargraph: tag " << id << " of a limit does not exist; the constant 0 is used\n";
    }
}

} // namespace

// --- common member ---

BargraphCommon::BargraphCommon(BargraphBase& owner, CGUIObject* kit, TagBinderAbs* binder, DisplayableValue* holder,
                               bool touchable, bool longClick, bool doubleClick)
    : ScreenObjectCommonTagRef(kit, binder, holder, touchable, longClick, doubleClick), m_bar(owner)
{
}

void BargraphCommon::Refresh(DataModel::DataAbs* changed) { m_bar.OnTagChanged(changed); }

void BargraphCommon::ShowPage(uint32_t page)
{
    ScreenObjectCommonTagRef::ShowPage(page);
    // Worked out again here, since a page change need not come with a tag change.
    m_bar.UpdateBlinking();
}

// --- base ---

BargraphBase::BargraphBase(CGUICompositeObject* parent, TagBinderAbs* binder, const ObjectHeader& header,
                           DisplayableValue* tagRef, const BargraphRecord& record, const ControlDefaults& style)
    : ClickableObjectBase(parent, binder, header, tagRef,
                          [this](CGUIObject* kit, TagBinderAbs* b, DisplayableValue* holder, bool touchable,
                                 bool longClick, bool doubleClick) {
                              // The bargraph's own members do not exist yet while the base is
                              // being constructed, so the common member stores the reference
                              // without using it.
                              return std::make_unique<BargraphCommon>(*this, kit, b, holder, touchable, longClick,
                                                                      doubleClick);
                          }),
      m_blinkAbove((record.blinkFlags & BargraphRecord::kBlinkAbove) != 0),
      m_blinkWithin((record.blinkFlags & BargraphRecord::kBlinkWithin) != 0),
      m_blinkBelow((record.blinkFlags & BargraphRecord::kBlinkBelow) != 0),
      m_background(record.backgroundColour),
      m_colourWithin(record.colourWithin),
      m_colourBelow(record.colourBelow),
      m_colourAbove(record.colourAbove),
      m_direction(record.direction),
      m_scalePosition(record.scalePosition)
{
    Common().SetFramePainter(FrameStyleFactory::Create(&Common(), style, header.frameStyle, false));
}

BargraphBase::~BargraphBase() = default;

// Takes ownership of the four parts. PlaceBar and DrawOn use them without a null check, so they
// have to be given before the first draw.
void BargraphBase::Install(std::unique_ptr<BargraphOriginLine> originLine,
                           std::unique_ptr<BargraphDirection> direction, std::unique_ptr<BargraphBand> band,
                           std::unique_ptr<BargraphScale> scale)
{
    m_originLine = std::move(originLine);
    m_directionPart = std::move(direction);
    m_band = std::move(band);
    m_scale = std::move(scale);
}

int32_t BargraphBase::FrameWidth() const
{
    const FrameStylePainter* frame = Common().GetFrameStyle();
    return frame != nullptr ? frame->GetBorderWidth() : 0;
}

CGUIRect BargraphBase::OuterRect() const
{
    const CGUIRect absolute = GetAbsRect();
    return CGUIRect(absolute.x1, absolute.y1, absolute.x1 + Width, absolute.y1 + Height);
}

CGUIRect BargraphBase::InnerRect() const
{
    const CGUIRect r = OuterRect();
    const int32_t f = FrameWidth();
    return CGUIRect(r.x1 + f, r.y1 + f, r.x2 - f, r.y2 - f);
}

uint32_t BargraphBase::ColourOfRange(int range) const
{
    // A range that is neither above nor below counts as within, as in BlinkOfRange, so colour and
    // blinking agree.
    const uint32_t colour = range == kBargraphAbove ? m_colourAbove
                            : range == kBargraphBelow ? m_colourBelow
                                                      : m_colourWithin;
    return Common().ResolveColour(colour);
}

bool BargraphBase::BlinkOfRange(int range) const
{
    return range == kBargraphAbove ? m_blinkAbove : range == kBargraphBelow ? m_blinkBelow : m_blinkWithin;
}

// Maps origin and value to offsets from the minimum. With limits 0 and 200 on 100 pixels the scale
// is 0.5, so an origin of 0 and a value of 50 give 0 and 25 pixels.
void BargraphBase::PlaceBar(double minimum, double maximum, double origin, double value, bool originDiffers)
{
    const CGUIRect inner = InnerRect();
    const bool vertical = m_direction < 2;
    const int32_t extent = vertical ? inner.y2 - inner.y1 : inner.x2 - inner.x1;
    const double length = static_cast<double>(static_cast<float>(extent) * (1.0f / 65536.0f));
    double range = maximum - minimum;
    // Two finite limits can lie too far apart for a double, such as -1.5e308 and 1.5e308. Scaling
    // the four numbers by 0.1 makes the range 3e307 and keeps the proportions.
    if (std::isinf(range)) {
        minimum *= 0.1;
        origin *= 0.1;
        value *= 0.1;
        maximum *= 0.1;
        range = maximum - minimum;
    }
    // Equal limits would divide by zero; with 1 instead, a value 1 above the minimum fills the
    // length.
    if (range == 0.0) {
        range = 1.0;
    }
    // A minimum above the maximum turns the scale negative: from 100 down to 0 on 100 pixels it is
    // -1, and a value of 25 gives -75 * -1 = 75 pixels.
    const double scale = length / range;
    const int32_t originOffset = BarOffset(origin - minimum, scale, length);
    const int32_t valueOffset = BarOffset(value - minimum, scale, length);
    m_drawOriginLine = originDiffers;
    m_band->Place(m_bar, inner);
    m_directionPart->Place(m_bar, inner, originOffset, valueOffset);
    // Placed last, because it is given the bar rectangle that the band and the direction have
    // worked on.
    m_originLine->Place(m_bar, originOffset < valueOffset);
}

void BargraphBase::DrawBackground(BarCanvas& canvas)
{
    const uint32_t colour =
        Common().IsStateKind1() ? static_cast<uint32_t>(Common().CurrentStateValue()) : m_background;
    canvas.FillRect(OuterRect(), colour);
}

void BargraphBase::DrawOn(BarCanvas& canvas)
{
    DrawBackground(canvas);
    const CGUIRect r = OuterRect();
    const int32_t f = FrameWidth();
    // The far edges are one pixel short, so they name the last pixel inside the frame and not the
    // one past it.
    m_scale->Draw(canvas, CGUIRect(r.x1 + f, r.y1 + f, r.x2 - f - kPixel, r.y2 - f - kPixel));
    // In the on phase a blinking bar is left out together with its origin line; background and
    // scale stay.
    if (ScreenServicesSlot::Get().GetBlinkSet().IsPhaseOn() && ShouldBlink()) {
        return;
    }
    // Sets m_bar and the origin line flag used right below, so a tag change needs no layout step
    // of its own.
    UpdateLayout();
    canvas.FillRect(m_bar, GetRangeColour());
    if (m_drawOriginLine) {
        m_originLine->Draw(canvas);
    }
}

bool BargraphBase::DoDraw()
{
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    {
        // A bar past its minimum or maximum is cut at the object's edge.
        ShapeCanvas shapes;
        // Every part is an axis-parallel rectangle: the wrapper's own fill draws it exactly and
        // without making a render shape for each.
        shapes.SetKitMode(true);
        shapes.IntersectClip(OuterRect());
        ShapeBarCanvas canvas(shapes);
        DrawOn(canvas);
    }
    KitCanvas items;
    // The common member draws after the bar and so on top of it.
    Common().Draw(items);
    return true;
}

void BargraphBase::UpdateBlinking()
{
    BlinkSetAbs& blink = ScreenServicesSlot::Get().GetBlinkSet();
    // Follows from the current range alone, with no remembered state, so this must run after a
    // change of the value or of its high or low limit.
    if (ShouldBlink()) {
        blink.Add(this);
    } else {
        blink.Remove(this);
    }
}

// --- typed ---

namespace {

template <class T>
constexpr bool kBarFloating = std::is_floating_point_v<T>;
// Among the instantiated integer types, uint64_t is the one that can exceed int64_t; smaller
// unsigned types go the signed way, 4294967295 included.
template <class T>
constexpr bool kBarUnsigned64 = std::is_same_v<T, uint64_t>;

} // namespace

template <class T>
Bargraph<T>::Bargraph(CGUICompositeObject* parent, TagBinderAbs* binder, const ObjectHeader& header,
                      DisplayableValue* tagRef, const BargraphRecord& record, const ControlDefaults& style)
    : BargraphBase(parent, binder, header, tagRef, record, style),
      m_value(dynamic_cast<NumericValueBase<T>*>(tagRef->GetValue()))
{
    m_minimum = ConstDynamic::BorrowedFrom(nullptr);
    m_maximum = ConstDynamic::BorrowedFrom(nullptr);
    m_origin = ConstDynamic::BorrowedFrom(nullptr);
    try {
        // This choice covers minimum, maximum and origin; the high and low limits below come from
        // the tag in both cases.
        if (record.useTagLimits) {
            TakeTagLimits();
        } else {
            SetOperand(m_minimum, m_minimumBound, record.minimum);
            SetOperand(m_maximum, m_maximumBound, record.maximum);
            SetOperand(m_origin, m_originBound, record.base);
        }
        const auto& limits = m_value->GetLimits();
        // A constant limit needs no binding; a linked one is bound so that its change reaches
        // OnTagChanged.
        if (limits[NumericValueBase<T>::SlotHighLimit].isTag) {
            m_highTag = Common().BindTag(limits[NumericValueBase<T>::SlotHighLimit].linked);
        }
        if (limits[NumericValueBase<T>::SlotLowLimit].isTag) {
            m_lowTag = Common().BindTag(limits[NumericValueBase<T>::SlotLowLimit].linked);
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so bindings made so far are
        // undone here, while the common member still exists.
        Release();
        throw;
    }
}

template <class T>
Bargraph<T>::~Bargraph()
{
    Release();
}

template <class T>
void Bargraph<T>::Release()
{
    // Unbinding reads the tag from the operand, so it comes before the Reset calls. The flags are
    // set where a binding succeeded, so a tag that was merely borrowed is not unbound.
    if (m_minimumBound) {
        Common().UnbindTag(m_minimum.Get());
    }
    if (m_maximumBound) {
        Common().UnbindTag(m_maximum.Get());
    }
    if (m_originBound) {
        Common().UnbindTag(m_origin.Get());
    }
    m_minimumBound = m_maximumBound = m_originBound = false;
    Common().UnbindTag(m_highTag);
    Common().UnbindTag(m_lowTag);
    m_highTag = m_lowTag = nullptr;
    m_origin.Reset();
    m_maximum.Reset();
    m_minimum.Reset();
}

template <class T>
void Bargraph<T>::SetConstant(ConstDynamic& operand, double floating, int64_t integer, bool isUnsigned)
{
    if constexpr (kBarFloating<T>) {
        operand.SetConstantDouble(0.0);
        operand->SetFromDouble(floating);
    } else if constexpr (kBarUnsigned64<T>) {
        operand.SetConstantU64(0);
        // The integer carries the bit pattern: 18446744073709551615 arrives as -1, and isUnsigned
        // turns it back.
        isUnsigned ? operand->SetFromUInt64(static_cast<uint64_t>(integer)) : operand->SetFromInt64(integer);
    } else {
        operand.SetConstantS64(0);
        isUnsigned ? operand->SetFromUInt64(static_cast<uint64_t>(integer)) : operand->SetFromInt64(integer);
    }
}

template <class T>
void Bargraph<T>::SetConstantOf(ConstDynamic& operand, T value)
{
    if constexpr (kBarFloating<T>) {
        SetConstant(operand, static_cast<double>(value), 0, false);
    } else if constexpr (std::is_unsigned_v<T>) {
        SetConstant(operand, 0.0, static_cast<int64_t>(static_cast<uint64_t>(value)), true);
    } else {
        SetConstant(operand, 0.0, static_cast<int64_t>(value), false);
    }
}

template <class T>
void Bargraph<T>::TakeTagLimits()
{
    const auto& limits = m_value->GetLimits();
    auto take = [this](ConstDynamic& operand, bool& bound, const TagLimit<T>& limit) {
        if (limit.isTag && limit.linked != nullptr) {
            operand = ConstDynamic::BorrowedFrom(limit.linked);
            // If the binding fails, the operand still reads the tag, but Release leaves it alone.
            bound = Common().BindTag(limit.linked) != nullptr;
            return;
        }
        // A limit marked as a tag but linked to nothing becomes 0.
        SetConstantOf(operand, limit.isTag ? T{} : limit.constant);
    };
    take(m_minimum, m_minimumBound, limits[NumericValueBase<T>::SlotMinimum]);
    take(m_maximum, m_maximumBound, limits[NumericValueBase<T>::SlotMaximum]);
    // The initial value is copied as a constant, so m_originBound stays false.
    SetConstantOf(m_origin, m_value->GetInitialValue());
}

template <class T>
void Bargraph<T>::SetOperand(ConstDynamic& operand, bool& bound, const BargraphOperand& field)
{
    if (field.isTag) {
        TagValue* tag = TagRegistry::Instance().Find(field.tagId);
        // A tag that is not numeric is treated like a missing one, since the layout reads numbers.
        if (tag != nullptr && tag->IsNumeric()) {
            operand = ConstDynamic::BorrowedFrom(tag);
            bound = Common().BindTag(tag) != nullptr;
            return;
        }
        // An unknown tag would leave the layout nothing to read: the limit becomes 0.
        LogUnknownOperandTag(field.tagId);
        SetConstant(operand, 0.0, 0, false);
        return;
    }
    SetConstant(operand, field.DoubleConstant(), field.SignedConstant(), field.isUnsigned);
}

template <class T>
double Bargraph<T>::Read(const ConstDynamic& operand) const
{
    const TagValue* value = operand.Get();
    if (value == nullptr) {
        return 0.0;
    }
    if constexpr (kBarFloating<T>) {
        return value->AsDouble();
    } else if constexpr (kBarUnsigned64<T>) {
        return static_cast<double>(value->AsUInt64());
    } else {
        // A double holds whole numbers exactly up to 2^53, close enough for pixels; exact
        // comparison is left to Differs.
        return static_cast<double>(value->AsInt64());
    }
}

// Compares in the type's own number class and not through Read: 9007199254740992 and
// 9007199254740993 are different integers but the same double.
template <class T>
bool Bargraph<T>::Differs(const ConstDynamic& a, const ConstDynamic& b) const
{
    const TagValue* x = a.Get();
    const TagValue* y = b.Get();
    if (x == nullptr || y == nullptr) {
        return x != y;
    }
    if constexpr (kBarFloating<T>) {
        return x->AsDouble() != y->AsDouble();
    } else if constexpr (kBarUnsigned64<T>) {
        return x->AsUInt64() != y->AsUInt64();
    } else {
        return x->AsInt64() != y->AsInt64();
    }
}

template <class T>
BargraphRange Bargraph<T>::Range() const
{
    const T value = m_value->GetValue();
    // A value equal to a limit is within: with a high limit of 80, 80 is within and 81 is above.
    // Above is tested first and wins if the limits cross. A NaN fails both tests and counts as
    // within.
    if (value > m_value->GetHighLimit()) {
        return kBargraphAbove;
    }
    if (value < m_value->GetLowLimit()) {
        return kBargraphBelow;
    }
    return kBargraphWithin;
}

template <class T>
bool Bargraph<T>::ShouldBlink() const
{
    return BlinkOfRange(Range());
}

template <class T>
uint32_t Bargraph<T>::GetRangeColour() const
{
    return ColourOfRange(Range());
}

template <class T>
void Bargraph<T>::UpdateLayout()
{
    // The line is left out where the origin coincides with an end: with limits 0 and 100, an
    // origin of 50 gets one, an origin of 0 does not.
    const bool differs = Differs(m_origin, m_minimum) && Differs(m_origin, m_maximum);
    PlaceBar(Read(m_minimum), Read(m_maximum), Read(m_origin), m_value->AsDouble(), differs);
}

template <class T>
void Bargraph<T>::OnTagChanged(DataModel::DataAbs* changed)
{
    auto& common = static_cast<BargraphCommon&>(Common());
    // Not Refresh, which would call this method again without end.
    common.RefreshInherited(changed);
    // The range depends on the value and its two limits. A change of minimum, maximum or origin
    // moves the bar but not the blinking, so the Invalidate below is enough for it.
    const bool relevant = changed == m_value->GetData() ||
                          (m_lowTag != nullptr && changed == m_lowTag->GetData()) ||
                          (m_highTag != nullptr && changed == m_highTag->GetData());
    if (relevant) {
        UpdateBlinking();
    }
    Invalidate();
}

// The template bodies are in this source file, so the types in use must be instantiated here; a
// Bargraph of another type would not link.
template class Bargraph<int8_t>;
template class Bargraph<int16_t>;
template class Bargraph<int32_t>;
template class Bargraph<int64_t>;
template class Bargraph<uint8_t>;
template class Bargraph<uint16_t>;
template class Bargraph<uint32_t>;
template class Bargraph<uint64_t>;
template class Bargraph<float>;
template class Bargraph<double>;
