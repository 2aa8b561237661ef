/*
 * Registers a font wrapper as the process-wide instance while none is registered.
 */
#include "platform/kit/gfx/CFntWrap.h"

CFntWrap* CFntWrap::s_instance = nullptr;

CFntWrap::CFntWrap() {
    if (s_instance == nullptr) {
        s_instance = this;
    }
}

CFntWrap::~CFntWrap() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
