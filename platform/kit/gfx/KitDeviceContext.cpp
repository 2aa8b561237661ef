/*
 * Draws UTF-16 text through Cairo into a bitmap, with fonts registered by family name or a default
 * font file. Registration fills a process-wide map, shared by all device contexts and guarded by
 * one mutex. DrawText looks the family up there, gets a face from the font engine, splits the text
 * into lines, shortens them if asked, and places and draws them inside the rectangle.
 */
#include "platform/kit/gfx/KitDeviceContext.h"

#include "platform/kit/CGUIResourceFileHandler.h"
#include "platform/kit/EcString.h"
#include "platform/kit/KitTextLayout.h"
#include "platform/kit/eGML/eGML_Bitmap.h"
#include "platform/kit/gfx/KitFontEngine.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <map>
#include <mutex>

namespace {

// The path is what RemoveFontResource matches and what DrawText passes to the engine with the
// data.
struct FontFile {
    std::string path;
    CGUIResourceFileHandler::Data data;
};

std::mutex g_mutex;
std::map<std::string, FontFile> g_families; // lower-case family name -> file

// Works byte by byte. The unsigned char parameter matters: UTF-8 bytes above 0x7F could otherwise
// reach tolower as negative values, which is undefined.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::u32string cps;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An
            // unpaired surrogate is passed on unchanged.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        cps.push_back(c);
    }
    return EcString(cps).ToUtf8();
}

std::u32string Utf16ToUtf32(const std::u16string& text) { return EcString::FromUtf8(Utf16ToUtf8(text)).GetCodePoints(); }

CGUIResourceFileHandler::Data ReadFile(const std::string& path) {
    std::string reason;
    return CGUIResourceFileHandler::GetInstance().Read(path, reason);
}

} // namespace

