#pragma once
// The touch actions that run a special function or ask the screen manager for something: a
// keyboard on an object, a pop-up, a screen change, a help entry, a message screen. Everything the
// screen manager does for them runs in a kit command in the next frame step, after the touch
// handler has returned. An action whose service or target is missing does nothing.

#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ActionScreens.h"
#include "objects/core/ObjectAction.h"
#include "platform/kit/CGUICommand.h"

#include <array>
#include <cstdint>
#include <functional>

class CGUIObject;
class ScreenObjectCommon;

// Runs a special function as the operator: the registry checks the permission and reports an
// unknown id.
class SpecialFunctionAction final : public ObjectAction {
public:
    SpecialFunctionAction(SF::SpecialFunctionsAbs* registry, std::uint16_t id, SF::Argument first, SF::Argument second,
                          SF::ScreenObject* caller)
        : m_registry(registry), m_id(id), m_first(std::move(first)), m_second(std::move(second)), m_caller(caller) {}
    bool Execute(intptr_t, intptr_t) override;

    std::uint16_t GetId() const { return m_id; }
    const SF::Argument& GetFirst() const { return m_first; }
    const SF::Argument& GetSecond() const { return m_second; }

private:
    SF::SpecialFunctionsAbs* m_registry;
    std::uint16_t m_id;
    SF::Argument m_first;
    SF::Argument m_second;
    SF::ScreenObject* m_caller;
};

// Opens a keyboard screen on the target object, or cancels the one open on it already.
class OpenKeyboardForObjectCommand final : public CGUICommand {
public:
    static constexpr std::uint16_t kNoKeyboard = 0xFFFF;

    OpenKeyboardForObjectCommand(ActionScreensAbs* screens, ScreenObjectCommon* target, std::uint16_t keyboard,
                                 const KeyboardOptions& options)
        : m_screens(screens), m_target(target), m_keyboard(keyboard), m_options(options) {}
    void Do() override;

private:
    ActionScreensAbs* m_screens;
    ScreenObjectCommon* m_target;
    std::uint16_t m_keyboard;
    KeyboardOptions m_options;
};

class KeyboardAction final : public ObjectAction {
public:
    KeyboardAction(ActionScreensAbs* screens, ScreenObjectCommon* target, std::uint16_t keyboard,
                   const KeyboardOptions& options)
        : m_screens(screens), m_target(target), m_keyboard(keyboard), m_options(options) {}
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }

    std::uint16_t GetKeyboard() const { return m_keyboard; }
    const KeyboardOptions& GetOptions() const { return m_options; }

private:
    ActionScreensAbs* m_screens;
    ScreenObjectCommon* m_target;
    std::uint16_t m_keyboard;
    KeyboardOptions m_options;
};

class ShowPopupCommand final : public CGUICommand {
public:
    ShowPopupCommand(ActionScreensAbs* screens, CGUIObject* popup, std::uint8_t kind, std::uint8_t flags,
                     CGUIObject* source)
        : m_screens(screens), m_popup(popup), m_kind(kind), m_flags(flags), m_source(source) {}
    // Flag bit 0 clear: animated; bit 1: framed.
    void Do() override;

private:
    ActionScreensAbs* m_screens;
    CGUIObject* m_popup;
    std::uint8_t m_kind;
    std::uint8_t m_flags;
    CGUIObject* m_source;
};

class ShowPopupAction final : public ObjectAction {
public:
    ShowPopupAction(ActionScreensAbs* screens, CGUIObject* popup, std::uint8_t kind, std::uint8_t flags,
                    CGUIObject* source)
        : m_screens(screens), m_popup(popup), m_kind(kind), m_flags(flags), m_source(source) {}
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }

private:
    ActionScreensAbs* m_screens;
    CGUIObject* m_popup;
    std::uint8_t m_kind;
    std::uint8_t m_flags;
    CGUIObject* m_source;
};

// Posts the same command at every run; the command lives as long as the action or a post needs it.
class PostedCommandAction final : public ObjectAction {
public:
    explicit PostedCommandAction(CGUICommandPtr command) : m_command(std::move(command)) {}
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }
    const CGUICommandPtr& GetCommand() const { return m_command; }

private:
    CGUICommandPtr m_command;
};

class ScreenChangeCommand final : public CGUICommand {
public:
    ScreenChangeCommand(ScreenManagerAbs* screenManager, std::uint16_t screenId, std::uint8_t transition)
        : m_screenManager(screenManager), m_screenId(screenId), m_transition(transition) {}
    void Do() override;

private:
    ScreenManagerAbs* m_screenManager;
    std::uint16_t m_screenId;
    std::uint8_t m_transition;
};

