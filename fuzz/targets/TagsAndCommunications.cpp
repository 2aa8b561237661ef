// The project file's tag and communication sections through the whole set-up of a project
// read: the header's communication count, the tag communication records, the address strings,
// the gateway pair list and the tag definitions, the communications created from a fixed
// "comm.ini" (simulated PLCs), every tag built and registered, the subscriber prepared. The
// input is the whole project file; the world is put back after each input.

#include "communication/CommunicationDirectory.h"
#include "communication/CommunicationErrors.h"
#include "communication/ProjectAbs.h"
#include "communication/TagCommSetup.h"
#include "communication/TagServices.h"
#include "communication/TagSubscriber.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/lq/Manager.h"
#include "platform/lq/SimPlc.h"
#include "shell/ProjectSectionHeader.h"
#include "tags/ProjectRootTagsAbs.h"
#include "tags/SectionSource.h"
#include "tags/TagRegistry.h"
#include "tests/communication/FakeConfig.h"
#include "utility/DeferredCallList.h"
#include "utility/Exceptions.h"
#include "utility/GuiCallQueue.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

class FuzzProject final : public ProjectAbs, public ProjectRootTagsAbs {
public:
    void RegisterSystemValue(std::uint8_t id, TagValue* value) override { m_systemValues[id].push_back(value); }
    const std::vector<TagValue*>& GetSystemValueList(std::uint8_t id) override { return m_systemValues[id]; }
    Tag::CS::ServiceVRN* GetControlStatusService() override { return controlStatus; }
    Tag::ConnectionStatus* GetConnectionStatus() override { return connectionStatus; }
    ConfigAbs* GetConfiguration() override { return &config; }
    std::uint8_t GetCommunicationCount() const override { return communicationCount; }
    std::string GetTagName(std::uint32_t) const override { return "tag"; }

    void NoteFirstTagOfType(std::uint8_t, std::uint32_t) override {}
    void CountTagType(std::uint8_t) override {}
    std::uint32_t GetFirstTagOfType(std::uint8_t) const override { return 0; }
    std::string NameTableLookupForward(std::uint32_t id) const override { return GetTagName(id); }

    CommTest::FakeConfig config;
    Tag::CS::ServiceVRN* controlStatus = nullptr;
    Tag::ConnectionStatus* connectionStatus = nullptr;
    std::uint8_t communicationCount = 0;

private:
    std::map<std::uint8_t, std::vector<TagValue*>> m_systemValues;
};

// What a project read leaves behind, as the runtime's end removes it.
void ResetWorld()
{
    DeferredCallList::Instance().RunAll();
    lq::Manager::Destroy();
    CommunicationDirectory::Instance().Reset();
    TagSubscriptionManager::Instance().Reset();
    GuiCallQueue::Instance().Clear();
    TagRegistry::DestroyInstance();
    lq::Sim::Plc::ResetCreationHooks();
}

const std::string& CommIniPath()
{
    static const std::string path = [] {
        std::string text;
        for (int i = 0; i < 8; ++i) {
            text += "[Comm" + std::to_string(i) + "]\nDriver=sim\nName=PLC " + std::to_string(i) +
                "\nAreas=M:4096,DB1:256\nDateTimeEnabled=1\nDateTimeWords=2\n";
        }
        return Fuzz::WriteScratchFile("tagcomm/appl/comm.ini", reinterpret_cast<const uint8_t*>(text.data()),
                                      text.size());
    }();
    return path;
}

// The refusals a damaged project file ends in, besides a false result: the set-up's named
// errors (a missing tag registry bucket, an invalid gateway or communication index, a section
// that does not fit, ...: all std::runtime_error or one of the two Exception bases), an index
// past the end of one of its tables (std::out_of_range, as the tag communication records,
// address strings, struct members and control words refuse it), and two deliberate logic
// errors: the system-value factory's refusal of an unknown function id (see
// SystemValueCreatorAbs) and a struct whose member levels jump. The runtime ends its start-up
// with the text. Anything else (bad_alloc, length_error, invalid_argument, ...) is a finding.
bool IsDocumentedRefusal(const std::exception& error)
{
    if (dynamic_cast<const std::runtime_error*>(&error) || dynamic_cast<const std::out_of_range*>(&error) ||
        dynamic_cast<const KTN::Utility::Exception*>(&error) || dynamic_cast<const ::Exception*>(&error) ||
        dynamic_cast<const KTN::DeSer::Tag::InvalidGateway*>(&error)) {
        return true;
    }
    // Texts of the set-up's deliberate logic errors: an unknown system-value function id, a
    // struct whose member levels jump.
    for (const char* text : {"unknown system value function ID", "VPJ file inconsistent"}) {
        if (std::strncmp(error.what(), text, std::strlen(text)) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

HMI_FUZZ_TARGET(tags_and_communications)
{
    if (size < ProjectSectionHeader::kSize) {
        return; // the project file locator refuses a file shorter than its header
    }
    ResetWorld();
    {
        FuzzProject project;
        project.config.commIniPath = CommIniPath();
        Tag::FactoryVRN tagFactory;
        auto module = std::dynamic_pointer_cast<Tag::ModuleVRN>(tagFactory.CreateModule());
        project.controlStatus = module->GetControlStatusService().get();
        project.connectionStatus = module->GetConnectionStatus().get();
        ProjectSectionHeader header;
        std::memcpy(header.Data(), data, ProjectSectionHeader::kSize);
        project.communicationCount = header.U8(212);
        MemorySectionSource source(std::vector<uint8_t>(data, data + size));
        try {
            TagCommSetup setup(source, project, project, header, tagFactory);
            setup.DeserializeTagComm();
        } catch (const std::exception& error) {
            if (!IsDocumentedRefusal(error)) {
                Fuzz::Fail(std::string("the tag and communication set-up threw: ") + error.what());
            }
        }
    }
    ResetWorld();
}
