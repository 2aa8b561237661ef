#pragma once
// Reading the project file's header settings and sections in their fixed order: the name
// tables, the data folder and the configuration first, then the settings the project root
// keeps, the tags and communications, the other sections through their readers, and last the
// start of the thread scheduler with the configured quanta.

#include "communication/DeserializationFactoryAbs.h"
#include "shell/ProjectSectionHeader.h"

#include <memory>
#include <string>

class ProjectRoot;
class ProjectStream;
struct SystemMessageSettings;

namespace Factory {
class ModuleFactoryAbs;
}

class ProjectDeserializer {
public:
    ProjectDeserializer(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header,
                        Factory::ModuleFactoryAbs& factory,
                        std::shared_ptr<Deserialization::FactoryAbs> deserializationFactory,
                        std::shared_ptr<Tag::FactoryAbs> tagFactory);

    // The whole deserialisation; false when a reader failed (the project read fails).
    bool Deserialize(const std::string& projectFilePath);
    std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> TakeQ2QServiceStarter() { return std::move(m_q2qStarter); }

    // The steps, in the order Deserialize runs them.
    bool ReadFirstSectionGroup();
    void ApplySettingsGroup1();
    void ApplySettingsGroup2();
    bool ReadTagsAndCommunications();
    bool ReadSecondSectionGroup();
    void StartThreadScheduler();

    // The project name text stored in the file (8-bit, no terminator); empty when unreadable.
    std::string ReadProjectNameText();

private:
    bool SetUpConfiguration();
    void ApplyControlDefaults();

    ProjectRoot& m_root;
    ProjectStream& m_stream;
    const ProjectSectionHeader& m_header;
    Factory::ModuleFactoryAbs& m_factory;
    std::shared_ptr<Deserialization::FactoryAbs> m_deserializationFactory;
    std::shared_ptr<Tag::FactoryAbs> m_tagFactory;
    std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> m_q2qStarter;
};

// The system-message settings section: a 16-bit pop-up time, a skipped word, then `count`
// 8-byte records. The record list is sized to `count` first; a short read leaves zeros.
void ReadEightByteSection(SystemMessageSettings& settings, ProjectStream& stream, uint32_t position, uint16_t count);
