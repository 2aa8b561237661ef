#pragma once
// Reading the project file's header settings and sections in their fixed order: the name
// tables, the data folder and the configuration first, then the settings the project root
// keeps, the tags and communications, the other sections through their readers, and last the
// start of the communications and of the thread scheduler with the configured quanta.
//
// A damaged section ends the read: its reader posts a system message that names the section and
// what is wrong, and Deserialize answers false (the project could not be read). The
// communications are started only when every section was read, so that nothing runs on a
// project that failed.

#include "communication/DeserializationFactoryAbs.h"
#include "shell/ProjectSectionHeader.h"

#include <functional>
#include <memory>
#include <string>

class ProjectNameTable;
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

    ProjectDeserializer(const ProjectDeserializer&) = delete;
    ProjectDeserializer& operator=(const ProjectDeserializer&) = delete;
    ~ProjectDeserializer();

    // The whole deserialisation; false when a reader failed (the project read fails). Whatever
    // a reader throws ends here too, as a system message that names the section being read; a
    // ShutDownError passes on.
    bool Deserialize(const std::string& projectFilePath);
    // Called with the data folder (as the project root gives it) as soon as it is known, before
    // anything is read from it or written into it; what it throws passes on like a ShutDownError.
    void OnDataFolder(std::function<void(const std::string&)> hold) { m_onDataFolder = std::move(hold); }
    std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> TakeQ2QServiceStarter() { return std::move(m_q2qStarter); }

    // The steps, in the order Deserialize runs them.
    bool ReadFirstSectionGroup();
    void ApplySettingsGroup1();
    // False when the system-message settings section is damaged.
    bool ApplySettingsGroup2();
    bool ReadTagsAndCommunications();
    bool ReadSecondSectionGroup();
    // Starts the communications read by ReadTagsAndCommunications and releases their set-up.
    void StartCommunications();
    void StartThreadScheduler();

    // The project name text stored in the file (8-bit, no terminator); empty when unreadable.
    std::string ReadProjectNameText();

private:
    bool RunSteps();
    bool SetUpConfiguration();
    void DataFolderKnown();
    // Reads a name table; false after a system message naming the table when it is damaged.
    bool ReadNameTable(const char* section, ProjectNameTable& table, uint32_t position, uint32_t count);
    // Names the section being read, for the message of a failure nobody expected.
    void Reading(const char* section) { m_section = section; }

    ProjectRoot& m_root;
    ProjectStream& m_stream;
    const ProjectSectionHeader& m_header;
    Factory::ModuleFactoryAbs& m_factory;
    std::shared_ptr<Deserialization::FactoryAbs> m_deserializationFactory;
    std::shared_ptr<Tag::FactoryAbs> m_tagFactory;
    std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> m_q2qStarter;
    std::unique_ptr<TagCommSetupAbs> m_tagCommSetup;
    std::function<void(const std::string&)> m_onDataFolder;
    const char* m_section = "Project header";
};

// The system-message settings section: a 16-bit pop-up time, a skipped word, then `count`
// 8-byte records. The record list is sized to `count` first; a section that does not fit the
// file leaves zeros and answers false, with `problem` saying what does not fit.
bool ReadEightByteSection(SystemMessageSettings& settings, ProjectStream& stream, uint32_t position, uint16_t count,
                          std::string* problem = nullptr);
