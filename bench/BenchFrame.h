#pragma once
// What a benchmark drew, to check it and show it: a copy of a frame's pixels (opaque ARGB),
// counts of its pixels by region and kind, and the frame written as a PNG into the folder named by
// HMI_BENCH_FRAMES when that is set (as `<folder>/<name>.png`), for a reader to look at.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class BenchFrame {
public:
    BenchFrame(int width, int height, const std::function<std::uint32_t(int, int)>& pixel)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                m_pixels[Index(x, y)] = pixel(x, y) | 0xFF000000u;
            }
        }
    }

    // A Cairo image surface's pixels (premultiplied; the frames compared are opaque).
    static BenchFrame FromCairo(cairo_surface_t* surface)
    {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return BenchFrame(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                          [&](int x, int y) {
                              const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
                              return reinterpret_cast<const std::uint32_t*>(row)[x];
                          });
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::uint32_t Pixel(int x, int y) const { return m_pixels[Index(x, y)]; }

    // The pixels of [left, right) x [top, bottom), clipped to the frame, for which `counted` holds.
    long Count(int left, int top, int right, int bottom, const std::function<bool(std::uint32_t)>& counted) const
    {
        long count = 0;
        for (int y = std::max(0, top); y < std::min(bottom, m_height); ++y) {
            for (int x = std::max(0, left); x < std::min(right, m_width); ++x) {
                count += counted(Pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    // Writes the frame when HMI_BENCH_FRAMES names a folder, and says where.
    void SaveIfAsked(const std::string& name) const
    {
        const char* folder = std::getenv("HMI_BENCH_FRAMES");
        if (folder == nullptr || *folder == '\0') {
            return;
        }
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < m_height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            std::copy_n(&m_pixels[Index(0, y)], m_width, row);
        }
        cairo_surface_mark_dirty(surface);
        const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        std::printf("%s %s\n", written ? "frame written:" : "frame NOT written:", path.c_str());
    }

    // Whether a pixel differs from `ground` by more than `by` in any channel.
    static bool Differs(std::uint32_t pixel, std::uint32_t ground, int by = 24)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>(pixel >> shift & 0xFF);
            const int b = static_cast<int>(ground >> shift & 0xFF);
            if (std::abs(a - b) > by) {
                return true;
            }
        }
        return false;
    }
    // Whether a pixel has a colour (its channels apart by more than `by`), not a grey.
    static bool Coloured(std::uint32_t pixel, int by = 40)
    {
        const int r = static_cast<int>(pixel >> 16 & 0xFF);
        const int g = static_cast<int>(pixel >> 8 & 0xFF);
        const int b = static_cast<int>(pixel & 0xFF);
        return std::max({r, g, b}) - std::min({r, g, b}) > by;
    }
    // Whether a pixel is darker than `below` in every channel (text on a light ground).
    static bool Dark(std::uint32_t pixel, int below = 128)
    {
        return static_cast<int>(pixel >> 16 & 0xFF) < below && static_cast<int>(pixel >> 8 & 0xFF) < below &&
               static_cast<int>(pixel & 0xFF) < below;
    }

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }

    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};
