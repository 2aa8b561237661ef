/*
 * Reads a project file section by section into the ProjectRoot, using the positions and counts in
 * the section header, and then starts communications and the thread scheduler. Deserialize wraps
 * the whole run and turns exceptions into system messages; RunSteps fixes the order, and the first
 * step that answers false ends it. Later steps rely on earlier ones: the configuration must exist
 * before the simulator's data folder and the scheduler settings can be taken from it.
 * Communications are created while the tags are read but held back until every section has been
 * read.
 */
#include "application/ProjectDeserializer.h"

#include "platform/scheduler/ThreadScheduler.h"
#include "project/ProjectHeaderSettings.h"
#include "project/ProjectRoot.h"
#include "project/ProjectSectionReadersAbs.h"
#include "utility/DeferredCallList.h"
#include "utility/SystemMessagePosters.h"
#include "services/Trace.h"
#include "utility/Logging.h"
#include "shell/ProjectNameTable.h"
#include "shell/ProjectStream.h"
#include "shell/SplashScreen.h"
#include "tags/SectionSource.h"
#include "utility/Exceptions.h"
#include "utility/StringUtilities.h"
#include "utility/TimerRegistry.h"

#include <vector>

namespace {
namespace Layout = ProjectHeaderLayout;
namespace Slot = ProjectHeaderLayout::Slot;
} // namespace

ProjectDeserializer::ProjectDeserializer(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header,
                                         Factory::ModuleFactoryAbs& factory,
                                         std::shared_ptr<Deserialization::FactoryAbs> deserializationFactory,
                                         std::shared_ptr<Tag::FactoryAbs> tagFactory)
    : m_root(root),
      m_stream(stream),
      m_header(header),
      m_factory(factory),
      m_deserializationFactory(std::move(deserializationFactory)),
      m_tagFactory(std::move(tagFactory))
{
}

ProjectDeserializer::~ProjectDeserializer() = default;

// Returns true only when RunSteps got to its end. A step that answers false and an exception
// caught here both leave the result false, so the caller sees one kind of failure, whatever the
// cause.
bool ProjectDeserializer::Deserialize(const std::string& projectFilePath)
{
    SplashScreen::ShowMessage("Deserializing project...");
    m_root.SetProjectFilePath(projectFilePath);
    // The companion file is named after the visualisation, like the screen folder.
    m_root.SetCompanionFilePath(m_root.GetProjectDirectory() + "appl/" + m_root.GetVisualizationName() + ".spf");
    if (Trace::IsStarted()) {
        Trace::ElapsedSinceLast();
    }
    bool read = false;
    try {
        // The order of the handlers matters: ShutDownError comes first and is passed on, so that
        // no broader handler below can turn a shutdown into a project error. It also leaves the
        // function before the clean-up at the end.
        read = RunSteps();
    } catch (const ShutDownError&) {
        throw;
    } catch (const SectionFormatError& error) {
        // This message is posted as it stands, while the handlers below put the current section
        // label in front of theirs.
        SystemMessage::PostError(error.what(), SystemMessage::Action::None);
    } catch (const KTN::Utility::Exception& error) {
        SystemMessage::PostError(std::string(m_section) + ": " + error.what(), SystemMessage::Action::None);
    } catch (const Exception& error) {
        SystemMessage::PostError(std::string(m_section) + ": " + error.what(), SystemMessage::Action::None);
    } catch (const std::exception& error) {
        // A text of the standard library tells the operator nothing; it goes to the log.
        if (IsLogLineEnabled(lq::Logger::Log::Error, "Application")) {
            LogLine(lq::Logger::Log::Error, "Application") << m_section << ": " << error.what() << "\n";
        }
        SystemMessage::PostError(std::string(m_section) + ": the project file is damaged here and cannot be read",
                                 SystemMessage::Action::None);
    }
    if (!read) {
        // Communications created for a project that failed are never started.
        m_tagCommSetup.reset();
    }
    return read;
}

