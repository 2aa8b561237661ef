#pragma once
// The webcam and video player functions: they find the control by its object id (argument 1)
// on the current screen and operate it; a missing control is reported.

#include "specialfunctions/FunctionCall.h"
#include "project/FileListOrder.h"

#include <cstdint>
#include <string>

class ProjectRoot;

namespace SF {

using ::FileListOrder;


class ScreenOperations;

// The name a media function takes from argument 2: its text, or, for the id `tagId` (the second
// of a pair), the text of its tag after one synchronous read from the tag's PLC.
std::string TextOrReadTagText(const Call& call, std::uint16_t tagId);

// A device path ("\\USBStorage\\videos", or a project's "<CUSTOM>" name once resolved) as the
// runtime opens it; a plain path stays as it is.
std::string RuntimePathOf(const std::string& name);

// 0x1300 starts, 0x1301 stops the webcam.
class WebcamStartStop {
public:
    explicit WebcamStartStop(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x1302: saves the webcam's picture to the path that argument 2's text names; 0x1303: to the
// path that the text of argument 2's tag names.
class WebcamCaptureImage {
public:
    explicit WebcamCaptureImage(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x1304/0x1305: saves the webcam's picture under a name the operator types on keyboard 65200,
// in the folder that argument 2 (its text, or its tag's text) names.
class WebcamCaptureAsImage {
public:
    explicit WebcamCaptureAsImage(ScreenOperations* screens, ProjectRoot* root = nullptr)
        : m_screens(screens), m_root(root)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
    ProjectRoot* m_root;
};

// 0x1400-0x1402: play, stop and pause of the video player; they answer whether it exists.
class VideoPlayerStartStopPause {
public:
    explicit VideoPlayerStartStopPause(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x1403/0x1404: loads the video that argument 2 (its text, or its tag's text) names into the
// player, unless it is playing (then 0).
class VideoPlayerLoadVideo {
public:
    explicit VideoPlayerLoadVideo(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x1405/0x1406: the operator chooses a video ("*.mp4") of the folder that argument 2 names; the
// player loads the one chosen.
class VideoPlayerSelectVideo {
public:
    explicit VideoPlayerSelectVideo(ScreenOperations* screens, FileListOrder order = {}) : m_screens(screens), m_order(order) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
    FileListOrder m_order;
};

// 0x1502/0x1503: the operator chooses a picture ("*.bmp;*.jpg;*.png") of the folder that argument 2
// names (resolved); the image control shows the one chosen.
class SelectImage {
public:
    explicit SelectImage(ScreenOperations* screens, FileListOrder order = {}) : m_screens(screens), m_order(order) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
    FileListOrder m_order;
};

// 0x1700-0x1703: the HTML viewer's page and file list; they answer whether the viewer exists
// (0x1702/0x1703 then offer the "*.htm;*.html" files of argument 2's folder).
class HtmlViewerFunction {
public:
    explicit HtmlViewerFunction(ScreenOperations* screens, FileListOrder order = {}) : m_screens(screens), m_order(order) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
    FileListOrder m_order;
};

} // namespace SF
