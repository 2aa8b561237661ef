/*
 * Runs time-based animations from the kit's timer list and keeps a registry of them by id.
 * Constructing an animation registers it; StartAnimation stamps the clock and starts the timer,
 * DoAnimate turns the elapsed time into a fraction for ApplyStep, and Finish or StopAnimation ends
 * the run and tells the observers. The registry holds plain pointers that the animations'
 * destructors take out again. Finished animations marked for deletion are deleted by a separate
 * handler call, not inside their own timer callback.
 */
#include "platform/kit/CGUIAnimation.h"

#include "platform/kit/CGUIObject.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/KitClock.h"

#include <algorithm>
#include <cmath>

// Asks the handler to search the registered animations, so an observer need not remember which
// ones it was added to.
CGUIAnimationObserver::~CGUIAnimationObserver() { CGUIAnimationHandler::GetInstance().RemoveObserver(this); }

CGUIAnimation::CGUIAnimation(uint32_t durationMs, uint32_t stepMs)
    : m_id(0), m_duration(durationMs), m_step(stepMs) {
    m_id = CGUIAnimationHandler::GetInstance().Register(this);
}

CGUIAnimation::~CGUIAnimation() { CGUIAnimationHandler::GetInstance().Unregister(this); }

double CGUIAnimation::Ease(int32_t code, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (code) {
    case 4:
        // At t = 0.25 this gives 4 * 0.015625 = 0.0625, at t = 0.75 it gives 1 - 0.125 / 2 =
        // 0.9375; both halves meet at 0.5.
        return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case 19:
        return 1 - std::pow(1 - t, 3);
    default:
        return t;
    }
}

void CGUIAnimation::AddObserver(CGUIAnimationObserver* observer) {
    if (observer != nullptr && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
}

void CGUIAnimation::RemoveObserver(CGUIAnimationObserver* observer) { std::erase(m_observers, observer); }

void CGUIAnimation::Notify(int32_t status) {
    // Observers may unregister themselves while called.
    const std::vector<CGUIAnimationObserver*> observers = m_observers;
    for (CGUIAnimationObserver* observer : observers) {
        // The copy keeps the loop valid while callbacks change the list, and this lookup skips an
        // observer that an earlier callback took off.
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
            observer->callback(status, this);
        }
    }
}

void CGUIAnimation::StartAnimation() {
    m_startTime = KitClock::NowMs();
    m_running = true;
    m_finished = false;
    OnStart();
    Notify(ANIMATION_STARTED);
    // Finishing here also keeps a zero duration from becoming the divisor in DoAnimate. Observers
    // get started and finished within this one call.
    if (m_duration == 0) {
        ApplyStep(1.0);
        Finish();
        return;
    }
    StartAnimationTimer(m_step);
}

void CGUIAnimation::StopAnimation() {
    if (!m_running) {
        return;
    }
    // Cleared before the observers are told, so a callback that stops again returns at the check
    // above. m_finished stays false, so DeleteFinishedAnimations passes over a stopped animation.
    m_running = false;
    StopAnimationTimer();
    Notify(ANIMATION_STOPPED);
}

void CGUIAnimation::DoAnimate() {
    if (!m_running) {
        StopAnimationTimer();
        return;
    }
    // The unsigned difference survives a wrap of the millisecond count: start 0xFFFFFFF0 and now
    // 0x10 give 32. Progress follows the clock, not a count of steps, so a late tick jumps ahead;
    // with a duration of 200, 50 ms give 0.25 and 230 ms are capped at 1.0.
    const uint32_t elapsed = KitClock::NowMs() - m_startTime;
    const double fraction = std::min(1.0, static_cast<double>(elapsed) / static_cast<double>(m_duration));
    ApplyStep(fraction);
    if (fraction >= 1.0) {
        Finish();
    }
}

void CGUIAnimation::Finish() {
    m_running = false;
    m_finished = true;
    // The timer goes before the observers are told; the other way round, a callback that restarts
    // the animation would lose its new timer here.
    StopAnimationTimer();
    Notify(ANIMATION_FINISHED);
}