// Runs the reading steps in their fixed order and stops at the first that fails. Nothing is
// started before the last section has been read, so a failure in the second group leaves the
// communications created but not started, and Deserialize then drops them.
bool ProjectDeserializer::RunSteps()
{
    if (!ReadFirstSectionGroup()) {
        return false;
    }
    Reading("Project header");
    ApplySettingsGroup1();
    if (!ApplySettingsGroup2()) {
        return false;
    }
    if (!ReadTagsAndCommunications()) {
        return false;
    }
    // The project's own values (version, names, display size, device texts) are known now.
    m_root.RefreshProjectValues();
    if (!ReadSecondSectionGroup()) {
        return false;
    }
    StartCommunications();
    StartThreadScheduler();
    if (Trace::IsStarted()) {
        Trace::Message("Started communications");
        Trace::MemoryMessage("Deserialized project");
    }
    return true;
}

// Reads one name table and posts the reason itself when that fails, so callers only need to pass
// the false on.
bool ProjectDeserializer::ReadNameTable(const char* section, ProjectNameTable& table, uint32_t position, uint32_t count)
{
    Reading(section);
    std::string problem;
    if (!ReadRecordArray(table, m_stream, position, count, &problem)) {
        SystemMessage::PostError(std::string(section) + ": " + problem, SystemMessage::Action::None);
        return false;
    }
    return true;
}

// Gives the project name from the file, or an empty text when the length is zero, the range lies
// outside the file or the read fails. It posts no message; SetUpConfiguration reports a bad range
// before calling it. The length is the low 16 bits of the header's count.
std::string ProjectDeserializer::ReadProjectNameText()
{
    const uint16_t length = static_cast<uint16_t>(m_header.Count(Slot::ProjectName));
    const uint32_t position = m_header.Position(Slot::ProjectName);
    std::string text(length, '\0');
    // The range is checked before the read, and the zero length before both, so the stream is only
    // asked for bytes that it holds.
    if (length == 0 || !m_stream.Contains(position, length, 1) || !m_stream.ReadAt(text.data(), length, position)) {
        return "";
    }
    return text;
}

// Reads the tag names, sets the data folder and loads the configuration. The folder is set at one
// of two points: outside simulation it comes from the header, before the configuration is loaded;
// in simulation it comes from the configuration and so has to wait for it.
bool ProjectDeserializer::ReadFirstSectionGroup()
{
    if (!ReadNameTable("Tag name table", *m_root.GetTagNameTable(), m_header.Position(Slot::TagNameTable),
                       m_header.Count(Slot::TagNameTable))) {
        return false;
    }
    m_root.SetProjectTextId(m_header.Get(Layout::ProjectTextId));
    // The tag name tree is read only for a target platform value below 5 with the user log
    // enabled. With a value of 5, or with the log off, the section is passed over without an
    // error.
    if (m_header.Get(Layout::TargetPlatform) < 5 && m_header.Get(Layout::UserLogEnabled)) {
        Reading("Tag name tree");
        if (!ProjectSectionReadersAbs::Current().ReadTagNameTree(m_root, m_stream, m_header.Position(Slot::TagNameTree),
                                                                 static_cast<uint16_t>(m_header.Count(Slot::TagNameTree)))) {
            return false;
        }
    }
    Reading("Data folder");
    if (!m_root.IsSimulation()) {
        if (!m_root.CreatePathForTagName(m_header.Get(Layout::DataDirectoryTextId))) {
            // Without a data folder the runtime's state would land wherever the process was
            // started; the project's own "data" folder is the safe place for it.
            m_root.CreateDirectoryPath("data/");
        }
        DataFolderKnown();
    }
    if (!SetUpConfiguration()) {
        return false;
    }
    // This must stay behind SetUpConfiguration, which has ended the group already if there is no
    // configuration to ask. The two folder branches exclude each other, so DataFolderKnown runs at
    // most once in this function.
    if (m_root.IsSimulation()) {
        m_root.CreateDirectoryPath(m_root.GetConfiguration()->GetSimulatorDataFolder());
        DataFolderKnown();
    }
    return true;
}

