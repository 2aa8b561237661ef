#pragma once
// The root of the object tree and the frame step. One frame step (RunOnce) runs, in this order:
//   1. one event fetch through the current input medium (waiting at most the idle time), and its
//      delivery through the event handler;
//   2. the commands queued in the command handler when this step reached it;
//   3. the timer list (timers and animation steps) and finished background image loads;
//   4. the graphics wrapper's refresh: invalidated areas are redrawn and copied to the window.
// Everything invalidated in steps 1-3 is therefore on screen when the step returns. The idle time
// is 0 while commands or invalidated areas wait, else the time to the next due timer, at most
// 1000 ms.

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/KitMessages.h"

#include <cstdint>

class CGUI : public CGUICompositeObject {
public:
    // The root has no parent; its rectangle is the window area in 16.16.
    explicit CGUI(const CGUIRect& rect);
    CGUI(int32_t x, int32_t y, int32_t width, int32_t height);
    ~CGUI() override;

    // The process-wide root (the last one constructed and not yet destroyed).
    static CGUI* GetInstance() { return s_instance; }

    // One frame step; false once the quit command has cleared the running flag.
    bool RunOnce();
    void Quit() { m_running = false; }
    bool IsRunning() const { return m_running; }
    // The idle time the next frame step hands to the input medium.
    uint32_t GetIdleTime() const;

    // Ready once the first frame step started: window paint requests are honoured from then on.
    bool IsReady() const { return m_ready; }

    // While set, pointer input is ignored (long transfers hold touches off with it).
    void SetPressReleaseFlag(bool set) { m_pressReleaseFlag = set; }
    bool GetPressReleaseFlag() const { return m_pressReleaseFlag; }

    // A window message that nobody turned into an event or handled (0 = not handled).
    virtual int32_t HandleUnknownMessage(const KitMsg& msg) = 0;
    // An event no object handled (0 = not handled).
    virtual int32_t HandleUnusedEvent(const CGUIEvent& event) = 0;

private:
    static CGUI* s_instance;
    CGUI* m_previousInstance = nullptr;
    bool m_running = true;
    bool m_ready = false;
    bool m_pressReleaseFlag = false;
};
