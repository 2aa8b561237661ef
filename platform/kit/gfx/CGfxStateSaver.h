#pragma once
// Keeps the graphics wrapper's drawing state (line width, colours, clip, target, redraw state) for
// the length of a scope and puts it back when the scope ends, also when a draw throws, so that a
// failing object never leaves the wrapper clipped, redirected or in the middle of a redraw.

#include "platform/kit/gfx/CGfxWrap.h"

class CGfxStateSaver {
public:
    explicit CGfxStateSaver(CGfxWrap& gfx) : m_gfx(gfx), m_state(gfx.SaveState()) {}
    ~CGfxStateSaver() { m_gfx.RestoreState(m_state); }
    CGfxStateSaver(const CGfxStateSaver&) = delete;
    CGfxStateSaver& operator=(const CGfxStateSaver&) = delete;

private:
    CGfxWrap& m_gfx;
    CGfxWrap::DrawingState m_state;
};