const char* KitDeviceContext::DefaultFontPath(bool bold, bool italic) {
    if (bold && italic) {
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
    }
    if (bold) {
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    }
    if (italic) {
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
    }
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::shared_ptr<const ResourceBytes> KitDeviceContext::DefaultFontData() {
    // Initialised once, on first use. If mapping fails, an empty, non-null block is kept and the
    // file is not tried again.
    static const std::shared_ptr<const ResourceBytes> data = [] {
        std::string reason;
        auto mapped = ResourceBytes::MapFile(DefaultFontPath(false, false), reason);
        return mapped ? mapped : std::make_shared<const ResourceBytes>(std::vector<uint8_t>());
    }();
    return data;
}

bool KitDeviceContext::AddFontResource(const std::string& path) {
    auto data = ReadFile(path);
    if (!data) {
        return false;
    }
    const std::string family = KitFontEngine::GetInstance().GetFamilyName(data);
    if (family.empty()) {
        return false;
    }
    // Locked only now, so that reading and parsing the file do not hold up other threads.
    std::lock_guard lock(g_mutex);
    // A second file with the same family name, ignoring ASCII case, replaces the first; the first
    // path can then no longer be removed.
    g_families[Lower(family)] = FontFile{path, data};
    return true;
}

bool KitDeviceContext::RemoveFontResource(const std::string& path) {
    std::lock_guard lock(g_mutex);
    for (auto it = g_families.begin(); it != g_families.end(); ++it) {
        if (it->second.path == path) {
            g_families.erase(it);
            return true;
        }
    }
    return false;
}

bool KitDeviceContext::IsTrueTypeFontFamily(const std::u16string& family) {
    const std::string name = Lower(Utf16ToUtf8(family));
    // These two names count as present without registration; unless registered, DrawText serves
    // them from the default file.
    if (name == "arial" || name == "dejavu sans") {
        return true;
    }
    std::lock_guard lock(g_mutex);
    return g_families.count(name) > 0;
}

int32_t KitDeviceContext::DrawText(const std::u16string& text, const KitPixelRect& rect, uint32_t format, uint32_t rgb,
                                   const KitLogFont& font) {
    cairo_t* cr = m_target ? m_target->GetContext() : nullptr;
    if (cr == nullptr || rect.width <= 0 || rect.height <= 0) {
        return 0;
    }
    const bool bold = font.weight >= 600;
    std::string source;
    CGUIResourceFileHandler::Data data;
    {
        // The lock covers only the lookup and the copies; layout and drawing run without it.
        std::lock_guard lock(g_mutex);
        auto it = g_families.find(Lower(Utf16ToUtf8(font.faceName)));
        if (it != g_families.end()) {
            source = it->second.path;
            data = it->second.data;
        }
    }
    if (!data) {
        // The regular file serves bold and italic requests too; both flags still reach the engine
        // through GetFace.
        source = DefaultFontPath(false, false);
        data = DefaultFontData();
    }
    // The sign of the height is ignored: -16 and 16 both give 16 pixels, and 0 becomes 1.
    const int32_t pixelSize = std::max(1, font.height < 0 ? -font.height : font.height);
    KitFontEngine& engine = KitFontEngine::GetInstance();
    KitFontEngine::Face* face = engine.GetFace(source, data, pixelSize, bold, font.italic);
    if (face == nullptr) {
        return 0;
    }
    const KitFontEngine::Metrics m = engine.GetMetrics(face);
    // Font metrics are in 64ths of a pixel: 1184 means 18.5 pixels.
    const double lineHeight = std::max(1, m.lineHeight) / 64.0;
    const auto measure = [&](const std::u32string& t) { return engine.MeasureWidth(face, t); };
    const bool single = (format & KitTextFormat::SingleLine) != 0;
    std::vector<std::u32string> lines;
    const std::u32string all = Utf16ToUtf32(text);
    // Line breaks are dropped, not replaced by spaces: "a\nb" becomes "ab".
    if (single) {
        std::u32string line;
        for (char32_t c : all) {
            if (c != U'\n' && c != U'\r') {
                line.push_back(c);
            }
        }
        lines.push_back(line);
    } else {
        lines = KitTextLayout::BreakLines(all, static_cast<int64_t>(rect.width) * 64,
                                          (format & KitTextFormat::WordBreak) != 0, measure);
    }
    if (format & KitTextFormat::EndEllipsis) {
        const std::u32string dots = U"...";
        for (std::u32string& line : lines) {
            if (measure(line) <= static_cast<int64_t>(rect.width) * 64) {
                continue;
            }
            // Removes code points from the end until the rest and the dots fit; a 50-pixel
            // rectangle allows 3200 units. If not even the dots fit, the line ends up as the dots
            // alone, cut by the clip.
            while (!line.empty() && measure(line + dots) > static_cast<int64_t>(rect.width) * 64) {
                line.pop_back();
            }
            line += dots;
        }
    }
    const double blockHeight = lineHeight * static_cast<double>(lines.size());
    double y = rect.y;
    // VCenter wins over Bottom. A block taller than the rectangle starts above it: height 20 and
    // block 30 give y - 5, so both ends are clipped.
    if (format & KitTextFormat::VCenter) {
        y = rect.y + (rect.height - blockHeight) / 2.0;
    } else if (format & KitTextFormat::Bottom) {
        y = rect.y + rect.height - blockHeight;
    }
    // Save and restore keep the clip from staying on the bitmap's shared context.
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    for (const std::u32string& line : lines) {
        // 26.6 fixed point; a line's width is far below 2^53, so the double is exact.
        const double width = static_cast<double>(measure(line)) / 64.0;
        double x = rect.x;
        if (format & KitTextFormat::Center) {
            x = rect.x + (rect.width - width) / 2.0;
        } else if (format & KitTextFormat::Right) {
            x = rect.x + rect.width - width;
        }
        // Each line starts on a whole pixel, but y keeps its fraction so rounding does not add up:
        // 18.5 per line from 0 gives 0, 18, 37. The colour is forced opaque.
        engine.Draw(face, line, cr, std::floor(x), std::floor(y), 0xFF000000u | (rgb & 0x00FFFFFFu));
        y += lineHeight;
    }
    cairo_restore(cr);
    // The height of all lines, even where clipped, with the fraction dropped.
    return static_cast<int32_t>(blockHeight);
}
