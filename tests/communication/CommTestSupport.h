/*
 * Runs the communication subsystem inside one test process, with simulated PLCs in place of real
 * ones. A test fills a builder with definitions, records and settings; the fixture turns it into
 * comm.ini and project bytes, runs the set-up on them and finds the resulting tags in the
 * process-wide registry. The fake project connects both sides: the fixture stores the module's
 * services in it, and the set-up receives it as its project. Because much of the state is in
 * singletons, it is wiped before and after each test. Work queued for the GUI runs when a test
 * pumps or waits.
 */
#pragma once
// The communication tests' world: a project that implements what the set-up needs, a builder
// for small generated projects (tag definitions, tag communication records, gateway pairs,
// comm.ini) and the running tag module with its simulated PLCs.

#include "FakeConfig.h"

#include "communication/Commands.h"
#include "communication/CommunicationDirectory.h"
#include "communication/CommunicationsStarter.h"
#include "communication/ConnectionStatus.h"
#include "communication/ControlStatusService.h"
#include "communication/PanelActions.h"
#include "communication/ProjectAbs.h"
#include "communication/TagCommSetup.h"
#include "communication/TagServices.h"
#include "communication/TagSubscriber.h"
#include "utility/GuiCallQueue.h"
#include "platform/lq/Manager.h"
#include "platform/lq/SimPlc.h"
#include "tags/ProjectRootTagsAbs.h"
#include "utility/DeferredCallList.h"
#include "utility/SystemMessageDispatcher.h"
#include "shell/ProjectSectionHeader.h"
#include "tags/SectionSource.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/ProjectFile.h"
#include "tools/projectwriter/TagDefinitionWriter.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CommTest {

// Answers from public fields that a test sets directly. The service pointers are borrowed: the
// fixture takes them from the module it holds, so they are valid only until that module is
// released.
class FakeProject : public ProjectAbs, public ProjectRootTagsAbs {
public:
    // ProjectAbs
    void RegisterSystemValue(std::uint8_t id, TagValue* value) override { systemValues[id].push_back(value); }
    // Subscripting creates an empty list for an id nobody registered, so a reference can be
    // returned in that case too; map nodes stay put when other ids are added, which keeps earlier
    // references valid until Reset.
    const std::vector<TagValue*>& GetSystemValueList(std::uint8_t id) override { return systemValues[id]; }
    Tag::CS::ServiceVRN* GetControlStatusService() override { return controlStatus; }
    Tag::ConnectionStatus* GetConnectionStatus() override { return connectionStatus; }
    ConfigAbs* GetConfiguration() override { return &config; }
    // Without actions from a test, the base class's own implementation answers, so a null pointer
    // is not dereferenced.
    Tag::CS::PanelActionsAbs& GetPanelActions() override { return actions ? *actions : ProjectAbs::GetPanelActions(); }
    std::uint8_t GetCommunicationCount() const override { return communicationCount; }
    std::string GetTagName(std::uint32_t id) const override
    {
        const auto it = names.find(id);
        return it == names.end() ? std::string() : it->second;
    }
    bool IsCommOff() const override { return commOff; }
    std::uint8_t GetCanCommunicationIndex() const override { return canIndex; }
    TagValue* GetAlarmServiceStateValue() override { return alarmState; }

    // ProjectRootTagsAbs
    void NoteFirstTagOfType(std::uint8_t, std::uint32_t) override {}
    void CountTagType(std::uint8_t) override {}
    std::uint32_t GetFirstTagOfType(std::uint8_t) const override { return 0; }
    std::string NameTableLookupForward(std::uint32_t id) const override { return GetTagName(id); }

    // Puts back the values of the member initialisers. It also drops the borrowed pointers, so the
    // fixture must call it before it stores the new module's services.
    void Reset()
    {
        systemValues.clear();
        names.clear();
        config = FakeConfig();
        controlStatus = nullptr;
        connectionStatus = nullptr;
        actions = nullptr;
        alarmState = nullptr;
        communicationCount = 0;
        canIndex = 255;
        commOff = false;
        // This flag is kept by a base class, so clearing the fields above does not touch it.
        SetOneSecondTaskNeeded(false);
    }

