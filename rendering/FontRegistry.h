#pragma once
// The project's fonts: turns a request (project font index, style flags, size) into a kit font
// id. The families (face name, file under "appl/fonts/", which styles the file carries itself)
// and the per-index size factors come from the current language file (its "textprint" and
// "fonts" elements) and are rebuilt at every language switch; each kit font is made once per
// family, scaled size and remaining style. Project fonts stay private to the process: the kit
// loads them with FreeType from the project folder, nothing is installed into the system.
// GUI thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ProjectRoot;

namespace Rnd {

struct FontRequest {
    uint32_t fontIndex = 0xFFFFFFFFu;
    uint8_t italic = 0;
    uint8_t bold = 0;
    uint8_t thirdStyle = 0;
    uint16_t size = 12;
};

struct FontFamily {
    std::string faceName;
    std::string fileName;
    uint8_t regular = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
};

class FontRegistry {
public:
    // The built-in font the runner registers (DejaVu Sans under the name "Arial.ttf").
    static constexpr int32_t kDefaultKitFont = -1;
    static constexpr uint16_t kSizeCap = 160;

    FontRegistry(ProjectRoot* root, bool sizeCap);
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Reads "textprint" and "fonts" of the language file. An unreadable file: system message
    // FileNotReadable, false, nothing changes; a file without "fileversion": true, nothing changes.
    bool Load(const std::string& languageFilePath);

    // A font index the language file did not define (also the default request before the first
    // load) answers the built-in font.
    uint32_t GetFontId(const FontRequest& request);
    uint32_t GetDefaultFontId() { return GetFontId(m_defaultRequest); }
    const FontRequest& GetDefaultRequest() const { return m_defaultRequest; }

    // Inserts the family unless the id is known (a known family stays unchanged).
    void AddFamily(int32_t familyId, const std::string& faceName, const std::string& fileName, bool regular,
                   bool bold, bool italic);
    // The index gets the percent and the lowest family id of that face name (kept when none).
    void SetFamilyIndex(uint32_t fontIndex, const std::string& faceName, int32_t percent);
    // Frees every kit font and forgets families, indices and the font files listed; the default
    // request stays.
    void Clear();

    std::string FindFontFileA(int32_t familyId) const;
    std::string FindFontFileB(int32_t familyId) const;
    uint8_t FindFontFileC(int32_t familyId) const;
    uint8_t FindFontFileD(int32_t familyId) const;
    // The family and the request (unscaled size) a kit font was made for; family 1, size 12 for
    // an id the registry did not make.
    FontRequest GetFontInfo(uint32_t kitFontId) const;

    // Font files the text objects made known for native text drawing, exact paths.
    void AddListedFont(const std::string& path) { m_listedFonts.push_back(path); }
    bool IsFontListed(const std::string& path) const;

    size_t IndexCount() const { return m_indexTable.size(); }

private:
    struct IndexEntry {
        int32_t familyId = 0;
        int32_t percent = 100;
    };
    struct FontInfo {
        int32_t familyId = 0;
        FontRequest request;
    };

    const FontFamily* FindFamily(int32_t familyId) const;
    std::string FontFolder() const;

    std::map<std::pair<int32_t, uint32_t>, uint32_t> m_cache;
    std::map<int32_t, FontFamily> m_families;
    std::vector<IndexEntry> m_indexTable;
    FontRequest m_defaultRequest;
    ProjectRoot* m_root;
    std::map<uint32_t, FontInfo> m_info;
    std::deque<std::string> m_listedFonts;
    bool m_sizeCap;
};

} // namespace Rnd
