#pragma once
// Commands that open keyboards, switch the keyboard layout and show an alarm's help screen on
// the GUI thread. Any thread posts them (the special functions, the recipe list, the alarm list);
// they act through the GUI runner's screen manager and the project's keyboard table.

#include "gui/GuiCommands.h"
#include "gui/GuiScreenManagerAbs.h"

#include <cstdint>
#include <memory>

class CGUIObject;
class DisplayableValue;
class KeyboardCompletion;
class KeyboardTable;

// What a keyboard opening carries. The objects are borrowed: the requester is handed on only
// when the screen manager still finds it inside the shown screens.
struct KeyboardCommandRequest {
    // The object that takes the entry, the object that asked, and the value edited.
    CGUIObject* target = nullptr;
    CGUIObject* requester = nullptr;
    DisplayableValue* value = nullptr;
    // A keyboard table index with `useTable`, else a keyboard screen id; 0xFFFF opens nothing.
    uint16_t number = 0xFFFF;
    bool useTable = false;
    // Told when the entry ends; null: nobody.
    KeyboardCompletion* completion = nullptr;
    // When set, the objects above belong to its owner: once the owner has gone before the
    // command runs, nothing opens (its value and completion went with it).
    std::weak_ptr<const void> owner{};
    bool hasOwner = false;
};

class OpenKeyboardCommand : public CGUICommand {
public:
    OpenKeyboardCommand(GuiScreenManagerAbs& screens, const KeyboardTable& table, const KeyboardCommandRequest& request)
        : m_screens(screens), m_table(table), m_request(request)
    {
    }
    // For the running GUI runner's screen manager and project; nothing without a runner.
    static void Post(const KeyboardCommandRequest& request);
    void Do() override;

private:
    GuiScreenManagerAbs& m_screens;
    const KeyboardTable& m_table;
    KeyboardCommandRequest m_request;
};

// Reads keyboard screen `screenId` into the keyboard on top; 0xFFFF does nothing.
class ScreenIdCommand : public CGUICommand {
public:
    ScreenIdCommand(GuiScreenManagerAbs& screens, uint16_t screenId) : m_screens(screens), m_screenId(screenId) {}
    static void Post(uint16_t screenId);
    void Do() override;

private:
    GuiScreenManagerAbs& m_screens;
    uint16_t m_screenId;
};

// Shows the help screen of an alarm entry; 0xFFFF does nothing. The alarm list's help action
// builds one and posts that same command at every run (Repost), so the entry it carries is the
// one the help screen refers to while the action lives.
class HelpScreenCommand : public CGUICommand {
public:
    HelpScreenCommand(GuiScreenManagerAbs& screens, const GuiHelpEntryRecord& entry, uint16_t screenId)
        : m_screens(screens), m_entry(entry), m_screenId(screenId)
    {
    }
    static void Repost(const CGUICommandPtr& command) { CGUICommandHandler::GetInstance().AddCommand(command); }
    void Do() override;

private:
    GuiScreenManagerAbs& m_screens;
    GuiHelpEntryRecord m_entry;
    uint16_t m_screenId;
};
