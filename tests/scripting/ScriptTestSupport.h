/*
 * Puts a real ScriptRuntime on top of a recording host, so that a test can check both the tags a
 * script changed and the calls it made. A test assembles code into a table definition, and
 * ScriptFixture::Load writes it to a temporary project file, copies the section header from the
 * same bytes and has a new runtime read both. Runs then work on the tags in the global
 * TagRegistry, while calls to the outside land in FakeHost::journal in the order they were made.
 * The registry, the message dispatcher and the device clock are shared by the whole process, so
 * constructors set them up and destructors reset them. MakeTags has to run before a tag is looked
 * up.
 */
#pragma once
// What the script suites share: a host that records what the scripts asked of the rest of the
// runtime, a small tag set in the registry, the system messages a case caused, and a project
// file with a script table written through the project writer.

#include "gui/SpecialFunctionsAbs.h"
#include "platform/os/Clock.h"
#include "platform/os/DeviceConfig.h"
#include "project/RecipeManagerAbs.h"
#include "project/UserCommandsAbs.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "shell/ConfigAbs.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tags/ValueFormatting.h"
#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ProjectFile.h"
#include "tools/projectwriter/ScriptAssembler.h"
#include "tools/projectwriter/ScriptTableWriter.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessageObserver.h"
#include "utility/DateTimeClockModel.h"
#include "utility/UpdateObserver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ScriptTest {

using Asm = ProjectWriter::ScriptAssembler;

// The tag set: one tag of each type, internal unless named otherwise.
enum TagId : std::uint32_t {
    Bool = 1,
    S8 = 2,
    S16 = 3,
    S32 = 4,
    S64 = 5,
    U8 = 6,
    U16 = 7,
    U32 = 8,
    U64 = 9,
    Float = 10,
    Double = 11,
    TextA = 12,
    TextB = 13,
    Comm0 = 14,  // s32 of communication 0
    Comm2 = 15,  // s32 of communication 2
    Comm0b = 16, // s32 of communication 0
    Double2 = 17,
    S64b = 18,
    S32b = 19,
    Missing = 99, // no tag has this id
};

// Drops the former registry first, so every call starts from zero values and empty texts.
// References obtained through Tag before the call must not be used after it.
inline void MakeTags()
{
    TagRegistry::DestroyInstance();
    TagRegistry& registry = TagRegistry::Instance();
    // Ids 1 to 19 lie within this bucket and Missing (99) lies outside it, which is what makes it
    // an unknown tag.
    registry.AppendBucket(1, 30);
    auto put = [&](std::uint32_t id, std::unique_ptr<TagValue> value, std::uint8_t comm = TagValue::InternalCommIndex) {
        // The index is set while the value is still at hand, since the next line moves it into the
        // registry. Tags without an explicit index are internal, and the runtime asks no
        // communication for them.
        value->SetCommIndex(comm);
        registry.SetValue(id, TagRegistry::ValueWord::Owned(std::move(value)));
    };
    put(Bool, MakeNumericValueBool(false));
    put(S8, MakeNumericValueS8(0));
    put(S16, MakeNumericValueS16(0));
    put(S32, MakeNumericValueS32(0));
    put(S64, MakeNumericValueS64(0));
    put(U8, MakeNumericValueU8(0));
    put(U16, MakeNumericValueU16(0));
    put(U32, MakeNumericValueU32(0));
    put(U64, MakeNumericValueU64(0));
    put(Float, MakeNumericValueFloat(0));
    put(Double, MakeNumericValueDouble(0));
    put(TextA, CreateLocalStringValue(40, DataModel::StrEncoding::Utf8));
    put(TextB, CreateLocalStringValue(40, DataModel::StrEncoding::Utf8));
    put(Comm0, MakeNumericValueS32(0), 0);
    put(Comm2, MakeNumericValueS32(0), 2);
    put(Comm0b, MakeNumericValueS32(0), 0);
    put(Double2, MakeNumericValueDouble(0));
    put(S64b, MakeNumericValueS64(0));
    put(S32b, MakeNumericValueS32(0));
}

