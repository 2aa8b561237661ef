/*
 * Turns touches into pans, zooms and flings of one picture element, and shows picture files chosen
 * at run time in place of the record's image. The nested member receives the notifications and tag
 * changes and works on the object's fields. There is no element until Build has run, so the
 * handlers test m_element first. A chosen name travels from Refresh through OnFileNameChosen to
 * SetImageFile, which checks the file, copies it and hands the copy's image to the element. A
 * fling runs on the object's own timer, and each tick pans through DoDrag.
 */
#include "objects/pictures/AnimatedPictureObject.h"

#include "objects/core/ScreenServices.h"
#include "objects/pictures/AnimatedPicture.h"
#include "objects/pictures/ImagePlayer.h"
#include "objects/pictures/PictureFileCheck.h"
#include "objects/pictures/PictureImages.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIResourceManager.h"
#include "project/ProjectRoot.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagValue.h"
#include "utility/SystemMessagePosters.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

AnimatedPictureObject::Member::Member(AnimatedPictureObject& picture, TagBinderAbs* tagBinder)
    : ScreenObjectCommon(&picture, tagBinder, false, false, false), m_picture(picture)
{
}

void AnimatedPictureObject::Member::NotifyItemsA()
{
    AnimatedPictureObject& p = m_picture;
    // Counterpart of NotifyItemsB: the image number stored there under the object id is put back.
    // A stored 0 means that no file image was shown, and the element keeps what it has.
    if (p.m_keepFileImage && p.m_root != nullptr && p.m_element) {
        const auto stored = static_cast<int32_t>(p.m_root->GetTempImage(static_cast<uint32_t>(p.m_objectId)));
        if (stored != 0) {
            p.m_fileImage = stored;
            p.m_element->SetImage(stored, true);
            p.m_fileImageActive = true;
        }
    }
    ScreenObjectCommon::NotifyItemsA();
}

void AnimatedPictureObject::Member::NotifyItemsB()
{
    AnimatedPictureObject& p = m_picture;
    // With keeping on, the number is stored even when it is 0. With keeping off, the record's
    // image returns and the cleared flag makes the next SetImageFile request its image by name
    // again.
    if (p.m_keepFileImage) {
        if (p.m_root != nullptr) {
            p.m_root->SetTempImage(static_cast<uint32_t>(p.m_objectId), static_cast<uint32_t>(p.m_fileImage));
        }
    } else if (p.m_fileImageActive && p.m_element) {
        p.m_element->SetImage(p.m_recordImage, false);
        p.m_fileImageActive = false;
    }
    if (p.m_element) {
        p.m_element->ReleaseImages();
    }
    ScreenObjectCommon::NotifyItemsB();
}

void AnimatedPictureObject::Member::OnGeometryChanged()
{
    if (m_picture.m_element) {
        m_picture.m_element->OnGeometryChanged();
    }
}

void AnimatedPictureObject::Member::Refresh(DataModel::DataAbs* changed)
{
    const TagValue* name = m_picture.m_fileName ? m_picture.m_fileName->GetValue() : nullptr;
    // The data pointer tells whether the file name value itself changed; other changes go to the
    // base class only.
    if (name != nullptr && name->GetData() == changed) {
        m_picture.OnFileNameChosen();
    }
    ScreenObjectCommon::Refresh(changed);
}

AnimatedPictureObject::AnimatedPictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                             const ObjectHeader& header, uint8_t recordFlags)
    : DraggableObjectBase(parent, CGUIRect(0, 0, 0, 0)),
      m_common(*this, tagBinder),
      m_objectId(static_cast<int32_t>(header.objectId)),
      m_touch((recordFlags & kTouchFlag) != 0)
{
    SetObjectRect(*this, header.Rect());
    // Without touches the picture lets them through to what lies below.
    NotHitTestable = m_touch ? 0 : 1;
}

