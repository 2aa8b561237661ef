/*
 * Works out where a pop-up or keyboard opens, in 16.16 units, and winds up its modal state at the
 * end. PlaceForOpening chooses between the anchor, an alignment code and a remembered position;
 * the helpers write the result to the placement fields, and MoveToPlacement applies it. Those
 * fields keep the opening position, so RememberPosition can tell whether the operator has moved
 * the pop-up since. The position key must be set before placing.
 */
#include "objects/popups/SubscribedControlB.h"

#include "objects/core/ScreenObjectInterface.h"
#include "platform/kit/CGUIEventHandler.h"

#include <algorithm>

namespace {

constexpr int32_t kFraction = 0xFFFF;

} // namespace

SubscribedControlB::SubscribedControlB(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                                       uint16_t id, uint16_t kind)
    : SubscribedControl(parent, projectRoot, rect, id, kind)
{
}

void SubscribedControlB::OnActivating() { m_closingNotified = false; }

void SubscribedControlB::NotifyClosing() { m_closingNotified = false; }

int32_t SubscribedControlB::ParentWidth() const { return GetParent() != nullptr ? GetParent()->Width : 0; }

int32_t SubscribedControlB::ParentHeight() const { return GetParent() != nullptr ? GetParent()->Height : 0; }

uint8_t SubscribedControlB::DefaultAlignment() const
{
    return GetKind() == kModalPopup || GetKind() == kKeyboard ? 5 : 1;
}

void SubscribedControlB::MoveToPlacement()
{
    SetXPos(m_placeX);
    SetYPos(m_placeY);
}

void SubscribedControlB::EndModal()
{
    auto& events = CGUIEventHandler::GetInstance();
    // The pointer is kept when the focus request fails, so a later call can try again.
    if (m_focusReturn != nullptr && events.RequestFocus(m_focusReturn)) {
        m_focusReturn = nullptr;
    }
    if (Width > 0 && Height > 0) {
        events.RemoveModalObject(this);
    }
    if (GetEditedObject() != nullptr) {
        GetEditedObject()->ClearSelected();
    }
}

bool SubscribedControlB::PlaceBesideAnchor(int32_t& x, int32_t& y, const CGUIRect& r) const
{
    if (!m_anchorPlacement || r.GetWidth() == 0 || r.GetHeight() == 0) {
        return false;
    }
    // In 64 bits: an anchor or a pop-up of a damaged file may lie at the kit's far edge.
    const int64_t W = Width;
    const int64_t H = Height;
    const int64_t PW = ParentWidth();
    const int64_t PH = ParentHeight();
    const int64_t x1 = r.GetX1();
    const int64_t y1 = r.GetY1();
    const int64_t x2 = r.GetX2();
    const int64_t y2 = r.GetY2();
    // Lines up with the anchor's near edge, else with its far edge, else sits against the parent's
    // edge nearer the anchor. Size 400 in room 480 with an anchor from 240 to 300 fails both
    // tests, and 240 exceeds 180, so the result is 80.
    const auto fit = [](int64_t lo, int64_t hi, int64_t size, int64_t room) {
        if (lo + size < room) {
            return Fixed16::Saturate(lo);
        }
        if (hi - size >= 0) {
            return Fixed16::Saturate(hi - size);
        }
        return Fixed16::Saturate(lo > room - hi ? room - size : 0);
    };
    // Right and below need space left over, while left and above may touch the edge: with a parent
    // 800 wide, an anchor from 500 to 600 and a width of 200, 800 is not below 800, so the pop-up
    // goes left to 300.
    if (x2 + W < PW) {
        x = r.GetX2();
        y = fit(y1, y2, H, PH);
    } else if (x1 - W >= 0) {
        x = Fixed16::Saturate(x1 - W);
        y = fit(y1, y2, H, PH);
    } else if (y2 + H < PH) {
        y = r.GetY2();
        x = fit(x1, x2, W, PW);
    } else if (y1 - H >= 0) {
        y = Fixed16::Saturate(y1 - H);
        x = fit(x1, x2, W, PW);
    } else {
        return false;
    }
    return true;
}

