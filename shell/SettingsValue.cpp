/*
 * Converts list texts of the settings files to number lists and back. ListWords cuts the text at
 * blanks, the two readers pass its words through ParseValue, and FormatList writes a text that
 * ReadU16List reads back unchanged.
 */
#include "shell/SettingsValue.h"

namespace Settings {

std::vector<std::string> ListWords(const std::string& text)
{
    std::vector<std::string> words;
    size_t start = text.find_first_not_of(kBlanks);
    while (start != std::string::npos) {
        // The last word may have no blank after it: end is then npos, which also ends the loop.
        const size_t end = text.find_first_of(kBlanks, start);
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(kBlanks, end);
    }
    return words;
}

std::vector<uint16_t> ReadU16List(const std::string& text)
{
    std::vector<uint16_t> entries;
    for (const std::string& word : ListWords(text)) {
        // "7 65535 65536 3" gives 7 and 65535: 65536 does not fit, and the 3 after it is not
        // reached.
        const auto value = ParseValue<uint16_t>(word);
        if (!value) {
            break;
        }
        entries.push_back(*value);
    }
    return entries;
}

std::vector<uint16_t> ReadBitList(const std::string& text)
{
    std::vector<uint16_t> entries;
    for (const std::string& word : ListWords(text)) {
        const auto value = ParseValue<uint16_t>(word);
        if (!value || *value > 1) {
            break;
        }
        entries.push_back(*value);
    }
    return entries;
}

std::string FormatList(const std::vector<uint16_t>& entries)
{
    std::string text;
    for (uint16_t entry : entries) {
        text += std::to_string(entry) + " ";
    }
    return text;
}

} // namespace Settings