AnimatedPictureObject::~AnimatedPictureObject()
{
    // The element unbinds through the member; it goes first.
    m_element.reset();
    // The value was bound to the member in GetFileNameValue, so the binding is undone while both
    // still exist.
    if (m_fileName) {
        m_common.UnbindTagRef(m_fileName.get());
    }
}

void AnimatedPictureObject::SetFolder(const std::string& folder)
{
    m_folder = folder;
    // "pics" becomes "pics/", while "pics/" and an empty folder stay as they are, so that the name
    // can simply be appended.
    if (!m_folder.empty() && m_folder.back() != '/' && m_folder.back() != '\\') {
        m_folder += "/";
    }
}

DisplayableValue& AnimatedPictureObject::GetFileNameValue()
{
    if (!m_fileName) {
        m_fileName =
            std::make_unique<DisplayableValue>(CreateLocalStringValue(255, DataModel::StrEncoding::Utf8), false, 0);
    } else {
        // The same value is used again, so a reference handed out earlier stays valid. It is
        // unbound while its text is cleared and bound anew below.
        m_common.UnbindTagRef(m_fileName.get());
    }
    // Emptying it must not load anything; the name chosen next does.
    m_fileName->SetFromText("");
    m_common.BindTagRef(m_fileName.get());
    return *m_fileName;
}

void AnimatedPictureObject::OnFileNameChosen()
{
    const std::string name = m_fileName->GetText();
    // An empty name means no choice, and the shown picture stays.
    if (name.empty()) {
        return;
    }
    KitPictureMemory memory;
    SetImageFile(m_folder + name, memory);
}

void AnimatedPictureObject::Build(const PictureStyle& style, const ControlDefaults& frameStyle,
                                  PictureImagesAbs& images, ConfigAbs* context)
{
    m_frame = FrameStyleFactory::Create(&m_common, frameStyle, 2, false);
    m_images = &images;
    if (style.HasPictureFlag(PictureStyle::kImagePlayer)) {
        m_element = std::make_unique<ImagePlayer>(&m_common, m_frame.get(), style, images, context);
    } else {
        m_element = std::make_unique<AnimatedPicture>(&m_common, m_frame.get(), style, images, context);
        // Kept for NotifyItemsB, which goes back to it from a file image. The player branch needs
        // none, because SetImageFile refuses a player and its style.image names an animation.
        m_recordImage = style.image;
    }
    m_element->SetTouchFlag(m_touch);
}

