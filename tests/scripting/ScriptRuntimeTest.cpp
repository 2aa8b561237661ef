// Runs as the runtime makes them: the tags read before a run, nesting, bound arguments, loaded
// scripts, the nesting bound, the start-up flag, the table and the deferred state saving.

#include "tests/scripting/ScriptTestSupport.h"

#include "scripting/EventManager.h"
#include "shell/Configuration.h"
#include "utility/LockedPointerSet.h"

namespace ScriptTest {
namespace {

// Adds shorthands to ScriptFixture, which gives each case its own project file, tags and recording
// host.
class ScriptRuntimeTest : public ScriptFixture {
protected:
    static std::string Error(const std::string& detail) { return ScriptError(detail); }

    // The fourth list stays empty here. It holds the tags that ArmScriptTags observes, and the
    // arming case fills it by writing out the whole definition.
    static ProjectWriter::ScriptDefinition Script(const Asm& code, std::vector<std::uint32_t> reads = {},
                                                  std::vector<std::uint16_t> called = {})
    {
        return {kScriptName, code.Code(), std::move(reads), {}, std::move(called)};
    }
};

TEST_F(ScriptRuntimeTest, ReadsOncePerCommunicationInOrderAndNotAgainWhenNested)
{
    ProjectWriter::ScriptTableDefinition table;
    // Script 0 reads tags of communications 2 and 0 and an internal tag, then calls script 1
    // nested, which reads one tag of its caller and one of its own.
    table.scripts.push_back(Script(Asm().CallScript(2, 1).End(), {Comm2, Comm0, S32}));
    // Comm0 is in both read lists. Script 0 has already read it when the nested run starts, so the
    // nested read asks for 16 alone. The 41 that arrives in S16 shows that the nested script ran.
    table.scripts.push_back(Script(Asm().Copy(S16, Comm0b).End(), {Comm0, Comm0b}));
    Load(table);
    Set(Comm0b, "41");
    EXPECT_EQ(runtime->RunEventScript(0, false), 1u);
    // Communication 0 is read before 2 although the list names Comm2 first, and S32 causes no
    // request because it is internal.
    EXPECT_EQ(host.journal, (std::vector<std::string>{"Read(0: 14)", "Read(2: 15)", "Enter", "Read(0: 16)", "Leave"}))
        << "the nested run reads only what its caller did not, and is not bracketed again";
    EXPECT_EQ(Text(S16), "41");
    EXPECT_FALSE(Tag(Comm0).GetData()->GetFlag()) << "the marks are cleared after the run";
}

TEST_F(ScriptRuntimeTest, BindingsWriteBackOnlyFlaggedParametersAfterARun)
{
    ProjectWriter::ScriptTableDefinition table;
    // The called script doubles both parameters.
    table.scripts.push_back(Script(Asm().Assign(S32, 1, 55).Tag(S32).Tag(S32).Assign(S32b, 1, 55).Tag(S32b).Tag(S32b).End()));
    table.scripts.push_back(Script(Asm().Command(4, 0).End()));
    // A call record holds the script index, the key and the bindings, each made of parameter tag,
    // argument tag and write-back flag. Key 7 copies 3 and 5 into S32 and S32b, the script makes
    // them 6 and 10, and just the 10 goes back.
    table.calls.push_back({0, 7, {{S32, Comm0, false}, {S32b, Comm0b, true}}});
    table.calls.push_back({1, 8, {{S32, Comm0, true}}});
    Load(table);
    Set(Comm0, "3");
    Set(Comm0b, "5");
    EXPECT_TRUE(runtime->RunScriptWithParam(7, false));
    EXPECT_EQ(Text(Comm0), "3") << "no write-back flag";
    EXPECT_EQ(Text(Comm0b), "10");
    EXPECT_EQ(host.journal.front(), "Read(0: 14 16)") << "the arguments are read before they are copied in";
    Set(S32, "77");
    EXPECT_FALSE(runtime->RunScriptWithParam(8, false)) << "a run that names a group without handler";
    EXPECT_EQ(Text(Comm0), "3") << "nothing is written back after result 0";
    EXPECT_FALSE(runtime->RunScriptWithParam(9, false)) << "no call record has the key";
}

TEST_F(ScriptRuntimeTest, LoadedScriptsRunFromMemoryWithoutReadsAndCountTheirUses)
{
    ProjectWriter::ScriptTableDefinition table;
    // The call list names script 1 twice and each entry counts as a use, so two loads of script 0
    // give script 1 a count of 2 * 2 = 4.
    table.scripts.push_back(Script(Asm().CallScript(0, 1).Increment(S32).End(), {Comm0}, {1, 1}));
    table.scripts.push_back(Script(Asm().Increment(S32b).End()));
    Load(table);
    EXPECT_TRUE(runtime->LoadScript(0));
    EXPECT_TRUE(runtime->LoadScript(0));
    EXPECT_EQ(runtime->GetUseCount(1), 4) << "listed twice, loaded twice";
    EXPECT_EQ(runtime->RunScriptCached(0), 1u);
    EXPECT_EQ(host.journal, (std::vector<std::string>{"Enter", "Leave"})) << "no read, the called script direct";
    EXPECT_EQ(Text(S32), "1");
    EXPECT_EQ(Text(S32b), "1");
    // Takes back one of the two loads, so both scripts stay in memory until the second unload.
    runtime->UnloadScript(0);
    EXPECT_TRUE(runtime->IsLoaded(1));
    runtime->UnloadScript(0);
    EXPECT_FALSE(runtime->IsLoaded(0));
    EXPECT_FALSE(runtime->IsLoaded(1));
    // RunScriptCached does not fall back to the project file: a script that is not loaded gives
    // result 0 and a message without its name.
    EXPECT_EQ(runtime->RunScriptCached(0), 0u);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"17: Error in script '(Script  No. < ?? >)' !"});
}

