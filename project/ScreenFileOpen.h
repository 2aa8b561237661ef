#pragma once
// Where the screen loaders read a screen, pop-up, help or keyboard file from.

#include <string>

class ProjectRoot;
class ProjectStream;

// Reads the file into the stream. With a project root the name must stay in the root's
// visualization folder: the file is opened beneath that folder, so that a name or a link leading
// out of it is refused at the opening itself. False, with nothing read, otherwise.
bool OpenScreenFile(const ProjectRoot* root, const std::string& path, ProjectStream& stream);
