/*
 * Carries the tag and communication part of a project read from the communication count in the
 * header to a starter that is ready to run. The communications are created first; then the
 * records, address strings and gateway pairs are read, the tag definitions are turned into
 * containers, and the containers are registered and subscribed. Each step leaves its result in
 * members that the later steps read, so the order is fixed. A step that fails makes
 * DeserializeTagComm return false, and StartCommunications then finds no starter and does nothing.
 */
#include "communication/TagCommSetup.h"

#include "communication/CommIniSettings.h"
#include "communication/CommunicationBuilder.h"
#include "communication/CommunicationDirectory.h"
#include "communication/CommunicationsStarter.h"
#include "communication/ConnectionStatus.h"
#include "communication/ControlStatusService.h"
#include "communication/ErrorReporter.h"
#include "communication/ProjectAbs.h"
#include "communication/StatusBitForwarder.h"
#include "communication/TagRegistration.h"
#include "communication/TagServices.h"
#include "communication/TagSubscriber.h"
#include "platform/lq/Diagnostics.h"
#include "platform/lq/Manager.h"
#include "utility/SystemMessagePosters.h"
#include "shell/ConfigAbs.h"
#include "utility/Logging.h"
#include "shell/ProjectSectionHeader.h"
#include "tags/BitTagValue.h"
#include "communication/SystemValueFactory.h"
#include "tags/TagDefinitionContainerDeserializer.h"
#include "tags/TagRegistry.h"
#include "utility/Utf8Text.h"

#include <sstream>
#include <stdexcept>

namespace {

// The most communications the start-up read, its slave syncers and the system values 113-120
// can follow.
constexpr std::uint8_t MaxCommunications = 8;

using Tag::CS::StatusBitForwarder;

// Hangs a StatusBitForwarder on the value's data, bound to the given bit setter of the
// control-status service. A null value is skipped, so a project may lack it.
void Forward(TagValue* value, ProjectAbs& project, void (Tag::CS::ServiceVRN::*operation)(bool))
{
    if (value) {
        value->GetData()->AddObserver(
            DataModel::ObserverWord::Owned(std::make_unique<StatusBitForwarder>(*value, project, operation)));
    }
}

void InstallDiagnostics()
{
    // The check runs inside the sink, once for each message and before anything is streamed, so a
    // category that is switched off produces no line.
    lq::Diagnostics::SetSink([](const std::string& category, const std::string& text) {
        if (IsLogLineEnabled(lq::Logger::Log::Info, category)) {
            LogLine(lq::Logger::Log::Info, category) << text << "\n";
        }
    });
}

} // namespace

TagCommSetup::TagCommSetup(SectionSource& source, ProjectAbs& project, ProjectRootTagsAbs& tagsRoot,
                           const ProjectSectionHeader& header, ::Tag::FactoryVRN& tagFactory)
    : m_source(source),
      m_project(project),
      m_tagsRoot(tagsRoot),
      m_header(header),
      m_tagFactory(tagFactory),
      m_wrapper(std::make_shared<KTN::DeSer::Tag::ZeduVadidarTBXWrapper>())
{
}

TagCommSetup::~TagCommSetup()
{
    // The order is the reverse of the declarations in the header. The starter was built from the
    // table, the containers and the gateway table, so it is let go before them, and the wrapper
    // goes last because the table was built on it. Keep both orders in step when a member is
    // added.
    m_links.clear();
    m_starter.reset();
    m_containers.reset();
    m_entries.clear();
    m_gateways.reset();
    m_strings.clear();
    m_table.reset();
    m_overrides.reset();
    m_records.clear();
    m_wrapper.reset();
}

