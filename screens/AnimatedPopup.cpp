/*
 * Puts one already loaded screen object above the screens as a pop-up and later hands it back to
 * its former parent, sliding it both ways if the project wants that. Show ends an earlier pop-up,
 * records parent and resting place, then activates the new one. Close goes straight to EndClose or
 * starts a slide out, whose finish reaches EndClose through callback. The running slide is known
 * by its id, not by a pointer that could dangle.
 */
#include "screens/AnimatedPopup.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUICompositeObject.h"
#include "screens/ScreenProjectAbs.h"
#include "screens/ScreenTransition.h"
#include "screens/ShownObjects.h"

#include <utility>

namespace {

constexpr std::int32_t kAnimatedPopupEasing = 4;
// With kSlideMs at 200 a slide has 200 / 25 = 8 steps.
constexpr std::uint32_t kAnimatedPopupStepMs = 25;
constexpr std::uint8_t kAnimatedPopupFrameStyle = 5;

// The layer behind a framed pop-up: it covers the display with the half-transparent background
// and the plain frame of the project's control style.
class AnimatedPopupLayer final : public CGUIObject {
public:
    AnimatedPopupLayer(CGUICompositeObject* screens, const ControlDefaults& style)
        : CGUIObject(screens, 0, 0, screens->GetWidth(), screens->GetHeight()),
          m_frame(FrameStyleFactory::Create(nullptr, style, kAnimatedPopupFrameStyle, true))
    {
    }
    bool DoDraw() override
    {
        const CGUIRect area = GetAbsRect();
        KitCanvas canvas;
        // Filled before the frame is drawn, or the half-transparent colour would tint the frame
        // too.
        canvas.FillRect(area.GetX1(), area.GetY1(), area.GetX2(), area.GetY2(), AnimatedPopup::kLayerColour);
        m_frame->Draw(canvas);
        return true;
    }

private:
    std::unique_ptr<FrameStylePainter> m_frame;
};

} // namespace

AnimatedPopup::AnimatedPopup(ScreenProjectAbs& project, CGUICompositeObject& screens)
    : m_project(project), m_screens(screens)
{
}

AnimatedPopup::~AnimatedPopup()
{
    StopSlide();
    CGUIAnimationHandler::GetInstance().RemoveObserver(this);
}

void AnimatedPopup::Show(CGUIObject* object, std::uint8_t kind, bool animated, bool framed, CGUIObject* source)
{
    auto* popup = dynamic_cast<SubscribedControl*>(object);
    if (popup == nullptr) {
        return;
    }
    // Must come before parent and place are read: when the same pop-up is shown again, EndClose
    // has then put it back at rest and under its home, so no mid-slide position is recorded as its
    // place.
    Close(false);
    m_home = popup->GetParent();
    m_popup = popup;
    // Keeps the two low bits, so 5 becomes 1, from the right.
    m_kind = static_cast<std::uint8_t>(kind & 3);
    m_fromEdge = animated;
    m_closing = false;
    m_place = {popup->GetRelXPos(), popup->GetRelYPos()};

    popup->SetPopupFlag(1);
    popup->Activate();
    popup->NotifyConversionChanged();
    m_project.UpdateSubscriptions();

    if (framed) {
        const ObjectReadEnvironment environment = m_project.MakeReadEnvironment();
        m_layer = new AnimatedPopupLayer(&m_screens, environment.controlDefaults != nullptr
                                                         ? *environment.controlDefaults
                                                         : ControlDefaults{});
    }
    m_screens.AddObject(popup);
    m_screens.BringObjectToFront(popup);
    popup->SetInvisible(false);
    m_source = source;
    ShowSourcePage(1);
    if (m_project.GetPopupAnimationFlag()) {
        Slide(OffPlace(), m_place);
    }
}

