#pragma once
// How every list of a folder's files is sorted for the operator (media, pictures, web pages,
// trend archives): the project's two settings, ascending or not, by name or else by time.

class ProjectRoot;

struct FileListOrder {
    bool ascending = true;
    bool byName = true;

    // The project's settings; ascending by name without a project.
    static FileListOrder Of(const ProjectRoot* root);
};
