/*
 * Drives the GUI loop one step at a time through the kit's singletons, in a fixed order, so that
 * the refresh at the end picks up what the earlier stages invalidated. GetIdleTime decides how
 * long the event fetch may wait. Quit only clears a flag, so a step in progress still completes
 * and reports the end through its return value.
 */
#include "platform/kit/CGUI.h"

#include "platform/kit/CGUIAnimation.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUIInputWindows.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "platform/kit/image/CGUIImageLoader.h"

#include <algorithm>

CGUI* CGUI::s_instance = nullptr;

CGUI::CGUI(const CGUIRect& rect) : CGUICompositeObject(nullptr, rect) {
    m_previousInstance = s_instance;
    s_instance = this;
}

CGUI::CGUI(int32_t x, int32_t y, int32_t width, int32_t height) : CGUI(CGUIRect::FromSize(x, y, width, height)) {}

CGUI::~CGUI() {
    // The children go while this object is still a whole CGUI and s_instance has not yet been
    // handed back to the previous root.
    DeleteAllObjects();
    if (s_instance == this) {
        s_instance = m_previousInstance;
    }
}

uint32_t CGUI::GetIdleTime() const {
    if (CGUICommandHandler::GetInstance().HasPendingCommands()) {
        return 0;
    }
    if (const CGfxWrap* gfx = CGfxWrap::GetInstance(); gfx && gfx->GetInvalidatedRectCount() > 0) {
        return 0;
    }
    return std::min<uint32_t>(CGUITimer::GetInstance().GetTimeToNextDue(), 1000u);
}

bool CGUI::RunOnce() {
    if (!m_running) {
        return false;
    }
    m_ready = true;
    if (CGUIInputWindows* input = CGUIInputWindows::GetCurrent()) {
        if (std::unique_ptr<CGUIEvent> event = input->GetEvent(GetIdleTime())) {
            // A held-off pointer event has already been fetched and is dropped: neither the event
            // handler nor HandleUnusedEvent sees it.
            const bool heldOff = m_pressReleaseFlag && event->IsPointerEvent();
            if (!heldOff && !CGUIEventHandler::GetInstance().HandleEvent(*event, *this)) {
                HandleUnusedEvent(*event);
            }
        }
    }
    CGUICommandHandler::GetInstance().Process();
    CGUITimer::GetInstance().Process();
    CGUIAnimationHandler::GetInstance().DeleteFinishedAnimations();
    CGUIImageLoader::GetInstance().DeliverFinished();
    if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        gfx->Refresh();
    }
    return m_running;
}
