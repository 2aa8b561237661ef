#pragma once
// The project's standard pictures of the message list window's keys (standard pictures 9 to 11:
// confirm a row, confirm all, close), as small drawn pictures of their own.

#include "tools/projectwriter/ProjectFolder.h"

#include <filesystem>

namespace Demo {

// Names the pictures and points the header's standard pictures at them.
void AddMessageKeyPictures(ProjectWriter::ProjectFolder& demo);
// Writes the picture files into the project's picture folder.
void WriteMessageKeyPictures(const std::filesystem::path& project);

} // namespace Demo
