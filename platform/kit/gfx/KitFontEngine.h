#pragma once
// FreeType under the kit's text drawing: faces by (font data, pixel size, synthetic bold and
// slant), rendered glyphs cached as Cairo A8 masks, measuring and drawing of one line of text.
// Glyphs are monochrome (no anti-aliasing) unless smoothing is switched on.

#include <cairo.h>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class KitFontEngine {
public:
    struct Face;

    struct Metrics {
        int32_t ascent = 0;  // 26.6 pixels above the baseline
        int32_t descent = 0; // 26.6 pixels below the baseline (positive)
        int32_t lineHeight = 0; // 26.6 distance between baselines
    };

    static KitFontEngine& GetInstance();
    ~KitFontEngine();
    KitFontEngine(const KitFontEngine&) = delete;
    KitFontEngine& operator=(const KitFontEngine&) = delete;

    void SetMonochrome(bool monochrome);
    bool IsMonochrome() const { return m_monochrome; }
    void SetSyntheticSlant(bool enabled) { m_syntheticSlant = enabled; }
    bool IsSyntheticSlant() const { return m_syntheticSlant; }
    void SetGlyphCacheLimit(size_t bytes) { m_cacheLimit = bytes; }

    // A face of the font data at the pixel size; null (and one log line) when the data is not a
    // font FreeType can read. bold/italic are applied synthetically unless the face has them.
    Face* GetFace(const std::string& source, const std::shared_ptr<const std::vector<uint8_t>>& data,
                  int32_t pixelSize, bool bold, bool italic);
    Metrics GetMetrics(Face* face) const;
    // Advance width of the line in 26.6 pixels.
    int64_t MeasureWidth(Face* face, const std::u32string& text);
    // Draws the line with its top (ascent above the baseline) at topY, starting at x (pixels).
    void Draw(Face* face, const std::u32string& text, cairo_t* cr, double x, double topY, uint32_t argb);
    // The family name of the font data ("" when unreadable).
    std::string GetFamilyName(const std::shared_ptr<const std::vector<uint8_t>>& data);
    // Drops faces and glyphs (fonts were freed).
    void Clear();

private:
    struct Glyph {
        cairo_surface_t* mask = nullptr;
        int32_t left = 0;
        int32_t top = 0;
        int32_t advance = 0; // 26.6
        size_t bytes = 0;
    };
    using GlyphKey = std::tuple<const Face*, char32_t>;

    KitFontEngine();
    const Glyph* GetGlyph(Face* face, char32_t codePoint);
    void DropGlyphs();

    FT_LibraryRec_* m_library = nullptr;
    bool m_monochrome = true;
    bool m_syntheticSlant = true;
    size_t m_cacheLimit = 8u << 20;
    size_t m_cacheBytes = 0;
    std::map<std::tuple<std::string, int32_t, bool, bool>, std::unique_ptr<Face>> m_faces;
    std::map<GlyphKey, Glyph> m_glyphs;
    std::vector<std::string> m_reportedFailures;
};