bool AnimatedPictureObject::DoDraw()
{
    if (!m_element || !ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    KitCanvas canvas;
    return m_element->Draw(canvas);
}

bool AnimatedPictureObject::DoClick(int32_t, int32_t)
{
    return m_touch;
}

bool AnimatedPictureObject::OnButtonUp(int32_t, int32_t)
{
    return m_touch;
}

bool AnimatedPictureObject::OnButtonDown(int32_t, int32_t)
{
    // A new touch ends a running fling before the touch flag is looked at.
    StopAnimationTimer();
    if (m_element) {
        m_element->StopAnimation();
    }
    return m_touch;
}

bool AnimatedPictureObject::OnDoubleClick(int32_t x, int32_t y)
{
    if (!m_touch || !m_element) {
        return false;
    }
    // An image player is never zoomed and its zoom calls are empty, so there a double click only
    // redraws.
    if (m_element->IsZoomed()) {
        m_element->StartZoomOut(x, y);
    } else {
        m_element->StartZoomIn(x, y);
    }
    Invalidate();
    return true;
}

bool AnimatedPictureObject::DoDrag(int32_t dx, int32_t dy, int32_t, int32_t)
{
    if (!m_touch || m_gestureLock || !m_element || (dx == 0 && dy == 0)) {
        return false;
    }
    // The content follows the finger: a finger moving right shows more of the left.
    uint32_t directions = dx > 0x10000 ? PictureElement::kPanLeft : PictureElement::kPanRight;
    directions |= dy > 0 ? PictureElement::kPanUp : PictureElement::kPanDown;
    // The distances are 16.16 and lose their fraction: dy = 0x28000 (2.5) pans up by 2. Taking the
    // absolute value first makes -2.5 give 2 as well, where a plain shift would give -3. A false
    // result also ends a fling.
    if (!m_element->PanBy(directions, std::abs(dx) >> 16, std::abs(dy) >> 16)) {
        return false;
    }
    Invalidate();
    return true;
}

bool AnimatedPictureObject::DoZoom(int32_t x, int32_t y, int32_t factor)
{
    if (!m_element || !m_element->ZoomAt(x, y, factor)) {
        return false;
    }
    Invalidate();
    return true;
}

void AnimatedPictureObject::OnPinch(int32_t x, int32_t y, int32_t factor, int32_t, int32_t)
{
    if (!m_touch) {
        return;
    }
    // Stays set until OnGestureEnd. DoDrag refuses meanwhile, so a fling still gliding stops at
    // its next tick.
    m_gestureLock = true;
    DoZoom(x, y, factor);
}

void AnimatedPictureObject::OnGestureFlick(int32_t, int32_t, int32_t direction, int32_t speed)
{
    StartFling(direction, speed);
}

bool AnimatedPictureObject::StartFling(int32_t direction, int32_t speed)
{
    if (!m_touch) {
        return false;
    }
    m_flingDirection = direction;
    // A speed of 70.0 is kept as 10.0, and DoAnimate moves a fifth of that, 2.0, in the first
    // tick.
    m_flingSpeed = speed / 7;
    StartAnimationTimer(0);
    return true;
}

void AnimatedPictureObject::DoAnimate()
{
    // 0.95 in 16.16: each step a little slower.
    constexpr int64_t kFlingSlowdown = 0xF333;
    const int32_t step = m_flingSpeed / 5;
    int32_t dx = 0;
    int32_t dy = 0;
    // Negative dy is up and negative dx is left. An unknown direction leaves both at 0, DoDrag
    // then returns false and the timer stops.
    switch (m_flingDirection) {
    case 1: dy = -step; break;
    case 2: dx = step; break;
    case 3: dy = step; break;
    case 4: dx = -step; break;
    default: break;
    }
    const bool moved = DoDrag(dx, dy, 0, 0);
    // The product needs 64 bits, as a 16.16 speed times 0xF333 overflows 32. From 10.0 the speed
    // falls below 1.0, the end of the glide, after 45 ticks if every pan succeeds.
    m_flingSpeed = static_cast<int32_t>((int64_t{m_flingSpeed} * kFlingSlowdown) >> 16);
    if (!moved || (m_flingSpeed >> 16) == 0) {
        StopAnimationTimer();
    }
}

bool AnimatedPictureObject::SetImageFile(const std::string& path, PictureMemoryAbs& memory)
{
    auto* picture = dynamic_cast<AnimatedPicture*>(m_element.get());
    // The cast gives null for an image player and before Build; both are refused without a
    // message.
    if (picture == nullptr || path.empty()) {
        return false;
    }
    picture->SetCheckFile(true);
    // The check comes before the whole file is read into memory below.
    if (!picture->CheckImageFile(memory, path)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto number = static_cast<uint32_t>(m_objectId);
    // A file that cannot be opened sets the fail bit without end of file, and is caught here
    // before an empty copy is written.
    if (!in.good() && !in.eof()) {
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return false;
    }
    if (m_root == nullptr || !m_root->WriteTempImageFile(number, bytes)) {
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return false;
    }
    // The temporary file is named by the object id, so while a file image is active its number is
    // used again for the next file.
    if (!m_fileImageActive || m_fileImage == 0) {
        m_fileImage = m_images->RequestImageByName(m_root->GetTempImageFileName(number));
    }
    // The same file name holds a new picture now.
    CGUIResourceManager::GetInstance().DropImageData(m_fileImage);
    // The number can be the same as before, so the element is told to redraw. The old data has to
    // be dropped by then, or the previous picture could appear again.
    picture->SetImage(m_fileImage, true);
    m_fileImageActive = true;
    return true;
}
