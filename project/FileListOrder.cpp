/*
 * Turns the project root's sort flags into a list order: flag A sets ascending, flag B by name,
 * nonzero meaning true.
 */
#include "project/FileListOrder.h"

#include "project/ProjectRoot.h"

FileListOrder FileListOrder::Of(const ProjectRoot* root)
{
    if (root == nullptr) {
        return {};
    }
    return {root->GetFileSelectionFlagA() != 0, root->GetFileSelectionFlagB() != 0};
}

FileListOrder FileListOrder::OfArchives(const ProjectRoot* root)
{
    if (root == nullptr) {
        return {};
    }
    return {root->GetArchiveListFlagA() != 0, root->GetArchiveListFlagB() != 0};
}
