/*
 * Creates the cairo recording surface for a page and puts it under shared ownership, with a page
 * that tests false as the result of a bad size or a failed creation.
 */
#include "printing/RecordedPage.h"

#include <cairo.h>

namespace KTN::Print {

RecordedPage RecordedPage::Make(int32_t width, int32_t height)
{
    RecordedPage page;
    if (width <= 0 || height <= 0) {
        return page;
    }
    const cairo_rectangle_t extents{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface, not null, so it is checked by status.
        cairo_surface_destroy(surface);
        return page;
    }
    page.surface = std::shared_ptr<cairo_surface_t>(surface, &cairo_surface_destroy);
    page.width = width;
    page.height = height;
    return page;
}

} // namespace KTN::Print
