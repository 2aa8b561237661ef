/*
 * Answers screen objects' questions by passing them to the blink scheduler, the overlap checker
 * and the pop-up stack, which it borrows and does not own. Constructing it puts it in the global
 * services slot, through which the objects reach it. The pop-up stack comes later through
 * SetPopups; until then the code acts as if no pop-up were open.
 */
#include "screens/ScreenManagerServices.h"

#include "platform/kit/gfx/CGfxWrap.h"
#include "rendering/BlinkScheduler.h"
#include "rendering/OverlapChecker.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenObjectInterface.h"
#include "objects/pictures/PictureObject.h"
#include "platform/kit/CGUIEventHandler.h"
#include "screens/PopupStack.h"

ScreenManagerServices::ScreenManagerServices(Rnd::BlinkScheduler& blink, const Rnd::OverlapChecker& overlap,
                                             std::int32_t displayWidth, std::int32_t displayHeight)
    : m_blinkSet(blink), m_overlap(overlap), m_width(displayWidth), m_height(displayHeight)
{
    ScreenServicesSlot::Install(this);
}

ScreenManagerServices::~ScreenManagerServices()
{
    // Another instance may have taken the slot since; clearing it unconditionally would unplug
    // that one.
    if (ScreenServicesSlot::Installed() == this) {
        ScreenServicesSlot::Install(nullptr);
    }
}

bool ScreenManagerServices::FullScreenCheck(const CGUIObject& object)
{
    const CGfxWrap* gfx = CGfxWrap::GetInstance();
    // Outside a redraw there is no area to test against, so the object counts as drawable.
    if (gfx == nullptr || !gfx->IsRedrawing()) {
        return true;
    }
    const CGUIRect& area = gfx->GetCurrentRedrawRect();
    const bool popupOpen = m_popups != nullptr && !m_popups->IsEmpty();
    // On an 800 x 480 display, an 800 x 480 area skips the overlap test, but with a pop-up open it
    // goes on to that test, since objects may be covered.
    if (area.IsValid() && area.GetWidth() == m_width && area.GetHeight() == m_height && !popupOpen) {
        return true;
    }
    if (m_overlap.IsCovered(&object)) {
        return false;
    }
    return area.IsComprehensive();
}

SubscribedControl* ScreenManagerServices::GetCurrentPopup()
{
    return m_popups != nullptr ? m_popups->Top() : nullptr;
}

bool ScreenManagerServices::BlinkSet::Add(CGUIObject* object)
{
    return m_scheduler.Add(object);
}

bool ScreenManagerServices::BlinkSet::Remove(CGUIObject* object)
{
    return m_scheduler.Remove(object);
}

void ScreenManagerServices::BlinkSet::Clear()
{
    m_scheduler.Clear();
}

bool ScreenManagerServices::BlinkSet::IsPhaseOn() const
{
    return m_scheduler.GetPhase() != 0;
}

SubscribedControl* ScreenManagerServices::GetTopKeyboard()
{
    return m_popups != nullptr ? m_popups->TopKeyboard() : nullptr;
}

void ScreenManagerServices::ReleasePressedObjects(SubscribedControl* screen)
{
    if (screen == nullptr) {
        return;
    }
    std::vector<ScreenObjectInterface*> pictures;
    screen->CollectBitStatePictures(pictures);
    const CGUIObject* pressed = CGUIEventHandler::GetInstance().GetPressedObject();
    for (ScreenObjectInterface* object : pictures) {
        auto* picture = dynamic_cast<PictureObject*>(object->GetKitObject());
        // The null test matters: with nothing pressed, a failed cast would otherwise equal the
        // null pressed object.
        if (picture != nullptr && picture == pressed) {
            picture->CancelPress();
            // Only one object is held as pressed, so the search ends here.
            return;
        }
    }
}
