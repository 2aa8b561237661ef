#pragma once
// Drawing of the screens' text objects. Texts up to font size 120 are drawn by the kit's own text
// drawing; larger ones by the device context's native text drawing straight into the back
// buffer; rotated texts of any size, and large texts while the kit draws into a GUI bitmap, go
// through an intermediate bitmap: the target's pixels under the text are copied into it turned
// back, the text is drawn into it upright, and the result is copied back turned by the angle.
// GUI thread only.

#include "platform/kit/EcString.h"
#include "platform/kit/gfx/KitDeviceContext.h"

#include <cstdint>

class CGUIObject;

namespace Rnd {

// What the drawing needs of a text object.
class TextBitmapSource {
public:
    virtual ~TextBitmapSource() = default;
    // The size of the text's current font.
    virtual int32_t GetFontSize() const = 0;
    // The kit's own drawing of the text, placed against its area object.
    virtual void DrawKitText() = 0;
    // The area object: the kit object whose absolute rectangle is the text's area; replaced for a
    // moment while the text is drawn into an intermediate bitmap.
    virtual CGUIObject* GetParent() const = 0;
    virtual void SetParent(CGUIObject* object) = 0;
    virtual void GetTextColours(uint32_t& c1, uint32_t& c2, uint32_t& c3, uint32_t& c4) const = 0;
    virtual EcString GetKitText() const = 0;
    // Alignment bits of the native drawing (KitTextFormat Center, Right, VCenter, Bottom).
    virtual uint32_t GetAlignmentFlags() const = 0;
    virtual bool IsSingleLine() const = 0;
    // The font of the native drawing, prepared by the text's font loader.
    virtual const KitLogFont* GetSystemFont() const = 0;
    // The text box inside the area object (16.16); turned sideways for a quarter turn while drawn.
    virtual int32_t GetTextXPos() const = 0;
    virtual int32_t GetTextYPos() const = 0;
    virtual int32_t GetTextWidth() const = 0;
    virtual int32_t GetTextHeight() const = 0;
    virtual void SetTextXPos(int32_t x) = 0;
    virtual void SetTextYPos(int32_t y) = 0;
    virtual void SetTextWidth(int32_t width) = 0;
    virtual void SetTextHeight(int32_t height) = 0;
};

// Font sizes above this are drawn natively.
inline constexpr int32_t kLargestKitFontSize = 120;

// Quarter, half and three-quarter turns in 16.16 radians, as the rotated copies take them.
inline constexpr int32_t kQuarterTurn = 102870;
inline constexpr int32_t kHalfTurn = 205740;
inline constexpr int32_t kThreeQuarterTurn = 308610;

// The unrotated text: kit drawing, native drawing, or into a GUI bitmap through DrawBitmapRotated.
void DrawBitmap(TextBitmapSource& text);
// Angle 0, 90, 180 or 270 degrees; any other angle draws nothing.
void DrawBitmapRotated(TextBitmapSource& text, int32_t angle);

} // namespace Rnd
