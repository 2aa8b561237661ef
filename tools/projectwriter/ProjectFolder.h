#pragma once
// A whole project folder as the runtime finds it: "appl/" with the project file
// ("<name>@<visualisation>.vpj"), its prefetch companion ("<visualisation>.spf"), "vrn.ini" and
// "comm.ini". The tag name table, the image and video name tables, the project name text and the
// system-message settings are kept here and placed into the project file when it is written;
// other sections go straight to File().

#include "tools/projectwriter/IniFile.h"
#include "tools/projectwriter/LanguageFonts.h"
#include "tools/projectwriter/NameTableSection.h"
#include "tools/projectwriter/PrinterFileWriter.h"
#include "tools/projectwriter/ProjectFile.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ProjectWriter {

class ProjectFolder {
public:
    // The tag-name-table id under which the data directory's name is kept.
    static constexpr uint32_t kDataDirectoryTextId = 0xFFFF0001;
    // The folder of the system screens and key texts below the screen folder that a language file
    // names unless its language is given a folder of its own.
    static constexpr const char* kSystemScreenFolder = "en_US";

    explicit ProjectFolder(std::string name = "Demo", std::string visualisation = "Local");

    ProjectFile& File() { return m_file; }
    NameTableSection& TagNames() { return *m_tagNames; }
    NameTableSection& ImageNames() { return *m_imageNames; }
    NameTableSection& VideoNames() { return *m_videoNames; }
    SystemMessageSettingsSection& SystemMessages() { return *m_systemMessages; }

    const std::string& Name() const { return m_name; }
    // The project name text stored in the file; "<name>.vpj" unless set.
    void SetStoredName(std::string text) { m_storedName = std::move(text); }
    void SetBuildCount(uint32_t count);
    void SetDisplaySize(uint16_t width, uint16_t height);
    // Folder below the project folder where the runtime keeps its data; "data" by default.
    void SetDataDirectory(const std::string& folder);
    // The user action log: its settings in the project header (the directory kept in the tag
    // name table) and its two ignore lists in the data folder beside "appl/", "ignoretag.txt"
    // (tag path names) and "ignorefunc.txt" (event names), one entry a line, each written when it
    // has lines.
    static constexpr uint32_t kUserLogDirectoryTextId = 0xFFFF0002;
    struct UserLogSettings {
        bool enabled = true;
        bool newFileDaily = false;
        bool systemMessages = false;
        uint16_t maxLines = 0;
        uint16_t fileCount = 0;
        uint16_t minFreeMb = 0;
        std::string directory;
    };
    void SetUserLog(const UserLogSettings& settings);
    void SetUserLogIgnoreLists(std::vector<std::string> tags, std::vector<std::string> functions);

    // A screen: its file "appl/mgf/<visualisation>/<fileName>", its entry in the screen name
    // table and, for a main screen, the screens it links to in the prefetch companion (in file
    // order; an entry of screen id 0xFFFF first is the marker whose priority is the previous
    // screen's). The kind byte of an entry is the project data type a keyboard edits, 255 a main
    // screen.
    struct LinkedScreen {
        uint16_t screenId = 0;
        uint8_t kind = 255;
        uint8_t priority = 0;
    };
    void AddScreen(uint16_t screenId, std::string fileName, ScreenFile file, std::vector<LinkedScreen> linked = {});
    // A system screen (a keyboard or entry dialog, id above 65000; a lower id throws
    // std::invalid_argument): its file lies in the system screen folder,
    // "appl/mgf/<visualisation>/<kSystemScreenFolder>/<fileName>", and the screen name table
    // holds the file name alone.
    void AddSystemScreen(uint16_t screenId, std::string fileName, ScreenFile file);
    // A language's own folder of system screens and key texts: every system screen is written
    // into it too, unless a variant of its file is given for that folder.
    void SetSystemScreenFolder(uint32_t language, std::string folder);
    void AddSystemScreenVariant(const std::string& folder, const std::string& fileName, ScreenFile file);
    // Every folder of system screens, the shared one first.
    std::vector<std::string> SystemScreenFolders() const;
    std::filesystem::path ScreenFolder(const std::filesystem::path& root) const;
    std::string CompanionFileName() const { return m_visualisation + ".spf"; }
    // The prefetch companion's bytes as Write would store them.
    std::vector<uint8_t> BuildCompanionFile() const;

    // "vrn.ini": built from settings, or a literal text (which wins), or left out.
    IniFile& VrnIni() { return m_vrnIni; }
    void SetVrnIniText(std::string text) { m_vrnIniText = std::move(text); }
    void SetCommIniText(std::string text) { m_commIniText = std::move(text); }

