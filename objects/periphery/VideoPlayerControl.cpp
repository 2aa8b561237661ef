/*
 * Plays a video file inside a screen object: it picks the path, drives the decoder, draws the
 * newest frame and reacts to the name and volume values. The member's notifications frame its
 * working life: one restores the saved state and starts, the other saves the state and releases
 * the window. Every way to a video ends in OpenVideo, which alone sets m_opened to true and
 * reports a file that cannot be played. Frames are announced on the decoding thread but taken and
 * drawn on the GUI thread, with m_signal shared between the two.
 */
#include "objects/periphery/VideoPlayerControl.h"

#include "objects/periphery/VideoControlWindow.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Bitmap.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "project/ProjectRoot.h"
#include "rendering/ProjectFileName.h"
#include "shell/ConfigAbs.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagValue.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

constexpr int32_t kVideoControlPx = 0x10000;
// The control window's buttons: stop and the two toggles.
constexpr int kVideoMenuKinds[] = {0, 1, 2};

bool VideoFileExists(const std::string& path)
{
    std::error_code error;
    // This overload reports failure through the error code instead of throwing; a missing path or
    // a directory gives false.
    return std::filesystem::is_regular_file(path, error);
}

// The frame fitted into the area (absolute, 16.16) with its proportions kept, centred.
void DrawVideoFrame(const VideoFrame& frame, const CGUIRect& area)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    eGML_Bitmap* target = gfx != nullptr ? gfx->GetTarget() : nullptr;
    cairo_t* cr = target != nullptr ? target->GetContext() : nullptr;
    if (cr == nullptr || frame.IsEmpty()) {
        return;
    }
    const double width = Fixed16::ToDouble(area.x2 - area.x1);
    const double height = Fixed16::ToDouble(area.y2 - area.y1);
    // The smaller ratio makes both sides fit. A 1920 x 1080 frame in 640 x 480 gets min(0.333,
    // 0.444) = 0.333, is drawn as 640 x 360 and leaves 60 pixels free above and below.
    const double scale = std::min(width / frame.width, height / frame.height);
    if (scale <= 0.0) {
        return;
    }
    // Cairo only reads the pixels while painting.
    auto* pixels = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(frame.pixels.data()));
    // The surface borrows the frame's pixels, so the frame must stay unchanged until the surface
    // is destroyed. RGB24 ignores the top byte, and the row stride is 4 bytes per pixel because
    // the rows are stored without gaps.
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, frame.width, frame.height, frame.width * 4);
    cairo_save(cr);
    // The move comes before the scaling, so the offset counts in pixels of the target and not in
    // scaled frame pixels.
    cairo_translate(cr, Fixed16::ToDouble(area.x1) + (width - frame.width * scale) / 2.0,
                    Fixed16::ToDouble(area.y1) + (height - frame.height * scale) / 2.0);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, source, 0, 0);
    // The filter belongs to the pattern that the line above has just created, so it cannot be set
    // earlier.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_rectangle(cr, 0, 0, frame.width, frame.height);
    cairo_fill(cr);
    // Also drops the context's hold on the source, so that the destroy below really frees the
    // surface.
    cairo_restore(cr);
    cairo_surface_destroy(source);
}

} // namespace

// The video's surface: painted in the background colour; a tap shows or hides the menu.
class VideoPlayerControl::Window final : public CGUICompositeObject {
public:
    // Covers the whole control and stays invisible until Start has opened its video. The colour's
    // own alpha is replaced by full opacity: 0x00102030 becomes 0xFF102030.
    Window(VideoPlayerControl& owner, uint32_t colour)
        : CGUICompositeObject(&owner, 0, 0, owner.GetWidth(), owner.GetHeight()), m_owner(owner),
          m_colour(0xFF000000u | (colour & 0x00FFFFFFu))
    {
        SetInvisible(true);
    }

    bool DoDraw() override
    {
        const CGUIRect area = GetAbsRect();
        KitCanvas().FillRect(area.x1, area.y1, area.x2, area.y2, m_colour);
        // Drawn over the fill, so the background stays visible where the frame does not reach, and
        // everywhere while there is no frame.
        DrawVideoFrame(m_owner.GetShownFrame(), area);
        return true;
    }
    bool OnButtonDown(int32_t, int32_t) override { return true; }
    // One touch ends in exactly one of the two.
    bool DoClick(int32_t, int32_t) override
    {
        m_owner.ToggleMenu();
        return true;
    }
    bool OnButtonUp(int32_t, int32_t) override
    {
        m_owner.ToggleMenu();
        return true;
    }

private:
    VideoPlayerControl& m_owner;
    uint32_t m_colour;
};

