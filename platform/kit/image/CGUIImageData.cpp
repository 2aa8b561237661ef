/*
 * Owns a decoded picture and lays a Cairo surface over its pixels without copying, so the pixel
 * vector must not be reallocated while the surface is in use.
 */
#include "platform/kit/image/CGUIImageData.h"

#include "platform/kit/eGML/eGML_Bitmap.h"

CGUIImageData::CGUIImageData(KitDecodedImage image) : m_image(std::move(image)) {
    m_surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_image.pixels.data()),
                                                    CAIRO_FORMAT_ARGB32, m_image.width, m_image.height,
                                                    m_image.width * 4);
}

CGUIImageData::~CGUIImageData() {
    // Runs before m_image is destroyed, so the surface is released while its pixels still exist.
    if (m_surface != nullptr) {
        cairo_surface_destroy(m_surface);
    }
}

uint32_t CGUIImageData::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) {
        return 0;
    }
    return eGML_Pixel::Unpremultiply(m_image.pixels[static_cast<size_t>(y) * m_image.width + x]);
}
