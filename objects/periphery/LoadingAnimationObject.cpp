/*
 * Shows a project picture in a square of the parent, and for the modal case registers itself with
 * the event handler as the modal object. The picture is a sibling of this container, not its
 * child, so moving, raising and deleting have to handle it separately. Without a parent no picture
 * is made and nothing is registered, and the later operations check for that.
 */
#include "objects/periphery/LoadingAnimationObject.h"

#include "objects/pictures/AnimatedPictureObject.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureStyle.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/FixedPoint.h"
#include "project/ControlDefaults.h"

#include <algorithm>

namespace {

constexpr int32_t kLoadingPx = 0x10000;

CGUIRect LoadingContainerRect(CGUICompositeObject* parent, const LoadingArea& area, bool modal)
{
    if (parent != nullptr && modal) {
        return CGUIRect::FromSize(0, 0, parent->GetWidth(), parent->GetHeight());
    }
    return CGUIRect::FromPixels(area.x1, area.y1, area.x2, area.y2);
}

ObjectHeader LoadingPictureHeader(const LoadingArea& square)
{
    ObjectHeader header;
    header.left = static_cast<int16_t>(square.x1);
    header.top = static_cast<int16_t>(square.y1);
    header.right = static_cast<int16_t>(square.x2);
    header.bottom = static_cast<int16_t>(square.y2);
    header.frameStyle = LoadingAnimationObject::kPictureFrame;
    return header;
}

} // namespace

// A positive width selects the given area: 10,20 to 110,80 is 100 by 60, so the square is 10,20 to
// 70,80. Otherwise the square is centred: a parent of 800 by 480 gives g = 48 and the square
// 376,216 to 424,264.
LoadingArea LoadingAnimationObject::PictureSquare(const LoadingArea& area, int32_t parentWidth, int32_t parentHeight)
{
    const int32_t w = area.x2 - area.x1;
    const int32_t h = area.y2 - area.y1;
    if (w > 0) {
        const int32_t side = std::min(w, h);
        return {area.x1, area.y1, area.x1 + side, area.y1 + side};
    }
    const int32_t g = std::min(parentWidth, parentHeight) / 10;
    return {(parentWidth - g) / 2, (parentHeight - g) / 2, (parentWidth + g) / 2, (parentHeight + g) / 2};
}

LoadingAnimationObject::LoadingAnimationObject(CGUICompositeObject* parent, uint16_t kind, const LoadingArea& area,
                                               bool modal, PictureImagesAbs& images)
    : CompositeScreenObject(parent, nullptr, LoadingContainerRect(parent, area, modal), false, false, false),
      m_parent(parent),
      m_kind(kind),
      m_modal(modal)
{
    if (parent == nullptr) {
        return;
    }
    // The parent's size is 16.16, while areas and the picture's header count whole pixels.
    const LoadingArea square =
        PictureSquare(area, parent->GetWidth() / kLoadingPx, parent->GetHeight() / kLoadingPx);
    m_picture = new AnimatedPictureObject(parent, nullptr, LoadingPictureHeader(square), 0);
    PictureStyle style;
    style.image = images.GetImage(kind, true);
    m_picture->Build(style, ControlDefaults{}, images, nullptr);
    if (modal) {
        // Input outside the container (the whole parent) is blocked while it is shown.
        NotHitTestable = 0;
        CGUIEventHandler::GetInstance().AddModalObject(this);
    }
}

// Undoes the constructor under the same conditions. The picture leaves the parent before it is
// deleted, so the parent keeps no pointer to it and does not delete it a second time.
LoadingAnimationObject::~LoadingAnimationObject()
{
    if (m_modal && m_parent != nullptr) {
        CGUIEventHandler::GetInstance().RemoveModalObject(this);
    }
    if (m_parent != nullptr && m_picture != nullptr) {
        m_parent->RemoveObject(m_picture);
        delete m_picture;
        m_picture = nullptr;
    }
}

// Moves only the picture; the container stays where it is.
void LoadingAnimationObject::MoveTo(int32_t x, int32_t y)
{
    if (m_picture == nullptr) {
        return;
    }
    m_picture->SetXPos(x * kLoadingPx);
    m_picture->SetYPos(y * kLoadingPx);
    m_picture->Invalidate();
}

void LoadingAnimationObject::RaiseToTop()
{
    if (m_picture == nullptr) {
        return;
    }
    // The order matters: the container goes up first, then the picture, which so ends above it.
    m_parent->BringObjectToFront(this);
    m_parent->BringObjectToFront(m_picture);
    m_picture->Invalidate();
}
