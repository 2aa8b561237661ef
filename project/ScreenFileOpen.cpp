/*
 * Opens a screen file by its plain path without a project root, and beneath the root's
 * visualization folder with one.
 */
#include "project/ScreenFileOpen.h"

#include "project/ProjectRoot.h"
#include "shell/ProjectStream.h"
#include "utility/FileBelowFolder.h"

bool OpenScreenFile(const ProjectRoot* root, const std::string& path, ProjectStream& stream)
{
    if (root == nullptr) {
        return stream.Open(path);
    }
    return stream.Open(KTN::Utility::OpenFileBelowFolder(root->GetVisualizationDirectory(), path), path);
}
