/*
 * Gathers the parts of a project in memory and writes them out as a folder tree. The setters fill
 * the header, the name tables and the maps kept per language without touching the disk. Adding a
 * screen updates the screen name table and the list of screen files together, and for a linked
 * screen the prefetch entries too, so these stay in step. Write has BuildProjectFile place the
 * shared sections and lay out the project file, then stores the prefetch companion, screens, ini,
 * printer and ignore files, and last one text file per language, its gaps filled from a fallback
 * language.
 */
#include "tools/projectwriter/ProjectFolder.h"
#include "utility/SystemMessageTextTable.h"
#include "utility/SystemMessageTypes.h"

#include "tools/projectwriter/CommunicationWriter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace ProjectWriter {

ProjectFolder::ProjectFolder(std::string name, std::string visualisation)
    : m_name(std::move(name)),
      m_visualisation(std::move(visualisation)),
      m_tagNames(std::make_shared<NameTableSection>()),
      m_imageNames(std::make_shared<NameTableSection>()),
      m_videoNames(std::make_shared<NameTableSection>()),
      m_systemMessages(std::make_shared<SystemMessageSettingsSection>()),
      m_screenNames(std::make_shared<ScreenNameSection>())
{
    // This call writes into the tag name table and the header, so it relies on the initialisers
    // above having created both.
    SetDataDirectory("data");
    // The gateway pair list carries its count inside the section, so even a project without
    // gateways has one, as the engineering tool writes it.
    m_file.SetSection(Slot::GatewayPairs, std::make_shared<GatewayPairSection>());
}

void ProjectFolder::SetBuildCount(uint32_t count)
{
    m_file.Header().PutU32(ProjectFile::kBuildCountOffset, count);
}

void ProjectFolder::SetDisplaySize(uint16_t width, uint16_t height)
{
    m_file.Header().PutU16(ProjectFile::kDisplayWidthOffset, width);
    m_file.Header().PutU16(ProjectFile::kDisplayHeightOffset, height);
}

// The header holds only a text id and the folder's name lies in the tag name table under that id,
// so both are written together. Write uses the copy in m_dataFolder to place the ignore lists.
void ProjectFolder::SetDataDirectory(const std::string& folder)
{
    m_tagNames->Set(kDataDirectoryTextId, folder);
    m_dataFolder = folder;
    m_file.Header().PutU32(ProjectFile::kDataDirectoryTextIdOffset, kDataDirectoryTextId);
}

// With 5 = "Start" stored, adding 5 = "Begin" and 6 = "Stop" keeps "Start" and gains "Stop".
// Naming a new language creates it, even with no texts, and Write then makes a file for it.
void ProjectFolder::AddLanguageTexts(uint32_t language, const std::map<uint32_t, std::string>& texts)
{
    m_languages[language].insert(texts.begin(), texts.end());
}

void ProjectFolder::SetUserLog(const UserLogSettings& settings)
{
    m_file.Set(Layout::UserLogEnabled, settings.enabled);
    m_file.Set(Layout::UserLogNewFileDaily, settings.newFileDaily);
    m_file.Set(Layout::UserLogSystemMessages, settings.systemMessages);
    m_file.Set(Layout::UserLogMaxLines, settings.maxLines);
    m_file.Set(Layout::UserLogFileCount, settings.fileCount);
    m_file.Set(Layout::UserLogMinFreeSpace, settings.minFreeMb);
    // The log directory has a text id different from the data directory's, so the two names do not
    // displace each other in the table.
    m_tagNames->Set(kUserLogDirectoryTextId, settings.directory);
    m_file.Set(Layout::UserLogDirectoryId, kUserLogDirectoryTextId);
}

// Both lists are replaced together, so a caller changing one has to pass the other again.
void ProjectFolder::SetUserLogIgnoreLists(std::vector<std::string> tags, std::vector<std::string> functions)
{
    m_ignoredTags = std::move(tags);
    m_ignoredFunctions = std::move(functions);
}

// Replaces everything the language held, including texts added by AddLanguageTexts, so calling it
// after that method discards them.
void ProjectFolder::SetLanguageTexts(uint32_t language, std::map<uint32_t, std::string> texts)
{
    m_languages[language] = std::move(texts);
}

