#pragma once
// Commands of the GUI runtime: work carried to the GUI thread as kit commands. Any thread posts;
// the kit's command handler runs Do in the next frame step on the GUI thread, in posting order,
// and a command posted from inside a Do runs after the one that posted it.

#include "gui/GuiScreenManagerAbs.h"
#include "gui/UserSessionAbs.h"
#include "platform/kit/CGUICommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

// Hands a new command (one reference, the handler's) to the kit's command handler.
void PostGuiCommand(CGUICommand* command);

// Runs the command under the loading animation of the kind: shown before, hidden after it.
void PostWithLoadingAnimation(GuiScreenManagerAbs& screens, CGUICommand* command, uint16_t kind);

// Shows the animation, passes the inner command on, then posts the hide (LoadingAnimationFollowUp).
class LoadingAnimationCommand : public CGUICommand {
public:
    LoadingAnimationCommand(GuiScreenManagerAbs& screens, uint16_t kind, CGUICommandPtr inner);
    void Do() override;

private:
    GuiScreenManagerAbs& m_screens;
    uint16_t m_kind;
    CGUICommandPtr m_inner;
};

class LoadingAnimationFollowUp : public CGUICommand {
public:
    LoadingAnimationFollowUp(GuiScreenManagerAbs& screens, uint16_t kind) : m_screens(screens), m_kind(kind) {}
    void Do() override { m_screens.HideLoadingAnimation(m_kind); }

private:
    GuiScreenManagerAbs& m_screens;
    uint16_t m_kind;
};

// A bound call run under the loading animation by the special functions; an empty one does
// nothing. (utility/CallbackCommand.h is the worker threads' waited-for call.)
class GuiCallbackCommand : public CGUICommand {
public:
    explicit GuiCallbackCommand(std::function<void()> call, int32_t value = 0) : m_call(std::move(call)), m_value(value) {}
    void Do() override
    {
        if (m_call) {
            m_call();
        }
    }
    int32_t Value() const { return m_value; }

private:
    std::function<void()> m_call;
    int32_t m_value;
};

// The loading animation of a kind shown, moved and hidden from another thread (the touchscreen
// service's lock and disable indicators): each runs on the GUI thread.
class ShowLoadingAnimationCommand : public CGUICommand {
public:
    ShowLoadingAnimationCommand(GuiScreenManagerAbs& screens, uint16_t kind, const GuiLoadingRect& rect, bool modal)
        : m_screens(screens), m_kind(kind), m_rect(rect), m_modal(modal)
    {
    }
    void Do() override { m_screens.ShowLoadingAnimation(m_kind, m_rect, m_modal); }

private:
    GuiScreenManagerAbs& m_screens;
    uint16_t m_kind;
    GuiLoadingRect m_rect;
    bool m_modal;
};

class MoveLoadingAnimationCommand : public CGUICommand {
public:
    MoveLoadingAnimationCommand(GuiScreenManagerAbs& screens, uint16_t kind, int32_t x, int32_t y)
        : m_screens(screens), m_kind(kind), m_x(x), m_y(y)
    {
    }
    void Do() override { m_screens.MoveLoadingAnimation(m_kind, m_x, m_y); }

private:
    GuiScreenManagerAbs& m_screens;
    uint16_t m_kind;
    int32_t m_x;
    int32_t m_y;
};

class HideLoadingAnimationCommand : public CGUICommand {
public:
    HideLoadingAnimationCommand(GuiScreenManagerAbs& screens, uint16_t kind) : m_screens(screens), m_kind(kind) {}
    void Do() override { m_screens.HideLoadingAnimation(m_kind); }

private:
    GuiScreenManagerAbs& m_screens;
    uint16_t m_kind;
};

// The script's screen flag: set closes every pop-up, clear the topmost dialog.
class ScreenFlagCommand : public CGUICommand {
public:
    ScreenFlagCommand(GuiScreenManagerAbs& screens, uint8_t flag) : m_screens(screens), m_flag(flag) {}
    static void Post(GuiScreenManagerAbs& screens, uint8_t flag) { PostGuiCommand(new ScreenFlagCommand(screens, flag)); }
    void Do() override { m_screens.CloseDialogsForFlag(m_flag != 0); }

private:
    GuiScreenManagerAbs& m_screens;
    uint8_t m_flag;
};

// The idle timers' screen-saver start and end, and the touch lock.
class ScreenSaverStartCommand : public CGUICommand {
public:
    explicit ScreenSaverStartCommand(GuiScreenManagerAbs& screens) : m_screens(screens) {}
    static void Post(GuiScreenManagerAbs& screens) { PostGuiCommand(new ScreenSaverStartCommand(screens)); }
    void Do() override { m_screens.StartScreenSaver(); }

private:
    GuiScreenManagerAbs& m_screens;
};

class ScreenSaverEndCommand : public CGUICommand {
public:
    explicit ScreenSaverEndCommand(GuiScreenManagerAbs& screens) : m_screens(screens) {}
    static void Post(GuiScreenManagerAbs& screens) { PostGuiCommand(new ScreenSaverEndCommand(screens)); }
    void Do() override { m_screens.EndScreenSaver(); }

private:
    GuiScreenManagerAbs& m_screens;
};

class TouchLockCommand : public CGUICommand {
public:
    explicit TouchLockCommand(std::function<void()> lock) : m_lock(std::move(lock)) {}
    static void Post(std::function<void()> lock) { PostGuiCommand(new TouchLockCommand(std::move(lock))); }
    void Do() override
    {
        if (m_lock) {
            m_lock();
        }
    }

private:
    std::function<void()> m_lock;
};

// Switches the language on the GUI thread and, when asked and the switch succeeded, reloads the
// current screen so that its texts change. Writes "<LanguageChanged> n" in category "Event".
class LanguageChangeCommand : public CGUICommand {
public:
    // The runner's language switch: (language, user-language flag) -> switched.
    using Switch = std::function<bool(uint8_t language, bool userLanguage)>;
    // Whether the logged-in user keeps a language of his own (user management hands it on).
    using UserLanguage = std::function<bool(uint8_t language)>;

    LanguageChangeCommand(GuiScreenManagerAbs& screens, Switch switchLanguage, uint8_t language, bool reload,
                          UserLanguage userLanguage = {});
    void Do() override;

private:
    GuiScreenManagerAbs& m_screens;
    Switch m_switch;
    UserLanguage m_userLanguage;
    uint8_t m_language;
    bool m_reload;
};

// The expiry of the automatic-logout timer: logs the current user out on the GUI thread, to the
// logout screen, recorded as an automatic logout.
class UserLogoutCommand : public CGUICommand {
public:
    UserLogoutCommand(std::shared_ptr<UserSessionAbs> users, bool keepScreen, bool automatic)
        : m_users(std::move(users)), m_keepScreen(keepScreen), m_automatic(automatic)
    {
    }
    static void PostAutomatic(std::shared_ptr<UserSessionAbs> users)
    {
        PostGuiCommand(new UserLogoutCommand(std::move(users), false, true));
    }
    void Do() override
    {
        if (m_users) {
            m_users->Logout(m_keepScreen, m_automatic);
        }
    }

private:
    std::shared_ptr<UserSessionAbs> m_users;
    bool m_keepScreen;
    bool m_automatic;
};