// Tells the listener, if one is set, which data folder now applies. It has to be called after the
// path was set on the root, because it reads the folder from there.
void ProjectDeserializer::DataFolderKnown()
{
    if (m_onDataFolder) {
        m_onDataFolder(m_root.GetDataDirectory());
    }
}

// Checks the range of the project name, derives the configuration name from it and loads the
// configuration. It answers false for a name outside the file or a failed load.
bool ProjectDeserializer::SetUpConfiguration()
{
    Reading("Project name");
    const auto length = static_cast<uint16_t>(m_header.Count(Slot::ProjectName));
    const uint32_t position = m_header.Position(Slot::ProjectName);
    // A length of zero is let through, since there are no bytes to look for; the name is then
    // empty. Any other length must lie fully inside the file.
    if (length != 0 && !m_stream.Contains(position, length, 1)) {
        SystemMessage::PostError("Project name: its " + std::to_string(length) + " bytes at position " +
                                     std::to_string(position) + " lie outside the file (" +
                                     std::to_string(m_stream.Size()) + " bytes)",
                                 SystemMessage::Action::None);
        return false;
    }
    Reading("Configuration");
    const std::string name = ReadProjectNameText();
    m_root.SetProjectFileName(name);
    const auto dot = name.rfind('.');
    // Only the text after the last dot is cut off, and the rest is put in lower case: "Line.2.abc"
    // gives "line.2", and "Plant" without a dot gives "plant". The root keeps the name as it was
    // read.
    const std::string configurationName = KTN::Utility::StringToLower(dot == std::string::npos ? name : name.substr(0, dot));

    std::shared_ptr<ConfigAbs> configuration = m_factory.CreateConfiguration(m_root);
    bool reset = false;
    // A configuration that fails to load is dropped, but the two setters below still run. The root
    // then holds a null configuration, and the return value tells the caller so.
    if (!configuration->Load(configurationName, m_header, reset)) {
        configuration.reset();
    }
    m_root.SetStateReset(reset);
    m_root.SetConfiguration(configuration);
    return configuration != nullptr;
}

void ProjectDeserializer::ApplySettingsGroup1()
{
    ProjectHeaderSettings::Apply(m_header, m_root, ProjectHeaderSettings::Group::First);
}

// Fills the system-message table and the pair records before the second group of header settings
// is applied. Only a failure in the system-message table makes it answer false.
bool ProjectDeserializer::ApplySettingsGroup2()
{
    ProjectRoot& r = m_root;
    const ProjectSectionHeader& h = m_header;
    Reading("System-message settings");
    std::string problem;
    if (!ReadEightByteSection(r.GetSystemMessageTagTable(), m_stream, h.Position(Slot::SystemMessageSettings),
                              static_cast<uint16_t>(h.Count(Slot::SystemMessageSettings)), &problem)) {
        SystemMessage::PostError("System-message settings: " + problem, SystemMessage::Action::None);
        return false;
    }
    Reading("Pair records");
    ProjectSectionReadersAbs::Current().ReadPairSection(r, m_stream, h.Position(Slot::PairRecords),
                                                        static_cast<uint16_t>(h.Count(Slot::PairRecords)));
    Reading("Project header");
    ProjectHeaderSettings::Apply(h, r, ProjectHeaderSettings::Group::Second);
    // The name was already set in SetUpConfiguration; it is set once more from the same header
    // slot after the second group of settings.
    r.SetProjectFileName(ReadProjectNameText());
    return true;
}

