#pragma once
// The font wrapper on FreeType for the eGML screen. Kit styles: 1 italic (a synthetic slant of
// 0x1EB8/0x10000 when switched on and the face is upright), 4 bold (synthetic embolden when the
// face is regular), 2 and 0 regular. Glyphs are monochrome unless smoothing is switched on.

#include "platform/kit/gfx/CFntWrap.h"
#include "platform/kit/gfx/KitFontEngine.h"

class eGML_Screen;

class CFntWrapFreeTypeeGML : public CFntWrap {
public:
    // Creates the instance only when none exists; returns the existing or new one. cacheSize
    // bounds the glyph cache (at least 4 MB is used); the two further values are kept for the
    // callers and have no effect.
    static CFntWrapFreeTypeeGML* CreateInstance(eGML_Screen* screen, uint32_t cacheSize, uint32_t value1,
                                                uint32_t value2);
    static void DeleteInstance();

    void SetSyntheticSlant(bool enabled);
    // Monochrome glyphs (no anti-aliasing) when true, smooth ones otherwise.
    void SetMonochrome(bool monochrome);

    void SetFont(FontResource_t font, uint32_t style = 0) override;
    FontResource_t GetFont() const override { return m_font; }
    void MeasureText(const EcString& text, int32_t& width, int32_t& height) override;
    void DrawText(const EcString& text, int32_t x, int32_t y) override;
    int32_t GetFontMetric() override;
    int32_t GetAscent() override;
    int32_t GetDescent() override;

private:
    explicit CFntWrapFreeTypeeGML(eGML_Screen* screen);
    KitFontEngine::Face* CurrentFace();

    FontResource_t m_font = 0;
    uint32_t m_style = 0;
    // The face found last, valid while the font entry, its data and the engine's faces stay.
    struct FaceCache {
        const void* entry = nullptr;
        const void* data = nullptr;
        int32_t size = 0;
        uint32_t style = 0;
        uint64_t generation = ~uint64_t{0};
        KitFontEngine::Face* face = nullptr;
    } m_faceCache;
};
