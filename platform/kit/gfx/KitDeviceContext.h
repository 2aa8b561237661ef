#pragma once
// The back buffer's "device context" for native text drawing of large texts: a text in a pixel
// rectangle with alignment and line-break flags, a font by family name, height, weight and
// slant, drawn by the same FreeType engine as the kit's texts. Font files added here make their
// family known; "Arial" and unknown families fall back to the default sans font.

#include "platform/kit/KitWindow.h"
#include "platform/kit/ResourceBytes.h"

#include <cstdint>
#include <memory>
#include <string>

class eGML_Bitmap;

struct KitLogFont {
    int32_t height = 0; // negative: character height in pixels; positive: cell height
    int32_t weight = 400;
    bool italic = false;
    std::u16string faceName;
};

namespace KitTextFormat {
inline constexpr uint32_t Center = 0x1;
inline constexpr uint32_t Right = 0x2;
inline constexpr uint32_t VCenter = 0x4;
inline constexpr uint32_t Bottom = 0x8;
inline constexpr uint32_t WordBreak = 0x10;
inline constexpr uint32_t SingleLine = 0x20;
inline constexpr uint32_t EndEllipsis = 0x8000;
} // namespace KitTextFormat

class KitDeviceContext {
public:
    explicit KitDeviceContext(eGML_Bitmap* target) : m_target(target) {}

    eGML_Bitmap* GetTarget() const { return m_target; }
    void SetTarget(eGML_Bitmap* target) { m_target = target; }

    // Draws with a transparent background, cut to the rectangle; rgb is 0x00RRGGBB. Returns the
    // height of the drawn text in pixels.
    int32_t DrawText(const std::u16string& text, const KitPixelRect& rect, uint32_t format, uint32_t rgb,
                     const KitLogFont& font);

    static bool AddFontResource(const std::string& path);
    static bool RemoveFontResource(const std::string& path);
    static bool IsTrueTypeFontFamily(const std::u16string& family);
    // The default sans font the fallback uses (Debian's DejaVu Sans).
    static const char* DefaultFontPath(bool bold, bool italic);
    // The regular default font's bytes, mapped once for the process (empty when it is not
    // installed): the fallback, the built-in "Arial" and the splash texts all read the same pages.
    static std::shared_ptr<const ResourceBytes> DefaultFontData();

private:
    eGML_Bitmap* m_target;
};