// The result of Find is used unchecked, so the id must be one that MakeTags has filled, not
// Missing.
inline TagValue& Tag(std::uint32_t id) { return *TagRegistry::Instance().Find(id); }
inline std::string Text(std::uint32_t id) { return FormatTagValueText(Tag(id)); }
inline void Set(std::uint32_t id, const std::string& text) { SetTagValueFromText(Tag(id), text); }

class MessageRecorder final : public SystemMessage::Observer {
public:
    void OnMessage(std::uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        texts.push_back(std::to_string(id) + ": " + text);
    }
    std::vector<std::string> texts;
};

// Installs a recorder as the only observer for the scope.
class MessageCapture {
public:
    MessageCapture() : m_recorder(std::make_shared<MessageRecorder>())
    {
        // Observers from elsewhere would otherwise see the messages a case provokes on purpose.
        // They are not put back at the end of the scope.
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(m_recorder);
    }
    ~MessageCapture() { SystemMessage::Dispatcher::RemoveAllObservers(); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
    // A reference to the live list, so messages that arrive later appear in it too.
    const std::vector<std::string>& Texts() const { return m_recorder->texts; }
    void Clear() { m_recorder->texts.clear(); }

private:
    std::shared_ptr<MessageRecorder> m_recorder;
};

// Manual device time in UTC for the scope.
class ManualTime {
public:
    explicit ManualTime(std::int64_t unixMilliseconds)
    {
        // With the zone at UTC, local time equals the given time and expected values need no
        // offset.
        Os::DeviceClock::Instance().SetTimeZone("UTC0", 0);
        Os::DeviceClock::Instance().UseManualTime(unixMilliseconds);
    }
    ~ManualTime() { Os::DeviceClock::Instance().UseManualTime(std::nullopt); }
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;
};

class RecordingRecipes : public RecipeManagerAbs {
public:
    explicit RecordingRecipes(std::vector<std::string>& journal) : m_journal(journal) {}
    bool ReadDefinitions(ProjectStream&, const ProjectSectionHeader&) override { return true; }
    bool LoadEntry(std::uint16_t recipe, std::uint16_t entry) override
    {
        m_journal.push_back("LoadEntry(" + std::to_string(recipe) + "," + std::to_string(entry) + ")");
        return true;
    }
    bool TakeLoadedFlag(std::uint16_t recipe) override
    {
        // The flag can be taken once: erase gives 1 for a recipe in the set and 0 afterwards.
        // LoadEntry does not set it, so a test puts the recipe number into loadedRecipes itself.
        const bool loaded = loadedRecipes.erase(recipe) != 0;
        return loaded;
    }
    std::set<std::uint16_t> loadedRecipes;

private:
    std::vector<std::string>& m_journal;
};

// Derives from the null implementation, so that Login is the one command that leaves an entry.
class RecordingUsers : public UserCommandsNull {
public:
    explicit RecordingUsers(std::vector<std::string>& journal) : m_journal(journal) {}
    void Login(const std::string& name, const std::string& password) override
    {
        m_journal.push_back("Login(" + name + "," + password + ")");
    }

private:
    std::vector<std::string>& m_journal;
};

// Records every outside call in one journal, in order.
class FakeHost : public ScriptHost {
public:
    // Recipes and users write through a reference to this host's journal, which keeps their
    // entries in sequence with the host's own. A copied host would have them write to the journal
    // of the original.
    FakeHost() : recipes(journal), users(journal) {}

    std::string GetName(std::uint32_t textId) const override
    {
        const auto it = names.find(textId);
        return it != names.end() ? it->second : std::string();
    }
    std::string GetProjectFilePath() const override { return projectFile; }
    // Id 112 is the one system value known here. A test opens or closes it through gate.
    TagValue* GetSystemValue(std::uint32_t id) const override { return id == 112 ? gate.get() : nullptr; }
    ConfigAbs* GetConfiguration() const override { return configuration; }
    bool IsScreen(std::uint16_t screenId) const override { return screens.count(screenId) != 0; }
    RecipeManagerAbs* GetRecipes() const override { return const_cast<RecordingRecipes*>(&recipes); }
    UserCommandsAbs& GetUsers() override { return users; }

