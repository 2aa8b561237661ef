#pragma once
// The video of a screen: a screen object that reserves its rectangle for a video file of the
// project's video folder. When started (its screen changed to it) it lays its video window over
// the rectangle, painted in the record's background colour with the decoder's newest frame fitted
// into it, and, when the record offers the menu, the video control window over that, which each
// tap on the video window shows or hides. A video file that is missing or cannot be decoded is
// reported as not readable and forgotten; the window stays. Releasing the player takes the window
// and the control window away again and stops the decoder. The help screen builds one for the
// video of a help entry. GUI thread only.

#include "objects/core/ScreenObjectBases.h"
#include "objects/periphery/VideoControlWindow.h"
#include "objects/periphery/VideoDecoderAbs.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class DisplayableValue;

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

class VideoPlayerControl final : public CompositeScreenObjectBase, public VideoCommandSinkAbs {
public:
    static constexpr const char* kTooSmall = "Video Coontrol is too small to display the menu!";
    // The video window must be at least this high (pixels) for the menu.
    static constexpr int32_t kMenuMinHeight = 111;

    // area: the control's rectangle in its parent (16.16). folder: the project's video folder
    // (ends with "/"); name: the video's file name in it. start: the window may be made when the
    // control is started. decoders: makes the player's decoder (none: nothing is decoded).
    VideoPlayerControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area,
                       const VideoPlayerRecord& record, const std::string& folder, const std::string& name, bool start,
                       const VideoDecoderMaker& decoders = {});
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
    // exists and, with a decoder, opens as a video (a missing or unreadable one is reported and
    // forgotten); false without a window. An opened video starts playing.
    bool OpenVideo();
    // The file (a path) becomes the video and is opened.
    bool LoadVideo(const std::string& path);
    // The folder of the file selection list; the name chosen there is looked for in it.
    void SetSelectionFolder(const std::string& folder);
    const std::string& GetSelectionFolder() const { return m_selectionFolder; }
    // Emptied and returned for the file selection list, which writes the chosen name into it.
    DisplayableValue& GetVideoNameValue();

    // Playing through the decoder; without one, or without an opened video, they do nothing.
    void Play();
    void Pause();
    void StopVideo();
    bool IsPlaying() const;
    // The menu's commands: stop, play or pause.
    void OnVideoCommand(uint32_t commandId) override;
    // The newest frame taken from the decoder (empty before the first).
    const VideoFrame& GetShownFrame() const { return m_frame; }
    // GUI thread: takes a waiting frame and repaints the window (run for each decoded frame).
    void ShowNewFrame();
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
        // A screen's player starts when the screen is shown and lets its video go when it is left.
        void OnScreenActivating() override { m_owner.Start(); }
        void NotifyItemsC() override;
        void Refresh(DataModel::DataAbs* changed) override;

    private:
        VideoPlayerControl& m_owner;
    };
    class Window;

    // Shared with the decoding thread's posts: whether the control still lives, and whether a
    // repaint is already on its way (one at a time, however fast frames come).
    struct FrameSignal {
        bool alive = true;
        std::atomic<bool> posted{false};
    };

    void ToggleMenu();
    void MakeDecoder(const VideoDecoderMaker& decoders);
    void OnNameChanged();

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
    std::string m_selectionFolder;
    std::unique_ptr<DisplayableValue> m_videoName;
    std::shared_ptr<FrameSignal> m_signal;
    VideoFrame m_frame;
    // Declared last: destroyed (its thread joined) first.
    std::unique_ptr<VideoDecoderAbs> m_decoder;
};
