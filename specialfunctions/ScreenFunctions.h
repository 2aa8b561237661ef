#pragma once
// The special functions that page a sub-screen container of the shown screen, switch the
// language and show or hide the window frame.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>

class ConfigAbs;
class GuiRequestQueue;
class TagValue;

namespace SF {

// 0x1200-0x1204 (NextSubScreen, PrevSubScreen, GotoSubScreen with the page in argument 2,
// FirstSubScreen, LastSubScreen): argument 1 is the container's object id on the shown screen.
// 0 when the screen has no such container or the page could not be shown.
class SubScreenPage {
public:
    explicit SubScreenPage(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x1500 and 0x1501 (LoadImage): the picture named by argument 2 (its text, or for 0x1501 the
// text of the tag it names) in the image control whose object id is argument 1. Without the
// control the operator is told, and the call still counts as run.
class LoadImage {
public:
    explicit LoadImage(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x0264 (ChangeLanguage): the switch to the language of argument 1's low byte runs from the GUI
// request queue in its next pass. 0 without the queue.
class ChangeLanguage {
public:
    explicit ChangeLanguage(GuiRequestQueue* requests) : m_requests(requests) {}
    std::int32_t operator()(const Call& call) const;

private:
    GuiRequestQueue* m_requests;
};

// 0x00A4 (WindowFrame): the window-frame state follows the switch rule of the on/off functions
// and is kept in "AppState" for the next start. 0 without the state or the configuration.
class WindowFrame {
public:
    WindowFrame(TagValue* state, ConfigAbs* configuration) : m_state(state), m_configuration(configuration) {}
    std::int32_t operator()(const Call& call) const;

private:
    TagValue* m_state;
    ConfigAbs* m_configuration;
};

} // namespace SF
