#pragma once
// What the screen objects' actions ask of the screen manager beyond the screen change: pop-ups,
// help entries, message screens and keyboards, and the services an action reaches through the
// screen it was read with. The screen manager implements ActionScreensAbs and fills
// ActionServices when it reads a screen; every pointer may be null, and an action whose service
// is missing does nothing. GUI thread only.

#include <array>
#include <cstdint>

class CGUICompositeObject;
class CGUIObject;
class DisplayableValue;
class GraphBlocksAbs;
class PrinterChoiceAbs;
class UserListsAbs;
class ProjectRoot;
class TrendButtonLinksAbs;
class ScreenManagerAbs;
class ScreenObjectCommon;

namespace SF {
class SpecialFunctionsAbs;
}
namespace KTN::Utility {
class DateTimeClockModel;
}

// The keyboard options a keyboard action passes on: the project's option bits 2, 0, 1, 4 and 5.
struct KeyboardOptions {
    std::uint8_t placement = 0;
    std::uint8_t option2 = 0;
    std::uint8_t option0 = 0;
    std::uint8_t option1 = 0;
    std::uint8_t option4 = 0;
    std::uint8_t option5 = 0;
    bool operator==(const KeyboardOptions&) const = default;
};

// The fields of a pop-up picture's request.
struct PopupRequest {
    std::uint16_t screenId = 0xFFFF;
    std::uint8_t placement = 0;
    // Flag bits 0 to 3 of the record, in order.
    bool options[4] = {false, false, false, false};
    std::uint16_t rangeLow = 0;
    std::uint16_t rangeHigh = 0;
    std::uint16_t dialogParameter = 0;
};

class ActionScreensAbs {
public:
    // The closing id with which a keyboard is cancelled.
    static constexpr std::uint16_t kCancelKeyboard = 1156;
    static constexpr std::uint16_t kNoScript = 0xFFFF;

    virtual ~ActionScreensAbs() = default;
    // Opens the pop-up screen of the request for the object that asked.
    virtual void OpenPopup(CGUIObject* requester, const PopupRequest& request) = 0;
    // Shows a pop-up object that is read already (kind of animation 0 to 3).
    virtual void ShowPopup(CGUIObject* popup, std::uint8_t kind, bool animated, bool framed, CGUIObject* source) = 0;
    virtual void ShowHelpEntry(std::uint16_t entry, std::int32_t value, CGUIObject* object) = 0;
    // Reads a message screen under the parent and answers it (null when it cannot be read).
    virtual CGUIObject* LoadMessageScreen(std::uint16_t screenId, CGUICompositeObject* parent) = 0;
    virtual void ShowMessageScreen(CGUIObject* screen, std::uint8_t edge, bool overlay, bool dim,
                                   CGUIObject* notify) = 0;
    // Opens keyboard screen `keyboard` on the target object and its value; nothing for 0xFFFF.
    virtual void OpenKeyboardWithOptions(std::uint16_t keyboard, const KeyboardOptions& options,
                                         ScreenObjectCommon& target, DisplayableValue* value) = 0;
    // Closes the keyboard on top; commit 0 with kCancelKeyboard cancels its entry.
    virtual void CloseKeyboard(bool commit, std::uint16_t closingId, std::uint16_t script) = 0;
    // One step back in the single pop-up: the pop-up shown closes.
    virtual void StepBackPopup() {}
    // The help screen of a help id for a list's selected entry (its 32-byte record).
    virtual void ShowHelpForRecord(std::uint16_t helpId, const std::array<std::uint8_t, 32>& record)
    {
        static_cast<void>(helpId);
        static_cast<void>(record);
    }
};

// What an action reaches: the special-function registry of the GUI runner, the screen manager,
// the pop-up, help and keyboard side of the screen manager, the project root, the panel clock
// that the date-time buttons set, and the subsystems of objects/actions/ActionServiceInterfaces.h.
struct ActionServices {
    SF::SpecialFunctionsAbs* specialFunctions = nullptr;
    ScreenManagerAbs* screenManager = nullptr;
    ActionScreensAbs* screens = nullptr;
    ProjectRoot* projectRoot = nullptr;
    KTN::Utility::DateTimeClockModel* clock = nullptr;
    UserListsAbs* userLists = nullptr;
    PrinterChoiceAbs* printers = nullptr;
    GraphBlocksAbs* graphBlocks = nullptr;
    // Links the graph-time buttons to their trend graph; none: they show their own texts.
    TrendButtonLinksAbs* trendButtons = nullptr;
};