// The screen-change picture's release action: a fresh change command per run.
class ScreenChangeAction final : public ObjectAction {
public:
    ScreenChangeAction(ScreenManagerAbs* screenManager, std::uint16_t screenId, std::uint8_t transition)
        : m_screenManager(screenManager), m_screenId(screenId), m_transition(transition) {}
    bool Execute(intptr_t, intptr_t) override;
    std::uint16_t GetScreenId() const { return m_screenId; }

private:
    ScreenManagerAbs* m_screenManager;
    std::uint16_t m_screenId;
    std::uint8_t m_transition;
};

class ShowHelpEntryCommand final : public CGUICommand {
public:
    static constexpr std::uint16_t kNoEntry = 0xFFFF;

    ShowHelpEntryCommand(ActionScreensAbs* screens, std::uint16_t entry, std::int32_t value, CGUIObject* object)
        : m_screens(screens), m_entry(entry), m_value(value), m_object(object) {}
    void Do() override;

private:
    ActionScreensAbs* m_screens;
    std::uint16_t m_entry;
    std::int32_t m_value;
    CGUIObject* m_object;
};

// The single pop-up closes (posted by the screen manager and the scripts).
class PopupStepCommand final : public CGUICommand {
public:
    explicit PopupStepCommand(ActionScreensAbs* screens) : m_screens(screens) {}
    void Do() override;

private:
    ActionScreensAbs* m_screens;
};

// The help screen of a list entry: the entry's record is copied when the command is built.
class ShowHelpCommand final : public CGUICommand {
public:
    static constexpr std::uint16_t kNoHelp = 0xFFFF;

    ShowHelpCommand(ActionScreensAbs* screens, std::uint16_t helpId, const std::array<std::uint8_t, 32>& record)
        : m_screens(screens), m_helpId(helpId), m_record(record) {}
    void Do() override;

private:
    ActionScreensAbs* m_screens;
    std::uint16_t m_helpId;
    std::array<std::uint8_t, 32> m_record;
};

// A script run two frame steps after it was posted (the first step posts the second), then the
// callback: the open script of a screen whose change was still moving. `run` runs the script
// (id, flag); without scripts it has none to run.
class DeferredServiceCall final : public CGUICommand {
public:
    using Run = std::function<void(std::uint16_t id, std::uint8_t flag)>;

    DeferredServiceCall(Run run, std::uint16_t id, std::uint8_t flag, std::function<void()> callback, bool second = false)
        : m_run(std::move(run)), m_id(id), m_flag(flag), m_callback(std::move(callback)), m_second(second) {}
    static void Post(Run run, std::uint16_t id, std::uint8_t flag, std::function<void()> callback);
    void Do() override;

private:
    Run m_run;
    std::uint16_t m_id;
    std::uint8_t m_flag;
    std::function<void()> m_callback;
    bool m_second;
};

class MessageScreenCommand final : public CGUICommand {
public:
    MessageScreenCommand(ActionScreensAbs* screens, CGUIObject* messageScreen, std::uint8_t edge, std::uint8_t flags,
                         CGUIObject* notify)
        : m_screens(screens), m_messageScreen(messageScreen), m_edge(edge), m_flags(flags), m_notify(notify) {}
    // Overlay while flag bit 0 is clear; bit 1 dims the screen behind.
    void Do() override;

private:
    ActionScreensAbs* m_screens;
    CGUIObject* m_messageScreen;
    std::uint8_t m_edge;
    std::uint8_t m_flags;
    CGUIObject* m_notify;
};

// The message-screen picture's release action.
class MessageScreenAction final : public ObjectAction {
public:
    MessageScreenAction(ActionScreensAbs* screens, CGUIObject* messageScreen, std::uint8_t edge, std::uint8_t flags,
                        CGUIObject* notify)
        : m_screens(screens), m_messageScreen(messageScreen), m_edge(edge), m_flags(flags), m_notify(notify) {}
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }
    // The message screen read with the picture (null when it could not be read).
    CGUIObject* GetMessageScreen() const { return m_messageScreen; }

private:
    ActionScreensAbs* m_screens;
    CGUIObject* m_messageScreen;
    std::uint8_t m_edge;
    std::uint8_t m_flags;
    CGUIObject* m_notify;
};

class OpenPopupCommand final : public CGUICommand {
public:
    OpenPopupCommand(ActionScreensAbs* screens, CGUIObject* requester, const PopupRequest& request)
        : m_screens(screens), m_requester(requester), m_request(request) {}
    void Do() override;

private:
    ActionScreensAbs* m_screens;
    CGUIObject* m_requester;
    PopupRequest m_request;
};

// The pop-up picture's release action, with the record's fields.
class PopupCommandAction final : public ObjectAction {
public:
    PopupCommandAction(ActionScreensAbs* screens, CGUIObject* requester, const PopupRequest& request)
        : m_screens(screens), m_requester(requester), m_request(request) {}
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }
    const PopupRequest& GetRequest() const { return m_request; }

private:
    ActionScreensAbs* m_screens;
    CGUIObject* m_requester;
    PopupRequest m_request;
};
