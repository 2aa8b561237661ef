#pragma once
// What the object actions ask of the subsystems above the screen objects that have no code of
// their own here: the user lists of the user-management dialogs, the printer choice, the trend
// graphs' scales and the graph blocks. One small interface per service; the subsystem implements
// it and the screen manager hands it on in ActionServices. An action whose service is missing
// does nothing. GUI thread only.

#include <cstdint>
#include <string>

class CGUIObject;
class DisplayableValue;
class ScreenObjectCommon;
class TagValue;

class UserListsAbs {
public:
    virtual ~UserListsAbs() = default;
    // A user-list command of a project button: `argument` is the record's first argument where
    // the function takes one (withArgument), the button is the one released.
    virtual void RunListCommand(std::uint16_t functionId, std::uint32_t argument, bool withArgument,
                                CGUIObject* button) = 0;
    // A key of a user-management dialog: the list control of `kind` with its screen and argument.
    virtual void RunListControl(std::uint16_t kind, std::uint16_t screenId, std::uint32_t argument) = 0;
    // The same for the clicked button, which the pop-up or list opens for.
    virtual void RunListControlOf(std::uint16_t kind, std::uint16_t screenId, std::uint32_t argument,
                                  CGUIObject* button)
    {
        static_cast<void>(button);
        RunListControl(kind, screenId, argument);
    }
    // Read time of a key of a user-management dialog: it may show the value it stands for.
    virtual void AttachDialogButton(std::uint16_t kind, std::uint32_t keyId, ScreenObjectCommon& button)
    {
        static_cast<void>(kind);
        static_cast<void>(keyId);
        static_cast<void>(button);
    }
    // The two screens the logged-in user's dialogs open (which 0 the first, 1 the second).
    virtual std::uint16_t CurrentUserScreen(int which) const = 0;
};

// The printer list that the printer-choice button opens, and the chosen printer it shows.
class PrinterChoiceAbs {
public:
    virtual ~PrinterChoiceAbs() = default;
    // The list command of the released button.
    virtual void RunButtonCommand(CGUIObject* button) = 0;
    // The chosen printer as a value with a text; null when there is none.
    virtual DisplayableValue* GetValue() = 0;
    virtual void SetText(const std::string& text) = 0;
};

// A trend graph whose scales follow what a special function changed.
class TrendScaleAbs {
public:
    virtual ~TrendScaleAbs() = default;
    virtual void RequestScaleUpdate(bool forced) = 0;
};

class GraphBlocksAbs {
public:
    virtual ~GraphBlocksAbs() = default;
    // The state value of graph block `id` (running or stopped); null when there is no such block.
    virtual TagValue* FindGraphData(std::uint16_t id) = 0;
};
