#pragma once
// FreeType under the kit's text drawing: faces by (font data, pixel size, synthetic bold and
// slant), rendered glyphs cached as Cairo A8 masks, measuring and drawing of one line of text.
// Glyphs are monochrome (no anti-aliasing) unless smoothing is switched on.
//
// Caches, because a redraw draws the same texts again and again: the glyph masks; each line
// drawn a second time as one mask (by face, text and sub-pixel start), so that a line costs one
// composite instead of one per glyph; the advance width of measured lines. All of
// them are dropped together when a cache outgrows its limit, when smoothing is switched, and
// when the faces go (Clear). A line or width not used in the current round of those two caches or
// the one before leaves them; a round ends after UsesPerRound uses or RoundLength, whichever comes
// first. A clock or a counting value draws a new text every second: without rounds the caches
// would fill with texts never drawn again up to their limits, which takes hours.

#include "platform/kit/ResourceBytes.h"
#include "platform/kit/gfx/KitSolidMaskBlend.h"

#include <cairo.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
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

    // Line draws and cached width look-ups, and the time, between two sweeps of what was not
    // used again.
    static constexpr uint32_t UsesPerRound = 4096;
    static constexpr std::chrono::seconds RoundLength{30};
    using Clock = std::chrono::steady_clock::time_point (*)();

    struct CacheCounts {
        size_t lines = 0;
        size_t widths = 0;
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
    // The time the rounds are measured with (tests hand in their own).
    void SetClock(Clock now);

    // A face of the font data at the pixel size; null (and one log line) when the data is not a
    // font FreeType can read. bold/italic are applied synthetically unless the face has them.
    Face* GetFace(const std::string& source, const std::shared_ptr<const ResourceBytes>& data,
                  int32_t pixelSize, bool bold, bool italic);
    Metrics GetMetrics(Face* face) const;
    // Advance width of the line in 26.6 pixels.
    int64_t MeasureWidth(Face* face, const std::u32string& text);
    // Draws the line with its top (ascent above the baseline) at topY, starting at x (pixels).
    void Draw(Face* face, const std::u32string& text, cairo_t* cr, double x, double topY, uint32_t argb);
    // The family name of the font data ("" when unreadable).
    std::string GetFamilyName(const std::shared_ptr<const ResourceBytes>& data);
    // Drops faces and glyphs (fonts were freed).
    void Clear();
    // Changes whenever faces or cached glyphs are dropped: what callers keep of a face is stale.
    uint64_t Generation() const { return m_generation; }
    CacheCounts GetCacheCounts() const { return {m_lines.size(), m_widths.size()}; }

private:
    struct Glyph {
        cairo_surface_t* mask = nullptr;
        int32_t left = 0;
        int32_t top = 0;
        int32_t advance = 0; // 26.6
        size_t bytes = 0;
    };
    using GlyphKey = std::tuple<const Face*, char32_t>;

    // A whole line as one A8 mask (rows of Cairo's A8 stride), placed at (origin of the pen's
    // pixel + left, baseline + top).
    struct Line {
        std::vector<uint8_t> mask;
        int32_t width = 0;
        int32_t height = 0;
        int32_t stride = 0;
        int32_t left = 0;
        int32_t top = 0;
        size_t bytes = 0;
        uint64_t round = 0; // the round of its last use
    };
    struct Width {
        int64_t advance = 0; // 26.6
        uint64_t round = 0;
    };
    struct LineKey {
        const Face* face;
        std::u32string text;
        int32_t phase; // 26.6 fraction of the start
        bool operator==(const LineKey&) const = default;
    };
    // A line looked up without copying its text.
    struct LineKeyView {
        const Face* face;
        std::u32string_view text;
        int32_t phase;
    };
    struct LineKeyHash {
        using is_transparent = void;
        size_t operator()(const LineKey& key) const;
        size_t operator()(const LineKeyView& key) const;
    };
    struct LineKeyEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.face == b.face && a.phase == b.phase && std::u32string_view(a.text) == std::u32string_view(b.text);
        }
    };
    struct WidthKey {
        const Face* face;
        std::u32string text;
        bool operator==(const WidthKey&) const = default;
    };
    struct WidthKeyHash {
        size_t operator()(const WidthKey& key) const;
    };

    KitFontEngine();
    const Glyph* GetGlyph(Face* face, char32_t codePoint);
    const Line* GetLine(Face* face, const std::u32string& text, int32_t phase);
    // Into line, whose memory is used again.
    void BuildLine(Face* face, const std::u32string& text, int32_t phase, Line& line);
    void DropGlyphs();
    void DropLines();
    // Counts one use of the line or width cache; when the round is over, a new one begins and
    // what was used neither in it nor in the one before is dropped.
    void CountUse();
    void SweepUnused();
    static void MaskThroughCairo(const Line& line, cairo_t* cr, double left, double top);
    // The line as glyphs of the face's font on the baseline; false when the font cannot be made.
    static bool DrawAsGlyphs(Face* face, const std::u32string& text, cairo_t* cr, double x, double baseline,
                             uint32_t argb);

    FT_LibraryRec_* m_library = nullptr;
    bool m_monochrome = true;
    bool m_syntheticSlant = true;
    size_t m_cacheLimit = 8u << 20;
    size_t m_cacheBytes = 0;
    std::map<std::tuple<std::string, int32_t, bool, bool>, std::unique_ptr<Face>> m_faces;
    std::map<GlyphKey, Glyph> m_glyphs;
    std::unordered_map<LineKey, Line, LineKeyHash, LineKeyEqual> m_lines;
    size_t m_lineBytes = 0;
    // Lines met once, by hash: only a line met again is kept. A changing value would otherwise
    // fill the cache with texts that are never drawn again; those are built in m_oneOffLine.
    std::array<size_t, 1024> m_metLines{};
    Line m_oneOffLine;
    struct PlacedGlyph {
        cairo_surface_t* mask;
        int32_t x;
        int32_t y;
    };
    std::vector<PlacedGlyph> m_placed;
    std::unordered_map<WidthKey, Width, WidthKeyHash> m_widths;
    Clock m_now = &std::chrono::steady_clock::now;
    std::chrono::steady_clock::time_point m_roundStart{};
    uint32_t m_usesInRound = 0;
    uint64_t m_round = 0;
    uint64_t m_generation = 0;
    std::vector<std::string> m_reportedFailures;
    KitSolidMaskBlend m_blend;
};