VideoPlayerControl::Member::Member(VideoPlayerControl& owner, TagBinderAbs* tagBinder)
    : ScreenObjectCommon(&owner, tagBinder, false, false, false), m_owner(owner)
{
}

// Sorts a change by comparing data objects: the name loads another video, the volume goes to the
// decoder. The base class gets every change as well.
void VideoPlayerControl::Member::Refresh(DataModel::DataAbs* changed)
{
    const TagValue* name = m_owner.m_videoName ? m_owner.m_videoName->GetValue() : nullptr;
    if (name != nullptr && name->GetData() == changed) {
        m_owner.OnNameChanged();
    }
    if (m_owner.m_volumeValue != nullptr && m_owner.m_volumeValue->GetData() == changed) {
        m_owner.OnVolumeChanged();
    }
    ScreenObjectCommon::Refresh(changed);
}

void VideoPlayerControl::Member::NotifyItemsA()
{
    ScreenObjectCommon::NotifyItemsA();
    // The state has to be restored before Start, which opens whatever m_path holds by then.
    m_owner.RestoreState();
    m_owner.Start();
}

void VideoPlayerControl::Member::NotifyItemsC()
{
    ScreenObjectCommon::NotifyItemsC();
    // SaveState has to come first: it looks at m_window, which ReleasePlayer clears, and at
    // m_playMode, which ReleasePlayer may reset.
    m_owner.SaveState();
    m_owner.ReleasePlayer();
}

VideoPlayerControl::VideoPlayerControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area,
                                       const VideoPlayerRecord& record, const std::string& folder, const std::string& name,
                                       bool start, const VideoDecoderMaker& decoders, ProjectRoot* root)
    : CompositeScreenObjectBase(parent, area), m_common(*this, tagBinder), m_record(record), m_root(root),
      m_defaultFolder(folder), m_defaultName(name),
      m_playMode((record.flags & VideoPlayerRecord::kPlayMode2) != 0 ? 2 : 1), m_start(start),
      m_selectionFolder(folder), m_signal(std::make_shared<FrameSignal>())
{
    // Touches reach the video window; the rest of the area passes them on.
    NotHitTestable = 1;
    // A name that would leave the video folder is never looked at: it counts as missing.
    m_path = folder + name;
    m_outsideFolder = !Rnd::IsNameBelowFolder(name);
    if (m_root != nullptr) {
        m_config = m_root->GetConfiguration();
        // Stays null when the project has no such system value; every use of the volume value
        // tests for that.
        m_volumeValue = m_root->HasSystemValue(kVolumeValue) ? m_root->GetSystemValue(kVolumeValue) : nullptr;
    }
    // The volume kept from the last run is the value's start.
    if (m_config != nullptr) {
        m_volume = std::clamp(m_config->GetAudioVolume(), 0, 100);
        if (m_volumeValue != nullptr) {
            m_volumeValue->SetFromInt32(m_config->GetAudioVolume());
        }
    }
    m_videoName = std::make_unique<DisplayableValue>(CreateLocalStringValue(255, DataModel::StrEncoding::Utf8), false, 0);
    // From here on a change of the name reaches Refresh and, through it, OnNameChanged.
    m_common.BindTagRef(m_videoName.get());
    if (m_volumeValue != nullptr) {
        m_common.BindTag(m_volumeValue);
    }
    // Comes last because the new decoder is given m_volume, which is settled above.
    MakeDecoder(decoders);
}

void VideoPlayerControl::OnVolumeChanged()
{
    const int32_t value = m_volumeValue->AsInt32();
    if (m_config != nullptr) {
        // The configuration gets the value as it came, while ApplyVolume limits what is played:
        // 130 is stored as 130 but played at 100.
        m_config->SetAudioVolume(value);
    }
    ApplyVolume(value);
}

void VideoPlayerControl::ApplyVolume(int32_t percent)
{
    // Beyond the ends the value plays as silent or as decoded.
    m_volume = static_cast<int>(std::clamp<int32_t>(percent, 0, 100));
    if (m_decoder) {
        m_decoder->SetVolume(m_volume);
    }
}

void VideoPlayerControl::SaveState()
{
    if (m_root == nullptr) {
        return;
    }
    // A path that was refused is not remembered: the record's video comes back instead.
    const std::string path = m_outsideFolder ? std::string() : m_path;
    const bool attached = m_window != nullptr;
    // While the window exists, position and play mode are saved as 0; only without it are the
    // members' own values kept.
    m_root->SaveVideoState(static_cast<uint32_t>(GetObjectId()), m_selectionFolder, path, attached ? 0 : m_position,
                           attached ? 0 : m_playMode);
}

