#pragma once
// The texts of the current language and the switch between languages: the standard, error and
// help tables, the system-message texts, the language's fonts and the system key texts are all
// reloaded from the language's text file (and its second file in the data folder, whose texts
// win on equal ids). A switch that cannot find the text file changes nothing. The GUI runner
// owns one and switches on the GUI thread; any thread may read the texts, and gets copies, so no
// text read before a switch depends on the tables after it.

#include "utility/LanguageTextTable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class ProjectRoot;
class SysKeyText;

namespace Rnd {

class FontRegistry;

class LanguageSwitch {
public:
    static constexpr uint8_t kNoLanguage = 0xFF;

    LanguageSwitch(ProjectRoot& root, FontRegistry& fonts, SysKeyText& keyTexts);

    // Runs before anything changes, once the new language's file is known: the screen side
    // closes what shows the old language's texts (pop-ups, help, cached screens).
    void SetBeforeSwitch(std::function<void()> hook) { m_beforeSwitch = std::move(hook); }

    // True when the language was switched. The current language gives false and loads nothing.
    // Without a text file: false, unless no language was loaded yet, when the project's start
    // language is loaded instead (its file missing stops the runtime). A user's language
    // (userLanguage) is not stored as the configured one.
    bool Switch(uint8_t language, bool userLanguage);

    uint8_t GetLanguageIndex() const { return m_language; }
    uint32_t GetAverageTextLength() const { return m_averageErrorLength; }
    // The standard, error and help text of the id; empty when the id has none. When the
    // language's file could not be read, a standard text it lacks is the first language's text,
    // or else the id in digits, so that a damaged file leaves no screen blank.
    std::string GetText(uint32_t id) const;
    std::string GetText2(uint32_t id) const { return m_errors.GetText(id); }
    std::string GetText3(uint32_t id) const { return m_help.GetText(id); }

private:
    // The language's text file, or "" after the project root's message.
    std::string FindTextFile(uint8_t& language) const;
    void LoadLanguage(const std::string& file, const std::string& second);
    // After a standard file that could not be read: the first language's texts, when that is
    // another language.
    void LoadFallbackTexts(uint8_t language);

    ProjectRoot& m_root;
    FontRegistry& m_fonts;
    SysKeyText& m_keyTexts;
    std::function<void()> m_beforeSwitch;
    KTN::Utility::TextTable m_standard;
    KTN::Utility::TextTable m_errors;
    KTN::Utility::TextTable m_help;
    KTN::Utility::TextTable m_fallback;
    std::atomic<bool> m_standardDamaged{false};
    uint8_t m_language = kNoLanguage;
    uint32_t m_averageErrorLength = 0;
};

} // namespace Rnd
