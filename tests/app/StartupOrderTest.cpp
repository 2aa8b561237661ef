// The order in which start-up asks the module factory for every module and in which shut-down
// lets them go, recorded by a factory that wraps the runtime's own.

#include "gui/RunnerGUI.h"
#include "platform/os/NamedMutex.h"
#include "project/ProjectRoot.h"
#include "utility/SystemMessageDispatcher.h"
#include "factory/FactoryVRN.h"
#include "application/RuntimeApplication.h"
#include "shell/SingleInstanceGuard.h"
#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using Events = std::vector<std::string>;

// Wraps an object so that its end is recorded.
template <typename T>
std::shared_ptr<T> Recorded(std::shared_ptr<T> object, Events& events, const std::string& name)
{
    // Null is passed on unwrapped: the caller still sees that nothing was made, and no end is
    // recorded for it.
    if (!object) {
        return object;
    }
    // The pointer is read before the move below, because the order in which the constructor's
    // arguments are evaluated is not fixed and a moved-from object would give null.
    T* raw = object.get();
    // The new pointer has its own count, and its deleter ignores the raw pointer and drops the
    // held original instead. The event is pushed before that release, so whatever the object's own
    // destructor records comes after it. The event marks the end of the last wrapped copy. The
    // lambda is mutable because reset() changes its capture, and `events` must outlive each copy.
    return std::shared_ptr<T>(raw, [held = std::move(object), &events, name](T*) mutable {
        events.push_back("~" + name);
        held.reset();
    });
}

// The factory returns the guard as a unique_ptr with the default deleter, which Recorded cannot
// produce, so a subclass records the end in its destructor.
class RecordingGuard : public KTN::Core::SingleInstanceGuard {
public:
    explicit RecordingGuard(Events& events) : m_events(events) {}
    ~RecordingGuard() override { m_events.push_back("~SingleInstanceGuard"); }

private:
    Events& m_events;
};

// A runner whose loop ends at once; it asks the factory for what the GUI runner asks for.
class RecordingRunner : public RunnerGUI {
public:
    explicit RecordingRunner(ProjectRoot& root) : m_root(root)
    {
        // These calls go back to the recording factory, so "CreateScreenManager" and
        // "CreateSpecialFunctions" follow "CreateRunner" in the expected list.
        m_screens = root.GetModuleFactory()->CreateScreenManager(this, root);
        m_functions = root.GetModuleFactory()->CreateSpecialFunctions();
        SystemMessage::Dispatcher::RemoveAllObservers();
    }
    // Returning at once lets Run() go on to the shut-down without any input or quit request.
    void GuiLoop() override {}
    void StartIdleTimers() override {}
    ScreenManagerAbs& GetScreenManager() override { return *m_screens; }
    ProjectRoot& GetProject() override { return m_root; }

private:
    ProjectRoot& m_root;
    std::unique_ptr<ScreenManagerAbs> m_screens;
    std::shared_ptr<SF::ModuleAbs> m_functions;
};