TEST_F(ScriptRuntimeTest, ArmingSubscribesReadTagsAndObservesWatchedTags)
{
    class Observer : public UpdateObserver {
        void OnUpdate(DataModel::DataAbs*) override {}
    } observer;
    ProjectWriter::ScriptTableDefinition table;
    table.scripts.push_back({kScriptName, Asm().End().Code(), {Comm0}, {Comm2}, {}});
    table.calls.push_back({0, 3, {{S32, Comm0b, false}}});
    table.calls.push_back({0, 4, {}});
    Load(table);
    EXPECT_TRUE(runtime->ArmScriptTags(0, observer));
    EXPECT_TRUE(runtime->ArmCallTags(3));
    // This key has no record in the table, yet arming succeeds and adds nothing to the journal. A
    // known key with an empty binding list is refused instead.
    EXPECT_TRUE(runtime->ArmCallTags(0xFFFF));
    EXPECT_FALSE(runtime->ArmCallTags(4)) << "a call without bindings arms nothing";
    // A watched tag gets an observer and no AddUse, so 15 is missing from the journal below. The
    // call arms its argument Comm0b (16) and not the parameter S32.
    EXPECT_EQ(Tag(Comm2).GetData()->GetObserverCount(), 1u);
    EXPECT_TRUE(runtime->TakeSubscriptionsChanged());
    EXPECT_TRUE(runtime->DisarmScriptTags(0, observer));
    EXPECT_TRUE(runtime->DisarmCallTags(3));
    EXPECT_EQ(Tag(Comm2).GetData()->GetObserverCount(), 0u);
    EXPECT_EQ(host.journal, (std::vector<std::string>{"AddUse(14)", "AddUse(16)", "ReleaseUse(14)", "ReleaseUse(16)"}));
}

TEST_F(ScriptRuntimeTest, AScriptCallingItselfStopsAtTheNestingBound)
{
    for (const std::uint8_t kind : {std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(kind);
        // Each level adds one to S32 before it calls on, so the final value is the number of
        // levels entered: 32, with the next call refused.
        LoadOne(Asm().Increment(S32).CallScript(kind, 0).End().Code());
        if (kind == 2) {
            runtime->LoadScript(0); // the direct call of a loaded script enters no level
        }
        // LoadOne renews the runtime but neither the tags nor the recorded messages, so both are
        // reset for the second kind.
        Set(S32, "0");
        messages.Clear();
        runtime->RunEventScript(0, false);
        EXPECT_EQ(Text(S32), std::to_string(ScriptRuntime::kMaxNesting));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"17: Error in script 'MY SCRIPT (Nesting < 32 >)' !"});
        EXPECT_EQ(runtime->GetRunDepth(), 0u);
    }
}

TEST_F(ScriptRuntimeTest, NestedRunsShareOneStepBudgetAndReportOnce)
{
    // Every round calls the script again: with a budget per run the work would grow with the
    // rounds to the power of the nesting depth.
    Asm code;
    const Asm::Label top = code.NewLabel();
    // A round spends steps on the call and the jump as well as on the count. Thirty-two levels
    // need far fewer than 3000 steps, so the step limit is reached because the loops go on after
    // the refused call.
    code.Mark(top).Increment(S32).CallScript(2, 0).Jump(top);
    LoadOne(code.Code());
    runtime->SetStepLimit(3000);
    runtime->RunEventScript(0, false);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"17: Error in script 'MY SCRIPT (Nesting < 32 >)' !",
                                                          Error("Step limit < 3000 >  Group < Tag >  - Command: 2")}));
    EXPECT_LT(Tag(S32).AsInt64(), 3000) << "no more commands than the one budget";
    EXPECT_EQ(runtime->GetRunDepth(), 0u);
}

