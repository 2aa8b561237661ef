#pragma once
// What the special functions ask of the screen manager: the keyboard on top of the pop-up
// stack, opening and closing keyboards, dialogs and the help screen, the previous screen and the
// project's keyboard table. The screen manager implements it; the do-nothing variant has no
// screens, opens nothing and completes every posted request at once.
//
// The Post operations queue their work for the GUI thread's next frame step and run `done` once
// that work has run.

#include "specialfunctions/KeyboardTarget.h"
#include "gui/SpecialFunctionsAbs.h"

#include <cstdint>
#include <string>

class CGUIObject;
class DisplayableValue;
class ListBox;
class ParameterList;
class TrendGraphAbs;

namespace Alarm {
class WindowAbs;
}

namespace SF {

enum class TagPicture { Value, Input };

class ScreenOperations {
public:
    static constexpr std::uint16_t NoScreen = 0xFFFF;
    static constexpr std::uint16_t NoScript = 0xFFFF;

    virtual ~ScreenOperations() = default;

    // The keyboard or system dialog on top of the pop-up stack; null when none is open.
    virtual KeyboardTarget* GetKeyboardTarget() = 0;
    // Commits (accept) or discards the entry of the keyboard on top and, when it agrees, runs
    // the script (unless NoScript) and removes the keyboard. Nothing without a keyboard.
    virtual void CloseKeyboard(bool accept, std::uint16_t closingId, std::uint16_t script) = 0;
    // Opens keyboard screen `keyboard` (or, fromTable, keyboard-table entry `keyboard`) for the
    // object and its value binding, in place of the keyboard on top.
    virtual void OpenKeyboardForObject(bool fromTable, std::uint16_t keyboard, ScreenObject& object,
                                       DisplayableValue& binding) = 0;
    // Opens keyboard-table entry `keyboard` with the calling object (the confirmation dialogs).
    virtual void PostOpenKeyboard(std::uint16_t keyboard, ScreenObject* caller) = 0;
    // Opens keyboard screen `keyboard` for a value without an object that edits it (a call
    // from a script or the PLC).
    virtual void PostOpenKeyboardForValue(std::uint16_t keyboard, DisplayableValue& value) = 0;
    // Shows the screen id in the top pop-up (the key layouts); NoScreen shows nothing.
    virtual void PostShowScreenId(std::uint16_t screenId, Completion done) = 0;
    // Back to the previous screen of the screen ring, with these screen-change flags.
    virtual void PostPreviousScreen(std::uint8_t flags, Completion done) = 0;
    // Closes the topmost dialog (its close script runs).
    virtual void CloseTopDialog() = 0;
    // Closes every pop-up; keyboards are cancelled.
    virtual void CloseAllPopups() = 0;
    // Closes the help screen (its close script runs).
    virtual void CloseHelp() = 0;
    // The screen id of entry n of the project's keyboard table; NoScreen when out of range.
    virtual std::uint16_t GetKeyboardTableScreenId(std::uint16_t index) const = 0;
    // The picture of the topmost dialog, else of the main screen, that shows the tag: a value
    // picture (a number's) or an input picture (a text's), one with direct entry first. Null
    // when there is none.
    virtual ScreenObject* FindTagPicture(TagPicture kind, std::uint32_t tagId) = 0;
    // Opens the picture's keyboard as its touch would, also for a picture that takes no touches.
    virtual void EnterTagPicture(ScreenObject& picture) = 0;
    // The list box of the object id on the topmost dialog, else on the main screen; null when
    // there is none.
    virtual ListBox* FindListBox(std::uint32_t objectId)
    {
        (void)objectId;
        return nullptr;
    }
    // The parameter list of the object id on the topmost pop-up, else on the main screen; null
    // when there is none.
    virtual ParameterList* FindParameterList(std::uint32_t objectId)
    {
        (void)objectId;
        return nullptr;
    }
    // Pages the sub-screen container with this object id on the shown screen: function is the
    // page function's id (next, previous, go to `page`, first, last). False when there is no such
    // container or no page was shown.
    virtual bool PageSubScreen(std::uint32_t /*containerId*/, std::uint16_t /*function*/, std::uint16_t /*page*/)
    {
        return false;
    }
    // Shows a picture file (a project name, "<CUSTOM>" allowed) in the image control with this
    // object id on the screen coming in, else the topmost dialog or the main screen. False when
    // there is no such control.
    virtual bool LoadImageFile(std::uint32_t /*objectId*/, const std::string& /*name*/) { return false; }
    // The first alarm list of the topmost dialog, else of the main screen; null when none shows.
    virtual Alarm::WindowAbs* FindAlarmWindow() { return nullptr; }
    // The webcam or the video player with that object id on the current main screen; null when
    // there is none.
    virtual CGUIObject* FindWebcam(std::int32_t) { return nullptr; }
    virtual CGUIObject* FindVideoPlayer(std::int32_t) { return nullptr; }
    // The image control (animated picture) of that object id on the screen coming in, else the
    // topmost dialog or the main screen; null when there is none.
    virtual CGUIObject* FindImageControl(std::uint32_t) { return nullptr; }
    // A picture or page name as the project resolves it ("<CUSTOM>" names its custom folder).
    virtual std::string ResolveCustomPath(const std::string& name) { return name; }
    // Whether the current main screen has the HTML viewer of that object id.
    virtual bool HasHtmlViewer(std::uint32_t) { return false; }
    // The trend graph of the object id on the topmost pop-up, else on the main screen, nested
    // objects included; null when there is none.
    virtual TrendGraphAbs* FindTrendGraph(std::uint32_t objectId)
    {
        (void)objectId;
        return nullptr;
    }
};

class ScreenOperationsNull : public ScreenOperations {
public:
    KeyboardTarget* GetKeyboardTarget() override { return nullptr; }
    void CloseKeyboard(bool, std::uint16_t, std::uint16_t) override {}
    void OpenKeyboardForObject(bool, std::uint16_t, ScreenObject&, DisplayableValue&) override {}
    void PostOpenKeyboard(std::uint16_t, ScreenObject*) override {}
    void PostOpenKeyboardForValue(std::uint16_t, DisplayableValue&) override {}
    void PostShowScreenId(std::uint16_t, Completion done) override { Finish(done); }
    void PostPreviousScreen(std::uint8_t, Completion done) override { Finish(done); }
    void CloseTopDialog() override {}
    void CloseAllPopups() override {}
    void CloseHelp() override {}
    std::uint16_t GetKeyboardTableScreenId(std::uint16_t) const override { return NoScreen; }
    ScreenObject* FindTagPicture(TagPicture, std::uint32_t) override { return nullptr; }
    void EnterTagPicture(ScreenObject&) override {}

private:
    static void Finish(const Completion& done)
    {
        if (done) {
            done();
        }
    }
};

} // namespace SF
