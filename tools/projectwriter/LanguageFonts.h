#pragma once
// The font part of a language text file: the print font ("textprint") and the project's font
// families ("fonts"), in the layout the runtime's font registry reads.

#include <cstdint>
#include <string>
#include <vector>

namespace ProjectWriter {

struct FontDefinition {
    int32_t id = 0;
    std::string faceName;
    std::string fileName; // below "appl/fonts/"
    int32_t sizeFactor = 100; // percent
    bool regular = true;
    bool bold = false;
    bool italic = false;
};

struct LanguageFonts {
    int32_t printFontId = 0;
    int32_t printSize = 12;
    bool printBold = false;
    bool printItalic = false;
    std::vector<FontDefinition> fonts;

    // The "textprint" element and the "fonts" list, indented for the language element.
    std::string Text() const;
};

} // namespace ProjectWriter
