#include "platform/kit/gfx/KitFontEngine.h"

#include "platform/kit/KitLog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

struct KitFontEngine::Face {
    FT_Face face = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> data;
    int32_t pixelSize = 0;
    bool emboldened = false;
    bool slanted = false;
    ~Face() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

KitFontEngine& KitFontEngine::GetInstance() {
    static KitFontEngine instance;
    return instance;
}

KitFontEngine::KitFontEngine() {
    if (FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        KitLog::Write("KitFontEngine: FreeType could not be initialised; texts are not drawn.\n");
    }
}

KitFontEngine::~KitFontEngine() {
    Clear();
    if (m_library != nullptr) {
        FT_Done_FreeType(m_library);
    }
}

void KitFontEngine::SetMonochrome(bool monochrome) {
    if (monochrome != m_monochrome) {
        m_monochrome = monochrome;
        DropGlyphs();
    }
}

void KitFontEngine::DropGlyphs() {
    for (auto& [key, glyph] : m_glyphs) {
        if (glyph.mask != nullptr) {
            cairo_surface_destroy(glyph.mask);
        }
    }
    m_glyphs.clear();
    m_cacheBytes = 0;
}

void KitFontEngine::Clear() {
    DropGlyphs();
    m_faces.clear();
}

KitFontEngine::Face* KitFontEngine::GetFace(const std::string& source,
                                            const std::shared_ptr<const std::vector<uint8_t>>& data,
                                            int32_t pixelSize, bool bold, bool italic) {
    if (m_library == nullptr || !data || data->empty() || pixelSize <= 0) {
        return nullptr;
    }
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
            face->face = nullptr;
        }
        if (std::find(m_reportedFailures.begin(), m_reportedFailures.end(), source) == m_reportedFailures.end()) {
            m_reportedFailures.push_back(source);
            KitLog::Write("KitFontEngine: the font \"" + source + "\" cannot be read; its texts are not drawn.\n");
        }
        return nullptr;
    }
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
    m.descent = static_cast<int32_t>(-sm.descender);
    m.lineHeight = static_cast<int32_t>(sm.height);
    return m;
}

const KitFontEngine::Glyph* KitFontEngine::GetGlyph(Face* face, char32_t codePoint) {
    const GlyphKey key{face, codePoint};
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) {
        return &it->second;
    }
    if (m_cacheBytes > m_cacheLimit) {
        DropGlyphs();
    }
    FT_Face ft = face->face;
    FT_Matrix shear{0x10000, face->slanted && m_syntheticSlant ? 0x1EB8 : 0, 0, 0x10000};
    FT_Set_Transform(ft, &shear, nullptr);
    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
    flags |= m_monochrome ? (FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) : FT_LOAD_TARGET_NORMAL;
    Glyph glyph;
    const FT_UInt index = FT_Get_Char_Index(ft, codePoint);
    if (FT_Load_Glyph(ft, index, flags) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        int32_t extra = 0;
        if (face->emboldened && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            const FT_Pos strength = std::max<FT_Pos>(32, static_cast<FT_Pos>(face->pixelSize) * 64 / 24);
            FT_Outline_Embolden(&slot->outline, strength);
            extra = static_cast<int32_t>(strength);
        }
        glyph.advance = static_cast<int32_t>(slot->advance.x) + extra;
        if (FT_Render_Glyph(slot, m_monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            if (bm.width > 0 && bm.rows > 0) {
                const int w = static_cast<int>(bm.width);
                const int h = static_cast<int>(bm.rows);
                cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
                if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
                    cairo_surface_flush(mask);
                    unsigned char* dst = cairo_image_surface_get_data(mask);
                    const int stride = cairo_image_surface_get_stride(mask);
                    for (int y = 0; y < h; ++y) {
                        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                        unsigned char* row = dst + static_cast<ptrdiff_t>(y) * stride;
                        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                            for (int x = 0; x < w; ++x) {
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
    FT_Set_Transform(ft, nullptr, nullptr);
    m_cacheBytes += glyph.bytes + 64;
    return &m_glyphs.emplace(key, glyph).first->second;
}

int64_t KitFontEngine::MeasureWidth(Face* face, const std::u32string& text) {
    if (face == nullptr || face->face == nullptr) {
        return 0;
    }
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
}

void KitFontEngine::Draw(Face* face, const std::u32string& text, cairo_t* cr, double x, double topY, uint32_t argb) {
    if (face == nullptr || face->face == nullptr || cr == nullptr || (argb >> 24) == 0) {
        return;
    }
    const Metrics m = GetMetrics(face);
    const double baseline = std::round(topY + m.ascent / 64.0);
    cairo_save(cr);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    int64_t pen = static_cast<int64_t>(std::llround(x * 64.0));
    for (char32_t cp : text) {
        if (cp == U'\n' || cp == U'\r') {
            continue;
        }
        const Glyph* g = GetGlyph(face, cp);
        if (g == nullptr) {
            continue;
        }
        if (g->mask != nullptr) {
            const double gx = static_cast<double>((pen + 32) >> 6) + g->left;
            const double gy = baseline - g->top;
            cairo_mask_surface(cr, g->mask, gx, gy);
        }
        pen += g->advance;
    }
    cairo_restore(cr);
}

std::string KitFontEngine::GetFamilyName(const std::shared_ptr<const std::vector<uint8_t>>& data) {
    if (m_library == nullptr || !data || data->empty()) {
        return {};
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(m_library, data->data(), static_cast<FT_Long>(data->size()), 0, &face) != 0) {
        return {};
    }
    std::string name = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    return name;
}
