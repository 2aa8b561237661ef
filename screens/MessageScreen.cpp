/*
 * Slides one message screen in over or beside the current screen and later takes it out again.
 * Show closes an earlier one, lays a shade over the current screen and lets Place start the slide;
 * Close starts the reverse slide, and callback ends it through EndClose. Two members tell the
 * state: m_shown is true from Show to Close, and m_screen stays set until the closing slide has
 * ended. An idle controller has neither, and a closing one has just m_screen, with m_covered still
 * needed.
 */
#include "screens/MessageScreen.h"

#include "gui/GuiCommands.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/pictures/PictureObject.h"
#include "objects/popups/PopupRequesterAbs.h"
#include "objects/reading/SerializedItem.h"
#include "objects/style/FrameStyleHolder.h"
#include "objects/style/FrameStyles.h"
#include "platform/kit/CGUICompositeObject.h"
#include "screens/ScreenProjectAbs.h"
#include "screens/ScreenTransition.h"
#include "screens/SlideBox.h"

#include <utility>

namespace {

constexpr std::int32_t kMessageEasing = 4;
constexpr std::uint32_t kMessageStepMs = 25;
// The dimmed look of the shade: the plain frame style over black at half opacity.
constexpr std::uint8_t kMessageShadeFrameStyle = 5;
constexpr std::uint32_t kMessageShadeColour = 0xFF000000;
constexpr std::uint32_t kMessageShadeFrameColour = 0xFFC0C0C0;
constexpr std::uint8_t kMessageShadeAlpha = 128;

// Posts the closing, so that the touch's own handling ends first.
class MessageScreenShadeTouch final : public ObjectAction {
public:
    explicit MessageScreenShadeTouch(std::function<void()> close) : m_close(std::move(close)) {}
    bool Execute(intptr_t, intptr_t) override
    {
        PostGuiCommand(new GuiCallbackCommand(m_close));
        return true;
    }
    // The shade goes when the message screen closes; that must not close it again.
    bool RunsWhenOwnerGoes() const override { return false; }

private:
    std::function<void()> m_close;
};

// Covers the screen below the message screen; a touch closes the message screen.
PictureObjectToggle* MakeMessageScreenShade(SubscribedControl& screen, bool dim, const ControlDefaults& style,
                                            std::function<void()> close)
{
    auto* shade = new PictureObjectToggle(&screen, &screen, CGUIRect(0, 0, screen.GetWidth(), screen.GetHeight()),
                                          std::make_unique<MessageScreenShadeTouch>(std::move(close)));
    // Without dim the shade gets no painter or look, but it still covers the screen and takes the
    // touch.
    if (dim) {
        PictureObjectMember& common = shade->Common();
        common.SetFramePainter(FrameStyleFactory::Create(&common, style, kMessageShadeFrameStyle, true));
        auto look = std::make_unique<FrameStyleHolder>(&common, common.GetFrameStyle(), kMessageShadeColour,
                                                       kMessageShadeFrameColour, false);
        look->SetAlpha(kMessageShadeAlpha);
        common.GetFrameStyle()->SetAlpha(kMessageShadeAlpha);
        common.AddBoundItem(std::move(look));
        common.ShowPage(0);
    }
    return shade;
}

} // namespace

MessageScreen::MessageScreen(ScreenProjectAbs& project, CGUICompositeObject& screens, Hooks hooks)
    : m_project(project), m_screens(screens), m_hooks(std::move(hooks))
{
}

MessageScreen::~MessageScreen()
{
    *m_alive = false;
    StopAnimation();
    CGUIAnimationHandler::GetInstance().RemoveObserver(this);
}

int MessageScreen::OpeningType(std::uint8_t edge, bool overlay)
{
    static constexpr int kOverlay[] = {1, 2, 3, 4};
    static constexpr int kPush[] = {10, 9, 12, 11};
    // Keeps the index inside both tables, so an edge of 6 counts as 2: type 3 as overlay, 12 as
    // push.
    const std::uint8_t e = edge & 3;
    return overlay ? kOverlay[e] : kPush[e];
}

int MessageScreen::ClosingType(int openingType)
{
    // Overlay types 1 to 4 leave as 5 to 8. The push types swap in pairs, 9 with 10 and 11 with
    // 12, so a screen pushed in from the left as 10 leaves as 9. Other types come back unchanged.
    switch (openingType) {
    case 1:
    case 2:
    case 3:
    case 4:
        return openingType + 4;
    case 9:
    case 11:
        return openingType + 1;
    case 10:
    case 12:
        return openingType - 1;
    default:
        return openingType;
    }
}

