#pragma once
// The demo projects' fonts: one family in the language file's fonts section, so that every text
// is drawn at the size its style gives (titles 24, sub-titles 20, labels, keys and values 16)
// instead of the one built-in size, and the font file beside the project.

#include "tools/projectwriter/ProjectFolder.h"

#include <filesystem>

namespace Demo {

// Names the family (font index 0) in the project's language files.
void AddDemoFonts(ProjectWriter::ProjectFolder& project);
// Copies the font file into the written project's font folder; throws when it cannot.
void CopyDemoFonts(const std::filesystem::path& projectFolder);

} // namespace Demo
