/*
 * Fills its rectangle with a colour that may depend on tags, then draws the common parts, and
 * leaves the decorations to the post-draw step. Once adopted by a container as a page, it answers
 * a tag change by asking that container to check which pages are hidden.
 */
#include "objects/containers/BackgroundComposite.h"

#include "objects/containers/SubScreenContainer.h"
#include "objects/core/ScreenServices.h"
#include "objects/style/ObjectCanvas.h"

BackgroundComposite::BackgroundComposite(CGUICompositeObject* parent, TagBinderAbs* owner, int32_t x, int32_t y,
                                         int32_t width, int32_t height, uint32_t colour)
    : CompositeScreenObjectBase(parent, CGUIRect::FromSize(x, y, width, height)), m_colour(colour),
      m_common(this, owner)
{
    // A colour such as 0x00FF0000 has a zero top byte and lets touches through; 0xFFFF0000 takes
    // them.
    NotHitTestable = IsTransparent() ? 1 : 0;
    m_common.SetReaction([this](DataModel::DataAbs* changed) { OnTagChanged(changed); });
}

// Drops the reaction, which captures this object, before the members are destroyed.
BackgroundComposite::~BackgroundComposite() { m_common.Detach(); }

void BackgroundComposite::MakePageOf(SubScreenContainer& container)
{
    m_container = &container;
    m_common.SetGeometryEnabled(false);
}

void BackgroundComposite::OnTagChanged(DataModel::DataAbs*)
{
    if (m_container != nullptr) {
        m_container->EvaluatePageVisibility(false);
    }
}

bool BackgroundComposite::DoDraw()
{
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    KitCanvas canvas;
    const uint32_t colour = m_common.ResolveColour(m_colour);
    if ((colour >> 24) != 0) {
        const CGUIRect area = GetAbsRect();
        canvas.FillRect(area.x1, area.y1, area.x2, area.y2, colour);
    }
    m_common.Draw(canvas);
    return true;
}

bool BackgroundComposite::DoPostDraw()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}
