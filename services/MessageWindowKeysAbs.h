#pragma once
// The maker of the message windows' keys: a key showing one of the project's standard pictures
// and a key with a caption. The windows live below the screen objects, so the module factory
// hands them a maker built on the picture objects; a window without a maker, or whose maker has
// no picture for a key, makes its own plain key (SystemMessageButton). GUI thread only.

#include "platform/kit/CGUICompositeObject.h"

#include <cstdint>
#include <functional>
#include <string>

class MessageWindowKeysAbs {
public:
    virtual ~MessageWindowKeysAbs() = default;

    // A key in `rect` (16.16, relative to `parent`; a null parent leaves the placing to the
    // caller, as for a table cell) showing the project's standard picture `standard`. A touch
    // that ends on the key runs `onRelease`; a key that goes while it is held runs nothing. Null
    // when the project has no such picture.
    virtual CGUIObject* MakePictureKey(CGUICompositeObject* parent, const CGUIRect& rect, uint16_t standard,
                                       std::function<void()> onRelease) = 0;
    // A key in `rect` with `text` in the font registry's font of (font key, size), opaque black
    // on the keys' grey, acting like a picture key. Null when it cannot be made.
    virtual CGUIObject* MakeTextKey(CGUICompositeObject* parent, const CGUIRect& rect, const std::string& text,
                                    int32_t fontKey, uint16_t fontSize, std::function<void()> onRelease) = 0;
};
