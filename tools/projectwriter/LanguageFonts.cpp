/*
 * Builds the font part of a language file as XML text, with one element for the print font and a
 * list of font families in vector order. Font names and file names pass through the escaping
 * helper because they sit inside quoted attributes.
 */
#include "tools/projectwriter/LanguageFonts.h"

namespace ProjectWriter {

namespace {

std::string Flag(bool on)
{
    return on ? "1" : "0";
}

// Works in a single pass over the input, so the ampersand that starts an inserted entity is not
// escaped again.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string LanguageFonts::Text() const
{
    std::string text = "  <textprint fontid=\"" + std::to_string(printFontId) + "\" size=\"" + std::to_string(printSize) +
                       "\" bold=\"" + Flag(printBold) + "\" italic=\"" + Flag(printItalic) + "\"/>\n  <fonts>\n";
    for (const FontDefinition& font : fonts) {
        text += "    <font id=\"" + std::to_string(font.id) + "\" fontname=\"" + Escaped(font.faceName) +
                "\" filename=\"" + Escaped(font.fileName) + "\" fontsizefactor=\"" + std::to_string(font.sizeFactor) +
                "\" regular=\"" + Flag(font.regular) + "\" bold=\"" + Flag(font.bold) + "\" italic=\"" +
                Flag(font.italic) + "\"/>\n";
    }
    return text + "  </fonts>\n";
}

} // namespace ProjectWriter
