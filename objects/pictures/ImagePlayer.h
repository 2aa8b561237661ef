#pragma once
// A picture element that plays a project animation: each frame image for its own time (at least
// 50 ms) on a kit timer, looping a number of times or for ever, and started and stopped by the
// page of its owner and by its run tag. Its frame images are loaded when first drawn and kept
// until the owner lets go of its pictures.

#include "objects/pictures/PictureElement.h"

#include <vector>

class TagValue;

class ImagePlayer : public PictureElement {
public:
    static constexpr uint32_t kShortestFrameMs = 50;

    // Looks the animation up at once; an unknown one is reported and the player stays empty.
    ImagePlayer(ScreenObjectCommon* owner, FrameStylePainter* frame, const PictureStyle& style,
                PictureImagesAbs& images, ConfigAbs* context);
    ~ImagePlayer() override;

    bool Draw(ObjectCanvas& canvas) override;
    void SetActive(bool active) override;
    void ReleaseImages() override;
    void DoAnimate() override { OnTick(); }

    void SetPlaying(bool play);
    bool ShouldPlay() const;

    uint16_t CurrentFrame() const { return m_frame; }
    std::size_t FrameCount() const { return m_images.size(); }
    uint32_t CurrentPeriod() const { return m_period; }
    bool ImagesLoaded() const { return m_loaded; }

protected:
    void OnUpdate(DataModel::DataAbs* changed) override;

private:
    void LoadAnimation();
    bool LoadImages();
    void OnTick();
    // The period and frame as a stop leaves them.
    void ResetForStop();

    std::vector<int32_t> m_images;
    std::vector<uint32_t> m_durations;
    TagValue* m_runTag = nullptr;
    uint32_t m_period = 0;
    uint16_t m_frame = 0;
    uint16_t m_completedLoops = 0;
    bool m_playing = true;
    bool m_loaded = false;
};