TEST_F(ScriptRuntimeTest, AStartupScriptThatChangesTheScreenKeepsIt)
{
    LoadOne(Asm().ChangeScreen(2).End().Code());
    runtime->RunEventScript(0, false);
    EXPECT_FALSE(runtime->IsScreenChangeRequested());
    runtime->SetStartupEventFlag(true);
    runtime->RunEventScript(0, false);
    // The flag is taken back before the check: a request made during the start-up run outlasts the
    // flag.
    runtime->SetStartupEventFlag(false);
    EXPECT_TRUE(runtime->IsScreenChangeRequested());
}

TEST_F(ScriptRuntimeTest, TheTableKeepsTheFirstExternalNumberAndTheLastCallKey)
{
    ProjectWriter::ScriptTableDefinition table;
    table.scripts.push_back(Script(Asm().End()));
    table.scripts.push_back(Script(Asm().End()));
    // Pairs of script index and external number. Both scripts claim number 3 and the first entry
    // wins, which is script 1. Of the two calls with key 5 the last wins, so the lookup gives
    // script 1 and its write-back flag.
    table.externalNumbers = {{1, 3}, {0, 3}};
    table.calls = {{0, 5, {{S32, S16, false}}}, {1, 5, {{S32b, S8, true}}}};
    table.timeMarks = 2;
    Load(table);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(runtime->FindScriptIndex(3), 1);
    EXPECT_EQ(runtime->FindScriptIndex(4), ScriptRuntimeAbs::kNoScript);
    EXPECT_EQ(runtime->Table().FindCallScript(5), 1);
    EXPECT_TRUE(runtime->Table().FindBindings(5)->at(0).writeBack);
    EXPECT_TRUE(runtime->IsValidIndex(1));
    EXPECT_FALSE(runtime->IsValidIndex(2));
    // Reading the table gives the fixture's vector one entry for each of the two declared marks,
    // set to all ones.
    EXPECT_EQ(timeMarks, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(runtime->GetScriptName(0), "MY SCRIPT");
}

TEST_F(ScriptRuntimeTest, ADamagedTableIsRefusedWithoutReadingBeyondTheFile)
{
    LoadOne(Asm().End().Code());
    // The change is made to the header in memory, so the file still holds one script while the
    // count claims 65535.
    header.SetU16(ProjectHeaderLayout::Slot::ScriptRecords.countOffset, 0xFFFF);
    ScriptRuntime damaged(host, timeMarks);
    ProjectStream stream;
    ASSERT_TRUE(stream.Open(host.projectFile));
    messages.Clear();
    EXPECT_FALSE(damaged.ReadScriptTable(stream, header));
    ASSERT_EQ(messages.Texts().size(), 1u);
    // Compares the start of the text, since the path that follows lies in a temporary directory.
    EXPECT_EQ(messages.Texts()[0].rfind("2: Can't find or read from file '", 0), 0u);
    EXPECT_EQ(damaged.RunEventScript(7, false), 0u);
}

TEST_F(ScriptRuntimeTest, StateChangedByAScriptIsSavedByTheFirstPeriodicSaveAfterTheRun)
{
    class CountingStore : public AppStateStore {
    public:
        bool Write() override
        {
            ++writes;
            return true;
        }
        int writes = 0;
    };
    auto store = std::make_unique<CountingStore>();
    // Taken before the store is moved into the configuration, which owns it from then on. The
    // reference is good as long as the configuration lives.
    CountingStore& counted = *store;
    ConfigurationSource source;
    source.projectDirectory = dir.Path().string() + "/";
    source.dataFolder = dir.Path().string() + "/";
    source.projectNameWithoutExtension = "project";
    Configuration configuration(source, std::move(store));
    host.configuration = &configuration;
    // FakeHost calls this from within RunSpecialFunction, so the setting changes in the middle of
    // the run.
    host.onSpecialFunction = [&] { configuration.SetAudioVolume(55); };
    LoadOne(Asm().Command(5, 0).Word(0x0200).Byte(0).Byte(9).Word(0).Byte(9).Word(0).End().Code());
    runtime->RunEventScript(0, false);
    EXPECT_EQ(counted.writes, 0) << "not while the script ran";
    EXPECT_TRUE(configuration.SaveAppStateIfChanged());
    EXPECT_EQ(counted.writes, 1);
}

TEST_F(ScriptRuntimeTest, TheCycleTimeComesFromTheHeaderAndZeroKeepsTheDefault)
{
    for (const auto& [stored, used] : {std::pair{0u, 100u}, std::pair{250u, 250u}}) {
        ProjectWriter::ScriptTableDefinition table;
        table.scripts.push_back(Script(Asm().End()));
        table.cycleTimeMs = static_cast<std::uint16_t>(stored);
        Load(table);
        // The host is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing. The default one would call delete on an object that was not made with new.
        EventManager events(std::shared_ptr<ScriptHost>(&host, [](ScriptHost*) {}));
        ProjectStream stream;
        ASSERT_TRUE(stream.Open(host.projectFile));
        // The manager builds a runtime of its own from the file and header that Load has just
        // written. The fixture's runtime takes no part.
        EXPECT_TRUE(events.Deserialize(stream, header));
        EXPECT_EQ(events.GetCycleTime(), used);
        EXPECT_TRUE(events.GetRuntime()->IsValidIndex(0));
    }
}

TEST_F(ScriptRuntimeTest, TheUpdatedConditionSeesTheChangesDeliveredSinceTheLastCycle)
{
    class Observer : public UpdateObserver {
        void OnUpdate(DataModel::DataAbs*) override {}
    } observer;
    ProjectWriter::ScriptTableDefinition table;
    table.scripts.push_back(Script(Asm().Assign(Bool, 2, 9).Tag(S32).End()));
    Load(table);
    EventManager events(std::shared_ptr<ScriptHost>(&host, [](ScriptHost*) {}));
    ProjectStream stream;
    ASSERT_TRUE(stream.Open(host.projectFile));
    ASSERT_TRUE(events.Deserialize(stream, header));
    ScriptRuntimeAbs& scripts = *events.GetRuntime();
    // Update puts the tag's data into the set that the condition looks at. The observer needs no
    // subscription for this.
    observer.Update(Tag(S32).GetData()); // as the GUI thread delivers a change
    scripts.RunEventScript(0, false);
    EXPECT_EQ(Text(Bool), "1");
    events.Process();
    scripts.RunEventScript(0, false);
    EXPECT_EQ(Text(Bool), "0") << "the cycle emptied the set";
}

// Writes what it is handed into a journal shared by several triggers, so that their relative order
// shows. It filters nothing: events of kinds other than its own 20 are recorded too.
class Trigger : public EventTriggerAbs {
public:
    explicit Trigger(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    void OnEvent(std::uint8_t kind, std::uint32_t value) override
    {
        m_journal.push_back(m_name + ".OnEvent(" + std::to_string(kind) + "," + std::to_string(value) + ")");
    }
    void Poll(int) override { m_journal.push_back(m_name + ".Poll"); }
    std::uint8_t GetKind() const override { return 20; }
    void Activate() override {}
    void Deactivate() override {}

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

TEST(EventManagerTest, ACycleDeliversQueuedEventsInOrderAndAlwaysEmptiesTheUpdatedSet)
{
    MakeTags();
    auto host = std::make_shared<FakeHost>();
    EventManager events(host);
    LockedPointerSet::Instance().Insert(Tag(S32).GetData());
    // Accepted although there is no trigger yet. The next cycle uses it up, so it does not appear
    // in the journal of the triggers added later.
    EXPECT_TRUE(events.RaiseEvent(false, 6, 1));
    EXPECT_FALSE(events.HasTriggerOfKind(20));
    events.Process();
    EXPECT_EQ(LockedPointerSet::Instance().Size(), 0u) << "also without triggers";
    EXPECT_EQ(events.GetCycleTime(), 100u);
    std::vector<std::string> journal;
    events.AddTrigger(std::make_unique<Trigger>(journal, "A"));
    events.AddTrigger(std::make_unique<Trigger>(journal, "B"));
    events.RaiseEvent(false, 6, 1);
    events.RaiseEvent(false, 21, 2);
    // Raised last but delivered inside RaiseEvent, so it leads the journal, while the two queued
    // events wait for Process and keep their order. Each event reaches A and B before the next
    // one, and polling comes after the events.
    events.RaiseEvent(true, 20, 3);
    events.Process();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.OnEvent(20,3)", "B.OnEvent(20,3)", "A.OnEvent(6,1)", "B.OnEvent(6,1)",
                                                 "A.OnEvent(21,2)", "B.OnEvent(21,2)", "A.Poll", "B.Poll"}));
    EXPECT_TRUE(events.HasTriggerOfKind(20));
    TagRegistry::DestroyInstance();
}

} // namespace
} // namespace ScriptTest
