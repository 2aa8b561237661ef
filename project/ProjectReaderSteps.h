#pragma once
// The steps that the application's project read runs around the reading of the project file,
// after the header readers, in this order: the display size to the touch service, the graph
// blocks' continuous saving, the persisted runtime state to the internal tags and state values,
// the project file's date and the size of the application folder.

#include <string>

class ProjectRoot;

namespace ProjectReaderSteps {

void ApplyTouchSettings(ProjectRoot& root);
void StartGraphBlocks(ProjectRoot& root);
void ApplyProjectServiceSettings(ProjectRoot& root);
void SetProjectFileDate(ProjectRoot& root);
void ScanApplicationFiles(ProjectRoot& root);

} // namespace ProjectReaderSteps
