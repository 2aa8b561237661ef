#include "objects/pictures/PictureMessageKeys.h"

#include "objects/core/ObjectAction.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureObject.h"
#include "project/ProjectRoot.h"

#include <memory>
#include <utility>

namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kKeyBackground = 0xFFC0C0C0;
constexpr uint32_t kKeyText = 0xFF000000;

// The window's reaction to a completed touch. A key that goes while the finger rests on it runs
// nothing: the windows rebuild their rows while a row key may be held.
class KeyReleaseAction final : public ObjectAction {
public:
    explicit KeyReleaseAction(std::function<void()> onRelease) : m_onRelease(std::move(onRelease)) {}
    bool Execute(intptr_t, intptr_t) override
    {
        if (m_onRelease) {
            const std::function<void()> action = m_onRelease; // the action may end the window
            action();
        }
        return true;
    }
    bool RunsWhenOwnerGoes() const override { return false; }

private:
    std::function<void()> m_onRelease;
};

// A click key in the rectangle's whole pixels.
ObjectHeader KeyHeader(const CGUIRect& rect)
{
    ObjectHeader header;
    header.left = static_cast<int16_t>(rect.GetX1() / kPx);
    header.top = static_cast<int16_t>(rect.GetY1() / kPx);
    header.right = static_cast<int16_t>(rect.GetX2() / kPx);
    header.bottom = static_cast<int16_t>(rect.GetY2() / kPx);
    header.touchByte = 1;
    return header;
}

} // namespace

PictureMessageKeys::PictureMessageKeys(ProjectRoot& root, PictureImagesAbs& images) : m_root(root), m_images(images) {}

CGUIObject* PictureMessageKeys::MakePictureKey(CGUICompositeObject* parent, const CGUIRect& rect, uint16_t standard,
                                               std::function<void()> onRelease)
{
    const uint32_t picture = m_root.GetImageIdTableEntry(standard);
    // Picture 0 is nobody's; a number beyond the project's pictures has no kit image.
    if (picture == 0 || picture >= PictureObject::kNoImage || m_images.GetImage(static_cast<int32_t>(picture), false) == 0) {
        return nullptr;
    }
    PictureObject::ImageButton button;
    button.firstImage = static_cast<uint16_t>(picture);
    button.stretch = true;
    button.background = kKeyBackground;
    PictureObject* key =
        PictureObject::LoadImages(parent, nullptr, KeyHeader(rect), -1, button, m_images, m_root.GetConfiguration());
    key->SetReleaseAction(std::make_unique<KeyReleaseAction>(std::move(onRelease)));
    return key;
}

CGUIObject* PictureMessageKeys::MakeTextKey(CGUICompositeObject* parent, const CGUIRect& rect, const std::string& text,
                                            int32_t fontKey, uint16_t fontSize, std::function<void()> onRelease)
{
    PictureObject::Caption caption;
    caption.text = text;
    caption.fontKey = static_cast<uint32_t>(fontKey);
    caption.fontSize = fontSize;
    caption.textColour = kKeyText;
    caption.background = kKeyBackground;
    ImageObject* key = PictureObject::PictureObjectWithText(parent, nullptr, KeyHeader(rect), -1, caption);
    key->SetReleaseAction(std::make_unique<KeyReleaseAction>(std::move(onRelease)));
    return key;
}