void AnimatedPopup::Close(bool animate)
{
    if (m_popup == nullptr) {
        return;
    }
    // A second call during the slide out skips this branch and ends the closing at once. Starting
    // from the current position avoids a jump when the slide in is interrupted.
    if (animate && m_project.GetPopupAnimationFlag() && !m_closing) {
        m_closing = true;
        Slide({m_popup->GetRelXPos(), m_popup->GetRelYPos()}, OffPlace());
        return;
    }
    StopSlide();
    EndClose();
}

// Only the slide's axis changes. For a pop-up 300 wide resting at x 100 on a display 800 wide,
// kind 0 gives -300 from the edge or -200 beside its place; kind 1 gives 800 or 400.
AnimatedPopup::Place AnimatedPopup::OffPlace() const
{
    const std::int32_t width = m_popup->GetWidth();
    const std::int32_t height = m_popup->GetHeight();
    Place off = m_place;
    switch (m_kind) {
    case 0:
        off.x = m_fromEdge ? -width : m_place.x - width;
        break;
    case 1:
        off.x = m_fromEdge ? m_screens.GetWidth() : m_place.x + width;
        break;
    case 2:
        off.y = m_fromEdge ? -height : m_place.y - height;
        break;
    default:
        off.y = m_fromEdge ? m_screens.GetHeight() : m_place.y + height;
        break;
    }
    return off;
}

void AnimatedPopup::Slide(Place from, Place to)
{
    StopSlide();
    MoveTransitionObject(*m_popup, from.x, from.y);
    auto* move = new CGUIAnimationMove(m_popup, kAnimatedPopupEasing, kAnimatedPopupEasing, from.x, from.y, to.x, to.y,
                                       kSlideMs, true, kAnimatedPopupStepMs);
    // A finished slide deletes itself, so callback just forgets the id; StopSlide deletes one that
    // is still running.
    move->SetDeleteAfterFinish(true);
    move->AddObserver(this);
    m_animationId = move->GetID();
    move->StartAnimation();
}

void AnimatedPopup::StopSlide()
{
    if (CGUIAnimation* running = CGUIAnimationHandler::GetInstance().GetAnimation(std::exchange(m_animationId, -1))) {
        // Unsubscribed first, so that deleting the slide cannot reach callback and end the closing
        // there.
        running->RemoveObserver(this);
        delete running;
    }
}

void AnimatedPopup::callback(int32_t status, CGUIAnimation*)
{
    if (status != ANIMATION_FINISHED) {
        return;
    }
    m_animationId = -1;
    if (m_closing) {
        EndClose();
    }
}

// Needs a pop-up: Close checks for one, and callback comes here only while m_closing is set, which
// Close does with one shown.
void AnimatedPopup::EndClose()
{
    SubscribedControl* popup = std::exchange(m_popup, nullptr);
    m_closing = false;
    popup->Deactivate();
    popup->SetInvisible(true);
    // A slide out leaves it off its place, and the next Show takes the current position as the
    // resting place.
    MoveTransitionObject(*popup, m_place.x, m_place.y);
    // Back with the screen it was read under, which deletes it; a parent that went meanwhile
    // leaves it to the screen manager.
    CGUICompositeObject* home = std::exchange(m_home, nullptr);
    if (home != nullptr && home != &m_screens && IsBelowScreens(home)) {
        home->AddObject(popup);
    }
    delete std::exchange(m_layer, nullptr);
    m_project.UpdateSubscriptions();
    ShowSourcePage(0);
    m_source = nullptr;
}

void AnimatedPopup::ShowSourcePage(std::uint32_t page) const
{
    // The source may have been deleted meanwhile, so it is looked up before it is used.
    if (!IsBelowScreens(m_source)) {
        return;
    }
    if (ScreenObjectCommon* common = ShownObjects::CommonOf(m_source)) {
        common->ShowPage(page);
    }
}

bool AnimatedPopup::IsBelowScreens(const CGUIObject* object) const
{
    return ShownObjects::Holds({&m_screens}, object);
}
