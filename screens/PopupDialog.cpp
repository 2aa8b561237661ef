/*
 * Keeps what a dialog needs from its opening request and passes the rest, such as placement and
 * anchor, to the base class.
 */
#include "screens/PopupDialog.h"

PopupDialog::PopupDialog(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect, std::uint16_t id,
                         PopupPositionMap& positions, ConfigAbs* config)
    : SubscribedComposite35(parent, projectRoot, rect, id, positions, config)
{
    // The screen id is the position key, so dialogs with different ids do not share one.
    SetPositionKey(id);
}

void PopupDialog::PrepareShow()
{
    Show();
    FocusDefaultChild();
}

void PopupDialog::ReleaseFocus()
{
    EndEntry();
    EndModal();
}

void PopupDialog::SetRequester(CGUIObject* requester, DisplayableValue* value)
{
    m_requester = requester;
    m_value = value;
    // The rectangle is read once here, so a requester that moves later does not move the anchor.
    SetAnchorRect(requester != nullptr ? requester->GetAbsRect() : CGUIRect(0, 0, 0, 0));
}

void PopupDialog::SetEditState(std::uint8_t fixed, std::uint8_t explicitPlacement, std::uint8_t placement)
{
    PlaceForOpening(fixed, explicitPlacement, placement);
}

void PopupDialog::SetValueRange(std::uint16_t low, std::uint16_t high)
{
    m_rangeLow = low;
    m_rangeHigh = high;
}