    std::map<std::uint8_t, std::vector<TagValue*>> systemValues;
    std::map<std::uint32_t, std::string> names;
    FakeConfig config;
    Tag::CS::ServiceVRN* controlStatus = nullptr;
    Tag::ConnectionStatus* connectionStatus = nullptr;
    Tag::CS::PanelActionsAbs* actions = nullptr;
    TagValue* alarmState = nullptr;
    std::uint8_t communicationCount = 0;
    std::uint8_t canIndex = 255;
    bool commOff = false;
};

// Records every system message.
class MessageRecorder final : public SystemMessage::Observer {
public:
    void OnMessage(std::uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.emplace_back(id, text);
    }
    // Copies the texts under the lock, so the caller can walk the result while new messages are
    // being recorded.
    std::vector<std::string> Texts() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> texts;
        for (const auto& message : m_messages) {
            texts.push_back(message.second);
        }
        return texts;
    }
    // Compares whole texts, not parts. It takes no lock of its own, because Texts locks the same
    // non-recursive mutex.
    bool Contains(const std::string& text) const
    {
        for (const auto& t : Texts()) {
            if (t == text) {
                return true;
            }
        }
        return false;
    }
    std::size_t Count() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::uint32_t, std::string>> m_messages;
};

// A generated project: definitions, records, pairs, comm.ini.
struct ProjectBuilder {
    ProjectWriter::TagDefinitionWriter definitions;
    std::shared_ptr<ProjectWriter::TagCommRecordSection> records = std::make_shared<ProjectWriter::TagCommRecordSection>();
    std::shared_ptr<ProjectWriter::AddressStringSection> strings = std::make_shared<ProjectWriter::AddressStringSection>();
    std::shared_ptr<ProjectWriter::GatewayPairSection> pairs = std::make_shared<ProjectWriter::GatewayPairSection>();
    ProjectWriter::CommIniWriter commIni;
    std::uint8_t communications = 1;

    ProjectBuilder() { strings->Add(""); }

    // A definition of T on a record; answers the tag id.
    template <class T>
    std::uint32_t Numeric(std::uint32_t record, std::uint32_t element = 0, T initial = T{})
    {
        ProjectWriter::NumericDefinition<T> numeric;
        numeric.initial = initial;
        ProjectWriter::TagDefinitionRecord fields;
        fields.commRecordIndex = record;
        fields.elementIndex = element;
        definitions.AddNumeric(numeric, fields);
        // An id is the position of the definition, counted across all kinds of definitions: the
        // first one added gets 1 - 1 = 0.
        return definitions.GetCount() - 1;
    }
    std::uint32_t SystemWord(std::uint8_t id, std::uint32_t record)
    {
        ProjectWriter::TagDefinitionRecord fields;
        fields.commRecordIndex = record;
        definitions.AddSystemValue(0x23, id, fields);
        return definitions.GetCount() - 1;
    }
    std::uint32_t SystemText(std::uint8_t id)
    {
        definitions.AddSystemValue(0x22, id);
        return definitions.GetCount() - 1;
    }

    // The records, pairs and strings go in as the builder's own shared sections, while the
    // definitions are passed as the bytes and count they have at this moment.
    std::vector<std::uint8_t> Build() const
    {
        ProjectWriter::ProjectFile file;
        file.Header().PutU8(ProjectWriter::CommunicationSlot::CommunicationCountOffset, communications);
        file.SetSection(ProjectWriter::CommunicationSlot::TagDefinitions,
                        std::make_shared<ProjectWriter::RawSection>(definitions.GetBytes(), definitions.GetCount()));
        file.SetSection(ProjectWriter::CommunicationSlot::TagCommRecords, records);
        file.SetSection(ProjectWriter::CommunicationSlot::GatewayPairs, pairs);
        file.SetSection(ProjectWriter::CommunicationSlot::AddressStrings, strings);
        return file.Build();
    }
};

// Pumps the GUI call queue as the GUI loop would.
// A simulated PLC address: byte offset in the area of that number.
inline ProjectWriter::NumericAddress At(std::uint16_t offset, std::int16_t area = 0)
{
    ProjectWriter::NumericAddress address;
    address.first = area;
    address.fourth = offset;
    return address;
}

inline std::size_t PumpGui()
{
    return GuiCallQueue::Instance().RunAll();
}

