/*
 * Lets the kit scroll bar handle a click or release first, then tells the container that the
 * scroll has ended, even when the kit returned false; the kit's result is passed back unchanged.
 */
#include "objects/containers/SubScreenScrollBar.h"

#include "objects/containers/SubScreenContainer.h"

SubScreenScrollBar::SubScreenScrollBar(SubScreenContainer& container, Orientation orientation)
    : CGUIScrollBar(nullptr, CGUIRect(), orientation), m_container(container)
{
}

void SubScreenScrollBar::EndScroll()
{
    m_container.OnScrollBarReleased();
}

bool SubScreenScrollBar::DoClick(int32_t x, int32_t y)
{
    const bool handled = CGUIScrollBar::DoClick(x, y);
    EndScroll();
    return handled;
}

bool SubScreenScrollBar::OnButtonUp(int32_t x, int32_t y)
{
    const bool handled = CGUIScrollBar::OnButtonUp(x, y);
    EndScroll();
    return handled;
}