// An override records its own name first and then, as a rule, calls the runtime's factory, so
// calls nested in the creation are listed after it. Results passed through Recorded also leave a
// "~" event when they are released; the others, such as the windows and the screen manager, are
// checked for their creation only.
class RecordingFactory : public Factory::VRN {
public:
    explicit RecordingFactory(Events& events) : e(events) {}

// The name is turned into text: HMI_RECORD(CreatePrinter) pushes "CreatePrinter". The first letter
// matters, since Filter tells creations from releases by it.
#define HMI_RECORD(name) e.push_back(#name)
    std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() override
    {
        HMI_RECORD(CreateDeserializationFactory);
        return Recorded(VRN::CreateDeserializationFactory(), e, "DeserializationFactory");
    }
    std::shared_ptr<JX::ModelGUIAbs> CreateModelGUI(std::shared_ptr<Wnd::WindowWin>* w, ProjectRoot& r) override
    {
        HMI_RECORD(CreateModelGUI);
        return Recorded(VRN::CreateModelGUI(w, r), e, "ModelGUI");
    }
    std::shared_ptr<ConfigAbs> CreateConfiguration(ProjectRoot& r) override
    {
        HMI_RECORD(CreateConfiguration);
        return Recorded(VRN::CreateConfiguration(r), e, "Configuration");
    }
    std::shared_ptr<Rnd::ModuleAbs> CreateRenderModule(std::shared_ptr<Wnd::WindowWin>* w, ControlDefaults& d,
                                                       ProjectRoot& r, bool s) override
    {
        HMI_RECORD(CreateRenderModule);
        return Recorded(VRN::CreateRenderModule(w, d, r, s), e, "RenderModule");
    }
    std::shared_ptr<SF::ModuleAbs> CreateSpecialFunctions() override
    {
        HMI_RECORD(CreateSpecialFunctions);
        return VRN::CreateSpecialFunctions();
    }
    bool CreateUserLogger(ProjectRoot& r) override
    {
        HMI_RECORD(CreateUserLogger);
        return VRN::CreateUserLogger(r);
    }
    std::unique_ptr<ScreenManagerAbs> CreateScreenManager(void* p, ProjectRoot& r) override
    {
        HMI_RECORD(CreateScreenManager);
        return VRN::CreateScreenManager(p, r);
    }
    std::shared_ptr<Factory::detail::Q2QModuleVRN> CreateQ2QModule() override
    {
        HMI_RECORD(CreateQ2QModule);
        // Each call is recorded, but the module is wrapped once. A second wrapper would add a
        // second "~Q2QModule", and the member keeps this one alive until the factory's destructor.
        if (!m_q2q) {
            m_q2q = Recorded(VRN::CreateQ2QModule(), e, "Q2QModule");
        }
        return m_q2q;
    }
    std::shared_ptr<Tag::ModuleAbs> CreateTagModule() override
    {
        HMI_RECORD(CreateTagModule);
        if (!m_tag) {
            m_tag = Recorded(VRN::CreateTagModule(), e, "TagModule");
        }
        return m_tag;
    }
    std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() override
    {
        HMI_RECORD(CreateTagFactory);
        // Not kept in a member: each call gets its own wrapper, so the two calls in the expected
        // list lead to two "~TagFactory" events.
        return Recorded(VRN::CreateTagFactory(), e, "TagFactory");
    }
    std::shared_ptr<CommEmulQ2Q::ModuleAbs> CreateQ2QEmulationModule() override
    {
        HMI_RECORD(CreateQ2QEmulationModule);
        if (!m_emulation) {
            m_emulation = Recorded(VRN::CreateQ2QEmulationModule(), e, "Q2QEmulationModule");
        }
        return m_emulation;
    }
    std::shared_ptr<Wnd::Module> CreateWindowModule() override
    {
        HMI_RECORD(CreateWindowModule);
        return Recorded(VRN::CreateWindowModule(), e, "WindowModule");
    }
    std::shared_ptr<Wnd::WindowWin> CreateRuntimeWindow(int w, int h, const std::string& c, const std::string& t,
                                                        ProjectRoot& r) override
    {
        HMI_RECORD(CreateRuntimeWindow);
        return VRN::CreateRuntimeWindow(w, h, c, t, r);
    }
    std::shared_ptr<Wnd::WindowWin> CreateHiddenWindow(int w, int h, const std::string& c, const std::string& t,
                                                       uint32_t s) override
    {
        HMI_RECORD(CreateHiddenWindow);
        return VRN::CreateHiddenWindow(w, h, c, t, s);
    }
    std::shared_ptr<KTN::Print::PrinterAbs> CreatePrinter(uint32_t a, uint32_t b) override
    {
        HMI_RECORD(CreatePrinter);
        return Recorded(VRN::CreatePrinter(a, b), e, "Printer");
    }
    std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() override
    {
        HMI_RECORD(CreateAlarmFactory);
        return VRN::CreateAlarmFactory();
    }
    // Recorded without a call to the base. Its name does not begin with "C", so the creation list
    // leaves it out and the test looks for it separately.
    void ReservedNoOperation() override { HMI_RECORD(ReservedNoOperation); }
    std::shared_ptr<RunnerGUI> CreateRunner(ProjectRoot& r, std::shared_ptr<Wnd::WindowWin>) override
    {
        // The name is recorded before the runner is constructed, because the constructor itself
        // asks the factory for more. The window is not used.
        HMI_RECORD(CreateRunner);
        return Recorded(std::shared_ptr<RunnerGUI>(std::make_shared<RecordingRunner>(r)), e, "Runner");
    }
    std::shared_ptr<EventManagerAbs> CreateEventManager(ProjectRoot& root) override
    {
        HMI_RECORD(CreateEventManager);
        return Recorded(VRN::CreateEventManager(root), e, "EventManager");
    }
    std::shared_ptr<KTN::Touch::FactoryAbs> CreateTouchFactory() override
    {
        HMI_RECORD(CreateTouchFactory);
        return VRN::CreateTouchFactory();
    }
    std::shared_ptr<GraphBlockManagerAbs> CreateGraphBlockManager(uint32_t v) override
    {
        HMI_RECORD(CreateGraphBlockManager);
        return Recorded(VRN::CreateGraphBlockManager(v), e, "GraphBlockManager");
    }
    std::shared_ptr<KTN::Core::ModuleAbs> CreateCoreModule() override
    {
        HMI_RECORD(CreateCoreModule);
        if (!m_core) {
            m_core = Recorded(VRN::CreateCoreModule(), e, "CoreModule");
        }
        return m_core;
    }
    std::shared_ptr<Tag::Gateway::ServiceAbs> CreateGatewayService() override
    {
        HMI_RECORD(CreateGatewayService);
        return VRN::CreateGatewayService();
    }
    std::unique_ptr<duvizud::ThreadScheduler::Handler> CreateThreadSchedulerHandler() override
    {
        HMI_RECORD(CreateThreadSchedulerHandler);
        return VRN::CreateThreadSchedulerHandler();
    }
    std::unique_ptr<KTN::Core::SingleInstanceGuard> CreateSingleInstanceGuard() override
    {
        HMI_RECORD(CreateSingleInstanceGuard);
        // This guard takes the place of the one the runtime's factory would make.
        return std::make_unique<RecordingGuard>(e);
    }
    std::shared_ptr<RecipeManagerAbs> CreateRecipeManager(uint32_t v) override
    {
        HMI_RECORD(CreateRecipeManager);
        return Recorded(VRN::CreateRecipeManager(v), e, "RecipeManager");
    }
#undef HMI_RECORD

