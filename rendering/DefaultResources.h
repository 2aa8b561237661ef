#pragma once
// The built-in font and control pictures, registered with the kit while the GUI runner lives:
// the font "Arial.ttf" (DejaVu Sans, from the system's fonts-dejavu-core) as kit font -1 at size
// 14, the button and slider pictures of the kit's standard controls under their negative ids,
// two pictures for image-load errors and an arrow (ids 1-3). The pictures are drawn here, small
// and plain; their data is handed to the kit as built-in resource files.

#include "platform/kit/CGUIResourceFileHandler.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Rnd {

class DefaultResources {
public:
    struct Picture {
        const char* name;
        int32_t kitId;
    };
    static constexpr const char* kFontName = "Arial.ttf";
    static constexpr int32_t kFontId = -1;
    static constexpr int32_t kFontSize = 14;
    static const std::array<Picture, 12> kPictures;

    // Where the built-in font's data comes from.
    static std::string FontSourcePath();
    // The thirteen files: the font first, then the pictures in the table's order.
    static std::vector<CGUIResourceFileHandler::ResourceFile> BuildFiles();

    // Hands the files to the kit, registers the font and the pictures and loads the pictures.
    DefaultResources();
    // Frees the font, then the pictures.
    ~DefaultResources();
    DefaultResources(const DefaultResources&) = delete;
    DefaultResources& operator=(const DefaultResources&) = delete;
};

} // namespace Rnd