// Waits (bounded) until the condition holds, pumping the GUI queue meanwhile.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 5000)
{
    // The deadline uses the steady clock, so a test that freezes the fake tick still times out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        PumpGui();
        if (std::chrono::steady_clock::now() > deadline) {
            // Checks once more, since the last pump may have made the condition true just as the
            // time ran out.
            return condition();
        }
        std::this_thread::yield();
    }
    return true;
}

// The whole subsystem around one generated project.
class CommEnvironment : public ::testing::Test {
public:
    // The order matters: old singletons go first, the recorder is in place before the module is
    // created, and the project is reset before it receives the module's services, which Reset
    // would otherwise null.
    void SetUp() override
    {
        ResetWorld();
        SystemMessage::Dispatcher::RemoveAllObservers();
        messages = std::make_shared<MessageRecorder>();
        SystemMessage::Dispatcher::AddObserver(messages);
        project.Reset();
        tagFactory = std::make_unique<Tag::FactoryVRN>();
        module = std::dynamic_pointer_cast<Tag::ModuleVRN>(tagFactory->CreateModule());
        project.controlStatus = module->GetControlStatusService().get();
        project.connectionStatus = module->GetConnectionStatus().get();
        project.config.commIniPath = (dir / "comm.ini").string();
    }

    void TearDown() override
    {
        // The set-up goes first, while the module, factory and source it was built with still
        // exist.
        setup.reset();
        module.reset();
        SystemMessage::Dispatcher::RemoveAllObservers();
        ResetWorld();
    }

    // Deferred calls are run, not dropped, and that happens before the singletons they may use are
    // torn down. Queued GUI calls, in contrast, are cleared.
    static void ResetWorld()
    {
        DeferredCallList::Instance().RunAll();
        lq::Manager::Destroy();
        CommunicationDirectory::Instance().Reset();
        TagSubscriptionManager::Instance().Reset();
        GuiCallQueue::Instance().Clear();
        TagRegistry::DestroyInstance();
        lq::Sim::Plc::ResetCreationHooks();
    }

    // Writes comm.ini and runs the set-up; answers DeserializeTagComm.
    bool RunSetup(ProjectBuilder& builder)
    {
        // The temporary stream closes at the end of this statement, so comm.ini is complete on
        // disk before the set-up can read it.
        std::ofstream(dir / "comm.ini") << builder.commIni.Text();
        return RunSetupOn(builder.Build());
    }

    // Runs the set-up on a whole project file (comm.ini as configured).
    bool RunSetupOn(std::vector<std::uint8_t> file)
    {
        // The bytes move into a member so that they last as long as the source made from them.
        bytes = std::move(file);
        source = std::make_unique<MemorySectionSource>(bytes);
        std::copy(bytes.begin(), bytes.begin() + ProjectSectionHeader::kSize, header.Data());
        project.communicationCount = header.U8(212);
        // The project is passed twice, once for each of the two interfaces it implements.
        setup = std::make_unique<TagCommSetup>(*source, project, project, header, *tagFactory);
        return setup->DeserializeTagComm();
    }

    TagValue* Tag(std::uint32_t id) const { return TagRegistry::Instance().Find(id); }

    TestSupport::TempDir dir;
    FakeProject project;
    std::shared_ptr<MessageRecorder> messages = std::make_shared<MessageRecorder>();
    std::unique_ptr<Tag::FactoryVRN> tagFactory;
    std::shared_ptr<Tag::ModuleVRN> module;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<MemorySectionSource> source;
    ProjectSectionHeader header;
    std::unique_ptr<TagCommSetup> setup;
};

} // namespace CommTest

namespace CommTest {

// Counts the calls of completions made from it (on any thread).
class LqProbe {
public:
    // The completion captures this, so the probe must outlive every operation it is handed to.
    std::function<void(bool)> Make()
    {
        return [this](bool result) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_results.push_back(result);
            m_cv.notify_all();
        };
    }
    bool WaitFor(std::size_t count, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before waiting, so results that came in earlier count too. More
        // than count results also satisfy it; false means the time ran out.
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_results.size() >= count; });
    }
    std::vector<bool> Results() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<bool> m_results;
};

} // namespace CommTest