// The text depends only on the arguments and the built-in messages. The maps are sorted, so
// entries come out in ascending id order.
std::string ProjectFolder::LanguageFileText(const std::string& name, const std::map<uint32_t, std::string>& texts,
                                            const std::optional<LanguageFonts>& fonts,
                                            const std::map<uint32_t, std::string>& alarmTexts,
                                            const std::string& systemFolder,
                                            const std::map<uint32_t, std::string>& systemMessageTexts)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language name=\"" + name +
                       "\">\n  <fileversion major=\"2\" minor=\"5\"/>\n  <systemkeyboard path=\"" + systemFolder +
                       "\"/>\n";
    if (fonts) {
        text += fonts->Text();
    }
    text += "  <standard>\n";
    for (const auto& [id, entry] : texts) {
        text += "    <s id=\"" + std::to_string(id) + "\"><![CDATA[" + entry + "]]></s>\n";
    }
    text += "  </standard>\n  <error>\n";
    for (const auto& [id, entry] : alarmTexts) {
        text += "    <e id=\"" + std::to_string(id) + "\"><![CDATA[" + entry + "]]></e>\n";
    }
    text += "  </error>\n  <help>\n  </help>\n  <system>\n";
    // The runtime takes a language's message texts only when the file has all of them.
    for (uint32_t id = 0; id < SystemMessage::MessageCount; ++id) {
        // The loop runs over the ids, not over the map: an id missing from the map takes the
        // built-in text, and a map entry with an id of MessageCount or more is left out.
        const auto own = systemMessageTexts.find(id);
        const std::string entry = own != systemMessageTexts.end() ? own->second : SystemMessage::TextTable::BuiltInText(id);
        text += "    <sys id=\"" + std::to_string(id) + "\"><![CDATA[" + entry + "]]></sys>\n";
    }
    return text + "  </system>\n</language>\n";
}

void ProjectFolder::AddScreen(uint16_t screenId, std::string fileName, ScreenFile file, std::vector<LinkedScreen> linked)
{
    // The screen name table stores the count as a signed 16-bit number, so 32767 is the largest
    // that fits. The check comes first, so a refused screen leaves nothing behind.
    if (linked.size() > 0x7FFF) {
        throw std::out_of_range("too many linked screens");
    }
    // Each prefetch entry takes four bytes in the companion file, so with three entries already
    // held this screen's list starts 12 bytes behind the file header. It has to be computed before
    // the new entries are inserted, and entries must stay in this order afterwards.
    const auto offset = static_cast<int32_t>(kBinaryFileHeaderSize + 4 * m_prefetchEntries.size());
    // The name is copied here because the screen list below still needs it. A screen without links
    // stores offset 0.
    m_screenNames->Add({screenId, fileName, static_cast<int16_t>(linked.size()), linked.empty() ? 0 : offset});
    m_prefetchEntries.insert(m_prefetchEntries.end(), linked.begin(), linked.end());
    m_screens.push_back({std::move(fileName), std::move(file)});
}

void ProjectFolder::AddSystemScreen(uint16_t screenId, std::string fileName, ScreenFile file)
{
    if (screenId <= 65000) {
        throw std::invalid_argument("system screen ids lie above 65000");
    }
    m_screenNames->Add({screenId, fileName, 0, 0});
    // The last value marks a system screen, which makes Write store it once in each system screen
    // folder instead of directly in the screen folder.
    m_screens.push_back({std::move(fileName), std::move(file), true});
}

void ProjectFolder::SetSystemScreenFolder(uint32_t language, std::string folder)
{
    m_systemFolders[language] = std::move(folder);
}

void ProjectFolder::AddSystemScreenVariant(const std::string& folder, const std::string& fileName, ScreenFile file)
{
    // A second variant for the same folder and file name replaces the first. A variant is written
    // only if a system screen of that file name has been added and the folder is one that
    // SystemScreenFolders returns.
    m_systemVariants.insert_or_assign({folder, fileName}, std::move(file));
}

