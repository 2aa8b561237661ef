/*
 * Decides whether a painter shows the pressed look and which alpha its colours get. The look is
 * not cached: it comes from the owner's click modes, its selection and the kit's event handler at
 * each call. PressedAlphaScope changes the alpha for one draw only.
 */
#include "objects/style/ObjectPainter.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/style/FrameStyles.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUIObject.h"

bool ObjectPainter::IsPressedLook() const
{
    if (m_owner == nullptr || m_noPressedLook || m_pressedLookSuppressed) {
        return false;
    }
    const CGUIObject* kit = m_owner->GetOwner();
    if (kit != nullptr && kit->Disabled) {
        return false;
    }
    if (m_owner->IsLongClickMode()) {
        return m_owner->IsLongClickActive();
    }
    if (m_owner->IsDoubleClickMode()) {
        return m_owner->IsDoubleClickActive();
    }
    return (kit != nullptr && CGUIEventHandler::GetInstance().GetPressedObject() == kit) || m_owner->IsSelected();
}

uint32_t ObjectPainter::ApplyAlpha(uint32_t c) const
{
    if ((c >> 24) == 0) {
        return c;
    }
    // The colour's own alpha is replaced, not multiplied: 0x80112233 at alpha 160 becomes
    // 0xA0112233.
    return (c & 0x00FFFFFFu) | (static_cast<uint32_t>(m_alpha) << 24);
}

PressedAlphaScope::PressedAlphaScope(ObjectPainter& painter) : m_painter(painter), m_previous(painter.GetAlpha())
{
    const ScreenObjectCommon* owner = painter.GetOwner();
    const FrameStylePainter* frame = owner != nullptr ? owner->GetFrameStyle() : nullptr;
    // Asks the frame for the pressed look, not the painter being drawn.
    if (frame != nullptr && frame->GetBorderWidth() == 0 && frame->IsPressedLook()) {
        painter.SetAlpha(160);
    }
}

PressedAlphaScope::~PressedAlphaScope() { m_painter.SetAlpha(m_previous); }