    // The once-per-factory modules go, in reverse order, with the factory.
    ~RecordingFactory() override
    {
        // The explicit order matters: left to the compiler, members go in reverse order of
        // declaration and m_core would be released first. A reset records the end only if no one
        // else still holds a copy of the wrapper.
        m_emulation.reset();
        m_tag.reset();
        m_q2q.reset();
        m_core.reset();
    }

private:
    Events& e;
    std::shared_ptr<Factory::detail::Q2QModuleVRN> m_q2q;
    std::shared_ptr<Tag::ModuleAbs> m_tag;
    std::shared_ptr<CommEmulQ2Q::ModuleAbs> m_emulation;
    std::shared_ptr<KTN::Core::ModuleAbs> m_core;
};

class RecordingApplication : public KTN::Core::RuntimeApplication {
public:
    RecordingApplication(std::vector<std::string> arguments, Events& events)
        : RuntimeApplication(std::move(arguments)), m_events(events)
    {
    }
    std::shared_ptr<Factory::ModuleFactoryAbs> CreateFactory() override
    {
        // The wrapper pushes "~Factory" before it lets the factory go, so the four modules
        // released in the factory's destructor are listed after it.
        return Recorded(std::shared_ptr<Factory::ModuleFactoryAbs>(std::make_shared<RecordingFactory>(m_events)),
                        m_events, "Factory");
    }
    int Execute() override
    {
        const int result = RuntimeApplication::Execute();
        // Marks where the run ended, so that the test can tell what was released inside Execute.
        // An exception from the base call would leave the marker out.
        m_events.push_back("Execute returned");
        return result;
    }

private:
    Events& m_events;
};

