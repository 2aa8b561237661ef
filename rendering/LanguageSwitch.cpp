/*
 * Changes the runtime's language: finds a usable text file, then reloads messages, fonts, texts
 * and key texts from it and refreshes the system values that show the language. The file is looked
 * for before anything is changed, so a failed switch leaves the current language in force. When
 * the standard texts load with damage, texts of language 0 stand in for those not found.
 */
#include "rendering/LanguageSwitch.h"

#include "project/ProjectRoot.h"
#include "project/SysKeyText.h"
#include "rendering/FontRegistry.h"
#include "utility/FileUtf8.h"
#include "utility/Path.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"

namespace Rnd {

namespace {

// The system values that show the current language.
constexpr uint32_t kLanguageValues[] = {243, 8};

} // namespace

LanguageSwitch::LanguageSwitch(ProjectRoot& root, FontRegistry& fonts, SysKeyText& keyTexts)
    : m_root(root), m_fonts(fonts), m_keyTexts(keyTexts)
{
}

// Returns an empty name when no file is found. The language is passed by reference because the
// start language may replace the one asked for.
std::string LanguageSwitch::FindTextFile(uint8_t& language) const
{
    std::string file = m_root.LoadLanguageTexts(language, false);
    if (!file.empty() && KTN::Utility::FileExists(file)) {
        return file;
    }
    // With a language already in force, a missing file just refuses the switch.
    if (m_language != kNoLanguage) {
        return std::string();
    }
    // Without any texts no screen can be shown: the start language is the last resort, and its
    // file missing stops the runtime.
    language = m_root.GetStartLanguage();
    file = m_root.LoadLanguageTexts(language, true);
    return !file.empty() && KTN::Utility::FileExists(file) ? file : std::string();
}

bool LanguageSwitch::Switch(uint8_t language, bool userLanguage)
{
    if (language == m_language) {
        return false;
    }
    const std::string file = FindTextFile(language);
    if (file.empty()) {
        return false;
    }
    // From here on the language is the one FindTextFile settled on: if 3 was asked for at start
    // and only the start language 1 has a file, 1 is loaded and stored.
    const std::string second = m_root.GetLanguageTextFile(language);
    // Runs once the switch is certain but while the old language, texts and fonts are still in
    // place.
    if (m_beforeSwitch) {
        m_beforeSwitch();
    }
    m_language = language;
    if (TagValue* state = m_root.GetLanguageState()) {
        state->SetFromUInt8(language);
    }
    // A language chosen as the user's own is not written to the configuration.
    if (!userLanguage) {
        if (ConfigAbs* configuration = m_root.GetConfiguration()) {
            configuration->SetLanguage(language);
        }
    }
    LoadLanguage(file, second);
    LoadFallbackTexts(language);
    // The refresh comes last so that the values are read with the new texts loaded.
    for (const uint32_t id : kLanguageValues) {
        // A project without these values (no tags of them) has nothing to refresh.
        if (m_root.HasSystemValue(id)) {
            if (TagValue* value = m_root.GetSystemValue(id)) {
                value->Refresh();
            }
        }
    }
    return true;
}

void LanguageSwitch::LoadLanguage(const std::string& file, const std::string& second)
{
    SystemMessage::Dispatcher::LoadTexts(file, second);
    m_fonts.Load(file);
    m_standardDamaged = !m_standard.LoadFiles(file, second, 0);
    m_errors.LoadFiles(file, second, 1, &m_averageErrorLength);
    m_help.LoadFiles(file, second, 2);
    // The keyboard folder comes out of the standard texts, so they have to be loaded before this
    // point.
    std::string folder = m_standard.SystemKeyboardPath();
    const std::string visualization = m_root.GetVisualizationDirectory();
    if (!folder.empty() && !KTN::Utility::IsFileBelowFolder(visualization, visualization + folder + "/")) {
        // The language file's keyboard folder would leave the project: its keyboards and key
        // texts are not read from there.
        SystemMessage::PostFileNotReadable(visualization + folder, SystemMessage::Action::None);
        folder.clear();
    }
    m_root.SetSystemScreenFolder(folder);
    m_keyTexts.Load(m_root.GetVisualizationDirectory() + folder + "/");
}

void LanguageSwitch::LoadFallbackTexts(uint8_t language)
{
    m_fallback.Clear();
    constexpr uint8_t kFirstLanguage = 0;
    // Language 0 cannot stand in for itself.
    if (!m_standardDamaged || language == kFirstLanguage) {
        return;
    }
    const std::string first = m_root.LoadLanguageTexts(kFirstLanguage, false);
    if (!first.empty()) {
        m_fallback.LoadFiles(first, m_root.GetLanguageTextFile(kFirstLanguage), 0);
    }
}

// For an undamaged file a missing text is simply empty. For a damaged one the fallback is asked,
// and then the number itself is shown: id 512 found nowhere gives "512".
std::string LanguageSwitch::GetText(uint32_t id) const
{
    if (std::optional<std::string> text = m_standard.FindText(id)) {
        return *text;
    }
    if (!m_standardDamaged) {
        return std::string();
    }
    return m_fallback.FindText(id).value_or(std::to_string(id));
}

} // namespace Rnd
