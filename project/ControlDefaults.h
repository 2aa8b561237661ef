#pragma once
// The default look of the controls, kept by the project root and overwritten from the project
// header when the project is read: nine colours (ARGB) and six frame widths (whole pixels). The
// renderer builds its three frame styles from it once, when the rendering module is made.

#include <array>
#include <cstddef>
#include <cstdint>

struct ControlDefaults {
    static constexpr int ColourCount = 9;
    static constexpr int WidthCount = 6;

    // Colours 1-9, then widths 1-6, in the header's order.
    std::array<uint32_t, 15> fields{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                    0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080, 0xFF00FF00, 2, 1, 1, 1, 3, 3};

    // Colour n (1-9) as ARGB.
    uint32_t Colour(int n) const { return fields[static_cast<size_t>(n - 1)]; }
    // Width n (1-6) in whole pixels; the header stores it as an unsigned word.
    int32_t Width(int n) const { return static_cast<int32_t>(fields[static_cast<size_t>(ColourCount + n - 1)]); }
};