    // Covers the indices 0 to 2, so Comm2 belongs to the last communication.
    std::uint8_t GetCommunicationCount() const override { return 3; }
    bool PriorityReadSync(std::uint8_t index, const lq::Core::DataList& list) override
    {
        std::string text = "Read(" + std::to_string(index) + ":";
        for (DataModel::DataAbs* data : list) {
            text += " " + std::to_string(IdOf(data));
        }
        // Lists the tags in the order they were requested, as in "Read(0: 14 16)". No value
        // changes: a test sets with Set what the device is supposed to deliver.
        journal.push_back(text + ")");
        return true;
    }
    bool ReadTagSync(TagValue& tag) override
    {
        journal.push_back("ReadTag(" + std::to_string(IdOf(tag.GetData())) + ")");
        return true;
    }
    bool ExecuteForTag(TagValue& tag) override
    {
        journal.push_back("Write(" + std::to_string(IdOf(tag.GetData())) + ")");
        return true;
    }
    void ExecuteEnterOnAll() override { journal.push_back("Enter"); }
    void ExecuteLeaveOnAll() override { journal.push_back("Leave"); }
    void RefreshAll() override { journal.push_back("Refresh"); }
    void AddUse(TagValue& tag) override { journal.push_back("AddUse(" + std::to_string(IdOf(tag.GetData())) + ")"); }
    void ReleaseUse(TagValue& tag) override
    {
        journal.push_back("ReleaseUse(" + std::to_string(IdOf(tag.GetData())) + ")");
    }
    void UpdateSubscriptions() override { journal.push_back("UpdateSubscriptions"); }

    std::uint16_t GetCurrentScreenId() const override { return currentScreen; }
    void ChangeScreen(std::uint16_t screenId, std::uint8_t flags) override
    {
        // Only records the request. currentScreen keeps its value, so a second request sees the
        // same current screen.
        journal.push_back("ChangeScreen(" + std::to_string(screenId) + "," + std::to_string(flags) + ")");
    }
    void OpenPopupById(std::uint16_t screenId, std::uint8_t, bool, bool) override
    {
        journal.push_back("OpenPopup(" + std::to_string(screenId) + ")");
    }
    void OpenPopupAt(std::uint16_t screenId, std::uint16_t x, std::uint16_t y, bool fixed, bool replace,
                     bool fourth) override
    {
        // The three flags follow each other without a separator: screen 7 at 10,20 with just fixed
        // set gives "OpenPopupAt(7,10,20,100)".
        journal.push_back("OpenPopupAt(" + std::to_string(screenId) + "," + std::to_string(x) + "," +
                          std::to_string(y) + "," + std::to_string(fixed) + std::to_string(replace) +
                          std::to_string(fourth) + ")");
    }
    void PostPopupCloseStep() override { journal.push_back("PopupCloseStep"); }
    void PostClosePopups(bool all) override { journal.push_back(all ? "CloseAllPopups" : "CloseTopPopup"); }
    std::string GetText(int table, std::uint32_t id) const override
    {
        return "T" + std::to_string(table) + "." + std::to_string(id);
    }
    void RunSpecialFunction(std::uint16_t id, const SF::Argument& first, const SF::Argument& second,
                            std::uint8_t parameter) override
    {
        journal.push_back("SF(" + std::to_string(id) + "," + std::to_string(first.Value()) + ":" + first.Text() +
                          "," + std::to_string(second.Value()) + ":" + second.Text() + "," +
                          std::to_string(parameter) + ")");
        // Calling an empty std::function throws, and most cases set none. The entry is made first,
        // so whatever the callback causes comes after it in the journal.
        if (onSpecialFunction) {
            onSpecialFunction();
        }
    }
    void PostConversionChanged() override { journal.push_back("ConversionChanged"); }
    bool RegisterClockEvent(KTN::Utility::ClockEventAbs& event, bool insert) override
    {
        // Holds plain pointers that the host does not own, so an event has to unregister before it
        // is destroyed. Registering twice leaves one entry.
        if (insert) {
            clockEvents.insert(&event);
        } else {
            clockEvents.erase(&event);
        }
        return true;
    }
    bool IsScreenShown(std::uint16_t screenId) const override { return shownScreens.count(screenId) != 0; }

