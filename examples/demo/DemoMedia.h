#pragma once
// The demo's "Camera" screen: a webcam on the local test camera that scripts/run-demo.sh starts
// beside the runtime (loopback port kCameraPort), with start, stop and capture buttons, and a
// video player on "appl/vid/demo.mp4" (generated with the project) with play, pause and stop.

#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <filesystem>

namespace Demo {

constexpr uint16_t kCameraScreen = 26;
// The caption of the button that leads to the screen.
constexpr uint32_t kCameraScreenText = 700;
constexpr uint16_t kCameraPort = 18554;

// Call after the other screens and texts: it adds its texts and functions to theirs.
void AddMedia(ProjectWriter::ProjectFolder& demo);
// The pictures the Camera screen's picture control offers ("custom/pictures/" of the project).
void WritePickablePictures(const std::filesystem::path& project);
// The picture the camera shows while it starts or stops.
void WriteCameraBusyPicture(const std::filesystem::path& project);

} // namespace Demo