// Creates the tag and communication setup and lets it read its part of the file. The setup stays
// in the member after success, because StartCommunications needs it once the second section group
// has been read.
bool ProjectDeserializer::ReadTagsAndCommunications()
{
    Reading("Tags and communications");
    m_tagCommSetup = m_deserializationFactory->CreateTagCommSetup(m_stream, m_root, m_header, m_tagFactory);
    m_factory.CreateUserLogger(m_root);
    // Registered before the tags are read, so the call that stops the timers is on the list even
    // when the reading below fails.
    DeferredCallList::Instance().Add([] { KTN::Utility::TimerRegistry::Instance().StopAll(); });
    if (!m_tagCommSetup->DeserializeTagComm()) {
        return false;
    }
    // The starter must be taken out now, because StartCommunications later destroys the setup that
    // hands it over.
    m_q2qStarter = m_tagCommSetup->TakeQ2QServiceStarter();
    return true;
}

// Starts what the setup has prepared and then releases it. A further call finds no setup and does
// nothing.
void ProjectDeserializer::StartCommunications()
{
    if (m_tagCommSetup) {
        m_tagCommSetup->StartCommunications();
        m_tagCommSetup.reset();
    }
}

// Reads the remaining sections in a fixed order. Each label is set before its read, so that an
// exception is reported under the right section, and the first reader that answers false leaves
// all later sections unread.
bool ProjectDeserializer::ReadSecondSectionGroup()
{
    ProjectSectionReadersAbs& readers = ProjectSectionReadersAbs::Current();
    ProjectRoot& r = m_root;
    const ProjectSectionHeader& h = m_header;
    // These readers take 16-bit counts, so the header's value is narrowed to its low 16 bits. The
    // image and video name tables and the tag references get the full count instead.
    const auto count16 = [&h](const ProjectHeaderLayout::SectionSlot& slot) { return static_cast<uint16_t>(h.Count(slot)); };
    Reading("Screen name table");
    if (!readers.ReadScreenNameTable(r, m_stream, h.Position(Slot::ScreenNameTable), count16(Slot::ScreenNameTable))) return false;
    if (!ReadNameTable("Image name table", r.GetImageNameTable(), h.Position(Slot::NameTableA), h.Count(Slot::NameTableA))) return false;
    if (!ReadNameTable("Video name table", r.GetVideoNameTable(), h.Position(Slot::NameTableB), h.Count(Slot::NameTableB))) return false;
    Reading("Word list");
    if (!readers.ReadWordListSection(r, m_stream, h.Position(Slot::WordList), count16(Slot::WordList))) return false;
    Reading("Graph-block records");
    if (!r.GetGraphBlockManager()->ReadRecords(m_stream, h.Position(Slot::GraphBlockRecords), count16(Slot::GraphBlockRecords))) return false;
    Reading("System values");
    if (!readers.CreateSystemValues(r)) return false;
    r.SetTouchBinding(h.Get(Layout::TouchBindingFlag) != 0, h.Get(Layout::TouchBindingTagId));
    Reading("Keyboard table");
    if (!readers.ReadKeyboardTable(r, m_stream, h)) return false;
    Reading("Conversion groups");
    if (!readers.Read28ByteGroupSection(r, m_stream, h)) return false;
    Reading("Parameter list tags");
    if (!readers.ReadParameterListTags(r, m_stream, h)) return false;
    Reading("Recipe definitions");
    if (!r.GetRecipeManager()->ReadDefinitions(m_stream, h)) return false;
    Reading("Scripts and event triggers");
    if (!r.GetEventManager()->Deserialize(m_stream, h)) return false;
    Reading("Selection tables");
    if (!readers.ReadSelectionTables(r, m_stream, h)) return false;
    Reading("Graph blocks");
    if (!r.GetGraphBlockManager()->CreateGraphBlocks(m_stream, h.Position(Slot::GraphBlockDefinitions),
                                                    count16(Slot::GraphBlockDefinitions), h.Get(Layout::GraphBlockCreationWord))) return false;
    Reading("44-byte records");
    if (!readers.Read44ByteSection(r, m_stream, h.Position(Slot::Records44), count16(Slot::Records44))) return false;
    Reading("Tag references");
    if (!readers.ReadTagReferenceSection(r, m_stream, h.Position(Slot::TagReferences), h.Count(Slot::TagReferences))) return false;
    if (Trace::IsStarted()) {
        // Paired with the PopMemorySize after the group rights, so the "UserManagement" trace
        // spans the user settings and the group rights.
        Trace::PushMemorySize();
        Trace::ElapsedSinceLast();
    }
    Reading("User settings");
    if (!readers.ReadCurrentUserSettings(r, m_stream, h.Position(Slot::UserSettings))) return false;
    Reading("Group rights");
    if (!readers.ReadGroupRights(r, m_stream, h.Position(Slot::GroupRights))) return false;
    if (Trace::IsStarted()) {
        Trace::PopMemorySize("UserManagement");
    }
    return true;
}

