#pragma once
// The loading animation of one kind inside the screens: the project picture numbered by the kind
// in a square (a tenth of the display's smaller side in the middle when no area is given), and,
// for a modal animation, a transparent container over the whole parent that keeps input away
// from everything else while it is shown. The screen manager makes one per kind shown; both parts
// are children of the manager's composite, and the object deletes its picture: it is deleted
// before the parent deletes its remaining children. GUI thread only.

#include "objects/core/ScreenObjectBases.h"

#include <cstdint>

class AnimatedPictureObject;
class PictureImagesAbs;

// Whole pixels.
struct LoadingArea {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

class LoadingAnimationObject final : public CompositeScreenObject {
public:
    static constexpr uint16_t kTypeId = 9005;
    // The frame style of the picture: a plain frame without fill.
    static constexpr uint8_t kPictureFrame = 5;

    // `parent` may be null: then the object has no picture and its operations do nothing.
    LoadingAnimationObject(CGUICompositeObject* parent, uint16_t kind, const LoadingArea& area, bool modal,
                           PictureImagesAbs& images);
    ~LoadingAnimationObject() override;
    LoadingAnimationObject(const LoadingAnimationObject&) = delete;
    LoadingAnimationObject& operator=(const LoadingAnimationObject&) = delete;

    uint16_t GetTypeId() const override { return kTypeId; }
    bool GetHeaderFlag() const override { return true; }
    // Transparent: the picture draws.
    bool DoDraw() override { return false; }

    // The picture's top left corner, in whole pixels of the parent.
    void MoveTo(int32_t x, int32_t y);
    // Above every other child of the parent again.
    void RaiseToTop();
    uint16_t GetKind() const { return m_kind; }
    bool IsModal() const { return m_modal; }
    AnimatedPictureObject* GetPicture() const { return m_picture; }

    // The picture's square for an area in a parent of that size (whole pixels).
    static LoadingArea PictureSquare(const LoadingArea& area, int32_t parentWidth, int32_t parentHeight);

private:
    CGUICompositeObject* m_parent;
    AnimatedPictureObject* m_picture = nullptr;
    uint16_t m_kind;
    bool m_modal;
};