SubscribedControl* MessageScreen::Load(std::uint16_t screenId, CGUICompositeObject* parent)
{
    MessageScreenReader reader;
    std::unique_ptr<SubscribedControl> screen =
        reader.Read(m_hooks.makeRead(), m_project.GetScreenFilePath(screenId), screenId, parent);
    if (!screen) {
        return nullptr;
    }
    // Kept hidden until Show makes it visible, as it is read under a screen that may be on
    // display.
    screen->SetInvisible(true);
    // Held by its parent from now on.
    return screen.release();
}

void MessageScreen::ShowById(std::uint16_t screenId, std::uint8_t edge, bool overlay, bool dim, CGUIObject* notify)
{
    SubscribedControl* screen = Load(screenId, m_hooks.currentScreen());
    if (screen == nullptr) {
        return;
    }
    Show(screen, edge, overlay, dim, notify);
    // Show sets m_screen after its last check, so this comparison tells whether it took the
    // screen. If it turned the screen down, the copy read above has no further use and is deleted.
    if (m_screen == screen) {
        // Read for this showing only: it goes when it has closed, so that showing it again and
        // again does not leave a hidden copy behind each time.
        m_ownsScreen = true;
    } else {
        delete screen;
    }
}

void MessageScreen::Show(CGUIObject* object, std::uint8_t edge, bool overlay, bool dim, CGUIObject* notify)
{
    auto* screen = dynamic_cast<SubscribedControl*>(object);
    if (screen == nullptr) {
        return;
    }
    // Without animation, so that this also ends a closing slide still under way. The members for
    // screen, covered screen, container and shade are then free for the new showing.
    Close(false);
    m_hooks.closeAllPopups();
    SubscribedControl* current = m_hooks.currentScreen();
    // A screen cannot cover itself, and without a current screen there is nothing to cover. The
    // earlier message screen and the pop-ups are closed by now even when this returns.
    if (current == nullptr || current == screen) {
        return;
    }
    screen->SetInvisible(false);
    screen->Show();
    screen->NotifyConversionChanged();
    m_project.UpdateSubscriptions();

    // The posted closing may run after this object is gone, so the lambda holds a weak reference
    // and tests it before using this.
    std::weak_ptr<bool> alive = m_alive;
    m_shade = MakeMessageScreenShade(*current, dim, m_project.MakeReadEnvironment().ControlStyle(), [this, alive] {
        if (auto on = alive.lock(); on && *on) {
            Close(true);
        }
    });
    m_screens.AddObject(screen);
    m_type = OpeningType(edge, overlay);
    m_notify = notify;
    m_covered = current;
    // Set before Place, which takes the container's background colour from m_screen.
    m_screen = screen;
    m_shown = true;
    Place(*screen, *current, m_type);
    // Told when the slide has been started, not when it has ended.
    if (auto* told = dynamic_cast<PopupRequesterAbs*>(m_notify)) {
        told->OnMessageScreenShown(m_type);
    }
}

// Serves both directions. Show passes the message screen as shown and the current screen as
// reference; Close passes them the other way round, so the old screen that moves away is then the
// message screen.
void MessageScreen::Place(SubscribedControl& shown, SubscribedControl& reference, int type)
{
    StopAnimation();
    const TransitionPlan plan = PlanTransition(type, m_screens.GetWidth(), m_screens.GetHeight(),
                                               TransitionPlaceOf(shown), TransitionPlaceOf(reference));
    CGUIObject* target = &shown;
    switch (plan.moved) {
    case TransitionPlan::Moved::NewScreen:
        m_screens.BringObjectToFront(&shown);
        break;
    case TransitionPlan::Moved::OldScreen:
        // The covered screen stays where it is while the message screen leaves.
        m_screens.BringObjectToFront(&reference);
        target = &reference;
        break;
    case TransitionPlan::Moved::Container:
        // Made when a push opens and used again when it closes, with both screens still inside.
        // Moving the container then carries the two together in one animation.
        if (m_container == nullptr) {
            m_container = new SlideBox(&m_screens, plan.containerWidth, plan.containerHeight,
                                               m_screen->GetBackgroundColour());
            m_container->AddObject(&reference);
            m_container->AddObject(&shown);
        }
        MoveTransitionObject(reference, plan.oldX, plan.oldY);
        MoveTransitionObject(shown, plan.newX, plan.newY);
        target = m_container;
        break;
    }
    // With transitions off the target goes straight to its end position; no animation is made, so
    // callback does not run for it.
    if (!m_project.AreTransitionsEnabled()) {
        MoveTransitionObject(*target, plan.endX, plan.endY);
        return;
    }
    MoveTransitionObject(*target, plan.startX, plan.startY);
    auto* move = new CGUIAnimationMove(target, kMessageEasing, kMessageEasing, plan.startX, plan.startY, plan.endX,
                                       plan.endY, kSlideMs, true, kMessageStepMs);
    // The animation deletes itself when it finishes. That is why its id is kept and no pointer,
    // which could dangle.
    move->SetDeleteAfterFinish(true);
    // The observer, the id and the flag are in place before the start, so that callback finds them
    // set.
    move->AddObserver(this);
    m_animationId = move->GetID();
    m_animating = true;
    move->StartAnimation();
}

