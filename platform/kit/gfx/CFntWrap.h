#pragma once
// The kit's font wrapper: selects a font by kit font id, measures and draws one line of text in
// the graphics wrapper's current colour on its current target. One instance per process.
//
// Units: sizes are 16.16; MeasureText's height is the font's ascent + descent, so "0g" gives the
// font height; DrawText places the top of the line box (ascent above the baseline) at y.

#include "platform/kit/EcString.h"
#include "platform/kit/gfx/CGfxWrap.h"

#include <cstdint>

class CFntWrap {
public:
    static CFntWrap* GetInstance() { return s_instance; }

    virtual ~CFntWrap();
    CFntWrap(const CFntWrap&) = delete;
    CFntWrap& operator=(const CFntWrap&) = delete;

    // style: the kit style bits to apply on top of the font's own (0 = as registered).
    virtual void SetFont(FontResource_t font, uint32_t style = 0) = 0;
    virtual FontResource_t GetFont() const = 0;
    virtual void MeasureText(const EcString& text, int32_t& width, int32_t& height) = 0;
    virtual void DrawText(const EcString& text, int32_t x, int32_t y) = 0;
    // The line gap of the current font in whole pixels.
    virtual int32_t GetFontMetric() = 0;
    // Ascent and descent of the current font (16.16).
    virtual int32_t GetAscent() = 0;
    virtual int32_t GetDescent() = 0;

protected:
    CFntWrap();

private:
    static CFntWrap* s_instance;
};
