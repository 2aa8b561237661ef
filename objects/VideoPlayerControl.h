#pragma once
// The video of a screen: a screen object that reserves its rectangle for a video file of the
// project's video folder. When started (its screen changed to it) it lays its video window over
// the rectangle, painted in the record's background colour (nothing decodes video frames), and,
// when the record offers the menu, the video control window over that, which each tap on the video
// window shows or hides. A video file that is missing is reported as not readable and forgotten;
// the window stays. Releasing the player takes the window and the control window away again.
// The help screen builds one for the video of a help entry. GUI thread only.

#include "objects/ScreenObjectBases.h"

#include <cstdint>
#include <string>

class VideoControlWindow;

// The video record: the video number, the background colour (ARGB) and the flags.
struct VideoPlayerRecord {
    // Offer the video control window (the menu).
    static constexpr uint8_t kMenu = 0x04;
    static constexpr uint8_t kStored = 0x08;
    static constexpr uint8_t kPlayMode2 = 0x10;

    uint32_t videoId = 0;
    uint32_t background = 0;
    uint8_t flags = 0;
};

class VideoPlayerControl final : public CompositeScreenObjectBase {
public:
    static constexpr const char* kTooSmall = "Video Coontrol is too small to display the menu!";
    // The video window must be at least this high (pixels) for the menu.
    static constexpr int32_t kMenuMinHeight = 111;

    // area: the control's rectangle in its parent (16.16). folder: the project's video folder
    // (ends with "/"); name: the video's file name in it. start: the window may be made when the
    // control is started.
    VideoPlayerControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area,
                       const VideoPlayerRecord& record, const std::string& folder, const std::string& name, bool start);
    ~VideoPlayerControl() override;
    VideoPlayerControl(const VideoPlayerControl&) = delete;
    VideoPlayerControl& operator=(const VideoPlayerControl&) = delete;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;

    // Makes the window (and the menu) when missing, opens the video and shows the window when it
    // opened and the control is visible.
    void Start();
    // Whether the video can be shown: true without a file; with the window, whether the file
    // exists (a missing one is reported and forgotten); false without a window.
    bool OpenVideo();
    // Hides and destroys the window and the control window.
    void ReleasePlayer();
    // Shows or hides the control window; showing needs a window wider than the control window and
    // at least kMenuMinHeight pixels high, else it is reported.
    void ShowMenu(bool show);

    ScreenObjectCommon& Common() { return m_common; }
    // The video window, or null while released.
    CGUICompositeObject* GetWindow() const { return m_window; }
    // The control window, or null.
    VideoControlWindow* GetMenu() const { return m_menu; }
    const std::string& GetVideoPath() const { return m_path; }
    bool IsOpened() const { return m_opened; }

private:
    // The screen's change starts the control.
    class Member final : public ScreenObjectCommon {
    public:
        Member(VideoPlayerControl& owner, TagBinderAbs* tagBinder);
        void OnScreenChanged() override { m_owner.Start(); }

    private:
        VideoPlayerControl& m_owner;
    };
    class Window;

    void ToggleMenu();

    Member m_common;
    VideoPlayerRecord m_record;
    std::string m_path;
    // Kit children of the control (the menu of the window), deleted by ReleasePlayer.
    CGUICompositeObject* m_window = nullptr;
    VideoControlWindow* m_menu = nullptr;
    bool m_start;
    // The name was not below the folder: the file is not looked for.
    bool m_outsideFolder = false;
    bool m_opened = false;
};
