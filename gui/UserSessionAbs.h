#pragma once
// What the idle timers ask of user management: the logged-in user's automatic logout time and
// the logout itself. User management implements it and the module factory hands it to the GUI
// runner; the do-nothing variant has no logout time, so nobody is logged out automatically.

#include <cstdint>

class UserSessionAbs {
public:
    virtual ~UserSessionAbs() = default;
    // Seconds, 0 when the logged-in user's group sets none. Asked on the idle-timer worker's
    // thread at every restart of the timers.
    virtual uint32_t GetLogoutTimeSeconds() const = 0;
    // GUI thread: logs the current user out, to the logout screen unless `keepScreen`, recorded
    // as automatic or as the user's own; nothing when user management is off.
    virtual void Logout(bool keepScreen, bool automatic) = 0;
};

class UserSessionNull : public UserSessionAbs {
public:
    uint32_t GetLogoutTimeSeconds() const override { return 0; }
    void Logout(bool, bool) override {}
};
