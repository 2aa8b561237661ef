#pragma once
// The programs, the files their arguments name and the libraries the project names on its
// buttons and in its scripts ("Execute external" and the library call with constant texts) are
// the runtime's own from the project's load, whether or not they exist yet: no name from outside
// replaces, removes or plants one before its first start.

class ProjectRoot;

void KeepProgramsTheProjectNames(const ProjectRoot& root);