void VideoPlayerControl::RestoreState()
{
    std::string folder;
    std::string path;
    int32_t position = 0;
    int32_t mode = 0;
    if (m_root != nullptr && m_root->LoadVideoState(static_cast<uint32_t>(GetObjectId()), folder, path, position, mode)) {
        m_selectionFolder = folder;
        m_path = path;
        m_position = position;
        m_playMode = mode;
        // SaveState stores a refused path as an empty one, so a path that comes back here was not
        // refused.
        m_outsideFolder = false;
    }
    // An empty path, whether never saved, refused or cleared by a failed OpenVideo, brings back
    // the default video. Its name is checked again, since m_outsideFolder may describe another
    // one.
    if (m_path.empty() || m_root == nullptr) {
        m_selectionFolder = m_defaultFolder;
        m_path = m_defaultFolder + m_defaultName;
        m_outsideFolder = !Rnd::IsNameBelowFolder(m_defaultName);
    }
}

void VideoPlayerControl::MakeDecoder(const VideoDecoderMaker& decoders)
{
    if (!decoders) {
        return;
    }
    m_decoder = decoders();
    if (!m_decoder) {
        return;
    }
    m_decoder->SetVolume(m_volume);
    // Runs on the decoding thread: only a post, and only one at a time.
    m_decoder->SetFrameReady([this, signal = m_signal] {
        // If a post is already waiting, this frame needs none of its own: TakeFrame fetches the
        // newest frame anyway.
        if (signal->posted.exchange(true)) {
            return;
        }
        GuiCallQueue::Instance().Post([this, signal] {
            // Cleared before the frame is taken, so that a frame arriving during ShowNewFrame
            // posts again and is not missed.
            signal->posted.store(false);
            // The lambda holds its own share of the signal, which therefore outlives the control;
            // this may be used only after alive has been found true.
            if (signal->alive) {
                ShowNewFrame();
            }
        });
    });
}

void VideoPlayerControl::ShowNewFrame()
{
    if (m_decoder && m_decoder->TakeFrame(m_frame) && m_window != nullptr) {
        m_window->Invalidate();
    }
}

VideoPlayerControl::~VideoPlayerControl()
{
    // Calls still waiting in the GUI queue find this false and leave the deleted control alone.
    m_signal->alive = false;
    // The decoder goes while the other members still exist, because its callback holds a pointer
    // to this control.
    m_decoder.reset();
    m_common.UnbindTagRef(m_videoName.get());
    if (m_volumeValue != nullptr) {
        m_common.UnbindTag(m_volumeValue);
    }
    // The window and the menu are kit children; they go with the composite.
    m_window = nullptr;
    m_menu = nullptr;
    DeleteAllObjects();
}

bool VideoPlayerControl::DoDraw()
{
    const CGUIRect area = GetAbsRect();
    KitCanvas().FillRect(area.x1, area.y1, area.x2, area.y2, m_record.background);
    return true;
}

void VideoPlayerControl::Start()
{
    // Each ReleasePlayer adds one and each Start takes one away; only a Start that finds 0 or 1
    // goes on. After two releases the first Start finds 2 and returns, and the second finds 1 and
    // starts.
    const int32_t count = m_detachCount;
    if (m_detachCount > 0) {
        --m_detachCount;
    }
    if (count > 1) {
        return;
    }
    // Without m_start there is no window, and OpenVideo then returns false for any path that is
    // not empty.
    if (m_start && m_window == nullptr) {
        m_window = new Window(*this, m_record.background);
    }
    if (m_start && (m_record.flags & VideoPlayerRecord::kMenu) != 0 && m_menu == nullptr && m_window != nullptr) {
        m_menu = new VideoControlWindow(m_window, this, static_cast<uint16_t>(std::size(kVideoMenuKinds)));
        for (const int kind : kVideoMenuKinds) {
            m_menu->AddButton(kind);
        }
    }
    // If opening fails, a new window stays invisible and the control's own background is seen
    // instead.
    if (OpenVideo() && !Invisible && m_window != nullptr) {
        m_window->SetInvisible(false);
        Invalidate();
    }
}

bool VideoPlayerControl::OpenVideo()
{
    m_opened = false;
    m_paused = false;
    // No path is not an error: nothing is reported, and Start shows the window without a video.
    if (m_path.empty()) {
        return true;
    }
    if (m_window == nullptr) {
        return false;
    }
    // The folder test comes first, so a refused name never reaches the file system. Without a
    // decoder an existing file counts as opened, but nothing is played.
    if (!m_outsideFolder && VideoFileExists(m_path) && (!m_decoder || m_decoder->Open(m_path))) {
        m_opened = true;
        // Open has already decoded the first frame; taking it here shows it before playing begins.
        ShowNewFrame();
        Play();
        return true;
    }
    SystemMessage::PostFileNotReadable(m_path, SystemMessage::Action::None);
    // With the path cleared, the next SaveState stores none and RestoreState goes back to the
    // default video.
    m_path.clear();
    return false;
}

