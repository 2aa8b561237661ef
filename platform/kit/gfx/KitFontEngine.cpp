/*
 * Turns one line of text into pixels or a width, from font bytes through FreeType to a Cairo
 * context. GetFace supplies the face that measuring and drawing need; Draw asks GetLine for a
 * finished mask, BuildLine composes it from GetGlyph's masks, and a blend or Cairo's own masking
 * puts it on the target. Recording surfaces take the separate path through DrawAsGlyphs. The
 * caches hang together: lines and widths derive from glyphs, and glyphs are keyed by face address,
 * so dropping one level drops those built on it. No lock guards this state, so calls must not
 * overlap.
 */
#include "platform/kit/gfx/KitFontEngine.h"

#include "platform/kit/KitLog.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

// Owned by m_faces; callers hold plain pointers that end with Clear. FT_New_Memory_Face reads the
// bytes in place, so data has to live as long as face does. It does: members are destroyed after
// the destructor body has closed the face.
struct KitFontEngine::Face {
    FT_Face face = nullptr;
    std::shared_ptr<const ResourceBytes> data;
    int32_t pixelSize = 0;
    bool emboldened = false;
    bool slanted = false;
    // The same font for surfaces without pixels (made on first use; see VectorFontFace).
    cairo_font_face_t* vector = nullptr;
    // Releases only the engine's reference to vector. A recording that still uses the font keeps
    // it alive, and because that font has its own FreeType face, closing face here does not touch
    // it.
    ~Face() {
        if (vector != nullptr) {
            cairo_font_face_destroy(vector);
        }
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

namespace {

// A FreeType face of its own, with a library of its own, for one Cairo font face: a recorded
// page may be replayed on another thread after the engine has dropped its faces, so the font
// lives exactly as long as Cairo holds it.
struct KitVectorFont {
    // Null until opened, and set back to null when opening fails, so that the destructor closes
    // just what was really opened.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::shared_ptr<const ResourceBytes> data;
    KitVectorFont() = default;
    KitVectorFont(const KitVectorFont&) = delete;
    KitVectorFont& operator=(const KitVectorFont&) = delete;
    // The face goes before its library, since FT_Done_FreeType also frees the faces still open in
    // it and a later FT_Done_Face would free one twice. The bytes go last, as a member.
    ~KitVectorFont() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

// Only the address counts: Cairo tells user data entries apart by the key's pointer.
const cairo_user_data_key_t kKitVectorFontKey{};

void DestroyKitVectorFont(void* font) { delete static_cast<KitVectorFont*>(font); }

// Returns a font face the caller owns one reference to, or null. Until Cairo accepts the user
// data, the unique_ptr owns the FreeType objects, so each early return frees them.
cairo_font_face_t* MakeVectorFontFace(const std::shared_ptr<const ResourceBytes>& data, bool bold, bool oblique) {
    auto font = std::make_unique<KitVectorFont>();
    font->data = data;
    if (!data || FT_Init_FreeType(&font->library) != 0) {
        font->library = nullptr;
        return nullptr;
    }
    if (FT_New_Memory_Face(font->library, data->data(), static_cast<FT_Long>(data->size()), 0, &font->face) != 0) {
        font->face = nullptr;
        return nullptr;
    }
    // Cairo does not take ownership of the FT_Face. The user data ties its end to that of the
    // Cairo font face, which calls DestroyKitVectorFont when its last reference goes.
    cairo_font_face_t* vector = cairo_ft_font_face_create_for_ft_face(font->face, 0);
    if (cairo_font_face_status(vector) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(vector, &kKitVectorFontKey, font.get(), DestroyKitVectorFont) !=
            CAIRO_STATUS_SUCCESS) {
        // The Cairo face goes first, while the FT_Face it refers to is still open; font then
        // closes that one on return.
        cairo_font_face_destroy(vector);
        return nullptr;
    }
    // From here Cairo owns the object through the user data; keeping it in the unique_ptr as well
    // would delete it twice.
    font.release();
    const unsigned int synthesize = (bold ? static_cast<unsigned int>(CAIRO_FT_SYNTHESIZE_BOLD) : 0u) |
                                    (oblique ? static_cast<unsigned int>(CAIRO_FT_SYNTHESIZE_OBLIQUE) : 0u);
    if (synthesize != 0) {
        cairo_ft_font_face_set_synthesize(vector, synthesize);
    }
    return vector;
}

// UTF-8 for cairo_show_text, one to four bytes per code point. U+20AC takes the three-byte branch
// and gives E2 82 AC; values from 0x110000 up are left out.
std::string KitUtf8Of(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x110000) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

KitFontEngine& KitFontEngine::GetInstance() {
    static KitFontEngine instance;
    return instance;
}

// m_now is declared before m_roundStart and so already holds its default clock when it is called
// here. Without a library GetFace returns null, which measuring and drawing accept as nothing to
// do.
KitFontEngine::KitFontEngine() : m_roundStart(m_now()) {
    if (FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        KitLog::Write("KitFontEngine: FreeType could not be initialised; texts are not drawn.\n");
    }
}

// The faces must be closed before the library, because FT_Done_FreeType would free them itself and
// leave ~Face with dead pointers.
KitFontEngine::~KitFontEngine() {
    Clear();
    if (m_library != nullptr) {
        FT_Done_FreeType(m_library);
    }
}

// The mode is not part of the glyph key, so masks of the other mode have to go. Setting the same
// mode again keeps the caches and the generation.
void KitFontEngine::SetMonochrome(bool monochrome) {
    if (monochrome != m_monochrome) {
        m_monochrome = monochrome;
        DropGlyphs();
    }
}

namespace {

// Lines and widths kept at most; beyond, the caches start again empty.
constexpr size_t kMaxLineBytes = 4u << 20;
// What a cached line costs beside its mask, as counted against kMaxLineBytes.
constexpr size_t kLineEntryBytes = 64;
// At this count MeasureWidth empties the width cache before it adds the next entry.
constexpr size_t kMaxWidths = 8192;
constexpr size_t kUncachedWidthLength = 12;

// Shared by both line hashes: a LineKey and a LineKeyView of the same line must give the same
// value, or the look-up without a text copy would miss stored lines.
size_t HashText(const void* face, std::u32string_view text, int32_t phase) {
    size_t h = std::hash<std::u32string_view>()(text);
    h ^= std::hash<const void*>()(face) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(phase) * 0x100000001B3ull;
    return h;
}

} // namespace

size_t KitFontEngine::LineKeyHash::operator()(const LineKey& key) const {
    return HashText(key.face, key.text, key.phase);
}

size_t KitFontEngine::LineKeyHash::operator()(const LineKeyView& key) const {
    return HashText(key.face, key.text, key.phase);
}

// A width does not depend on where the line starts, so the phase is a fixed -1, outside the 0 to
// 63 of drawn lines.
size_t KitFontEngine::WidthKeyHash::operator()(const WidthKey& key) const {
    return HashText(key.face, key.text, -1);
}

// m_metLines is left alone, so a line whose hash is still noted there is cached again at its next
// draw instead of the one after.
void KitFontEngine::DropLines() {
    m_lines.clear();
    m_lineBytes = 0;
    m_widths.clear();
}

// Time points of two clocks cannot be compared, so the running round is timed anew from the new
// clock. The round number and the use count go on.
void KitFontEngine::SetClock(Clock now) {
    m_now = now;
    m_roundStart = m_now();
}

// Rounds advance only when a cache is used; there is no timer. The 4096th use ends one, as does
// the first use 30 seconds or more after its start. Callers count before they look up, so the
// sweep cannot remove an entry they have just found.
void KitFontEngine::CountUse() {
    const std::chrono::steady_clock::time_point now = m_now();
    if (++m_usesInRound < UsesPerRound && now - m_roundStart < RoundLength) {
        return;
    }
    m_usesInRound = 0;
    m_roundStart = now;
    ++m_round;
    SweepUnused();
}

void KitFontEngine::SweepUnused() {
    // With m_round at 7, an entry last used in round 5 is stale (6 < 7) and one from round 6 stays
    // (7 < 7 is false).
    const auto stale = [this](uint64_t lastUse) { return lastUse + 1 < m_round; };
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (stale(it->second.round)) {
            // Takes off exactly what GetLine added for this entry; a different sum would let
            // m_lineBytes drift away from the lines really held.
            m_lineBytes -= it->second.bytes + kLineEntryBytes;
            it = m_lines.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m_widths, [&stale](const auto& entry) { return stale(entry.second.round); });
}

// The map holds one reference to each mask and Glyph has no destructor, so the masks are released
// by hand. GetGlyph may call this in the middle of a measurement or a line, which ends every Glyph
// and cached Line pointer held from before.
void KitFontEngine::DropGlyphs() {
    DropLines();
    for (auto& [key, glyph] : m_glyphs) {
        if (glyph.mask != nullptr) {
            cairo_surface_destroy(glyph.mask);
        }
    }
    m_glyphs.clear();
    m_cacheBytes = 0;
    ++m_generation;
}

// Glyphs go before faces: their keys hold face addresses, and a new face placed at an old address
// would otherwise find the old font's glyphs.
void KitFontEngine::Clear() {
    DropGlyphs();
    m_faces.clear();
    ++m_generation;
}

// The key holds the source name, not the bytes, and data is read only when the face is first made.
// A source therefore has to name the same font until Clear. The engine owns the returned face.
KitFontEngine::Face* KitFontEngine::GetFace(const std::string& source,
                                            const std::shared_ptr<const ResourceBytes>& data,
                                            int32_t pixelSize, bool bold, bool italic) {
    if (m_library == nullptr || !data || data->empty() || pixelSize <= 0) {
        return nullptr;
    }
    // Capped before the key is built, so that sizes of 2048 and above share one face.
    pixelSize = std::min(pixelSize, 2048);
    const auto key = std::make_tuple(source, pixelSize, bold, italic);
    auto it = m_faces.find(key);
    if (it != m_faces.end()) {
        return it->second.get();
    }
    auto face = std::make_unique<Face>();
    face->data = data;
    face->pixelSize = pixelSize;
    if (FT_New_Memory_Face(m_library, data->data(), static_cast<FT_Long>(data->size()), 0, &face->face) != 0 ||
        FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        if (face->face != nullptr) {
            FT_Done_Face(face->face);
            // Cleared because ~Face runs on return and would close the face a second time.
            face->face = nullptr;
        }
        // A failed face is not cached and is tried again on each call; this list keeps the log to
        // one line per source, even after Clear.
        if (std::find(m_reportedFailures.begin(), m_reportedFailures.end(), source) == m_reportedFailures.end()) {
            m_reportedFailures.push_back(source);
            KitLog::Write("KitFontEngine: the font \"" + source + "\" cannot be read; its texts are not drawn.\n");
        }
        return nullptr;
    }
    // Synthetic styles only fill in what the font lacks; a font that is already bold would
    // otherwise be thickened twice.
    face->emboldened = bold && (face->face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    face->slanted = italic && (face->face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    Face* result = face.get();
    m_faces.emplace(key, std::move(face));
    return result;
}

KitFontEngine::Metrics KitFontEngine::GetMetrics(Face* face) const {
    Metrics m;
    if (face == nullptr || face->face == nullptr) {
        return m;
    }
    const FT_Size_Metrics& sm = face->face->size->metrics;
    m.ascent = static_cast<int32_t>(sm.ascender);
    // FreeType gives the descender as a negative number below the baseline; Metrics wants it
    // positive.
    m.descent = static_cast<int32_t>(-sm.descender);
    m.lineHeight = static_cast<int32_t>(sm.height);
    return m;
}

// Needs a valid face; the callers check it. The pointer holds until the glyph cache is next
// dropped, which the next call may do, so use it before asking for another glyph.
const KitFontEngine::Glyph* KitFontEngine::GetGlyph(Face* face, char32_t codePoint) {
    const GlyphKey key{face, codePoint};
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) {
        return &it->second;
    }
    // Checked before the new glyph is made, so the glyph returned is never dropped by its own
    // insertion. The cache can pass the limit by that one glyph.
    if (m_cacheBytes > m_cacheLimit) {
        DropGlyphs();
    }
    FT_Face ft = face->face;
    // 16.16 matrix: 0x1EB8 / 0x10000 is about 0.12, so a point 100 units above the baseline moves
    // 12 to the right. FreeType applies it while loading, so it has to be set before
    // FT_Load_Glyph.
    FT_Matrix shear{0x10000, face->slanted && m_syntheticSlant ? 0x1EB8 : 0, 0, 0x10000};
    FT_Set_Transform(ft, &shear, nullptr);
    // Embedded bitmaps are refused because shear and emboldening work on outlines.
    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
    flags |= m_monochrome ? (FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) : FT_LOAD_TARGET_NORMAL;
    Glyph glyph;
    // A character the font lacks gives index 0, the font's own missing-glyph shape, which is then
    // drawn and cached like others.
    const FT_UInt index = FT_Get_Char_Index(ft, codePoint);
    if (FT_Load_Glyph(ft, index, flags) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        int32_t extra = 0;
        if (face->emboldened && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // 26.6 units: 64, one pixel, at size 24, and never less than 32, half a pixel, which
            // sizes of 12 and below get. The advance grows by the same amount to make room for the
            // thicker strokes.
            const FT_Pos strength = std::max<FT_Pos>(32, static_cast<FT_Pos>(face->pixelSize) * 64 / 24);
            FT_Outline_Embolden(&slot->outline, strength);
            extra = static_cast<int32_t>(strength);
        }
        glyph.advance = static_cast<int32_t>(slot->advance.x) + extra;
        if (FT_Render_Glyph(slot, m_monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            // A space has no pixels and keeps a null mask, but its advance still moves the pen.
            if (bm.width > 0 && bm.rows > 0) {
                const int w = static_cast<int>(bm.width);
                const int h = static_cast<int>(bm.rows);
                cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
                if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
                    cairo_surface_flush(mask);
                    unsigned char* dst = cairo_image_surface_get_data(mask);
                    const int stride = cairo_image_surface_get_stride(mask);
                    for (int y = 0; y < h; ++y) {
                        // Copied row by row, as FreeType's pitch and Cairo's stride may differ: an
                        // A8 row 5 pixels wide takes 8 bytes in Cairo.
                        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                        unsigned char* row = dst + static_cast<ptrdiff_t>(y) * stride;
                        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                            for (int x = 0; x < w; ++x) {
                                // One bit per pixel, the leftmost in the highest bit: x = 10 reads
                                // byte 1 with mask 0x20.
                                row[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                            }
                        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                            std::memcpy(row, src, static_cast<size_t>(w));
                        }
                    }
                    cairo_surface_mark_dirty(mask);
                    glyph.mask = mask;
                    glyph.bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
                } else {
                    cairo_surface_destroy(mask);
                }
            }
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
        }
    }
    // The transform stays with the face, so it is reset once the glyph is done.
    FT_Set_Transform(ft, nullptr, nullptr);
    // Glyphs that failed to load or have no mask are cached too, and the fixed 64 makes them count
    // towards the limit.
    m_cacheBytes += glyph.bytes + 64;
    return &m_glyphs.emplace(key, glyph).first->second;
}

// Line breaks add nothing, as in BuildLine.
int64_t KitFontEngine::MeasureWidth(Face* face, const std::u32string& text) {
    if (face == nullptr || face->face == nullptr) {
        return 0;
    }
    const auto sum = [this, face, &text] {
        int64_t width = 0;
        for (char32_t cp : text) {
            if (cp == U'\n' || cp == U'\r') {
                continue;
            }
            if (const Glyph* g = GetGlyph(face, cp)) {
                width += g->advance;
            }
        }
        return width;
    };
    // A short text (a changing value, the parts a wrapped line is tried with) is summed faster
    // than it is hashed, and would only fill the cache with texts never measured again.
    if (text.size() <= kUncachedWidthLength) {
        return sum();
    }
    CountUse();
    WidthKey key{face, text};
    if (const auto found = m_widths.find(key); found != m_widths.end()) {
        found->second.round = m_round;
        return found->second.advance;
    }
    if (m_widths.size() >= kMaxWidths) {
        m_widths.clear();
    }
    // Summed before the insertion, because GetGlyph may drop the glyphs and with them m_widths;
    // nothing found in the map earlier is used after this.
    const int64_t width = sum();
    m_widths.emplace(std::move(key), Width{width, m_round});
    return width;
}

// Works in two passes: the first places the glyphs and finds the box around their masks, the
// second adds them into one mask of that size. Coordinates are relative to the pen's starting
// pixel and the baseline, with y growing downwards.
void KitFontEngine::BuildLine(Face* face, const std::u32string& text, int32_t phase, Line& line) {
    std::vector<PlacedGlyph>& placed = m_placed;
    placed.clear();
    int64_t pen = phase;
    int32_t minX = INT32_MAX;
    int32_t minY = INT32_MAX;
    int32_t maxX = INT32_MIN;
    int32_t maxY = INT32_MIN;
    for (char32_t cp : text) {
        if (cp == U'\n' || cp == U'\r') {
            continue;
        }
        const Glyph* g = GetGlyph(face, cp);
        if (g == nullptr) {
            continue;
        }
        if (g->mask != nullptr) {
            // The pen runs in 26.6 and each glyph snaps to the nearest pixel. After an advance of
            // 600, the next glyph lands at 10 with phase 20 (652 >> 6) but at 9 with phase 0 (632
            // >> 6), which is why the phase belongs to the line key.
            const auto x = static_cast<int32_t>((pen + 32) >> 6) + g->left;
            const int32_t y = -g->top;
            // Keep the glyph's mask alive while the line is built: the glyph cache may be dropped.
            placed.push_back({cairo_surface_reference(g->mask), x, y});
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x + cairo_image_surface_get_width(g->mask));
            maxY = std::max(maxY, y + cairo_image_surface_get_height(g->mask));
        }
        pen += g->advance;
    }
    // line may be m_oneOffLine with an earlier text in it, so each measure is reset. A text
    // without pixels leaves the mask empty, and Draw stops on that.
    line.width = 0;
    line.height = 0;
    line.stride = 0;
    line.left = 0;
    line.top = 0;
    line.bytes = 0;
    line.mask.clear();
    if (!placed.empty()) {
        line.width = maxX - minX;
        line.height = maxY - minY;
        line.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, line.width);
        line.mask.assign(static_cast<size_t>(line.stride) * static_cast<size_t>(line.height), 0);
        unsigned char* dst = line.mask.data();
        for (const PlacedGlyph& p : placed) {
            cairo_surface_flush(p.mask);
            const unsigned char* src = cairo_image_surface_get_data(p.mask);
            const int srcStride = cairo_image_surface_get_stride(p.mask);
            const int w = cairo_image_surface_get_width(p.mask);
            const int h = cairo_image_surface_get_height(p.mask);
            for (int y = 0; y < h; ++y) {
                unsigned char* row = dst + static_cast<ptrdiff_t>(p.y - minY + y) * line.stride + (p.x - minX);
                const unsigned char* from = src + static_cast<ptrdiff_t>(y) * srcStride;
                for (int x = 0; x < w; ++x) {
                    // Neighbours that overlap add up, as two composites would cover the pixel.
                    row[x] = static_cast<unsigned char>(std::min(255, row[x] + from[x]));
                }
            }
        }
        line.left = minX;
        line.top = minY;
        line.bytes = line.mask.size();
    }
    // Gives back the references taken while placing; a mask the glyph cache dropped meanwhile is
    // freed here.
    for (const PlacedGlyph& p : placed) {
        cairo_surface_destroy(p.mask);
    }
    placed.clear();
}

// The pointer is valid until the next call, which may overwrite m_oneOffLine or drop cached lines.
const KitFontEngine::Line* KitFontEngine::GetLine(Face* face, const std::u32string& text, int32_t phase) {
    CountUse();
    const LineKeyView view{face, text, phase};
    if (const auto found = m_lines.find(view); found != m_lines.end()) {
        found->second.round = m_round;
        return &found->second;
    }
    const size_t hash = LineKeyHash()(view);
    // Each of the 1024 slots remembers one hash. Two lines that share a slot push each other out
    // and are merely built again; equal hashes of different texts only cause earlier caching,
    // since m_lines compares the full key.
    size_t& met = m_metLines[hash % m_metLines.size()];
    if (met != hash) {
        met = hash;
        BuildLine(face, text, phase, m_oneOffLine);
        return &m_oneOffLine;
    }
    Line line;
    // Built before the map and its byte count are touched, because building may drop all lines.
    BuildLine(face, text, phase, line);
    line.round = m_round;
    if (m_lineBytes + line.bytes > kMaxLineBytes) {
        // Keeps the widths and glyphs: only the lines start again.
        m_lines.clear();
        m_lineBytes = 0;
    }
    m_lineBytes += line.bytes + kLineEntryBytes;
    return &m_lines.emplace(LineKey{face, text, phase}, std::move(line)).first->second;
}

void KitFontEngine::Draw(Face* face, const std::u32string& text, cairo_t* cr, double x, double topY, uint32_t argb) {
    if (face == nullptr || face->face == nullptr || cr == nullptr || (argb >> 24) == 0) {
        return;
    }
    const Metrics m = GetMetrics(face);
    // The baseline sits on a whole pixel: topY 10.3 with an ascent of 800 (12.5 pixels) gives
    // 22.8, so 23.
    const double baseline = std::round(topY + m.ascent / 64.0);
    // A surface without pixels (a page recorded for a document) gets the text as glyphs of the
    // font, so that it stays sharp at any size and can be found in the document.
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_RECORDING && DrawAsGlyphs(face, text, cr, x, baseline, argb)) {
        return;
    }
    const auto pen = static_cast<int64_t>(std::llround(x * 64.0));
    // The mask keeps the phase in 0 to 63 for negative positions too: x = -0.25 gives pen -16 and
    // phase 48, and (-16 - 48) / 64 is the whole pixel -1.
    const auto phase = static_cast<int32_t>(pen & 63);
    const Line* line = GetLine(face, text, phase);
    if (line == nullptr || line->mask.empty()) {
        return;
    }
    // The pen's whole pixels: phase was taken off, so this divides exactly.
    const double left = static_cast<double>((pen - phase) / 64) + line->left;
    const double top = baseline + line->top;
    // Converting a double outside int's range is undefined, so such positions skip the direct
    // blend and go to Cairo as doubles.
    const bool whole = std::abs(left) < INT32_MAX && std::abs(top) < INT32_MAX;
    if (whole && m_blend.Draw(cr, line->mask.data(), line->width, line->height, line->stride,
                              static_cast<int>(left), static_cast<int>(top), argb)) {
        return;
    }
    cairo_save(cr);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    MaskThroughCairo(*line, cr, left, top);
    cairo_restore(cr);
}

// The font is made once per face and kept in it; after a failure the caller falls back to the line
// mask.
bool KitFontEngine::DrawAsGlyphs(Face* face, const std::u32string& text, cairo_t* cr, double x, double baseline,
                                 uint32_t argb) {
    if (face->vector == nullptr) {
        face->vector = MakeVectorFontFace(face->data, face->emboldened, face->slanted);
    }
    if (face->vector == nullptr) {
        return false;
    }
    const std::string utf8 = KitUtf8Of(text);
    cairo_save(cr);
    cairo_set_font_face(cr, face->vector);
    // Cairo's font size and the face's pixel size both set the em height, so recorded and rendered
    // text match in size.
    cairo_set_font_size(cr, face->pixelSize);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
    cairo_restore(cr);
    return true;
}

void KitFontEngine::MaskThroughCairo(const Line& line, cairo_t* cr, double left, double top) {
    // A surface of Cairo's own: a page being printed may keep it after the line cache is gone.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, line.width, line.height);
    // Equal strides let the whole mask be copied in one block; otherwise nothing is drawn.
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_stride(mask) != line.stride) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_surface_flush(mask);
    std::memcpy(cairo_image_surface_get_data(mask), line.mask.data(), line.mask.size());
    cairo_surface_mark_dirty(mask);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t place;
    // A pattern matrix maps from the target to the pattern, hence the negative offsets to place
    // the mask at left, top.
    cairo_matrix_init_translate(&place, -left, -top);
    cairo_pattern_set_matrix(pattern, &place);
    cairo_mask(cr, pattern);
    // Cairo holds its own references for as long as it needs them, so both local ones can go.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(mask);
}

std::string KitFontEngine::GetFamilyName(const std::shared_ptr<const ResourceBytes>& data) {
    if (m_library == nullptr || !data || data->empty()) {
        return {};
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(m_library, data->data(), static_cast<FT_Long>(data->size()), 0, &face) != 0) {
        return {};
    }
    // Copied before the face is closed, because the name belongs to the face; a font may also have
    // none.
    std::string name = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    return name;
}
