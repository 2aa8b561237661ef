#pragma once
// The project's standard pictures of the trend graph's menu keys (standard pictures 14 to 22:
// recording off and on, archive file, clear, oldest, newest, auto-scale, auto-scroll off and on),
// as small drawn pictures of their own.

#include "tools/projectwriter/ProjectFolder.h"

#include <filesystem>

namespace Demo {

// Names the pictures and points the header's standard pictures at them.
void AddGraphKeyPictures(ProjectWriter::ProjectFolder& demo);
// Writes the picture files into the project's picture folder.
void WriteGraphKeyPictures(const std::filesystem::path& project);

} // namespace Demo