bool TagCommSetup::DeserializeTagComm()
{
    m_communicationCount = static_cast<std::uint8_t>(m_header.Get(ProjectHeaderLayout::ProjectCommunicationCount));
    // Eight communications pass and nine are refused. The check stands before the count reaches
    // the subscription manager, the directory and the table, so none of them is set up for a
    // project that is turned down.
    if (m_communicationCount > MaxCommunications) {
        SystemMessage::PostError("The project has " + std::to_string(m_communicationCount) +
                                     " communications; the runtime serves at most 8",
                                 SystemMessage::Action::None);
        return false;
    }
    TagSubscriptionManager::Instance().SetCommunicationCount(m_communicationCount);
    CommunicationDirectory::Instance().SetCommunicationCount(m_communicationCount);
    InstallDiagnostics();
    lq::Manager::Instance().RegisterErrorObserver(std::make_shared<ErrorReporter>());

    try {
        ConfigAbs* config = m_project.GetConfiguration();
        m_wrapper->Open(config ? config->GetCommIniPath() : std::string());
    } catch (const TBX::Exception& error) {
        SystemMessage::PostError(error.what(), SystemMessage::Action::None);
        return false;
    }

    // The status object may be absent. When there is one, it gets its project before the
    // communications are created below.
    if (::Tag::ConnectionStatus* status = m_project.GetConnectionStatus()) {
        status->SetProject(&m_project);
    }
    m_table = std::make_unique<CommunicationTable>(m_project, *m_wrapper, m_communicationCount);
    // Each pass that creates the communications asks a fresh set of overrides.
    m_overrides = std::make_unique<CommIniSettings>();
    if (!CommunicationBuilder(*m_table, *m_overrides).CreateAllCommunications()) {
        return false;
    }
    for (std::uint8_t i = 0; i < m_communicationCount; ++i) {
        const auto parameters = m_wrapper->GetParameters(i);
        const std::string kind = parameters.Get("Kind");
        const std::string options = parameters.Get("Options");
        // Options must be a plain decimal number, because std::stoul would throw on text without
        // leading digits. Cutting it to nine digits keeps the value at 999999999 or less, which
        // fits 32 bits, so no range error can occur either. With Kind "1", Options "6" gives 6 & 4
        // = 4 and publishes, while "3" gives 0 and does not.
        const bool publish = kind == "1" && !options.empty() && options.find_first_not_of("0123456789") == std::string::npos &&
            (std::stoul(options.substr(0, 9)) & 4) != 0;
        m_project.SetPeriodicAlarmPublish(publish ? 1 : 0);
    }

    // Damage is reported in two ways: DeserializeTags posts its own message and returns false,
    // while the gateway linking and the registration of a record throw SectionFormatError, which
    // is posted here.
    try {
        if (!DeserializeTags()) {
            return false;
        }
        FinishTagSetup();
    } catch (const SectionFormatError& error) {
        // A damaged section: the project read ends here with the section's own text.
        SystemMessage::PostError(error.what(), SystemMessage::Action::None);
        return false;
    }
    // Made as the very last step, so a starter exists only after the whole set-up went through.
    m_starter = std::make_shared<KTN::DeSer::Tag::CommunicationsStarter>(*m_table, *m_containers, m_gateways.get());
    return true;
}

bool TagCommSetup::DeserializeTags()
{
    std::string problem;
    if (!ReadTagCommRecords(m_source, m_header.Count(ProjectHeaderLayout::Slot::TagCommRecords),
                            m_header.Position(ProjectHeaderLayout::Slot::TagCommRecords), m_records, &problem)) {
        SystemMessage::PostError("Wrong file structure (tag comm): " + problem, SystemMessage::Action::None);
        return false;
    }
    // BuildTagAddress uses the index in a record to pick from this list, so strings of an earlier
    // read must not stay in front of the new ones.
    m_strings.clear();
    if (!ReadAddressStringTable(m_source, m_header.Position(ProjectHeaderLayout::Slot::TagReaderSection),
                                static_cast<std::uint8_t>(m_header.Count(ProjectHeaderLayout::Slot::TagReaderSection)),
                                m_strings, &problem)) {
        // Addresses would be made from whatever strings were read: refused instead.
        SystemMessage::PostError(std::string(AddressStringsSection) + ": " + problem, SystemMessage::Action::None);
        return false;
    }
    m_gateways = std::make_unique<GatewayRelationTable>();
    GatewayPairReader::Read(m_source, m_header.Position(ProjectHeaderLayout::Slot::GatewayPairs), *m_gateways);
    // Needs m_records and m_gateways already filled, since the containers are built from the
    // records and the gateway modifier works on both.
    BuildTagContainersAndRegister();
    return true;
}

