#pragma once
// The image policy's view of the running project: the display size, the project's pictures and
// their file headers, the no-prefetch switch, and the pictures' kit ids through the runner.

#include "screens/ImageCacheSetup.h"

class ProjectRoot;
class RunnerGUIImpl;

ImageCacheProject ImageCacheProjectFromRoot(ProjectRoot& root, RunnerGUIImpl& runner);
