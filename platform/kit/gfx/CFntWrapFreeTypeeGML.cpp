/*
 * Measures and draws text by resolving the selected kit font id to a face of the shared font
 * engine and converting the engine's 26.6 values to 16.16. SetFont merely stores the id and style;
 * CurrentFace does the lookup when a measuring or drawing call needs it and remembers the result.
 * Slant, smoothing and the glyph cache are settings of the engine.
 */
#include "platform/kit/gfx/CFntWrapFreeTypeeGML.h"

#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Bitmap.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<CFntWrapFreeTypeeGML> g_instance;

// Going from 6 to 16 fraction bits is a factor of 2^10: 12.5 pixels are 800 in 26.6 and 819200
// (0xC8000) in 16.16.
int32_t From26_6(int64_t value) { return static_cast<int32_t>(value * 1024); }
} // namespace

CFntWrapFreeTypeeGML* CFntWrapFreeTypeeGML::CreateInstance(eGML_Screen* screen, uint32_t cacheSize, uint32_t, uint32_t) {
    // When a wrapper of another class is already registered, nothing is created and the result is
    // null. The cache limit is set at creation, so later calls do not change it.
    if (!g_instance && CFntWrap::GetInstance() == nullptr) {
        g_instance.reset(new CFntWrapFreeTypeeGML(screen));
        KitFontEngine::GetInstance().SetGlyphCacheLimit(std::max<size_t>(cacheSize, 4u << 20));
    }
    return g_instance.get();
}

void CFntWrapFreeTypeeGML::DeleteInstance() {
    // The wrapper goes first because it holds a raw face pointer of the engine that is cleared
    // next.
    g_instance.reset();
    KitFontEngine::GetInstance().Clear();
}

CFntWrapFreeTypeeGML::CFntWrapFreeTypeeGML(eGML_Screen* /*screen*/) {}

void CFntWrapFreeTypeeGML::SetSyntheticSlant(bool enabled) { KitFontEngine::GetInstance().SetSyntheticSlant(enabled); }

void CFntWrapFreeTypeeGML::SetMonochrome(bool monochrome) { KitFontEngine::GetInstance().SetMonochrome(monochrome); }

void CFntWrapFreeTypeeGML::SetFont(FontResource_t font, uint32_t style) {
    m_font = font;
    m_style = style;
}

KitFontEngine::Face* CFntWrapFreeTypeeGML::CurrentFace() {
    const CGUIResourceManager::FontEntry* entry = CGUIResourceManager::GetInstance().GetFont(m_font);
    if (entry == nullptr) {
        return nullptr;
    }
    // The bits are combined, so the selected style can add to the registered one but not take from
    // it.
    const uint32_t style = entry->style | m_style;
    KitFontEngine& engine = KitFontEngine::GetInstance();
    FaceCache& cache = m_faceCache;
    // The face pointer is reused only while all of these match. A new engine generation forces a
    // fresh lookup, so a pointer from an earlier generation is not handed out.
    if (cache.entry == entry && cache.data == entry->data.get() && cache.size == entry->size && cache.style == style &&
        cache.generation == engine.Generation()) {
        return cache.face;
    }
    KitFontEngine::Face* face = engine.GetFace(entry->path, entry->data, entry->size, (style & 4) != 0, (style & 1) != 0);
    // The generation is read after GetFace, so a change made by that call is already included. A
    // null face is remembered as well and not retried until the key changes.
    cache = FaceCache{entry, entry->data.get(), entry->size, style, engine.Generation(), face};
    return face;
}

void CFntWrapFreeTypeeGML::MeasureText(const EcString& text, int32_t& width, int32_t& height) {
    KitFontEngine& engine = KitFontEngine::GetInstance();
    KitFontEngine::Face* face = CurrentFace();
    if (face == nullptr) {
        width = 0;
        height = 0;
        return;
    }
    const KitFontEngine::Metrics m = engine.GetMetrics(face);
    width = From26_6(engine.MeasureWidth(face, text.GetCodePoints()));
    height = From26_6(m.ascent + m.descent);
}

void CFntWrapFreeTypeeGML::DrawText(const EcString& text, int32_t x, int32_t y) {
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    eGML_Bitmap* target = gfx ? gfx->GetTarget() : nullptr;
    cairo_t* cr = target ? target->GetContext() : nullptr;
    // A non-null face implies that gfx and cr are non-null too, which the call below relies on.
    KitFontEngine::Face* face = cr ? CurrentFace() : nullptr;
    if (face == nullptr) {
        return;
    }
    KitFontEngine::GetInstance().Draw(face, text.GetCodePoints(), cr, Fixed16::ToDouble(x), Fixed16::ToDouble(y),
                                      gfx->GetForegroundColor());
}

int32_t CFntWrapFreeTypeeGML::GetFontMetric() {
    KitFontEngine::Face* face = CurrentFace();
    if (face == nullptr) {
        return 0;
    }
    const KitFontEngine::Metrics m = KitFontEngine::GetInstance().GetMetrics(face);
    // In 26.6 units, a line height of 1280 with ascent 900 and descent 250 leaves 130, or 2 whole
    // pixels; a negative gap counts as 0.
    return std::max(0, (m.lineHeight - m.ascent - m.descent) / 64);
}

int32_t CFntWrapFreeTypeeGML::GetAscent() {
    KitFontEngine::Face* face = CurrentFace();
    return face ? From26_6(KitFontEngine::GetInstance().GetMetrics(face).ascent) : 0;
}

int32_t CFntWrapFreeTypeeGML::GetDescent() {
    KitFontEngine::Face* face = CurrentFace();
    return face ? From26_6(KitFontEngine::GetInstance().GetMetrics(face).descent) : 0;
}
