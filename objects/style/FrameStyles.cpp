/*
 * Draws the frame of a screen object and the separator lines inside it, in a look picked by style
 * type. The painters get their rectangle from OwnerRect, read colours from their own copy of the
 * control style, and ask for the pressed look when called rather than storing it. Background and
 * state painters inset their fills by GetBorderWidth, so a change to a border's thickness has to
 * be made there as well as in Draw.
 */
#include "objects/style/FrameStyles.h"
#include "platform/kit/FixedPoint.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIObject.h"

namespace {


// Control style words.
constexpr std::size_t kPressedBorderColour = 2;
constexpr std::size_t kBorderColour = 3;
constexpr std::size_t kSeparatorLight = 5;
constexpr std::size_t kSeparatorDark = 7;
constexpr std::size_t kPressedFillColour = 8;
// Widths are stored in whole units and need Fixed16::kOne as a factor before they reach the
// canvas.
constexpr std::size_t kBorderWidth = 12;
constexpr std::size_t kPressedBorderWidth = 13;
constexpr std::size_t kPlainPressedBorderWidth = 14;

// Needs both the Disabled flag and a state of kind 2; a missing owner or kit object counts as not
// disabled.
bool OwnerDisabledInKind2(const ScreenObjectCommon* owner)
{
    return owner != nullptr && owner->GetOwner() != nullptr && owner->GetOwner()->Disabled && owner->IsStateKind2();
}

// Styles 0 and 3: the renderer's borders, separators in the light and dark colours.
class Frame3D : public FrameStylePainter {
public:
    Frame3D(ScreenObjectCommon* owner, const ControlDefaults& style, bool noPressedLook, bool flat)
        : FrameStylePainter(owner, style, noPressedLook), m_flat(flat) {}

    bool Draw(ObjectCanvas& canvas) override
    {
        int32_t x1, y1, x2, y2;
        OwnerRect(x1, y1, x2, y2);
        canvas.DrawBorder(x1, y1, x2, y2, BorderType());
        return true;
    }
    int32_t GetBorderWidth() const override
    {
        // Type 1 stands for type 0 as well: both are two units wide, so a press does not resize
        // the area inside, while type 2 takes one unit.
        return BorderPadding(m_flat || OwnerDisabledInKind2(GetOwner()) ? 2 : 1);
    }
    int StyleType() const override { return m_flat ? 3 : 0; }

    void DrawVerticalSeparator(ObjectCanvas& canvas, int32_t x, int32_t top, int32_t bottom) override
    {
        // Two one-unit lines side by side give the relief: dark on x, light one unit to its left.
        canvas.DrawLine(x, top, x, bottom, Dark(), Fixed16::kOne);
        canvas.DrawLine(x - Fixed16::kOne, top, x - Fixed16::kOne, bottom, Light(), Fixed16::kOne);
    }
    void DrawDoubleVerticalSeparator(ObjectCanvas& canvas, int32_t x, int32_t top, int32_t bottom) override
    {
        // One dark line at x - 1 is followed by light lines at x and x + 1; the last stops one
        // unit short of the bottom.
        canvas.DrawLine(x - Fixed16::kOne, top, x - Fixed16::kOne, bottom, Dark(), Fixed16::kOne);
        canvas.DrawLine(x, top, x, bottom, Light(), Fixed16::kOne);
        canvas.DrawLine(x + Fixed16::kOne, top, x + Fixed16::kOne, bottom - Fixed16::kOne, Light(), Fixed16::kOne);
    }
    void DrawHorizontalSeparator(ObjectCanvas& canvas, int32_t left, int32_t right, int32_t y) override
    {
        canvas.DrawLine(left, y, right, y, Dark(), Fixed16::kOne);
        canvas.DrawLine(left, y + Fixed16::kOne, right, y + Fixed16::kOne, Light(), Fixed16::kOne);
    }

private:
    bool DisabledLook() const
    {
        const ScreenObjectCommon* owner = GetOwner();
        return OwnerDisabledInKind2(owner) && !owner->GetOwner()->IsCompositeObject();
    }
    int BorderType() const
    {
        // The flat and disabled looks are tested first, so a press changes neither; only then does
        // the pressed look choose type 0 over type 1.
        if (m_flat || DisabledLook()) {
            return 2;
        }
        return IsPressedLook() ? 0 : 1;
    }
    uint32_t Light() const { return ApplyAlpha(StyleWord(kSeparatorLight)); }
    uint32_t Dark() const { return ApplyAlpha(StyleWord(kSeparatorDark)); }

    bool m_flat;
};

// Style 1: a rectangle outline in the border or pressed border colour and width.
class LineBorder final : public FrameStylePainter {
public:
    using FrameStylePainter::FrameStylePainter;