CGUIAnimationMove::CGUIAnimationMove(CGUIObject* target, int32_t xEasing, int32_t yEasing, int32_t startX,
                                     int32_t startY, int32_t endX, int32_t endY, uint32_t durationMs,
                                     bool startFromGivenPosition, uint32_t stepMs)
    : CGUIAnimation(durationMs, stepMs), m_target(target), m_xEasing(xEasing), m_yEasing(yEasing), m_startX(startX),
      m_startY(startY), m_endX(endX), m_endY(endY), m_fromGiven(startFromGivenPosition) {}

void CGUIAnimationMove::OnStart() {
    if (m_target != nullptr && !m_fromGiven) {
        m_startX = m_target->GetRelXPos();
        m_startY = m_target->GetRelYPos();
    }
}

void CGUIAnimationMove::ApplyStep(double fraction) {
    if (m_target == nullptr) {
        return;
    }
    const double fx = Ease(m_xEasing, fraction);
    const double fy = Ease(m_yEasing, fraction);
    // A linear move from 100 to 200 at fraction 0.25 gives 125. Widening to double before the
    // subtraction keeps far-apart 16.16 positions from overflowing int32_t.
    const auto x = static_cast<int32_t>(std::lround(m_startX + (static_cast<double>(m_endX) - m_startX) * fx));
    const auto y = static_cast<int32_t>(std::lround(m_startY + (static_cast<double>(m_endY) - m_startY) * fy));
    m_target->SetRelRect(CGUIRect::FromSize(x, y, m_target->GetWidth(), m_target->GetHeight()));
}

void CGUIAnimationMove::OnTargetDestroyed(CGUIObject* object) {
    if (object == m_target) {
        // Cleared first, so observers told of the stop already get null from GetTarget, and a
        // later start runs without touching the object.
        m_target = nullptr;
        StopAnimation();
    }
}

CGUIAnimationHandler& CGUIAnimationHandler::GetInstance() {
    static CGUIAnimationHandler instance;
    return instance;
}

int32_t CGUIAnimationHandler::Register(CGUIAnimation* animation) {
    const int32_t id = m_nextId++;
    if (m_nextId <= 0) {
        m_nextId = 1;
    }
    m_animations[id] = animation;
    return id;
}

void CGUIAnimationHandler::Unregister(CGUIAnimation* animation) { m_animations.erase(animation->GetID()); }

CGUIAnimation* CGUIAnimationHandler::GetAnimation(int32_t id) const {
    auto it = m_animations.find(id);
    return it == m_animations.end() ? nullptr : it->second;
}

int32_t CGUIAnimationHandler::StartAnimation(int32_t id) {
    CGUIAnimation* animation = GetAnimation(id);
    if (animation == nullptr) {
        return -1;
    }
    animation->StartAnimation();
    return id;
}

void CGUIAnimationHandler::StopAnimation(int32_t id) {
    if (CGUIAnimation* animation = GetAnimation(id)) {
        animation->StopAnimation();
    }
}

void CGUIAnimationHandler::RemoveObserver(CGUIAnimationObserver* observer) {
    for (auto& [id, animation] : m_animations) {
        animation->RemoveObserver(observer);
    }
}

void CGUIAnimationHandler::DeleteFinishedAnimations() {
    // Collected first because each destructor erases its own map entry, which would invalidate the
    // iterator of a loop that deletes directly.
    std::vector<CGUIAnimation*> done;
    for (auto& [id, animation] : m_animations) {
        if (animation->IsFinished() && animation->GetDeleteAfterFinish()) {
            done.push_back(animation);
        }
    }
    for (CGUIAnimation* animation : done) {
        delete animation;
    }
}

void CGUIAnimationHandler::ObjectDestroyed(CGUIObject* object) {
    if (m_animations.empty()) {
        return;
    }
    // Observers told of a stop may delete animations, so the loop walks a copy and checks that the
    // id is still registered before using the pointer.
    const std::map<int32_t, CGUIAnimation*> animations = m_animations;
    for (auto& [id, animation] : animations) {
        if (m_animations.count(id) != 0) {
            animation->OnTargetDestroyed(object);
        }
    }
}
