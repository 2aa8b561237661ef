#pragma once
// A page drawn once through the runtime's drawing calls into a recording surface, to be played
// into a document later (on the print job's thread): its shapes and texts reach the document as
// shapes and texts, at the document's resolution. The surface goes with the last copy.

#include <cstdint>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace KTN::Print {

struct RecordedPage {
    std::shared_ptr<cairo_surface_t> surface;
    // The page's size in its own pixels.
    int32_t width = 0;
    int32_t height = 0;

    // A recording surface of that size; empty when it cannot be made.
    static RecordedPage Make(int32_t width, int32_t height);
    explicit operator bool() const { return surface != nullptr && width > 0 && height > 0; }
};

} // namespace KTN::Print