void TagCommSetup::BuildTagContainersAndRegister()
{
    m_entries.clear();
    m_containers = std::make_unique<RuntimeTagContainers>();
    auto systemValues = m_tagFactory.CreateSystemValueFactory(m_project);
    // m_links travels with the context, but LinkExtensionTags walks it only at the end of the
    // set-up, when the linked tags are looked up in the registry.
    TagDefinitionReadContext context(m_header.Count(ProjectHeaderLayout::Slot::TagDefinitions), m_source, m_header.Position(ProjectHeaderLayout::Slot::TagDefinitions), m_links, m_tagsRoot, *systemValues);
    TagDefinitionContainerDeserializer::DeserializeAll(context, m_entries);
    // System value 112 and the start-up flags 113-120 are looked up from here on.
    Tag::SystemValue::SystemValueSetup(m_project, TagRegistry::Instance(), *systemValues).CreateAll();

    KTN::DeSer::Tag::TagCreatorModifierSysTags sysTags;
    KTN::DeSer::Tag::TagCreatorModifierGateway gateway(*m_gateways, m_records, m_entries);
    BuildRuntimeTagContainers(m_entries, m_records, {&sysTags, &gateway}, *m_containers);

    // Must run before the special tags are registered: the service goes into the context on the
    // next line, and a clock tag asks it for the date and time pair of its communication.
    KTN::DeSer::Tag::ControlStatusServiceInitializer(m_project).Run();
    TagRegistrationContext registration{*m_table, m_strings, m_project.GetControlStatusService(), {}};
    // Clock tags are taken out of the containers here, so that RegisterAllTags does not register
    // them a second time as ordinary tags.
    RegisterSpecialTags(registration, *m_containers);

    // These entries join m_entries after the containers were built. They therefore have no
    // container, and neither the registration nor SetUpSubscriber, which both walk the containers,
    // ever meets them.
    for (const auto& list : {::Tag::CollectInternalTagDataMain(), ::Tag::CollectPanelStateTagData()}) {
        for (DataModel::DataAbs* data : list) {
            TagDefinitionEntry entry;
            entry.definition.fill(0xFF);
            entry.definition[5] = 0x04;
            entry.data = data;
            m_entries.push_back(entry);
        }
    }

    Forward(m_project.GetSystemValue(112), m_project, &Tag::CS::ServiceVRN::SetSW0Bit1All);
    Forward(m_project.GetAlarmServiceStateValue(), m_project, &Tag::CS::ServiceVRN::SetSW0Bit4All);

    ::Tag::Gateway::Service links;
    for (const auto& [master, slave] : m_gateways->ByMaster()) {
        TagValue* masterValue = TagRegistry::Instance().Find(master);
        TagValue* slaveValue = TagRegistry::Instance().Find(slave);
        // Both ends of a pair must be in the registry. One missing end throws, which ends the
        // whole set-up in DeserializeTagComm instead of leaving a gateway that passes nothing on.
        if (!masterValue || !slaveValue) {
            throw SectionFormatError(GatewayPairReader::SectionName,
                                     "the pair of master " + std::to_string(master) + " and slave " +
                                         std::to_string(slave) + ": deser: gateway: cannot get master or slave value");
        }
        links.LinkMasterToSlave(*masterValue, *slaveValue);
    }

    // The printout covers the containers as they stand without the clock tags, and it is put
    // together only when there is an open log to take it.
    if (IsLogOutputOpen()) {
        std::ostringstream printout;
        PrintTagsAfterDeserialization(m_project, *m_containers, printout);
        KTN::Utility::WriteDebugOutput(printout.str());
    }
}

// Registration uses a fresh context because RegisterAllTags fills its list of created
// communications itself. The extension links come last, so that their tags are put into read lists
// that SetUpSubscriber has already filled.
void TagCommSetup::FinishTagSetup()
{
    TagRegistrationContext registration{*m_table, m_strings, m_project.GetControlStatusService(), {}};
    RegisterAllTags(registration, *m_containers);
    SetUpSubscriber();
    LinkExtensionTags();
}

void TagCommSetup::SetUpSubscriber()
{
    auto& directory = CommunicationDirectory::Instance();
    auto& subscriber = TagSubscriptionManager::Instance();
    const auto apply = [&](const TagDefinitionEntry& entry, std::uint8_t flags, const TagCommRecord& record) {
        if (!(flags & ElementFlag::Subscribed)) {
            return;
        }
        // A gateway master counts as in use even without the InUse flag, because its changes have
        // to reach the slave. A gateway member that is not a master needs the InUse flag of its
        // own.
        const bool inUse = (flags & ElementFlag::InUse) ||
            ((flags & ElementFlag::GatewayMember) && (flags & ElementFlag::Master));
        // 0xFFFFFFFF means that the tag has no communication record, so there is nothing to read
        // for it and it enters no read list.
        if (entry.GetCommRecordIndex() != 0xFFFFFFFF) {
            directory.AddReadListTag(entry.GetType(), entry.value);
            if (inUse) {
                subscriber.AddUse(entry.value);
            }
        }
        // One matching tag is enough: once the project has the mark, the first condition skips the
        // test for the remaining tags.
        if (!m_project.IsOneSecondTaskNeeded() && entry.GetType() == 1 && (record.Flags() & 0x04)) {
            m_project.SetOneSecondTaskNeeded(true);
        }
    };
    for (const auto& [record, element] : m_containers->simple) {
        apply(element.entry, element.flags, *record);
    }
    for (const auto& [record, container] : m_containers->arrays) {
        for (const auto& element : container.elements) {
            apply(element.entry, element.flags, *record);
        }
    }
    for (const auto& [record, container] : m_containers->structs) {
        for (const auto& element : container.elements) {
            // An element that opens a substructure only marks nesting. RegisterStructTag makes no
            // leaf for it either, so there is no tag to subscribe.
            if (element.member->NameId() != StructMemberRecord::SubstructureBegins) {
                apply(element.entry, element.flags, *record);
            }
        }
    }
}

void TagCommSetup::LinkExtensionTags()
{
    for (auto& [bit, linkedId] : m_links) {
        TagValue* linked = TagRegistry::Instance().Find(linkedId);
        // A linked tag that is not in the registry is no error: the bit's extension flag is
        // cleared and the set-up goes on.
        if (linked) {
            bit->SetLinkedValue(linked);
            CommunicationDirectory::Instance().AddReadListTagFirst(linked, true);
        } else {
            bit->GetExtension().flags[3] = 0;
        }
    }
}

void TagCommSetup::StartCommunications()
{
    if (m_starter) {
        m_starter->Start();
    }
}