bool VideoPlayerControl::LoadVideo(const std::string& path)
{
    if (m_decoder) {
        m_decoder->Stop();
    }
    m_path = path;
    // May still be set from a refused name, in which case OpenVideo would turn down this path too.
    m_outsideFolder = false;
    m_position = 0;
    return OpenVideo();
}

void VideoPlayerControl::SetSelectionFolder(const std::string& folder)
{
    m_selectionFolder = folder;
    // OnNameChanged joins folder and name directly, so the folder has to end in a separator:
    // "clips" becomes "clips/".
    if (m_selectionFolder.empty() || (m_selectionFolder.back() != '/' && m_selectionFolder.back() != '\\')) {
        m_selectionFolder += "/";
    }
}

DisplayableValue& VideoPlayerControl::GetVideoNameValue()
{
    // Emptying it must not load anything; the name chosen next does.
    m_common.UnbindTagRef(m_videoName.get());
    m_videoName->SetFromText("");
    m_common.BindTagRef(m_videoName.get());
    return *m_videoName;
}

void VideoPlayerControl::OnNameChanged()
{
    const std::string name = m_videoName->GetText();
    // An empty name leaves the present video playing.
    if (name.empty()) {
        return;
    }
    // The list offers names of the folder; one that leads out of it is not looked at.
    if (m_decoder) {
        m_decoder->Stop();
    }
    m_path = m_selectionFolder + name;
    // Checks the name alone, before it is joined, because the folder part is taken as given.
    m_outsideFolder = !Rnd::IsNameBelowFolder(name);
    m_position = 0;
    OpenVideo();
}

void VideoPlayerControl::Play()
{
    m_paused = false;
    if (m_decoder && m_opened) {
        m_decoder->Play();
    }
}

void VideoPlayerControl::Pause()
{
    if (m_decoder) {
        // Has to be asked before the decoder is paused. A second Pause keeps the flag, and pausing
        // a stopped video leaves it false, so PauseOrResume does not start that video.
        m_paused = m_paused || m_decoder->IsPlaying();
        m_decoder->Pause();
    }
}

void VideoPlayerControl::PauseOrResume()
{
    if (IsPlaying()) {
        Pause();
    } else if (m_paused) {
        Play();
    }
}

void VideoPlayerControl::StopVideo()
{
    m_paused = false;
    if (m_decoder) {
        m_decoder->Stop();
    }
}

bool VideoPlayerControl::IsPlaying() const { return m_decoder && m_decoder->IsPlaying(); }

void VideoPlayerControl::OnVideoCommand(uint32_t commandId)
{
    if (commandId == VideoControlWindow::kCommandStop) {
        StopVideo();
    } else if (commandId == VideoControlWindow::kCommandToggle1) {
        // Unlike PauseOrResume, this also starts a video that was stopped, not only one that was
        // paused.
        if (IsPlaying()) {
            Pause();
        } else {
            Play();
        }
    }
}

void VideoPlayerControl::ReleasePlayer()
{
    // Counted even when there is no window, so that releases and starts stay paired.
    ++m_detachCount;
    if (m_window == nullptr) {
        return;
    }
    if (m_decoder) {
        m_decoder->Stop();
    }
    if (m_opened) {
        m_playMode = 0;
    }
    // Both pointers are cleared before the delete, so that nothing running meanwhile can reach the
    // window or the menu through them.
    CGUICompositeObject* window = std::exchange(m_window, nullptr);
    m_menu = nullptr;
    // Deleting a kit child takes it (and the menu in it) out of the control.
    delete window;
    m_opened = false;
    Invalidate();
}

void VideoPlayerControl::ToggleMenu()
{
    // Without a menu this asks for hiding, and ShowMenu returns at once.
    ShowMenu(m_menu != nullptr && !m_menu->IsShown());
}

void VideoPlayerControl::ShowMenu(bool show)
{
    if (m_menu == nullptr || m_window == nullptr) {
        return;
    }
    if (!show) {
        m_menu->Show(false, false);
        return;
    }
    // The menu has to be narrower than the video, not just as wide: with three buttons it takes
    // 220 pixels, so a video area of exactly 220 gets the error message instead.
    if (m_menu->GetWidth() < m_window->GetWidth() && m_window->GetHeight() >= kMenuMinHeight * kVideoControlPx) {
        // Shown unpinned, so it hides by itself when it is not touched.
        m_menu->Show(true, false);
    } else {
        SystemMessage::PostError(kTooSmall, SystemMessage::Action::None);
    }
}
