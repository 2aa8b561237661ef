/*
 * Gives the picture kinds their common geometry, background fill and clipped drawing. OwnerObject
 * leads from the bound item to the kit object, and OwnerArea and DrawingArea build on it, so a
 * missing owner ends in a default rectangle or a skipped call. Derived classes pass the resulting
 * area on to DrawBackground and BlitClipped.
 */
#include "objects/pictures/PictureElement.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenServices.h"
#include "objects/pictures/PictureImages.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIObject.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"

PictureElement::PictureElement(ScreenObjectCommon* owner, const PictureStyle& style, FrameStylePainter* frame,
                               uint8_t kind, PictureImagesAbs& images, ConfigAbs* context)
    : BoundItem(owner, false), m_style(style), m_frame(frame), m_images(images), m_context(context), m_kind(kind)
{
}

PictureElement::~PictureElement()
{
    // No tick may arrive once the element is gone.
    StopAnimationTimer();
}

int32_t PictureElement::ImageWidth(int32_t image) const
{
    return m_images.ImageWidth(image);
}

int32_t PictureElement::ImageHeight(int32_t image) const
{
    return m_images.ImageHeight(image);
}

CGUIObject* PictureElement::OwnerObject() const
{
    const ScreenObjectCommon* owner = GetOwner();
    return owner != nullptr ? owner->GetOwner() : nullptr;
}

CGUIRect PictureElement::OwnerArea() const
{
    const CGUIObject* object = OwnerObject();
    return object != nullptr ? object->GetAbsRect() : CGUIRect();
}

CGUIRect PictureElement::DrawingArea() const
{
    CGUIRect area = OwnerArea();
    const int32_t border = m_frame != nullptr ? m_frame->GetBorderWidth() : 0;
    area = CGUIRect(area.x1 + border, area.y1 + border, area.x2 - border, area.y2 - border);
    // With a border of 3, x from 10 to 100 becomes 13 to 97, but 10 to 14 would become 13 to 11
    // and is marked invalid.
    if (area.x2 < area.x1 || area.y2 < area.y1) {
        area.SetInvalid();
    }
    return area;
}

bool PictureElement::DrawBackground(ObjectCanvas& canvas, const CGUIRect& area, bool blinkAware)
{
    if (m_style.Has(PictureStyle::kNoBackground) || !area.IsValid()) {
        return false;
    }
    const ScreenObjectCommon* owner = GetOwner();
    uint32_t colour = m_style.background;
    // A state colour of the owner goes before the style's colours and does not blink.
    if (owner != nullptr && owner->IsStateKind1()) {
        colour = static_cast<uint32_t>(owner->CurrentStateValue());
    } else if (blinkAware && m_style.Has(PictureStyle::kBackgroundBlinks) &&
               ScreenServicesSlot::Get().GetBlinkSet().IsPhaseOn()) {
        colour = m_style.backgroundOff;
    }
    // The top byte only decides whether to fill at all and is then replaced by the element's
    // alpha: 0x80112233 at alpha 255 is drawn as 0xFF112233.
    if ((colour >> 24) == 0) {
        return false;
    }
    colour = (colour & 0x00FFFFFFu) | (uint32_t{GetAlpha()} << 24);
    canvas.FillRect(area.x1, area.y1, area.x2, area.y2, colour);
    return true;
}

void PictureElement::BlitClipped(int32_t image, const CGUIRect& area, const CGUIRect* source, const CGUIRect& target,
                                 bool stretch)
{
    Rnd::DrawRenderer* draw = GetDrawRenderer();
    if (draw == nullptr) {
        return;
    }
    // Has to exist before GetAlpha is called below and lasts until the function returns.
    const PressedAlphaScope pressed(*this);
    CGUIRect saved;
    // The area narrows the clip already set instead of replacing it. The saved clip is put back at
    // the end, or later drawing would stay cut to this area.
    draw->IntersectClipRect(area, saved);
    if (source != nullptr) {
        draw->BlitImagePart(image, *source, target, GetAlpha());
    } else {
        draw->BlitImageInRect(image, target, stretch, GetAlpha());
    }
    draw->SetClipRect(saved);
}

void PictureElement::InvalidateOwner()
{
    if (CGUIObject* object = OwnerObject()) {
        object->Invalidate();
    }
}

bool PictureElement::OwnerInvisible() const
{
    const CGUIObject* object = OwnerObject();
    // No owner counts as invisible, so callers skip the redraw.
    return object == nullptr || object->Invisible;
}
