#include "application/ProjectDeserializer.h"

#include "platform/scheduler/ThreadScheduler.h"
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

bool ProjectDeserializer::Deserialize(const std::string& projectFilePath)
{
    SplashScreen::ShowMessage("Deserializing project...");
    m_root.SetProjectFilePath(projectFilePath);
    const std::string fileName = projectFilePath.substr(projectFilePath.find_last_of('/') + 1);
    const std::string prefetchName = fileName.substr(0, fileName.find('@'));
    m_root.SetCompanionFilePath(m_root.GetProjectDirectory() + "appl/" + prefetchName + ".spf");
    if (Trace::IsStarted()) {
        Trace::ElapsedSinceLast();
    }
    bool read = false;
    try {
        read = RunSteps();
    } catch (const ShutDownError&) {
        throw;
    } catch (const SectionFormatError& error) {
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
    if (!ReadTagsAndCommunications() || !ReadSecondSectionGroup()) {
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

std::string ProjectDeserializer::ReadProjectNameText()
{
    const uint16_t length = m_header.U16(228);
    const uint32_t position = m_header.U32(232);
    std::string text(length, '\0');
    if (length == 0 || !m_stream.Contains(position, length, 1) || !m_stream.ReadAt(text.data(), length, position)) {
        return "";
    }
    return text;
}

bool ProjectDeserializer::ReadFirstSectionGroup()
{
    if (!ReadNameTable("Tag name table", m_root.GetTagNameTable(), m_header.U32(292), m_header.U32(296))) {
        return false;
    }
    m_root.SetHeaderSetting(216, m_header.U32(216));
    if (m_header.U8(36) < 5 && m_header.Bit(453, 0)) {
        Reading("Tag name tree");
        if (!ProjectSectionReadersAbs::Current().ReadTagNameTree(m_root, m_stream, m_header.U32(464), m_header.U16(468))) {
            return false;
        }
    }
    Reading("Data folder");
    if (!m_root.IsSimulation() && !m_root.CreatePathForTagName(m_header.U32(180))) {
        // Without a data folder the runtime's state would land wherever the process was
        // started; the project's own "data" folder is the safe place for it.
        SystemMessage::PostInvalidPath(m_root.GetTagName(m_header.U32(180)), SystemMessage::Action::None);
        m_root.CreateDirectoryPath("data");
    }
    if (!SetUpConfiguration()) {
        return false;
    }
    if (m_root.IsSimulation()) {
        m_root.CreateDirectoryPath(m_root.GetConfiguration()->GetSimulatorDataFolder());
    }
    return true;
}

bool ProjectDeserializer::SetUpConfiguration()
{
    Reading("Project name");
    const uint16_t length = m_header.U16(228);
    const uint32_t position = m_header.U32(232);
    if (length != 0 && !m_stream.Contains(position, length, 1)) {
        SystemMessage::PostError("Project name: its " + std::to_string(length) + " bytes at position " +
                                     std::to_string(position) + " lie outside the file (" +
                                     std::to_string(m_stream.Size()) + " bytes)",
                                 SystemMessage::Action::None);
        return false;
    }
    Reading("Configuration");
    const std::string name = ReadProjectNameText();
    m_root.SetProjectName(name);
    const auto dot = name.rfind('.');
    const std::string configurationName = KTN::Utility::StringToLower(dot == std::string::npos ? name : name.substr(0, dot));

    std::shared_ptr<ConfigAbs> configuration = m_factory.CreateConfiguration(m_root);
    bool reset = false;
    if (!configuration->Load(configurationName, m_header, reset)) {
        configuration.reset();
    }
    m_root.SetAppStateReset(reset);
    m_root.SetConfiguration(configuration);
    return configuration != nullptr;
}

void ProjectDeserializer::ApplyControlDefaults()
{
    static constexpr uint32_t kColourOffsets[9] = {100, 84, 112, 96, 104, 88, 108, 92, 116};
    static constexpr uint32_t kByteOffsets[6] = {81, 80, 82, 79, 77, 78};
    auto& fields = m_root.GetControlDefaults().fields;
    for (int i = 0; i < 9; ++i) {
        fields[i] = m_header.U32(kColourOffsets[i]);
    }
    for (int i = 0; i < 6; ++i) {
        fields[9 + i] = m_header.U8(kByteOffsets[i]);
    }
}

void ProjectDeserializer::ApplySettingsGroup1()
{
    ProjectRoot& r = m_root;
    const ProjectSectionHeader& h = m_header;
    r.SetHeaderSetting(16, h.U32(16));
    r.SetHeaderSetting(12, h.U32(12));
    r.SetHeaderSetting(132, h.U8(132));
    r.SetHeaderSetting(124, h.U16(124));
    r.SetHeaderSetting(72, h.U16(72));
    r.SetHeaderSetting(74, h.U16(74));
    for (unsigned bit = 1; bit <= 4; ++bit) {
        r.SetHeaderSettingBit(148, bit, h.Bit(148, bit));
    }
    r.SetHeaderSettingBit(148, 0, h.Bit(148, 0));
    r.SetHeaderSetting(149, h.U8(149));
    r.SetHeaderSetting(213, h.U8(213) != 0);
    r.SetHeaderSetting(214, h.U16(214));
    r.SetHeaderSetting(122, h.U16(122));
    r.SetHeaderSetting(341, h.U8(341));
    r.SetHeaderSetting(478, h.U16(478));
    ApplyControlDefaults();
    // Offset 150 goes to three operations, each bit passed inverted.
    r.SetHeaderSettingBit(150, 0, !h.Bit(150, 0));
    r.SetHeaderSettingBit(150, 1, !h.Bit(150, 1));
    r.SetHeaderSettingBit(150, 2, !h.Bit(150, 2));
    r.SetHeaderSettingBit(150, 3, !h.Bit(150, 3));
    r.SetHeaderSettingBit(150, 4, !h.Bit(150, 4));
}

bool ProjectDeserializer::ApplySettingsGroup2()
{
    ProjectRoot& r = m_root;
    const ProjectSectionHeader& h = m_header;
    Reading("System-message settings");
    std::string problem;
    if (!ReadEightByteSection(r.GetSystemMessageSettings(), m_stream, h.U32(352), h.U16(356), &problem)) {
        SystemMessage::PostError("System-message settings: " + problem, SystemMessage::Action::None);
        return false;
    }
    Reading("Project header");
    r.SetHeaderSetting(318, h.U16(318));
    r.SetHeaderSettingBit(321, 0, h.Bit(321, 0));
    r.SetHeaderSettingBit(321, 1, h.Bit(321, 1));
    r.SetHeaderSetting(322, h.U16(322));
    r.SetHeaderSetting(332, h.U32(332));
    r.SetHeaderSetting(342, h.U16(342));
    r.SetHeaderText(324, r.GetTagName(h.U32(324)));
    r.SetHeaderText(328, r.GetTagName(h.U32(328)));
    Reading("Pair records");
    ProjectSectionReadersAbs::Current().ReadPairSection(r, m_stream, h.U32(488), h.U16(486));
    Reading("Project header");
    r.SetHeaderSetting(37, h.U8(37));
    r.SetHeaderSetting(36, h.U8(36));
    r.SetHeaderSetting(38, h.U8(38));
    r.SetHeaderSetting(40, h.U16(40));
    r.SetHeaderSetting(39, h.U8(39));
    r.SetHeaderSetting(136, h.U32(136));
    r.SetHeaderSetting(140, h.U32(140));
    r.SetHeaderSetting(144, h.U32(144));
    r.SetHeaderSetting(71, h.U8(71));
    r.SetHeaderSetting(69, h.U8(69));
    r.SetHeaderSetting(43, h.U8(43));
    r.SetHeaderSetting(42, h.U8(42));
    r.SetHeaderSettingBit(70, 0, h.Bit(70, 0));
    for (unsigned bit = 0; bit < 3; ++bit) {
        r.SetHeaderSettingBit(120, bit, h.Bit(120, bit));
    }
    for (unsigned bit = 0; bit < 3; ++bit) {
        r.SetHeaderSettingBit(453, bit, h.Bit(453, bit));
    }
    r.SetHeaderSetting(454, h.U16(454));
    r.SetHeaderSetting(456, h.U16(456));
    r.SetHeaderSetting(458, h.U16(458));
    r.SetHeaderSetting(460, h.U32(460));
    r.SetHeaderSetting(212, h.U8(212));
    r.SetHeaderSetting(224, h.U32(224));
    r.SetHeaderSetting(246, h.U8(246));
    r.SetProjectName(ReadProjectNameText());
    r.SetHeaderText(416, r.GetTagName(h.U32(416)));
    r.SetHeaderSetting(424, h.U32(424));
    r.SetSettingsBlock(h.Data() + 516);
    r.SetHeaderSettingBit(60, 0, h.Bit(60, 0));
    return true;
}

bool ProjectDeserializer::ReadTagsAndCommunications()
{
    Reading("Tags and communications");
    m_tagCommSetup = m_deserializationFactory->CreateTagCommSetup(m_stream, m_root, m_header, m_tagFactory);
    m_factory.CreateUserLogger(m_root);
    DeferredCallList::Instance().Add([] { KTN::Utility::TimerRegistry::Instance().StopAll(); });
    if (!m_tagCommSetup->DeserializeTagComm()) {
        return false;
    }
    m_q2qStarter = m_tagCommSetup->TakeQ2QServiceStarter();
    return true;
}

void ProjectDeserializer::StartCommunications()
{
    if (m_tagCommSetup) {
        m_tagCommSetup->StartCommunications();
        m_tagCommSetup.reset();
    }
}

bool ProjectDeserializer::ReadSecondSectionGroup()
{
    ProjectSectionReadersAbs& readers = ProjectSectionReadersAbs::Current();
    ProjectRoot& r = m_root;
    const ProjectSectionHeader& h = m_header;
    Reading("Screen name table");
    if (!readers.ReadScreenNameTable(r, m_stream, h.U32(472), h.U16(470))) return false;
    if (!ReadNameTable("Image name table", r.GetNameTableA(), h.U32(480), h.U16(478))) return false;
    if (!ReadNameTable("Video name table", r.GetNameTableB(), h.U32(428), h.U16(432))) return false;
    Reading("Word list");
    if (!readers.ReadWordListSection(r, m_stream, h.U32(436), h.U16(434))) return false;
    Reading("Graph-block records");
    if (!r.GetGraphBlockManager().ReadRecords(m_stream, h.U32(312), h.U16(310))) return false;
    Reading("System values");
    if (!readers.CreateSystemValues(r)) return false;
    r.SetHeaderSetting(68, h.U8(68) != 0);
    r.SetHeaderSetting(152, h.U32(152));
    Reading("Keyboard table");
    if (!readers.ReadKeyboardTable(r, m_stream, h)) return false;
    Reading("Conversion groups");
    if (!readers.Read28ByteGroupSection(r, m_stream, h)) return false;
    Reading("Parameter list tags");
    if (!readers.ReadParameterListTags(r, m_stream, h)) return false;
    Reading("Recipe definitions");
    if (!r.GetRecipeManager().ReadDefinitions(m_stream, h)) return false;
    Reading("Scripts and event triggers");
    if (!r.GetEventManager().Deserialize(m_stream, h)) return false;
    Reading("Selection tables");
    if (!readers.ReadSelectionTables(r, m_stream, h)) return false;
    Reading("Graph blocks");
    if (!r.GetGraphBlockManager().CreateGraphBlocks(m_stream, h.U32(192), h.U16(190), h.U32(204))) return false;
    Reading("44-byte records");
    if (!readers.Read44ByteSection(r, m_stream, h.U32(444), h.U16(442))) return false;
    Reading("Tag references");
    if (!readers.ReadTagReferenceSection(r, m_stream, h.U32(512), h.U32(508))) return false;
    if (Trace::IsStarted()) {
        Trace::PushMemorySize();
        Trace::ElapsedSinceLast();
    }
    Reading("User settings");
    if (!readers.ReadCurrentUserSettings(r, m_stream, h.U32(168))) return false;
    Reading("Group rights");
    if (!readers.ReadGroupRights(m_stream, h.U32(176))) return false;
    if (Trace::IsStarted()) {
        Trace::PopMemorySize("UserManagement");
    }
    return true;
}

void ProjectDeserializer::StartThreadScheduler()
{
    const std::shared_ptr<ConfigAbs> configuration = m_root.GetConfiguration();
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

bool ReadEightByteSection(SystemMessageSettings& settings, ProjectStream& stream, uint32_t position, uint16_t count,
                          std::string* problem)
{
    if (count == 0) {
        return true;
    }
    settings.entries.assign(count, {});
    constexpr uint64_t kLeadBytes = 4;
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
    if (!stream.Seek(position) || !stream.ReadU16(settings.popupSeconds) || !stream.ReadU16(skipped) ||
        !stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        if (problem) {
            *problem = "it cannot be read at position " + std::to_string(position);
        }
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        std::copy(bytes.begin() + i * 8, bytes.begin() + i * 8 + 8, settings.entries[i].begin());
    }
    return true;
}