// The events from the first one that starts with `prefix` on, or before it.
Events Filter(const Events& events, char first)
{
    // Keeps, in their order, the events whose first character is `first`: from "CreatePrinter",
    // "Execute returned" and "~Printer", 'C' keeps only "CreatePrinter". An event must not be
    // empty, since front() needs a character.
    Events out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [first](const std::string& e) { return e.front() == first; });
    return out;
}

} // namespace

TEST(StartupOrderTest, ModulesAreMadeInTheFixedOrderAndReleasedInReverse)
{
    TestSupport::TempDir dir;
    // Named objects are kept in the test's own folder; the setting is global, so it is cleared
    // again after the run, before the folder goes.
    Os::SetNamedObjectFolder(dir / "locks");
    ::setenv("HMI_DISPLAY", "headless", 1);
    ProjectWriter::ProjectFolder project("Line1");
    project.Write(dir / "p");

    // Declared outside the block because the deleters and the guard still write into it while the
    // application is being destroyed.
    Events events;
    {
        RecordingApplication application({"/opt/vrn", "-project", (dir / "p").string()}, events);
        EXPECT_EQ(application.Run(), 0);
    }
    Os::SetNamedObjectFolder({});

    // The whole list is compared, so a missing, additional or swapped request fails. A module
    // added to the start-up needs its place here.
    EXPECT_EQ(Filter(events, 'C'),
              (Events{"CreateSingleInstanceGuard", "CreateThreadSchedulerHandler", "CreateHiddenWindow",
                      "CreateCoreModule", "CreateQ2QModule", "CreateTagModule", "CreateTagFactory",
                      "CreateQ2QEmulationModule", "CreateWindowModule", "CreateGatewayService", "CreateRecipeManager",
                      "CreateEventManager", "CreateGraphBlockManager", "CreatePrinter", "CreateTouchFactory",
                      "CreateDeserializationFactory", "CreateTagFactory", "CreateConfiguration", "CreateUserLogger",
                      "CreateAlarmFactory", "CreateRuntimeWindow", "CreateRenderModule", "CreateRunner",
                      "CreateScreenManager", "CreateSpecialFunctions", "CreateModelGUI"}));
    EXPECT_NE(std::find(events.begin(), events.end(), "ReservedNoOperation"), events.end());

    const auto returned = std::find(events.begin(), events.end(), "Execute returned");
    ASSERT_NE(returned, events.end());
    // The temporary tag factory of the tag module goes during start-up; everything after the
    // run returned is the shut-down.
    const auto loopEnd = std::find(events.begin(), events.end(), "~Runner");
    ASSERT_NE(loopEnd, events.end());
    // Both iterators point into the same vector, so less means earlier: the runner is gone before
    // Execute returns.
    EXPECT_LT(loopEnd, returned);
    // Starting at "~Runner" skips the "~TagFactory" of the start-up, and the filter drops the
    // "Execute returned" marker that lies in between.
    const Events shutDown = Filter(Events(loopEnd, events.end()), '~');
    // The guard comes last: it is held until every other recorded module has been released.
    EXPECT_EQ(shutDown, (Events{"~Runner", "~Printer", "~GraphBlockManager", "~EventManager", "~RecipeManager",
                                "~Configuration", "~TagFactory", "~DeserializationFactory", "~ModelGUI",
                                "~RenderModule", "~WindowModule", "~Factory", "~Q2QEmulationModule", "~TagModule",
                                "~Q2QModule", "~CoreModule", "~SingleInstanceGuard"}));
}