// Several languages may share a folder, so each name is listed once: with 1 = "de_DE", 2 = "en_US"
// and 3 = "de_DE" the result is "en_US", "de_DE".
std::vector<std::string> ProjectFolder::SystemScreenFolders() const
{
    std::vector<std::string> folders{kSystemScreenFolder};
    for (const auto& [language, folder] : m_systemFolders) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

std::filesystem::path ProjectFolder::ScreenFolder(const std::filesystem::path& root) const
{
    return root / "appl" / "mgf" / m_visualisation;
}

// Room for the file header is reserved first and filled last, since it needs the total size. The
// four bytes written per entry must match the step AddScreen uses for its offsets.
std::vector<uint8_t> ProjectFolder::BuildCompanionFile() const
{
    ByteBuffer prefetch(kBinaryFileHeaderSize);
    for (const LinkedScreen& entry : m_prefetchEntries) {
        prefetch.AppendU16(entry.screenId);
        prefetch.AppendU8(entry.kind);
        prefetch.AppendU8(entry.priority);
    }
    PutBinaryFileHeader(prefetch, BinaryFileHeader::For(FileKind::ScreenPrefetch), static_cast<uint32_t>(prefetch.Size()));
    return prefetch.Take();
}

std::string ProjectFolder::ProjectFileName() const
{
    return m_name + "@" + m_visualisation + ".vpj";
}

std::filesystem::path ProjectFolder::ProjectFilePath(const std::filesystem::path& root) const
{
    return root / "appl" / ProjectFileName();
}

// Places the sections anew on each call, so a changed stored name or a table that has since gained
// entries is picked up. A section put into one of these slots through File() is replaced, except
// that the slots of the screen, image and video names are left alone while their own table is
// empty.
std::vector<uint8_t> ProjectFolder::BuildProjectFile()
{
    m_file.SetSection(Slot::ProjectName, std::make_shared<TextSection>(m_storedName.value_or(m_name + ".vpj")));
    m_file.SetSection(Slot::TagNameTable, m_tagNames);
    m_file.SetSection(Slot::SystemMessageSettings, m_systemMessages);
    if (!m_screens.empty()) {
        m_file.SetSection(Slot::ScreenNameTable, m_screenNames);
    }
    if (!m_imageNames->Empty()) {
        m_file.SetSection(Slot::NameTableA, m_imageNames);
    }
    if (!m_videoNames->Empty()) {
        m_file.SetSection(Slot::NameTableB, m_videoNames);
    }
    return m_file.Build();
}

// Files are built and written one after another, so an exception leaves the earlier ones on disk.
// Nothing is deleted: a file from a previous run that this project no longer produces stays in the
// folder.
void ProjectFolder::Write(const std::filesystem::path& root)
{
    const std::filesystem::path appl = root / "appl";
    std::filesystem::create_directories(appl);
    WriteFileBytes(ProjectFilePath(root), BuildProjectFile());

    WriteFileBytes(appl / CompanionFileName(), BuildCompanionFile());
    for (const Screen& screen : m_screens) {
        if (!screen.system) {
            WriteFileBytes(ScreenFolder(root) / screen.fileName, screen.file.Build());
            continue;
        }
        for (const std::string& folder : SystemScreenFolders()) {
            // A variant is looked up by folder and file name together, so it can also stand in for
            // the file in the shared folder. Other folders get the common file.
            const auto variant = m_systemVariants.find({folder, screen.fileName});
            const ScreenFile& file = variant != m_systemVariants.end() ? variant->second : screen.file;
            WriteFileBytes(ScreenFolder(root) / folder / screen.fileName, file.Build());
        }
    }

    // The literal text wins as soon as it is set, even if it is empty.
    if (m_vrnIniText) {
        WriteFileText(appl / "vrn.ini", *m_vrnIniText);
    } else if (!m_vrnIni.Empty()) {
        WriteFileText(appl / "vrn.ini", m_vrnIni.Text());
    }
    if (m_commIniText) {
        WriteFileText(appl / "comm.ini", *m_commIniText);
    }
    for (const auto& [fileName, printer] : m_printers) {
        WriteFileBytes(appl / fileName, printer.Bytes());
    }
    const auto lines = [](const std::vector<std::string>& entries) {
        std::string text;
        for (const std::string& entry : entries) {
            text += entry + "\r\n";
        }
        return text;
    };
    // The ignore lists go into the data folder below the root, not below "appl".
    if (!m_ignoredTags.empty()) {
        WriteFileText(root / m_dataFolder / "ignoretag.txt", lines(m_ignoredTags));
    }
    if (!m_ignoredFunctions.empty()) {
        WriteFileText(root / m_dataFolder / "ignorefunc.txt", lines(m_ignoredFunctions));
    }
    // Only languages in m_languages get a file; alarm or message texts given for another language
    // are not written.
    for (const auto& [language, own] : m_languages) {
        // Merging into a copy keeps the borrowed texts out of m_languages, so a later change to
        // the fallback language still shows in the next write.
        std::map<uint32_t, std::string> texts = own;
        const auto fallback = m_languageFallbacks.find(language);
        // The fallback goes one step only: texts the other language would itself borrow are not
        // followed. With own text 1 = "Halt" and fallback texts 1 = "Stop", 2 = "Run", the file
        // gets "Halt" and "Run". Alarm and message texts do not take part.
        if (fallback != m_languageFallbacks.end() && m_languages.count(fallback->second) != 0) {
            const std::map<uint32_t, std::string>& from = m_languages.at(fallback->second);
            texts.insert(from.begin(), from.end()); // the language's own texts stay
        }
        // The number has at least two digits: 7 gives "07", 12 gives "12".
        const std::string number = (language < 10 ? "0" : "") + std::to_string(language);
        const auto alarms = m_alarmTexts.find(language);
        const auto folder = m_systemFolders.find(language);
        const auto messages = m_systemMessageTexts.find(language);
        WriteFileText(appl / "lang" / (m_name + "_" + number + ".xml"),
                      LanguageFileText(m_name, texts, m_languageFonts,
                                       alarms != m_alarmTexts.end() ? alarms->second : std::map<uint32_t, std::string>{},
                                       folder != m_systemFolders.end() ? folder->second : kSystemScreenFolder,
                                       messages != m_systemMessageTexts.end() ? messages->second
                                                                              : std::map<uint32_t, std::string>{}));
    }
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // A bare file name has no parent folder, so there is nothing to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so testing the stream afterwards also catches a write
    // that fails only at this point, such as on a full disk.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void WriteFileText(const std::filesystem::path& path, const std::string& text)
{
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace ProjectWriter