// Needs a configuration on the root and does not check for one. RunSteps ensures it, because the
// first section group fails when none could be loaded.
void ProjectDeserializer::StartThreadScheduler()
{
    const ConfigAbs* configuration = m_root.GetConfiguration();
    const int strategy = configuration->GetSchedulerStrategy();
    const int visualisation = configuration->GetSchedulerQuantumVisualization();
    const int communication = configuration->GetSchedulerQuantumCommunication();
    const int suspension = configuration->GetSchedulerQuantumSuspend();
    if (IsLogLineEnabled(lq::Logger::Log::Info, "Setup")) {
        LogLine(lq::Logger::Log::Info, "Setup") << "ThreadScheduler" << ": strategy=" << strategy
                                                << ", quantum visu=" << visualisation << " ms"
                                                << ", quantum comm=" << communication << " ms"
                                                << ", quantum suspend=" << suspension << " ms\n";
    }
    duvizud::ThreadScheduler::Start(strategy, visualisation, communication, suspension);
}

// Reads a section made of two 16-bit values, the popup seconds and one that is skipped, followed
// by `count` records of 8 bytes. It posts no message; the reason for a failure goes to `problem`,
// which may be null.
bool ReadEightByteSection(SystemMessageSettings& settings, ProjectStream& stream, uint32_t position, uint16_t count,
                          std::string* problem)
{
    // With no records the section is not touched at all, so the settings keep the entries and
    // popup seconds they had.
    if (count == 0) {
        return true;
    }
    // The old entries are replaced before anything is checked, so after a failure the table holds
    // `count` empty entries and not its former content.
    settings.entries.assign(count, {});
    constexpr uint64_t kLeadBytes = 4;
    // The whole section is checked as a single block: 3 records need 4 + 3 * 8 = 28 bytes from the
    // position on. The sum is formed in 64 bits.
    if (!stream.Contains(position, 1, kLeadBytes + uint64_t(count) * 8)) {
        if (problem) {
            const char* records = count == 1 ? " message record" : " message records";
            *problem = "the file ends before the " + std::to_string(count) + records + " the header counts (" +
                std::to_string(kLeadBytes + uint64_t(count) * 8) + " bytes needed at position " +
                std::to_string(position) + "; the file has " + std::to_string(stream.Size()) + " bytes)";
        }
        return false;
    }
    uint16_t skipped = 0;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(count) * 8);
    // The reads follow each other from the sought position, so their order is the layout of the
    // file. If a later one fails, the popup seconds may already have been changed.
    if (!stream.Seek(position) || !stream.ReadU16(settings.popupSeconds) || !stream.ReadU16(skipped) ||
        !stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        if (problem) {
            *problem = "it cannot be read at position " + std::to_string(position);
        }
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        // Record i takes the bytes from i * 8 up to i * 8 + 7, so record 2 is bytes 16 to 23. The
        // buffer was sized for exactly `count` records.
        std::copy(bytes.begin() + i * 8, bytes.begin() + i * 8 + 8, settings.entries[i].begin());
    }
    return true;
}
