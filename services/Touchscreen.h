#pragma once
// The touch operations of the panel service (PanelService.h), as its callers know them: the
// start-up, the control-status modifier, the touch-lock special function and idle timer, the
// screen manager and the runtime window.

#include "platform/hwservices/HwApi.h"

#include <cstdint>

class ScreenManagerAbs;

namespace KTN::Touch {

class Touchscreen {
public:
    // The failures ReportFailure names.
    enum Action : uint32_t {
        ActionDisable = 0,
        ActionEnable = 1,
        ActionLock = 2,
        ActionUnlock = 3,
        ActionReadStatus = 5,
    };

    virtual ~Touchscreen() = default;

    // Counted: every successful disable waits for an enable.
    virtual bool Disable() = 0;
    // Only while the touch is disabled and a disable is counted.
    virtual bool Enable() = 0;
    // Enables until no disable is counted, the touch no longer reads disabled, or an enable fails.
    virtual void EnableAll() = 0;
    virtual bool Lock() = 0;
    virtual bool IsDisabled() = 0;
    virtual bool IsLocked() = 0;
    // After a screen change while the touch is locked or disabled.
    virtual void RefreshView() = 0;
    // Touch blocked (system value 131); off only once the touch is neither locked nor disabled.
    virtual void SetLockIndicator(bool on) = 0;
    // Touch locked (tag 0x10000DA) and blocked.
    virtual void SetDisableIndicator(bool on) = 0;
    // At shut-down: enables the touch again, stops the indicator mover and hides its indicators.
    virtual void Stop() = 0;
    virtual void SetScreenSize(int32_t width, int32_t height) = 0;
    virtual void SetDefectReport(bool enabled, uint32_t tagId) = 0;
    // System message 1 "Touchscreen: Failed to <action> due to <result>".
    virtual void ReportFailure(uint32_t action, HwApi::Result result) = 0;
};

} // namespace KTN::Touch
