#pragma once
// The video of a screen: a screen object that reserves its rectangle for a video file of the
// project's video folder. When started (its screen changed to it) it lays its video window over
// the rectangle, painted in the record's background colour with the decoder's newest frame fitted
// into it, and, when the record offers the menu, the video control window over that, which each
// tap on the video window shows or hides. A video file that is missing or cannot be decoded is
// reported as not readable and forgotten; the window stays. Releasing the player takes the window
// and the control window away again and stops the decoder. The help screen builds one for the
// video of a help entry. GUI thread only.
//
// The player is made detached (count 1); starting it attaches it only when the count was 1 or 0,
// and each release counts one up again, so a player released twice needs two starts. Leaving the
// screen saves its selection folder, video and play mode in the project root under its object id
// (the position and the mode as 0 once it was attached); showing the screen again restores them,
// so that a video chosen on a screen is still there when the operator comes back. With a project
// root the sound follows system value 141 (the volume in percent; set from the runtime state's
// "General.AudioVolume" when the player is made, and each change of the value is stored there
// again, so it survives a restart).

#include "objects/core/ScreenObjectBases.h"
#include "objects/periphery/VideoControlWindow.h"
#include "objects/periphery/VideoDecoderAbs.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class ConfigAbs;
class DisplayableValue;
class ProjectRoot;
class TagValue;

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

    // The system value of the sound's volume.
    static constexpr uint32_t kVolumeValue = 141;

    // area: the control's rectangle in its parent (16.16). folder: the project's video folder
    // (ends with "/"); name: the video's file name in it. start: the window may be made when the
    // control is started. decoders: makes the player's decoder (none: nothing is decoded). root:
    // the project root that keeps the saved states, the volume value and the configuration; null:
    // nothing is saved and the sound plays at full volume.
    VideoPlayerControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area,
                       const VideoPlayerRecord& record, const std::string& folder, const std::string& name, bool start,
                       const VideoDecoderMaker& decoders = {}, ProjectRoot* root = nullptr);
    ~VideoPlayerControl() override;
    VideoPlayerControl(const VideoPlayerControl&) = delete;
    VideoPlayerControl& operator=(const VideoPlayerControl&) = delete;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;

    // Attaches the player when its detach count was 1 or 0: makes the window (and the menu) when
    // missing, opens the video and shows the window when it opened and the control is visible.
    void Start();
    // Whether the player is attached (its detach count is 0): only then may a video be loaded.
    bool IsAttached() const { return m_detachCount == 0; }
    int32_t GetDetachCount() const { return m_detachCount; }
    // Stores the selection folder, the video, the position and the play mode in the project root.
    void SaveState();
    // Takes them back from the project root; without a saved video, the record's video.
    void RestoreState();
    int32_t GetPlayMode() const { return m_playMode; }
    // The volume the sound plays at (percent, 0-100).
    int GetVolume() const { return m_volume; }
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
    // The Pause key: pauses a playing video and goes on with a paused one where it stood; a
    // stopped or ended video stays as it is.
    void PauseOrResume();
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
        // The help screen's video starts with the help screen.
        void OnScreenChanged() override { m_owner.Start(); }
        // A screen's player takes its saved state back and starts when the screen is shown, and
        // saves it and lets its video go when the screen is left.
        void NotifyItemsA() override;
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
    void OnVolumeChanged();
    void ApplyVolume(int32_t percent);

    Member m_common;
    VideoPlayerRecord m_record;
    ProjectRoot* m_root;
    // The record's video: what a screen shows when nothing was saved for the player.
    std::string m_defaultFolder;
    std::string m_defaultName;
    std::string m_path;
    int32_t m_position = 0;
    int32_t m_playMode;
    int32_t m_detachCount = 1;
    // System value 141, borrowed from the project root, and where its changes are kept.
    TagValue* m_volumeValue = nullptr;
    ConfigAbs* m_config = nullptr;
    int m_volume = 100;
    // Kit children of the control (the menu of the window), deleted by ReleasePlayer.
    CGUICompositeObject* m_window = nullptr;
    VideoControlWindow* m_menu = nullptr;
    bool m_start;
    // The name was not below the folder: the file is not looked for.
    bool m_outsideFolder = false;
    bool m_opened = false;
    // Paused by the operator, not stopped or ended.
    bool m_paused = false;
    std::string m_selectionFolder;
    std::unique_ptr<DisplayableValue> m_videoName;
    std::shared_ptr<FrameSignal> m_signal;
    VideoFrame m_frame;
    // Declared last: destroyed (its thread joined) first.
    std::unique_ptr<VideoDecoderAbs> m_decoder;
};
