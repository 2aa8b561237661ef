/*
 * Takes down the native windows that would cover a loading animation or help screen, and later
 * posts requests that bring them back. Capture records what it took down, each target with its
 * lifetime token, and Restore turns that record into posts. Restore touches no window itself; the
 * handler of the queue does that work.
 */
#include "screens/ModalFocusGuard.h"

#include "gui/GuiRequestHandlers.h"
#include "gui/GuiRequestQueue.h"

std::unique_ptr<ModalFocusGuard> ModalFocusGuard::Capture(const FocusGuardScene& scene)
{
    std::unique_ptr<ModalFocusGuard> guard(new ModalFocusGuard(scene.requests));
    guard->m_screen = scene.screen;
    NativeWindowsAbs* windows = scene.windows;
    if (windows == nullptr) {
        // Without a windows object no player or views are recorded, so Restore posts nothing.
        return guard;
    }
    // The help screen has precedence: with one shown, the main screen's player is not looked up.
    if (scene.helpScreen != nullptr) {
        guard->m_player = windows->FindPlayer(*scene.helpScreen);
    } else if (scene.screen != nullptr) {
        guard->m_player = windows->FindPlayer(*scene.screen);
    }
    if (guard->m_player != nullptr) {
        // Released or not, the player stays recorded with its token, because Restore posts both
        // together.
        guard->m_playerLifetime = guard->m_player->RequestLifetime();
        windows->ReleasePlayer(*guard->m_player);
    }
    if (scene.screen != nullptr && windows->HasViews(*scene.screen)) {
        guard->m_views = true;
        guard->m_screenTarget = windows->AsRequestTarget(*scene.screen);
        if (guard->m_screenTarget != nullptr) {
            guard->m_screenLifetime = guard->m_screenTarget->RequestLifetime();
        }
        if (scene.helpScreen != nullptr) {
            guard->m_help = true;
            windows->ShowViews(*scene.helpScreen, false);
        } else {
            windows->ShowViews(*scene.screen, false);
        }
    }
    return guard;
}

void ModalFocusGuard::Restore()
{
    // Without a queue nothing can be posted, and what Capture took down stays down.
    if (m_requests == nullptr) {
        return;
    }
    if (m_player != nullptr) {
        m_requests->Post(GuiRequest::ObjectRestore, 0, m_player, m_playerLifetime, 0);
    }
    // With the help flag the handler brings the views back on the help screen shown then.
    if (m_views && m_screen != nullptr) {
        if (m_help) {
            // The handler then looks only at the help screen shown, never at the object.
            m_requests->Post(GuiRequest::ScreenOrObjectUpdate, 0, static_cast<void*>(m_screenTarget), 1);
        } else {
            m_requests->Post(GuiRequest::ScreenOrObjectUpdate, 0, m_screenTarget, m_screenLifetime, 0);
        }
    }
}
