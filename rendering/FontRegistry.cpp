/*
 * Turns font requests into kit font ids by way of an index table, a family map and a cache of the
 * fonts already made. Loading a language file refills the first two and makes one plain size 12
 * font for each id it accepts. Later requests scale their size by the index's percent, drop the
 * styles the family's file already carries, and make a kit font only when the cache has none.
 * Clearing frees the cached kit fonts and empties the tables with them, so ids handed out earlier
 * must not be used afterwards.
 */
#include "rendering/FontRegistry.h"

#include "platform/kit/CGUIResourceManager.h"
#include "project/PrinterAbs.h"
#include "project/ProjectRoot.h"
#include "rendering/DrawRenderer.h"
#include "rendering/ProjectFileName.h"
#include "rendering/RendererInstall.h"
#include "utility/Path.h"
#include "utility/SystemMessagePosters.h"
#include "utility/XmlConfigReader.h"

#include <algorithm>

namespace Rnd {

namespace {

constexpr const char* kFallbackFile = "Arial.ttf";
constexpr const char* kFallbackFace = "Arial";
constexpr uint32_t kBold = 1;
// A text names its font by one byte.
constexpr int32_t kFontTableSize = 256;
constexpr uint32_t kItalic = 2;

// The kit takes a single style code here, so the flags are ranked and not combined: bold wins over
// italic, italic over the third style. Bold and italic together give 4.
uint32_t KitStyle(bool bold, bool italic, bool third)
{
    if (bold) {
        return 4;
    }
    if (italic) {
        return 1;
    }
    return third ? 2 : 0;
}

} // namespace

FontRegistry::FontRegistry(ProjectRoot* root, bool sizeCap) : m_root(root), m_sizeCap(sizeCap) {}

FontRegistry::~FontRegistry()
{
    Clear();
}

bool FontRegistry::Load(const std::string& languageFilePath)
{
    KTN::Utility::XmlDocument document;
    if (!document.Load(languageFilePath)) {
        SystemMessage::PostFileNotReadable(document.UnreadableFileText(), SystemMessage::Action::None);
        return false;
    }
    uint16_t major = 0;
    uint16_t minor = 0;
    // Up to here nothing is changed, so a file that fails either check leaves the fonts and the
    // default request of the previous language in force.
    if (!document.ReadFileVersion(major, minor)) {
        return true;
    }
    int32_t fontId = 0;
    int32_t size = 12;
    bool bold = false;
    bool italic = false;
    document.ReadTextPrint(fontId, size, bold, italic);
    float factor = 1.0f;
    // Without a project or a printer the factor stays 1 and the size is taken as read.
    if (m_root != nullptr && m_root->GetPrinter() != nullptr) {
        factor = m_root->GetPrinter()->GetFontScaleFactor();
    }
    m_defaultRequest.fontIndex = static_cast<uint32_t>(fontId);
    m_defaultRequest.italic = italic ? 1 : 0;
    m_defaultRequest.bold = bold ? 1 : 0;
    m_defaultRequest.thirdStyle = 0;
    // A size from the file may be anything: kept to what the request's word holds.
    m_defaultRequest.size = static_cast<uint16_t>(std::clamp(static_cast<float>(size) * factor, 0.0f, 65535.0f));

    // The old fonts go only once the file has proved readable. If the second reading below fails,
    // the index table stays empty and requests get the built-in font.
    Clear();
    // The file is read on from "textprint": a language file lists its fonts after it.
    KTN::Utility::XmlDocument fonts;
    if (!fonts.Load(languageFilePath) || !fonts.ReadFileVersion(major, minor)) {
        return true;
    }
    for (;;) {
        int32_t id = 0;
        std::string face;
        std::string file;
        int32_t percent = 100;
        bool regular = false;
        bool isBold = false;
        bool isItalic = false;
        // A negative id ends the list just as a failed read does, while an id that is too large is
        // only skipped.
        if (!fonts.ReadFonts(id, face, file, percent, regular, isBold, isItalic) || id < 0) {
            break;
        }
        if (id >= kFontTableSize) {
            // The table is sized by the ids: an id from the file beyond what a text's font byte
            // can name would only cost memory.
            SystemMessage::PostError(languageFilePath + ": the font id " + std::to_string(id) +
                                         " lies beyond the font table (0-" + std::to_string(kFontTableSize - 1) +
                                         ") and is not used",
                                     SystemMessage::Action::None);
            continue;
        }
        // The family has to be in the map before its index is set, because SetFamilyIndex finds it
        // there by face name.
        AddFamily(id, face, file, regular, isBold, isItalic);
        SetFamilyIndex(static_cast<uint32_t>(id), face, percent);
        GetFontId(FontRequest{static_cast<uint32_t>(id), 0, 0, 0, 12});
    }
    return true;
}

uint32_t FontRegistry::GetFontId(const FontRequest& request)
{
    if (request.fontIndex >= m_indexTable.size()) {
        // Nothing defines this index: reading the table there would be out of range.
        return static_cast<uint32_t>(kDefaultKitFont);
    }
    const IndexEntry entry = m_indexTable[request.fontIndex];
    // Whole-number scaling drops the fraction: size 12 at 90 percent gives 1080 / 100 = 10. The
    // cast to 16 bits keeps the size out of the style bits of the cache key.
    uint32_t size = static_cast<uint16_t>(static_cast<uint32_t>(request.size) * static_cast<uint32_t>(entry.percent) / 100u);
    // Capping before the key is built lets all larger sizes share one kit font.
    if (m_sizeCap && size > kSizeCap) {
        size = kSizeCap;
    }
    const FontFamily* family = FindFamily(entry.familyId);
    bool bold = request.bold != 0;
    bool italic = request.italic != 0;
    // A file that is bold by itself must not be emboldened again by the kit, so the flag is
    // dropped.
    if (bold && family != nullptr && family->bold != 0) {
        bold = false;
    }
    // Italic is dropped only when no bold is left to add. A bold and italic request on a family
    // with just the bold flag ends as italic alone, style code 2.
    if (!bold && italic && family != nullptr && family->italic != 0) {
        italic = false;
    }
    const uint32_t styleCode = (bold ? kBold : 0u) | (italic ? kItalic : 0u);
    // The size sits in the low 16 bits and the style above it: size 18 in italic gives 18 + 2 *
    // 65536 = 131090. The family is used and not the index, so indices that lead to the same
    // family and size share a font.
    const auto key = std::make_pair(entry.familyId, size | (styleCode << 16));
    if (const auto found = m_cache.find(key); found != m_cache.end()) {
        return found->second;
    }
    std::string file = family != nullptr ? family->fileName : std::string(kFallbackFile);
    if (!IsNameBelowFolder(file) || !KTN::Utility::IsFileBelowFolder(FontFolder(), FontFolder() + file)) {
        // A file name that would leave the font folder, or a link out of it: the built-in
        // font's name instead.
        file = kFallbackFile;
    }
    const std::string path = FontFolder() + file;
    auto& resources = CGUIResourceManager::GetInstance();
    const FontResource_t kitFont =
        resources.RegisterFont(path, static_cast<int32_t>(size), KitStyle(bold, italic, request.thirdStyle != 0));
    resources.RequestFontResource(kitFont);
    // This runs only for a newly made font, as a cache hit has returned by now. Callers cannot
    // count on this method to select the font for drawing.
    if (GetFontRenderer() != nullptr) {
        GetFontRenderer()->SetFont(static_cast<uint32_t>(kitFont));
    }
    const auto id = static_cast<uint32_t>(kitFont);
    m_cache.emplace(key, id);
    // The request is kept as it was asked, before scaling, for GetFontInfo to return.
    m_info[id] = FontInfo{entry.familyId, request};
    return id;
}

void FontRegistry::AddFamily(int32_t familyId, const std::string& faceName, const std::string& fileName, bool regular,
                             bool bold, bool italic)
{
    m_families.try_emplace(familyId, FontFamily{faceName, fileName, static_cast<uint8_t>(regular),
                                                static_cast<uint8_t>(bold), static_cast<uint8_t>(italic)});
}

void FontRegistry::SetFamilyIndex(uint32_t fontIndex, const std::string& faceName, int32_t percent)
{
    // Grows in steps of ten until the index fits: index 23 on an empty table makes 30 entries.
    // Entries no one sets keep family 0 and 100 percent.
    while (fontIndex >= m_indexTable.size()) {
        m_indexTable.resize(m_indexTable.size() + 10);
    }
    IndexEntry& entry = m_indexTable[fontIndex];
    entry.percent = percent;
    // The map runs in ascending id order, so stopping at the first match picks the lowest family
    // id when several share a face name.
    for (const auto& [id, family] : m_families) {
        if (family.faceName == faceName) {
            entry.familyId = id;
            break;
        }
    }
}

void FontRegistry::Clear()
{
    auto& resources = CGUIResourceManager::GetInstance();
    // Each cache entry stands for one RequestFontResource in GetFontId, so each is freed once,
    // before the ids are forgotten.
    for (const auto& [key, kitFont] : m_cache) {
        resources.FreeFontResource(static_cast<FontResource_t>(kitFont));
    }
    m_cache.clear();
    m_families.clear();
    m_indexTable.clear();
    m_info.clear();
    // The listed files were only ever known to this process: forgetting them is all there is.
    m_listedFonts.clear();
}

const FontFamily* FontRegistry::FindFamily(int32_t familyId) const
{
    const auto found = m_families.find(familyId);
    return found != m_families.end() ? &found->second : nullptr;
}

// The directory is joined without a separator, so it must already end in one. Without a project
// the folder is relative.
std::string FontRegistry::FontFolder() const
{
    return (m_root != nullptr ? m_root->GetProjectDirectory() : std::string()) + "appl/fonts/";
}

// Answers the file name of the family, or the fallback file for an unknown id.
std::string FontRegistry::FindFontFileA(int32_t familyId) const
{
    const FontFamily* family = FindFamily(familyId);
    return family ? family->fileName : kFallbackFile;
}

// Answers the face name, not a file.
std::string FontRegistry::FindFontFileB(int32_t familyId) const
{
    const FontFamily* family = FindFamily(familyId);
    return family ? family->faceName : kFallbackFace;
}

uint8_t FontRegistry::FindFontFileC(int32_t familyId) const
{
    const FontFamily* family = FindFamily(familyId);
    return family ? family->bold : 0;
}

uint8_t FontRegistry::FindFontFileD(int32_t familyId) const
{
    const FontFamily* family = FindFamily(familyId);
    return family ? family->italic : 0;
}

FontRequest FontRegistry::GetFontInfo(uint32_t kitFontId) const
{
    const auto found = m_info.find(kitFontId);
    if (found == m_info.end()) {
        return FontRequest{1, 0, 0, 0, 12};
    }
    FontRequest result = found->second.request;
    // The index is replaced by the family id. Passing the result back to GetFontId would look that
    // number up as an index, which can lead to another family.
    result.fontIndex = static_cast<uint32_t>(found->second.familyId);
    return result;
}

bool FontRegistry::IsFontListed(const std::string& path) const
{
    return std::find(m_listedFonts.begin(), m_listedFonts.end(), path) != m_listedFonts.end();
}

} // namespace Rnd
