/*
 * Steps through the frames of an animation on a timer that is set anew for each frame. Loading the
 * animation fills two parallel lists, frame images and their times, but the images are requested
 * only by the first Draw, which also starts the timer if playing is allowed. A tick moves to the
 * next frame, has the owner redrawn and restarts the timer. Page changes and the run tag meet in
 * SetPlaying. ReleaseImages goes back to the unloaded state, from which the next Draw begins
 * again.
 */
#include "objects/pictures/ImagePlayer.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenServices.h"
#include "objects/core/TagBinderAbs.h"
#include "objects/pictures/PictureImages.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIObject.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>

ImagePlayer::ImagePlayer(ScreenObjectCommon* owner, FrameStylePainter* frame, const PictureStyle& style,
                         PictureImagesAbs& images, ConfigAbs* context)
    : PictureElement(owner, style, frame, kImagePlayerKind, images, context)
{
    LoadAnimation();
}

ImagePlayer::~ImagePlayer()
{
    StopAnimationTimer();
    const ScreenObjectCommon* owner = GetOwner();
    // Removed first, so that no tag change reaches a destroyed player.
    if (m_runTag != nullptr && owner != nullptr && owner->GetTagBinder() != nullptr) {
        owner->GetTagBinder()->RemoveTagObserver(m_runTag, this);
    }
    ReleaseImages();
}

void ImagePlayer::LoadAnimation()
{
    // Has to come before the lists are cleared, because it frees the images listed in them.
    ReleaseImages();
    m_images.clear();
    m_durations.clear();
    const std::optional<AnimationFrames> frames = Images().FindAnimation(Style().image);
    if (!frames) {
        SystemMessage::PostErrorWithCode("Animation not found. ID:", static_cast<uint32_t>(Style().image),
                                         SystemMessage::Action::None);
        return;
    }
    // The shorter list decides: 5 images with 4 times give 4 frames. A time of 20 ms is raised to
    // 50.
    const std::size_t count = std::min(frames->images.size(), frames->durationsMs.size());
    for (std::size_t i = 0; i < count; ++i) {
        m_images.push_back(frames->images[i]);
        m_durations.push_back(std::max(frames->durationsMs[i], kShortestFrameMs));
    }
    m_period = m_durations.empty() ? 0 : m_durations.front();
    const ScreenObjectCommon* owner = GetOwner();
    // A run tag of -1 means none, and the player then depends on its page alone.
    if (Style().runTag != -1 && owner != nullptr) {
        m_runTag = TagRegistry::Instance().Find(static_cast<uint32_t>(Style().runTag));
        if (m_runTag != nullptr && owner->GetTagBinder() != nullptr) {
            owner->GetTagBinder()->AddTagObserver(m_runTag, this);
        }
    }
}

bool ImagePlayer::LoadImages()
{
    if (m_images.empty()) {
        return false;
    }
    // ReleaseImages frees once for each request made here, with m_loaded keeping the two in
    // balance. An image used by two frames is requested twice and freed twice.
    for (int32_t image : m_images) {
        Images().RequestImage(image);
    }
    m_loaded = true;
    return true;
}

bool ImagePlayer::ShouldPlay() const
{
    // With a run tag, its value must match the flag: with kRunWhileTrue set the animation plays
    // while the tag is true, without it while the tag is false.
    return m_playing &&
           (m_runTag == nullptr || m_runTag->AsBool() == Style().HasPictureFlag(PictureStyle::kRunWhileTrue));
}

bool ImagePlayer::Draw(ObjectCanvas& canvas)
{
    CGUIObject* object = OwnerObject();
    if (object == nullptr || !ScreenServicesSlot::Get().FullScreenCheck(*object)) {
        return false;
    }
    if (!m_loaded) {
        // A player without frames stops here on each draw and does not paint its background
        // either.
        if (!LoadImages()) {
            return false;
        }
        if (ShouldPlay() && !m_durations.empty()) {
            StartAnimationTimer(m_period);
        }
    }
    const CGUIRect area = DrawingArea();
    DrawBackground(canvas, area, false);
    if (!area.IsValid()) {
        return true;
    }
    // The list cannot be empty here, since loading has succeeded, so size() - 1 does not wrap.
    const int32_t image = m_images[std::min<std::size_t>(m_frame, m_images.size() - 1)];
    const CGUIRect target = PlaceImage(Style(), area, OwnerArea(), ImageWidth(image), ImageHeight(image),
                                       Style().scaleMode == 0);
    BlitClipped(image, area, nullptr, target, Style().scaleMode != 0);
    return true;
}

void ImagePlayer::OnTick()
{
    if (m_images.empty()) {
        StopAnimationTimer();
        return;
    }
    ++m_frame;
    if (m_frame >= m_images.size()) {
        m_frame = 0;
        // Loops are counted only when they are limited.
        if (Style().loopCount != 0) {
            ++m_completedLoops;
        }
    }
    if (!OwnerInvisible()) {
        InvalidateOwner();
    }
    StopAnimationTimer();
    // With 3 frames and a loop count of 2, the sixth tick ends the play with the timer off and
    // frame 0 showing. The cleared counter lets a later start play both loops again.
    if (Style().loopCount != 0 && m_completedLoops >= Style().loopCount) {
        m_completedLoops = 0;
        return;
    }
    m_period = m_durations[m_frame];
    StartAnimationTimer(m_period);
}

void ImagePlayer::ResetForStop()
{
    // Without frames there is no first time to take, and front() would be undefined.
    if (m_durations.empty()) {
        return;
    }
    if (Style().HasPictureFlag(PictureStyle::kStopKeepsFrame)) {
        // Playing again shows the kept frame for its whole time.
        m_period = m_durations[std::min<std::size_t>(m_frame, m_durations.size() - 1)];
        return;
    }
    m_period = m_durations.front();
    // A redraw is asked for only if the frame really changes and the owner can be seen.
    if (m_frame != 0) {
        m_frame = 0;
        CGUIObject* object = OwnerObject();
        if (object != nullptr && !object->Invisible && ScreenServicesSlot::Get().FullScreenCheck(*object)) {
            object->Invalidate();
        }
    }
}

void ImagePlayer::SetPlaying(bool play)
{
    // Nothing is lost by ignoring the call: the first Draw asks ShouldPlay itself.
    if (!m_loaded) {
        return;
    }
    if (play) {
        StartAnimationTimer(m_period);
        return;
    }
    ResetForStop();
    StopAnimationTimer();
    m_completedLoops = 0;
}

void ImagePlayer::SetActive(bool active)
{
    if (active != m_playing) {
        m_playing = active;
        SetPlaying(active);
    }
}

void ImagePlayer::OnUpdate(DataModel::DataAbs* changed)
{
    if (m_playing && m_loaded && m_runTag != nullptr && changed == m_runTag->GetData()) {
        SetPlaying(m_runTag->AsBool() == Style().HasPictureFlag(PictureStyle::kRunWhileTrue));
    }
}

void ImagePlayer::ReleaseImages()
{
    if (m_loaded) {
        for (int32_t image : m_images) {
            Images().FreeImage(image);
        }
    }
    // The image numbers stay in the list, so a later Draw can request them again.
    ResetForStop();
    StopAnimationTimer();
    m_completedLoops = 0;
    m_loaded = false;
}
