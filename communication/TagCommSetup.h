#pragma once
// The tag and communication set-up of one project read: opens "comm.ini", creates the
// communications, reads the tag definitions and tag communication records, builds the runtime
// tag containers, the control-status slots and the gateway links, registers every tag with its
// communication, prepares the subscriber and the read lists, and leaves the communications
// starter for StartCommunications.

#include "communication/CommunicationTable.h"
#include "communication/GatewayRelationTable.h"
#include "communication/RuntimeTagContainers.h"
#include "communication/TagCommRecord.h"
#include "communication/ZeduVadidarTBXWrapper.h"
#include "tags/TagDefinitionReadContext.h"

#include <cstdint>
#include <memory>
#include <vector>

class CommIniSettings;
class ProjectAbs;
class ProjectRootTagsAbs;
class ProjectSectionHeader;
class SectionSource;

namespace Tag {
class FactoryVRN;
}

namespace KTN::DeSer::Tag {
class CommunicationsStarter;
}

class TagCommSetup {
public:
    TagCommSetup(SectionSource& source, ProjectAbs& project, ProjectRootTagsAbs& tagsRoot,
                 const ProjectSectionHeader& header, ::Tag::FactoryVRN& tagFactory);
    ~TagCommSetup();
    TagCommSetup(const TagCommSetup&) = delete;
    TagCommSetup& operator=(const TagCommSetup&) = delete;

    // The whole set-up; false when a step failed (the reason was posted as a system message).
    bool DeserializeTagComm();
    // Starts the communications and the start-up read; run after the rest of the project read.
    void StartCommunications();

    KTN::DeSer::Tag::CommunicationsStarter* GetStarter() const { return m_starter.get(); }
    RuntimeTagContainers* GetContainers() const { return m_containers.get(); }
    CommunicationTable* GetCommunicationTable() const { return m_table.get(); }

private:
    bool DeserializeTags();
    void BuildTagContainersAndRegister();
    void FinishTagSetup();
    void SetUpSubscriber();
    void LinkExtensionTags();

    SectionSource& m_source;
    ProjectAbs& m_project;
    ProjectRootTagsAbs& m_tagsRoot;
    const ProjectSectionHeader& m_header;
    std::uint8_t m_communicationCount = 0;
    ::Tag::FactoryVRN& m_tagFactory;
    std::shared_ptr<KTN::DeSer::Tag::ZeduVadidarTBXWrapper> m_wrapper;
    std::vector<TagCommRecord> m_records;
    std::unique_ptr<CommIniSettings> m_overrides;
    std::unique_ptr<CommunicationTable> m_table;
    AddressStringTable m_strings;
    std::unique_ptr<GatewayRelationTable> m_gateways;
    std::vector<TagDefinitionEntry> m_entries;
    std::unique_ptr<RuntimeTagContainers> m_containers;
    std::shared_ptr<KTN::DeSer::Tag::CommunicationsStarter> m_starter;
    ExtensionLinkMap m_links;
};
