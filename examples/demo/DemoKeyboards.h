#pragma once
// The demo's keyboards: numeric keyboards for the value fields and a text keyboard with a shift
// key for names and passwords, written as system screens into the folder the language file names
// (German has its own, with umlauts), and the project's keyboard table whose entries the entry
// fields name.

#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Demo {

// Entries of the keyboard table.
constexpr uint16_t kNumericKeyboard = 0;
constexpr uint16_t kTextKeyboard = 1;
// The numeric keyboard without the sign key.
constexpr uint16_t kUnsignedKeyboard = 2;
// The question before an entry that holds data is overwritten: Yes goes on, Cancel leaves it.
constexpr uint16_t kOverwriteDialog = 3;
// The text keyboard for a password: its field shows the text masked.
constexpr uint16_t kPasswordKeyboard = 4;

struct KeyboardParts {
    // The captions of the keys and labels, by text id.
    std::map<uint32_t, std::string> texts;
    // The special functions the keys run, which the operator must be allowed.
    std::vector<uint16_t> functions;
};

// The folder of the German system screens and key texts.
constexpr const char* kGermanSystemFolder = "de_DE";

// Adds the keyboards, the selection-list dialog (printers, files), the overwrite question and the
// keyboard table.
KeyboardParts AddKeyboards(ProjectWriter::ProjectFolder& demo);
// Gives the language its own keyboards: the text keyboard with umlauts, and editing keys wide
// enough for the German captions.
void AddGermanKeyboards(ProjectWriter::ProjectFolder& demo, KeyboardParts& parts, uint32_t language);
// The picture under the selection list's rows, into the project's "appl/bmp/".
void WriteListPicture(const std::filesystem::path& project);
// The numeric keyboard for a tag of the demo PLC: the one without the sign key for an unsigned tag.
uint16_t NumericKeyboardOf(const std::string& tagName);

} // namespace Demo