void SubscribedControlB::PlaceByAlignment(uint8_t alignment)
{
    // The edited object's present area replaces an anchor rectangle set earlier.
    if (ScreenObjectInterface* edited = GetEditedObject(); edited != nullptr && edited->GetKitObject() != nullptr) {
        m_anchorRect = edited->GetKitObject()->GetAbsRect();
    }
    uint8_t a = alignment;
    if (a == 0) {
        if (PlaceBesideAnchor(m_placeX, m_placeY, m_anchorRect)) {
            return;
        }
        a = DefaultAlignment();
    }
    const int32_t W = Width;
    const int32_t H = Height;
    const CGUIRect parent = GetParent() != nullptr ? GetParent()->GetAbsRect() : CGUIRect(0, 0, 0, 0);
    // Codes 1 to 9 run in rows of three from the top left, so 3 is top right and 8 bottom centre;
    // other codes give 0, 0.
    switch (a) {
    case 2:
    case 5:
    case 8:
        m_placeX = Fixed16::Saturate((int64_t{ParentWidth()} - W) / 2);
        break;
    case 3:
    case 6:
    case 9:
        m_placeX = Fixed16::Sub(parent.GetX2(), W);
        break;
    default:
        m_placeX = 0;
        break;
    }
    switch (a) {
    case 4:
    case 5:
    case 6:
        m_placeY = Fixed16::Saturate((int64_t{ParentHeight()} - H) / 2);
        break;
    case 7:
    case 8:
    case 9:
        m_placeY = Fixed16::Sub(parent.GetY2(), H);
        break;
    default:
        m_placeY = 0;
        break;
    }
    // Centring can leave half a pixel; clearing the fraction rounds down, so (800 - 301) / 2 =
    // 249.5 becomes 249.
    m_placeX &= ~kFraction;
    m_placeY &= ~kFraction;
}

void SubscribedControlB::ApplyRememberedPosition()
{
    if (m_anchorPlacement) {
        // When nothing fits, the placement stays as it was.
        PlaceBesideAnchor(m_placeX, m_placeY, m_anchorRect);
    } else if (m_positionStore) {
        m_positionStore->Lookup(m_positionKey, m_placeX, m_placeY);
        const int64_t W = Width;
        const int64_t H = Height;
        const int64_t PW = ParentWidth();
        const int64_t PH = ParentHeight();
        // Starting before 0 and still reaching past the far edge means the pop-up is larger than
        // the parent, so it is aligned afresh.
        if ((m_placeX < 0 && m_placeX + W > PW) || (m_placeY < 0 && m_placeY + H > PH)) {
            PlaceByAlignment(DefaultAlignment());
        } else {
            // A position remembered on a larger display, or edited by hand, could put the pop-up
            // wholly off the screen, where a modal pop-up can be neither used nor closed.
            m_placeX = Fixed16::Saturate(std::max<int64_t>(0, std::min<int64_t>(m_placeX, PW - W)));
            m_placeY = Fixed16::Saturate(std::max<int64_t>(0, std::min<int64_t>(m_placeY, PH - H)));
        }
    }
    if (m_positionStore) {
        m_positionStore->Store(m_positionKey, m_placeX, m_placeY);
    }
    MoveToPlacement();
}

void SubscribedControlB::RememberPosition()
{
    if (m_explicitPlacement) {
        return;
    }
    const bool moved = XPos != m_placeX || YPos != m_placeY;
    if (moved && (!m_anchorPlacement || m_memoryOpening) && m_positionStore) {
        m_positionStore->Store(m_positionKey, XPos, YPos);
    }
}

void SubscribedControlB::PlaceForOpening(uint8_t fixed, uint8_t explicitPlacement, uint8_t alignment)
{
    m_explicitPlacement = explicitPlacement != 0;
    m_draggable = fixed == 0;
    // Remembered means present in the shared map; Contains does not ask the load callback.
    const bool remembered = m_positionStore && m_positionStore->Contains(m_positionKey);
    m_memoryOpening = false;
    if (alignment == 0) {
        // Code 0 opens beside the anchor unless a remembered position may be used; other codes
        // leave the earlier setting.
        m_anchorPlacement = !(remembered && explicitPlacement == 0);
    }
    if (explicitPlacement != 0) {
        PlaceByAlignment(alignment);
    } else {
        m_memoryOpening = true;
        if (remembered) {
            ApplyRememberedPosition();
        } else if (GetKind() == kKeyboard && alignment != 0) {
            // A keyboard with an alignment code that is not placed explicitly opens centred
            // whatever the code: 7 still gives 5.
            PlaceByAlignment(5);
        } else {
            PlaceByAlignment(alignment);
        }
    }
    MoveToPlacement();
}