    static std::uint32_t IdOf(const DataModel::DataAbs* data)
    {
        // The journal shows ids, but the calls carry data objects, so the id is found by comparing
        // addresses with the registered tags. The range covers the ids of MakeTags, and 0 stands
        // for data of no registered tag.
        for (std::uint32_t id = 1; id < 30; ++id) {
            if (TagValue* tag = TagRegistry::Instance().Find(id); tag != nullptr && tag->GetData() == data) {
                return id;
            }
        }
        return 0;
    }

    std::vector<std::string> journal;
    std::map<std::uint32_t, std::string> names;
    std::string projectFile;
    std::unique_ptr<TagValue> gate = MakeNumericValueBool(false);
    ConfigAbs* configuration = nullptr;
    std::set<std::uint16_t> screens;
    std::uint16_t currentScreen = 1;
    RecordingRecipes recipes;
    RecordingUsers users;
    std::function<void()> onSpecialFunction;
    std::set<KTN::Utility::ClockEventAbs*> clockEvents;
    std::set<std::uint16_t> shownScreens;
};

// A project file holding a script table, a runtime that has read it, the tags and the host.
class ScriptFixture : public testing::Test {
protected:
    static constexpr std::uint32_t kScriptName = 900;

    ScriptFixture()
    {
        // Paths are the host's own, not below a device root.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        MakeTags();
        host.projectFile = (dir / "project.bin").string();
        // The blanks and mixed case are deliberate: the runtime is expected to report this name as
        // MY SCRIPT.
        host.names[kScriptName] = "  my Script ";
    }
    ~ScriptFixture() override
    {
        TagRegistry::DestroyInstance();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    // Writes the table and has a fresh runtime read it.
    void Load(const ProjectWriter::ScriptTableDefinition& table)
    {
        ProjectWriter::ProjectFile file;
        ProjectWriter::AddScriptTable(file, table);
        const std::vector<std::uint8_t> bytes = file.Build();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before ProjectStream opens it.
        std::ofstream(host.projectFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::memcpy(header.Data(), bytes.data(), ProjectSectionHeader::kSize);
        // Replaces any earlier runtime, and its loaded scripts and use counts go with it. Tags,
        // journal and messages stay as they were.
        runtime = std::make_unique<ScriptRuntime>(host, timeMarks);
        ProjectStream stream;
        // A failed assertion returns from Load alone and the test goes on, with loaded left at its
        // former value. A case that depends on the table can assert loaded.
        ASSERT_TRUE(stream.Open(host.projectFile));
        loaded = runtime->ReadScriptTable(stream, header);
    }

    // One script named "my Script" with this code.
    void LoadOne(const std::vector<std::uint8_t>& code, std::vector<std::uint32_t> readTags = {})
    {
        ProjectWriter::ScriptTableDefinition table;
        table.scripts.push_back({kScriptName, code, std::move(readTags), {}, {}});
        Load(table);
    }

    // Gives the whole recorded line, for instance "17: Error in script 'MY SCRIPT (Nesting < 32
    // >)' !" for the detail "Nesting < 32 >".
    static std::string ScriptError(const std::string& detail) { return "17: Error in script 'MY SCRIPT (" + detail + ")' !"; }

    TestSupport::TempDir dir;
    FakeHost host;
    std::vector<std::uint32_t> timeMarks;
    ProjectSectionHeader header;
    // Declared after host and timeMarks, both handed to it by Load, so it is destroyed before
    // them.
    std::unique_ptr<ScriptRuntime> runtime;
    bool loaded = false;
    MessageCapture messages;
};

} // namespace ScriptTest