    bool Draw(ObjectCanvas& canvas) override
    {
        const bool pressed = IsPressedLook();
        // The pressed width is a separate style word, so a border of 1 may become 3 on a press; a
        // width of 0 draws nothing even when a colour is set.
        const int32_t w = static_cast<int32_t>(StyleWord(pressed ? kPressedBorderWidth : kBorderWidth));
        if (w == 0) {
            return false;
        }
        int32_t x1, y1, x2, y2;
        OwnerRect(x1, y1, x2, y2);
        canvas.DrawRectFrame(x1, y1, x2, y2, ApplyAlpha(StyleWord(pressed ? kPressedBorderColour : kBorderColour)),
                             w * Fixed16::kOne);
        return true;
    }
    int32_t GetBorderWidth() const override
    {
        // Reads the width by the same pressed test as Draw, so the inset of the fills follows the
        // border as it changes.
        return static_cast<int32_t>(StyleWord(IsPressedLook() ? kPressedBorderWidth : kBorderWidth)) * Fixed16::kOne;
    }
    int StyleType() const override { return 1; }

    void DrawVerticalSeparator(ObjectCanvas& canvas, int32_t x, int32_t top, int32_t bottom) override
    {
        // Separators keep the normal border colour and a width of one unit, pressed or not.
        canvas.DrawLine(x, top, x, bottom, ApplyAlpha(StyleWord(kBorderColour)), Fixed16::kOne);
    }
    void DrawDoubleVerticalSeparator(ObjectCanvas& canvas, int32_t x, int32_t top, int32_t bottom) override
    {
        DrawVerticalSeparator(canvas, x, top, bottom);
    }
    void DrawHorizontalSeparator(ObjectCanvas& canvas, int32_t left, int32_t right, int32_t y) override
    {
        canvas.DrawLine(left, y, right, y, ApplyAlpha(StyleWord(kBorderColour)), Fixed16::kOne);
    }
};

// Style 5 and the default: no border; the default fills with the pressed colour while pressed.
class PlainFrame final : public FrameStylePainter {
public:
    PlainFrame(ScreenObjectCommon* owner, const ControlDefaults& style, bool noPressedLook, bool fillWhenPressed,
               int styleType)
        : FrameStylePainter(owner, style, noPressedLook), m_fillWhenPressed(fillWhenPressed), m_styleType(styleType) {}

    bool Draw(ObjectCanvas& canvas) override
    {
        const ScreenObjectCommon* owner = GetOwner();
        // Fills only if the factory asked for it, while the pressed look is on and the owner
        // reports its page items as transparent.
        if (!m_fillWhenPressed || owner == nullptr || !IsPressedLook() || !owner->PageItemsTransparent()) {
            return false;
        }
        int32_t x1, y1, x2, y2;
        OwnerRect(x1, y1, x2, y2);
        // This fill skips ApplyAlpha, so the style colour keeps its own alpha.
        canvas.FillRect(x1, y1, x2, y2, StyleWord(kPressedFillColour));
        return true;
    }
    int32_t GetBorderWidth() const override
    {
        // No border is drawn for this width; it only insets the fills while pressed. When the word
        // is 0, PressedAlphaScope sees a pressed frame without border and lowers the alpha to 160.
        return IsPressedLook() ? static_cast<int32_t>(StyleWord(kPlainPressedBorderWidth)) * Fixed16::kOne : 0;
    }
    int StyleType() const override { return m_styleType; }

    void DrawVerticalSeparator(ObjectCanvas&, int32_t, int32_t, int32_t) override {}
    void DrawDoubleVerticalSeparator(ObjectCanvas&, int32_t, int32_t, int32_t) override {}
    void DrawHorizontalSeparator(ObjectCanvas&, int32_t, int32_t, int32_t) override {}

private:
    bool m_fillWhenPressed;
    int m_styleType;
};

} // namespace

void FrameStylePainter::OwnerRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
{
    const ScreenObjectCommon* owner = GetOwner();
    const CGUIObject* kit = owner != nullptr ? owner->GetOwner() : nullptr;
    // Without a kit object all four edges become 0, so callers always receive set values.
    if (kit == nullptr) {
        x1 = y1 = x2 = y2 = 0;
        return;
    }
    const CGUIRect r = kit->GetAbsRect();
    x1 = r.GetX1();
    y1 = r.GetY1();
    x2 = r.GetX2();
    y2 = r.GetY2();
}

std::unique_ptr<FrameStylePainter> FrameStyleFactory::Create(ScreenObjectCommon* owner, const ControlDefaults& style,
                                                             uint8_t styleType, bool noPressedLook)
{
    switch (styleType) {
    case 0:
        return std::make_unique<Frame3D>(owner, style, noPressedLook, false);
    case 1:
        return std::make_unique<LineBorder>(owner, style, noPressedLook);
    case 3:
        return std::make_unique<Frame3D>(owner, style, noPressedLook, true);
    case 5:
        return std::make_unique<PlainFrame>(owner, style, noPressedLook, false, 5);
    default:
        // An unlisted type such as 2 or 7 also ends here, and the painter keeps that number for
        // StyleType.
        return std::make_unique<PlainFrame>(owner, style, noPressedLook, true, styleType);
    }
}
