#pragma once
// The default look of the controls, kept by the project root and overwritten from the project
// header when the project is read: nine colours (ARGB) and six frame widths and styles.

#include <array>
#include <cstdint>

struct ControlDefaults {
    std::array<uint32_t, 15> fields{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                    0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080, 0xFF00FF00, 2, 1, 1, 1, 3, 3};
};