    // A printer file "appl/<fileName>" (a ".pcl" name): the runtime looks for one at start-up.
    void AddPrinterFile(std::string fileName, PrinterFile file) { m_printers[std::move(fileName)] = std::move(file); }

    // The standard texts of a language, written as "appl/lang/<name>_<nn>.xml". A project has
    // one for its start language 0 (no texts) unless it is removed.
    void SetLanguageTexts(uint32_t language, std::map<uint32_t, std::string> texts);
    // Adds texts to a language; an id it has already keeps its text.
    void AddLanguageTexts(uint32_t language, const std::map<uint32_t, std::string>& texts);
    // The texts given to a language so far (none for a language without texts).
    std::map<uint32_t, std::string> LanguageTexts(uint32_t language) const
    {
        const auto found = m_languages.find(language);
        return found != m_languages.end() ? found->second : std::map<uint32_t, std::string>{};
    }
    std::map<uint32_t, std::string> AlarmTexts(uint32_t language) const
    {
        const auto found = m_alarmTexts.find(language);
        return found != m_alarmTexts.end() ? found->second : std::map<uint32_t, std::string>{};
    }
    void RemoveLanguage(uint32_t language) { m_languages.erase(language); }
    // The texts of `language` that it does not translate are written with those of `from`.
    void SetLanguageFallback(uint32_t language, uint32_t from) { m_languageFallbacks[language] = from; }
    // The alarm texts of a language (its "error" section), by text id.
    void SetAlarmTexts(uint32_t language, std::map<uint32_t, std::string> texts)
    {
        m_alarmTexts[language] = std::move(texts);
    }
    // The print font and font families every language file carries (none unless set).
    void SetLanguageFonts(LanguageFonts fonts) { m_languageFonts = std::move(fonts); }
    // The system-message texts of a language, by message id: the others keep their built-in text.
    void SetSystemMessageTexts(uint32_t language, std::map<uint32_t, std::string> texts)
    {
        m_systemMessageTexts[language] = std::move(texts);
    }
    static std::string LanguageFileText(const std::string& name, const std::map<uint32_t, std::string>& texts,
                                        const std::optional<LanguageFonts>& fonts = std::nullopt,
                                        const std::map<uint32_t, std::string>& alarmTexts = {},
                                        const std::string& systemFolder = kSystemScreenFolder,
                                        const std::map<uint32_t, std::string>& systemMessageTexts = {});

    std::string ProjectFileName() const;
    std::filesystem::path ProjectFilePath(const std::filesystem::path& root) const;

    // The project file's bytes as Write would store them.
    std::vector<uint8_t> BuildProjectFile();
    // Creates root/appl/ and writes every file of the project there.
    void Write(const std::filesystem::path& root);

private:
    std::string m_name;
    std::string m_visualisation;
    std::optional<std::string> m_storedName;
    ProjectFile m_file;
    std::shared_ptr<NameTableSection> m_tagNames;
    std::shared_ptr<NameTableSection> m_imageNames;
    std::shared_ptr<NameTableSection> m_videoNames;
    std::shared_ptr<SystemMessageSettingsSection> m_systemMessages;
    struct Screen {
        std::string fileName;
        ScreenFile file;
        bool system = false;
    };
    std::vector<Screen> m_screens;
    std::shared_ptr<ScreenNameSection> m_screenNames;
    std::vector<LinkedScreen> m_prefetchEntries;
    IniFile m_vrnIni;
    std::optional<std::string> m_vrnIniText;
    std::optional<std::string> m_commIniText;
    std::map<std::string, PrinterFile> m_printers;
    std::map<uint32_t, std::map<uint32_t, std::string>> m_languages{{0, {}}};
    std::map<uint32_t, std::map<uint32_t, std::string>> m_alarmTexts;
    std::optional<LanguageFonts> m_languageFonts;
    std::string m_dataFolder;
    std::vector<std::string> m_ignoredTags;
    std::vector<std::string> m_ignoredFunctions;
    std::map<uint32_t, uint32_t> m_languageFallbacks;
    std::map<uint32_t, std::string> m_systemFolders;
    std::map<std::pair<std::string, std::string>, ScreenFile> m_systemVariants;
    std::map<uint32_t, std::map<uint32_t, std::string>> m_systemMessageTexts;
};

// Writes a file whole (parent folders created); throws std::runtime_error on failure.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteFileText(const std::filesystem::path& path, const std::string& text);

} // namespace ProjectWriter
