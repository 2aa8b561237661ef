#include "objects/VideoPlayerControl.h"

#include "objects/ObjectCanvas.h"
#include "objects/VideoControlWindow.h"
#include "rendering/ProjectFileName.h"
#include "utility/SystemMessagePosters.h"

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
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

// The video's surface: painted in the background colour; a tap shows or hides the menu.
class VideoPlayerControl::Window final : public CGUICompositeObject {
public:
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

VideoPlayerControl::VideoPlayerControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& area,
                                       const VideoPlayerRecord& record, const std::string& folder, const std::string& name,
                                       bool start)
    : CompositeScreenObjectBase(parent, area), m_common(*this, tagBinder), m_record(record), m_start(start)
{
    // Touches reach the video window; the rest of the area passes them on.
    NotHitTestable = 1;
    // A name that would leave the video folder is never looked at: it counts as missing.
    m_path = folder + name;
    m_outsideFolder = !Rnd::IsNameBelowFolder(name);
}

VideoPlayerControl::~VideoPlayerControl()
{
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
    if (m_start && m_window == nullptr) {
        m_window = new Window(*this, m_record.background);
    }
    if (m_start && (m_record.flags & VideoPlayerRecord::kMenu) != 0 && m_menu == nullptr && m_window != nullptr) {
        m_menu = new VideoControlWindow(m_window, nullptr, static_cast<uint16_t>(std::size(kVideoMenuKinds)));
        for (const int kind : kVideoMenuKinds) {
            m_menu->AddButton(kind);
        }
    }
    if (OpenVideo() && !Invisible && m_window != nullptr) {
        m_window->SetInvisible(false);
        Invalidate();
    }
}

bool VideoPlayerControl::OpenVideo()
{
    m_opened = false;
    if (m_path.empty()) {
        return true;
    }
    if (m_window == nullptr) {
        return false;
    }
    if (!m_outsideFolder && VideoFileExists(m_path)) {
        m_opened = true;
        return true;
    }
    SystemMessage::PostFileNotReadable(m_path, SystemMessage::Action::None);
    m_path.clear();
    return false;
}

void VideoPlayerControl::ReleasePlayer()
{
    if (m_window == nullptr) {
        return;
    }
    CGUICompositeObject* window = std::exchange(m_window, nullptr);
    m_menu = nullptr;
    // Deleting a kit child takes it (and the menu in it) out of the control.
    delete window;
    m_opened = false;
    Invalidate();
}

void VideoPlayerControl::ToggleMenu()
{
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
    if (m_menu->GetWidth() < m_window->GetWidth() && m_window->GetHeight() >= kMenuMinHeight * kVideoControlPx) {
        m_menu->Show(true, false);
    } else {
        SystemMessage::PostError(kTooSmall, SystemMessage::Action::None);
    }
}
