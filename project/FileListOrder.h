#pragma once
// How every list of a folder's files is sorted for the operator: ascending or not, by name or
// else by time. The project has one pair of settings for the media lists (videos, pictures, web
// pages) and another for the trend archive lists.

class ProjectRoot;

struct FileListOrder {
    bool ascending = true;
    bool byName = true;

    // The project's settings of the media lists; ascending by name without a project.
    static FileListOrder Of(const ProjectRoot* root);
    // The project's settings of the trend archive lists; ascending by name without a project.
    static FileListOrder OfArchives(const ProjectRoot* root);
};
