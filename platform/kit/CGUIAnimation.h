#pragma once
// Animations on the kit timer: a CGUIAnimation steps at its period until its duration has passed
// and then reports status 2 (finished) to its observers. CGUIAnimationMove moves an object with
// an easing per axis through the object's position setters, invalidating the old and the new
// area. The handler numbers animations, finds them by id, stops them, unregisters observers from
// all of them and deletes the finished ones marked for it (in the frame step after they finished).
//
// Easing codes: 0 linear; 4 ease-in-out (cubic); 19 ease-out, decelerating (cubic); any other
// code is linear. A duration of 0 finishes at the start.

#include "platform/kit/CGUIAnimatable.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CGUIAnimation;
class CGUIObject;

enum CGUIAnimationStatus : int32_t {
    ANIMATION_STARTED = 0,
    ANIMATION_STOPPED = 1,
    ANIMATION_FINISHED = 2,
};

class CGUIAnimationObserver {
public:
    virtual ~CGUIAnimationObserver();
    virtual void callback(int32_t status, CGUIAnimation* animation) = 0;
};

class CGUIAnimation : public CGUIAnimatable {
public:
    CGUIAnimation(uint32_t durationMs, uint32_t stepMs);
    ~CGUIAnimation() override;

    int32_t GetID() const { return m_id; }
    void StartAnimation() override;
    void StopAnimation() override;
    bool IsRunning() const { return m_running; }
    bool IsFinished() const { return m_finished; }
    void SetDeleteAfterFinish(bool remove) { m_deleteAfterFinish = remove; }
    bool GetDeleteAfterFinish() const { return m_deleteAfterFinish; }
    void AddObserver(CGUIAnimationObserver* observer);
    void RemoveObserver(CGUIAnimationObserver* observer);
    uint32_t GetDuration() const { return m_duration; }

    // Easing of a time fraction 0..1 (see above).
    static double Ease(int32_t code, double t);

    void DoAnimate() override;

protected:
    // Applies the state at the time fraction (0..1).
    virtual void ApplyStep(double fraction) = 0;
    virtual void OnStart() {}
    // The animated object is gone: stop without touching it.
    virtual void OnTargetDestroyed(CGUIObject* object) { (void)object; }

private:
    friend class CGUIAnimationHandler;
    void Finish();
    void Notify(int32_t status);

    int32_t m_id;
    uint32_t m_duration;
    uint32_t m_step;
    uint32_t m_startTime = 0;
    bool m_running = false;
    bool m_finished = false;
    bool m_deleteAfterFinish = false;
    std::vector<CGUIAnimationObserver*> m_observers;
};

class CGUIAnimationMove : public CGUIAnimation {
public:
    // Positions 16.16 relative to the target's parent. With startFromGivenPosition the move begins
    // at (startX, startY), else where the target is when it starts.
    CGUIAnimationMove(CGUIObject* target, int32_t xEasing, int32_t yEasing, int32_t startX, int32_t startY,
                      int32_t endX, int32_t endY, uint32_t durationMs, bool startFromGivenPosition = true,
                      uint32_t stepMs = 25);

    CGUIObject* GetTarget() const { return m_target; }

protected:
    void ApplyStep(double fraction) override;
    void OnStart() override;
    void OnTargetDestroyed(CGUIObject* object) override;

private:
    CGUIObject* m_target;
    int32_t m_xEasing;
    int32_t m_yEasing;
    int32_t m_startX;
    int32_t m_startY;
    int32_t m_endX;
    int32_t m_endY;
    bool m_fromGiven;
};

class CGUIAnimationHandler {
public:
    static CGUIAnimationHandler& GetInstance();

    CGUIAnimation* GetAnimation(int32_t id) const;
    // Starts the animation with the id; returns the id (-1 when unknown).
    int32_t StartAnimation(int32_t id);
    void StopAnimation(int32_t id);
    // Takes the observer off every animation.
    void RemoveObserver(CGUIAnimationObserver* observer);
    // Deletes finished animations marked for deletion (frame step).
    void DeleteFinishedAnimations();
    void ObjectDestroyed(CGUIObject* object);
    size_t GetAnimationCount() const { return m_animations.size(); }

private:
    friend class CGUIAnimation;
    CGUIAnimationHandler() = default;
    int32_t Register(CGUIAnimation* animation);
    void Unregister(CGUIAnimation* animation);

    std::map<int32_t, CGUIAnimation*> m_animations;
    int32_t m_nextId = 1;
};
