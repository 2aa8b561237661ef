/*
 * Gives tests a module factory whose results fall into three groups: empty pointers, null objects
 * that can still be called, and two recorders that log what they are told to do. A recorder gets a
 * reference to the factory's own log when it is made, so entries from graph blocks and printers
 * land in one list in the order of the calls. The caller owns the objects it gets, but the log
 * stays with the factory, which therefore has to outlive every recorder it handed out.
 */
#pragma once
// A module factory for the GUI runtime's suites: it makes what the project root and the runner
// make themselves, with graph blocks and a printer that write what they are asked into `events`
// (shared with the test's other fakes, so that the order across subsystems shows).

#include "gui/SpecialFunctionsAbs.h"
#include "project/EventManagerAbs.h"
#include "project/GraphBlockManagerAbs.h"
#include "project/PrinterAbs.h"
#include "project/RecipeManagerAbs.h"
#include "services/ScreenManagerAbs.h"
#include "shell/ModuleFactory.h"
#include "shell/SingleInstanceGuard.h"

#include <memory>
#include <string>
#include <vector>

namespace GuiTest {

using EventLog = std::vector<std::string>;

// Only starting and stopping leave an entry; the other calls keep the behaviour inherited from the
// null object.
class RecordingGraphBlocks : public GraphBlockManagerNull {
public:
    explicit RecordingGraphBlocks(EventLog& events) : m_events(events) {}
    void StartAll() override { m_events.push_back("graph blocks started"); }
    void StopAll() override { m_events.push_back("graph blocks stopped"); }

private:
    // A reference, not a copy, so that several recorders can append to one list; the list must
    // live longer than this object.
    EventLog& m_events;
};

// Logs only the request to read the printer list and reads nothing; the rest is inherited from the
// null printer.
class RecordingPrinter : public KTN::Print::PrinterNull {
public:
    explicit RecordingPrinter(EventLog& events) : m_events(events) {}
    void ReadPrinterList() override { m_events.push_back("printer list read"); }

private:
    EventLog& m_events;
};

class ModuleFactory : public Factory::ModuleFactoryAbs {
public:
    // An empty pointer, here and in the other methods that return {}: code under test that uses
    // such a module without checking it would dereference null.
    std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() override { return {}; }
    std::shared_ptr<JX::ModelGUIAbs> CreateModelGUI(std::shared_ptr<Wnd::WindowWin>*, ProjectRoot&) override { return {}; }
    std::shared_ptr<ConfigAbs> CreateConfiguration(ProjectRoot&) override { return {}; }
    std::shared_ptr<Rnd::ModuleAbs> CreateRenderModule(std::shared_ptr<Wnd::WindowWin>*, ControlDefaults&, ProjectRoot&,
                                                       bool) override
    {
        return {};
    }
    std::shared_ptr<GraphFactoryAbs> CreateGraphFactory() override { return {}; }
    std::shared_ptr<SF::ModuleAbs> CreateSpecialFunctions() override
    {
        // A null object instead of an empty pointer, so the caller can call through the result.
        return std::make_shared<SF::ModuleNull>(nullptr);
    }
    // Makes no logger and reports that with false.
    bool CreateUserLogger(ProjectRoot&) override { return false; }
    std::unique_ptr<ScreenManagerAbs> CreateScreenManager(void*, ProjectRoot&) override
    {
        return std::make_unique<ScreenManagerNull>();
    }
    std::shared_ptr<Factory::detail::Q2QModuleVRN> CreateQ2QModule() override { return {}; }
    std::shared_ptr<Tag::ModuleAbs> CreateTagModule() override { return {}; }
    std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() override { return {}; }
    std::shared_ptr<CommEmulQ2Q::ModuleAbs> CreateQ2QEmulationModule() override { return {}; }
    std::shared_ptr<Wnd::Module> CreateWindowModule() override { return {}; }
    std::shared_ptr<Wnd::WindowWin> CreateRuntimeWindow(int, int, const std::string&, const std::string&,
                                                        ProjectRoot&) override
    {
        return {};
    }
    std::shared_ptr<Wnd::WindowWin> CreateHiddenWindow(int, int, const std::string&, const std::string&,
                                                       uint32_t) override
    {
        return {};
    }
    std::shared_ptr<KTN::Print::PrinterAbs> CreatePrinter(uint32_t, uint32_t) override
    {
        // Each call makes a new printer, yet all of them write to the same log, so entries don't
        // tell which printer was asked.
        return std::make_shared<RecordingPrinter>(events);
    }
    std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() override { return {}; }
    void ReservedNoOperation() override {}
    std::shared_ptr<RunnerGUI> CreateRunner(ProjectRoot&, std::shared_ptr<Wnd::WindowWin>) override { return {}; }
    std::shared_ptr<EventManagerAbs> CreateEventManager(ProjectRoot&) override { return std::make_shared<EventManagerNull>(); }
    std::shared_ptr<KTN::Touch::FactoryAbs> CreateTouchFactory() override { return {}; }
    std::shared_ptr<GraphBlockManagerAbs> CreateGraphBlockManager(uint32_t) override
    {
        // The block manager shares its log with the printers, which lets a test compare, for
        // example, "printer list read" with "graph blocks started" by position.
        return std::make_shared<RecordingGraphBlocks>(events);
    }
    std::shared_ptr<KTN::Core::ModuleAbs> CreateCoreModule() override { return {}; }
    std::shared_ptr<Wnd::WindowWin> CreateChildWindow(int, int, const std::string&, const std::string&,
                                                      Wnd::WindowHandle, uint32_t) override
    {
        return {};
    }
    std::shared_ptr<Tag::Gateway::ServiceAbs> CreateGatewayService() override { return {}; }
    std::unique_ptr<duvizud::ThreadScheduler::Handler> CreateThreadSchedulerHandler() override { return {}; }
    std::unique_ptr<KTN::Core::SingleInstanceGuard> CreateSingleInstanceGuard() override { return {}; }
    std::shared_ptr<RecipeManagerAbs> CreateRecipeManager(uint32_t) override
    {
        return std::make_shared<RecipeManagerNull>();
    }
    std::shared_ptr<TagAccessAbs> CreateTagAccess(ProjectRoot&) override { return {}; }

    // Public so that a test can read it and pass it to its own fakes. Nothing here empties it. A
    // copied factory has a log of its own, while recorders made earlier go on writing to the first
    // one.
    EventLog events;
};

} // namespace GuiTest
