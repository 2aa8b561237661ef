#pragma once
// The message windows' keys as pictures: the project's standard pictures (confirm a row,
// confirm all, close) stretched over a grey key, and the captioned "OK" of the fatal-error
// window. The module factory hands this maker to the message list. GUI thread only.

#include "services/MessageWindowKeysAbs.h"

class PictureImagesAbs;
class ProjectRoot;

class PictureMessageKeys final : public MessageWindowKeysAbs {
public:
    // The root gives the standard pictures' numbers and the configuration, asked when a key is
    // made; both must outlive the maker.
    PictureMessageKeys(ProjectRoot& root, PictureImagesAbs& images);

    // Null when the project's table names no picture for `standard`, or names one it does not have.
    CGUIObject* MakePictureKey(CGUICompositeObject* parent, const CGUIRect& rect, uint16_t standard,
                               std::function<void()> onRelease) override;
    CGUIObject* MakeTextKey(CGUICompositeObject* parent, const CGUIRect& rect, const std::string& text,
                            int32_t fontKey, uint16_t fontSize, std::function<void()> onRelease) override;

private:
    ProjectRoot& m_root;
    PictureImagesAbs& m_images;
};
