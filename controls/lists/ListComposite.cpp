/*
 * Routes tag changes and screen notices from the common member to the list control's virtual
 * methods, and lets the control run the common member's painters after its own drawing.
 */
#include "controls/lists/ListComposite.h"

ListCommon::ListCommon(ListComposite& list, TagBinderAbs* tagBinder)
    : ScreenObjectCommon(&list, tagBinder, false, false, false), m_list(list)
{
}

void ListCommon::Refresh(DataModel::DataAbs* changed)
{
    m_list.OnTagChanged(changed);
    ScreenObjectCommon::Refresh(changed);
    m_list.AfterRefresh();
}

void ListCommon::OnScreenActivating() { m_list.RestoreListState(); }

void ListCommon::OnScreenDeactivated() { m_list.SaveListState(); }

// Restores without a save before it, so controls must cope with that order.
void ListCommon::OnLanguageChanged() { m_list.RestoreListState(); }

ListComposite::ListComposite(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect)
    : CompositeScreenObjectBase(parent, rect), m_common(*this, tagBinder)
{
    NotHitTestable = 1;
}

bool ListComposite::DoPostDraw() { return false; }

void ListComposite::DrawPainters()
{
    KitCanvas canvas;
    m_common.DrawDecorations(canvas);
}
