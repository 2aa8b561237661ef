#pragma once
// The demo's keyboards: a numeric keyboard for the value fields and a text keyboard for the batch
// name, written as system screens into the folder the language file names, and the project's
// keyboard table whose entries the entry fields name.

#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Demo {

// Entries of the keyboard table.
constexpr uint16_t kNumericKeyboard = 0;
constexpr uint16_t kTextKeyboard = 1;

struct KeyboardParts {
    // The captions of the keys and labels, by text id.
    std::map<uint32_t, std::string> texts;
    // The special functions the keys run, which the operator must be allowed.
    std::vector<uint16_t> functions;
};

// Adds both keyboards, the selection-list dialog (printers, files) and the keyboard table.
KeyboardParts AddKeyboards(ProjectWriter::ProjectFolder& demo);

} // namespace Demo