void MessageScreen::StopAnimation()
{
    // The id is cleared first, so a second call finds no animation. The observer goes before the
    // delete, so that a slide cut short cannot reach callback and run EndClose from there.
    if (CGUIAnimation* running = CGUIAnimationHandler::GetInstance().GetAnimation(std::exchange(m_animationId, -1))) {
        running->RemoveObserver(this);
        delete running;
    }
    m_animating = false;
}

void MessageScreen::Close(bool animate)
{
    // Not shown but with m_screen still set means that the closing slide is running. Close(true)
    // lets it run on; Close(false) finishes it at once. When idle, both do nothing.
    if (!m_shown) {
        if (!animate && m_screen != nullptr) {
            // Its closing slide is cut short.
            StopAnimation();
            EndClose();
        }
        return;
    }
    if (animate && m_project.AreTransitionsEnabled()) {
        // The covered screen is now the one shown. m_screen and m_covered stay set, as EndClose
        // needs them when the slide ends.
        Place(*m_covered, *m_screen, ClosingType(m_type));
    } else {
        StopAnimation();
        m_screen->Deactivate();
        // Handed to the covered screen first, so that it is out of the container before
        // PutCoveredBack deletes that.
        m_covered->AddObject(m_screen);
        m_screen->SetInvisible(true);
        ForgetScreen();
        m_project.UpdateSubscriptions();
        PutCoveredBack(std::exchange(m_covered, nullptr));
    }
    // Must be false before the slide ends, because callback tells a closing from an opening by it.
    // From here Get returns null, even while the screen is still sliding out.
    m_shown = false;
    // The shade goes as the closing begins, so it takes no second touch during the slide.
    RemoveShade();
    // Cleared before the call, so the object is told once, and a Show it makes from within can set
    // its own notify. With animation this comes at the start of the slide.
    if (auto* told = dynamic_cast<PopupRequesterAbs*>(std::exchange(m_notify, nullptr))) {
        told->OnMessageScreenClosed();
    }
}

void MessageScreen::PutCoveredBack(SubscribedControl* screen)
{
    // An overlay has no container: the covered screen never left m_screens, so there is nothing to
    // put back.
    if (m_container == nullptr) {
        return;
    }
    if (screen != nullptr) {
        // Taken out of the container before that is deleted, and set to the origin, as the push
        // had moved it.
        m_screens.AddObject(screen);
        MoveTransitionObject(*screen, 0, 0);
    }
    delete std::exchange(m_container, nullptr);
}

void MessageScreen::ForgetScreen()
{
    SubscribedControl* screen = std::exchange(m_screen, nullptr);
    // The flag is reset together with the pointer, so that a later screen handed to Show is not
    // deleted by mistake.
    if (std::exchange(m_ownsScreen, false)) {
        delete screen;
    }
}

void MessageScreen::RemoveShade()
{
    delete std::exchange(m_shade, nullptr);
}

// Ends a closing slide, either from callback when it has finished or from Close(false) when it is
// cut short. Both m_screen and m_covered must still be set.
void MessageScreen::EndClose()
{
    m_covered->AddObject(m_screen);
    m_screen->Deactivate();
    m_project.UpdateSubscriptions();
    m_screen->SetInvisible(true);
    ForgetScreen();
    SubscribedControl* covered = std::exchange(m_covered, nullptr);
    PutCoveredBack(covered);
    // Last, when the message screen and the container are gone, so that the waiting pop-ups open
    // over the settled screen.
    m_hooks.flushDeferredPopups();
}

void MessageScreen::callback(int32_t status, CGUIAnimation*)
{
    if (status != ANIMATION_FINISHED) {
        return;
    }
    // The finished animation deletes itself, so its id is just forgotten here.
    m_animationId = -1;
    m_animating = false;
    // This is the end of a closing slide; after an opening one m_shown is still true.
    if (!m_shown && m_screen != nullptr) {
        EndClose();
    } else {
        // Pop-ups opened while it came in wait for it to stop, as they do for a screen change.
        m_hooks.flushDeferredPopups();
    }
}
