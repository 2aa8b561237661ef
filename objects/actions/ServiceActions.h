#pragma once
// The actions of buttons whose work belongs to a subsystem above the screen objects: the user-list
// commands of project buttons and the list keys of the user-management dialogs, the printer
// choice and the text that shows it, and special functions that a trend graph follows with its
// scales. Each calls its service from objects/actions/ActionServiceInterfaces.h and does nothing while
// that service is missing.

#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ActionServiceInterfaces.h"
#include "objects/core/ObjectAction.h"
#include "platform/kit/CGUICommand.h"

#include <cstdint>

class CGUIObject;

// A user-list command of a project button (1280-1288, 1334 without argument; 1312-1320, 1335
// with the record's first argument).
class UserListCommandAction final : public ObjectAction {
public:
    UserListCommandAction(UserListsAbs* lists, std::uint16_t functionId, std::uint32_t argument, bool withArgument,
                          CGUIObject* button)
        : m_lists(lists), m_functionId(functionId), m_argument(argument), m_withArgument(withArgument),
          m_button(button)
    {
    }
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }

private:
    UserListsAbs* m_lists;
    std::uint16_t m_functionId;
    std::uint32_t m_argument;
    bool m_withArgument;
    CGUIObject* m_button;
};

// A list key of a user-management dialog: its kind, the screen it acts with and its argument.
class UserListControlAction final : public ObjectAction {
public:
    UserListControlAction(UserListsAbs* lists, std::uint16_t kind, std::uint16_t screenId, std::uint32_t argument,
                          CGUIObject* button = nullptr)
        : m_lists(lists), m_kind(kind), m_screenId(screenId), m_argument(argument), m_button(button)
    {
    }
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }
    std::uint16_t GetKind() const { return m_kind; }
    std::uint16_t GetScreenId() const { return m_screenId; }
    std::uint32_t GetArgument() const { return m_argument; }

private:
    UserListsAbs* m_lists;
    std::uint16_t m_kind;
    std::uint16_t m_screenId;
    std::uint32_t m_argument;
    CGUIObject* m_button;
};

// The release of the printer-choice button: the printer list's command.
class PrinterCommandAction final : public ObjectAction {
public:
    PrinterCommandAction(PrinterChoiceAbs* printers, CGUIObject* button) : m_printers(printers), m_button(button) {}
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }

private:
    PrinterChoiceAbs* m_printers;
    CGUIObject* m_button;
};

// Hands the text of the printer choice's value to its text, in the next frame step.
class DisplayTextCommand final : public CGUICommand {
public:
    explicit DisplayTextCommand(PrinterChoiceAbs* target) : m_target(target) {}
    void Do() override;

private:
    PrinterChoiceAbs* m_target;
};

// The helper of the printer-choice button: posts a DisplayTextCommand when made and at every run.
class DisplayTextHelper final : public ObjectAction {
public:
    explicit DisplayTextHelper(PrinterChoiceAbs* target);
    bool Execute(intptr_t, intptr_t) override;

private:
    PrinterChoiceAbs* m_target;
};

// A special function, then the graph's scale update (not forced) when there is a graph.
class SpecialFunctionGraphAction final : public ObjectAction {
public:
    SpecialFunctionGraphAction(SF::SpecialFunctionsAbs* registry, std::uint16_t id, SF::Argument first,
                               SF::Argument second, SF::ScreenObject* caller, TrendScaleAbs* graph)
        : m_registry(registry), m_id(id), m_first(std::move(first)), m_second(std::move(second)), m_caller(caller),
          m_graph(graph)
    {
    }
    bool Execute(intptr_t, intptr_t) override;

private:
    SF::SpecialFunctionsAbs* m_registry;
    std::uint16_t m_id;
    SF::Argument m_first;
    SF::Argument m_second;
    SF::ScreenObject* m_caller;
    TrendScaleAbs* m_graph;
};
