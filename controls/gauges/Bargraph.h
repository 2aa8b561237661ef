#pragma once
// A bar graph (type id 1006): one numeric tag as a filled bar that runs from an origin value to
// the tag's value on a linear mapping between a minimum and a maximum (each a constant or a tag),
// coloured and blinking by where the value lies against the tag's high and low limits, with an
// optional tick scale beside it. Bargraph<T> holds what depends on the tag's value type; the four
// strategies (BargraphStrategies.h) what depends on direction and scale position. The layout is
// recomputed at every draw from the current values; drawing allocates nothing and stays inside
// the object's rectangle. GUI thread only.

#include "controls/gauges/BargraphStrategies.h"
#include "controls/gauges/GaugeRecords.h"
#include "objects/actions/ClickableObjectBase.h"
#include "tags/ConstDynamic.h"
#include "tags/NumericValue.h"

#include <cstdint>
#include <memory>

class BargraphBase;

// The bar graph's common member: a tag change reaches the bar graph, a shown page its blinking.
class BargraphCommon final : public ScreenObjectCommonTagRef {
public:
    BargraphCommon(BargraphBase& owner, CGUIObject* kit, TagBinderAbs* binder, DisplayableValue* holder,
                   bool touchable, bool longClick, bool doubleClick);
    void Refresh(DataModel::DataAbs* changed) override;
    void ShowPage(uint32_t page) override;
    // The inherited reaction, for the bar graph's own refresh.
    void RefreshInherited(DataModel::DataAbs* changed) { ScreenObjectCommonTagRef::Refresh(changed); }

private:
    BargraphBase& m_bar;
};

class BargraphBase : public ClickableObjectBase {
public:
    ~BargraphBase() override;

    // The blink flag of the value's current range.
    virtual bool ShouldBlink() const = 0;
    // The resolved bar colour of the value's current range.
    virtual uint32_t GetRangeColour() const = 0;
    // Computes the bar rectangle and places the origin line.
    virtual void UpdateLayout() = 0;
    // The reaction to a changed bound tag.
    virtual void OnTagChanged(DataModel::DataAbs* changed) = 0;

    bool DoDraw() override;
    // Background, scale and bar on the canvas (DoDraw's body).
    void DrawOn(BarCanvas& canvas);
    // Adds the object to the blink set while its range blinks, else removes it.
    void UpdateBlinking();

    void Install(std::unique_ptr<BargraphOriginLine> originLine, std::unique_ptr<BargraphDirection> direction,
                 std::unique_ptr<BargraphBand> band, std::unique_ptr<BargraphScale> scale);

    const CGUIRect& BarRect() const { return m_bar; }
    bool DrawsOriginLine() const { return m_drawOriginLine; }
    const BargraphOriginLine* OriginLine() const { return m_originLine.get(); }
    // The object's absolute rectangle and that less the frame width.
    CGUIRect OuterRect() const;
    CGUIRect InnerRect() const;

protected:
    BargraphBase(CGUICompositeObject* parent, TagBinderAbs* binder, const ObjectHeader& header,
                 DisplayableValue* tagRef, const BargraphRecord& record, const ControlDefaults& style);

    // Places the bar from the four numbers (already as doubles) of the layout.
    void PlaceBar(double minimum, double maximum, double origin, double value, bool originDiffers);
    uint32_t ColourOfRange(int range) const;
    bool BlinkOfRange(int range) const;

private:
    void DrawBackground(BarCanvas& canvas);
    int32_t FrameWidth() const;

    bool m_blinkAbove;
    bool m_blinkWithin;
    bool m_blinkBelow;
    uint32_t m_background;
    uint32_t m_colourWithin;
    uint32_t m_colourBelow;
    uint32_t m_colourAbove;
    uint8_t m_direction;
    uint8_t m_scalePosition;
    CGUIRect m_bar{0, 0, 0, 0};
    bool m_drawOriginLine = true;
    std::unique_ptr<BargraphOriginLine> m_originLine;
    std::unique_ptr<BargraphBand> m_band;
    std::unique_ptr<BargraphDirection> m_directionPart;
    std::unique_ptr<BargraphScale> m_scale;
};

// Where a value lies against its tag's limits.
enum BargraphRange { kBargraphAbove = 0, kBargraphWithin = 1, kBargraphBelow = 2 };

template <class T>
class Bargraph final : public BargraphBase {
public:
    // The factory calls it and installs the strategies; the tag reference's value must be a
    // numeric tag of type T.
    Bargraph(CGUICompositeObject* parent, TagBinderAbs* binder, const ObjectHeader& header, DisplayableValue* tagRef,
             const BargraphRecord& record, const ControlDefaults& style);
    ~Bargraph() override;

    bool ShouldBlink() const override;
    uint32_t GetRangeColour() const override;
    void UpdateLayout() override;
    void OnTagChanged(DataModel::DataAbs* changed) override;

    BargraphRange Range() const;

private:
    void TakeTagLimits();
    void SetOperand(ConstDynamic& operand, bool& bound, const BargraphOperand& field);
    void SetConstant(ConstDynamic& operand, double floating, int64_t integer, bool isUnsigned);
    // A constant of the tag's own type, widened by its signedness.
    void SetConstantOf(ConstDynamic& operand, T value);
    double Read(const ConstDynamic& operand) const;
    bool Differs(const ConstDynamic& a, const ConstDynamic& b) const;
    void Release();

    NumericValueBase<T>* m_value;
    ConstDynamic m_minimum;
    ConstDynamic m_maximum;
    ConstDynamic m_origin;
    bool m_minimumBound = false;
    bool m_maximumBound = false;
    bool m_originBound = false;
    TagValue* m_highTag = nullptr;
    TagValue* m_lowTag = nullptr;
};

extern template class Bargraph<int8_t>;
extern template class Bargraph<int16_t>;
extern template class Bargraph<int32_t>;
extern template class Bargraph<int64_t>;
extern template class Bargraph<uint8_t>;
extern template class Bargraph<uint16_t>;
extern template class Bargraph<uint32_t>;
extern template class Bargraph<uint64_t>;
extern template class Bargraph<float>;
extern template class Bargraph<double>;
