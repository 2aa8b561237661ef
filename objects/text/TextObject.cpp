/*
 * Supplies the plain and the editable text object, along with the helpers for fonts, alignment and
 * margins that the text objects draw with. The constructors hand the kit an empty string and set
 * the real text in the body, after the multi-line state is taken from it. ApplyStyleMargins runs
 * at each draw of a holder and turns a style's margins into whole pixels. MakeSystemFont describes
 * a font for native drawing and falls back to one fixed face when the project's own cannot be
 * used.
 */
#include "objects/text/TextObject.h"

#include "gui/RunnerGUIImpl.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/text/TextStyle.h"
#include "platform/kit/CGUIResourceManager.h"
#include "project/ProjectRoot.h"
#include "rendering/ProjectFileName.h"
#include "utility/CharsetConversion.h"

namespace {

constexpr const char* kTextFallbackFace = "Arial";
constexpr std::size_t kLongestFaceName = 30;

// The face is drawn natively when the system knows it, or once its project file is made known.
std::string TextObjectNativeFace(Rnd::FontRegistry& registry, int32_t family, const std::string& projectDirectory)
{
    std::string face = registry.FindFontFileB(family);
    if (KitDeviceContext::IsTrueTypeFontFamily(KTN::Utility::Utf8ToWide(face))) {
        return face;
    }
    const std::string file = registry.FindFontFileA(family);
    // The name is checked before it is joined to the project path; one that leads out of the
    // folder gets the fallback face.
    if (!Rnd::IsNameBelowFolder(file)) {
        return kTextFallbackFace;
    }
    // No separator is added, so projectDirectory has to end with one.
    const std::string path = projectDirectory + "appl/fonts/" + file;
    if (registry.IsFontListed(path)) {
        return face;
    }
    if (!KitDeviceContext::AddFontResource(path)) {
        return kTextFallbackFace;
    }
    // Listed only after it was added, so a loaded file is not added again, while a failed one is
    // tried anew at the next call.
    registry.AddListedFont(path);
    return face;
}

} // namespace

bool ReadTextFitFlag()
{
    const RunnerGUIImpl* runner = GetRunnerGUI();
    return runner != nullptr && runner->TextsKeepNaturalSize();
}

int32_t KitFontSize(uint32_t fontId)
{
    return CGUIResourceManager::GetInstance().GetFontSize(static_cast<FontResource_t>(fontId));
}

// 0 means left or top and sets no bit, 1 is centred, and any other value is right or bottom.
// Vertical 1 with horizontal 2 gives VCenter and Right.
uint32_t AlignmentBits(int32_t vertical, int32_t horizontal)
{
    uint32_t bits = 0;
    if (horizontal == 1) {
        bits |= KitTextFormat::Center;
    } else if (horizontal != 0) {
        bits |= KitTextFormat::Right;
    }
    if (vertical == 1) {
        bits |= KitTextFormat::VCenter;
    } else if (vertical != 0) {
        bits |= KitTextFormat::Bottom;
    }
    return bits;
}

KitLogFont MakeSystemFont(uint32_t fontId, int32_t size)
{
    KitLogFont font;
    // By the LOGFONT convention a negative height is the character height and not the cell height:
    // size 130 gives -130.
    font.height = -size;
    std::string face = kTextFallbackFace;
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        Rnd::FontRegistry& registry = runner->GetFontRegistry();
        const Rnd::FontRequest info = registry.GetFontInfo(fontId);
        const auto family = static_cast<int32_t>(info.fontIndex);
        face = TextObjectNativeFace(registry, family, runner->GetProject().GetProjectDirectory());
        font.weight = registry.FindFontFileC(family) != 0 ? 800 : 400;
        font.italic = registry.FindFontFileD(family) != 0 || (info.italic != 0 && info.bold == 0);
    }
    std::u16string wide = KTN::Utility::Utf8ToWide(face);
    // The limit counts UTF-16 units after conversion. A face of 31 units is replaced as a whole,
    // since a shortened name would no longer name the font.
    font.faceName = wide.size() <= kLongestFaceName ? wide : KTN::Utility::Utf8ToWide(kTextFallbackFace);
    return font;
}

TextObject::TextObject(CGUIObject* parent, const std::string& text, const CGUIRect* area, int32_t padX, int32_t padY,
                       int32_t frame)
    : TextObjectCore<CGUIText>(padX, padY, frame, parent, EcString(), 0, 0, false)
{
    EnableFit();
    SetMultiLineFrom(text);
    SetTextString(ToEcString(text));
    // Only the padding is used here; the frame is added when TextHolder calls Init.
    InsetArea(area, padX, padY);
    CGUIText::SetTextXPos(padX);
    CGUIText::SetTextYPos(padY);
    CGUIText::SetTextHeight(GetAreaHeight());
    CGUIText::SetTextWidth(GetAreaWidth());
    if (!text.empty()) {
        SetSingleLine(IsMultiLine());
    }
}

void TextObject::SetSingleLine(bool singleLine)
{
    // A multi-line text refuses single line whatever the caller asks. A fitted text is laid out
    // again because its line mode may have changed.
    CGUIText::SetSingleLine(singleLine && !IsMultiLine());
    if (FitFlag()) {
        Layout();
    }
}

void TextObject::ApplyStyleMargins(TextInterface* text, const CGUIRect& rect, const TextStyle& style, int32_t frame,
                                   int32_t extraLeft, int32_t extraTop, int32_t extraRight, int32_t extraBottom)
{
    if (text == nullptr) {
        return;
    }
    text->SetPadding(0, 0, frame);
    int32_t top = style.topMargin;
    int32_t bottom = style.bottomMargin;
    int32_t right = style.rightMargin;
    int32_t left = style.leftMargin;
    const bool anyMargin = top != 0 || bottom != 0 || right != 0 || left != 0;
    const auto percentOf = [](int32_t extent, int32_t percent) {
        // The extent is 16.16 and the result whole pixels, rounded down: 5 percent of 50 pixels is
        // 3276800 * 5 / 100 = 163840, which shifts to 2. The product needs 64 bits, as 800 pixels
        // at 50 percent already reaches 2621440000.
        return static_cast<int32_t>(static_cast<int64_t>(extent) * percent / 100) >> 16;
    };
    bool converted = false;
    if (anyMargin) {
        const int32_t height = rect.y2 - rect.y1;
        const int32_t width = rect.x2 - rect.x1;
        const struct {
            uint8_t bit;
            int32_t& margin;
            int32_t extent;
        } margins[] = {{TextStyle::kTopPercent, top, height},
                       {TextStyle::kBottomPercent, bottom, height},
                       {TextStyle::kRightPercent, right, width},
                       {TextStyle::kLeftPercent, left, width}};
        // The entries refer to the locals above, so the loop rewrites only the sides marked as
        // percent; the others stay in pixels.
        for (const auto& m : margins) {
            if ((style.layout & m.bit) != 0) {
                m.margin = percentOf(m.extent, m.margin);
                converted = true;
            }
        }
    }
    // Margins in pixels count as well: a style's margins are never dropped because none of them
    // happens to be given in percent.
    if (anyMargin || converted || extraLeft != 0 || extraTop != 0 || extraRight != 0 || extraBottom != 0) {
        // SetMargins takes top, bottom, left, right, while the extras arrive as left, top, right,
        // bottom.
        text->SetMargins(top + extraTop, bottom + extraBottom, left + extraLeft, right + extraRight);
    }
}

// The text width is the parent's width less frame and padding on both sides: 100 with frame 2 and
// padding 3 leaves 90. Without a parent it is 0.
EditableTextObject::EditableTextObject(CGUIObject* parent, const std::string& text, const CGUIRect* area,
                                       int32_t padX, int32_t padY, int32_t frame)
    : TextObjectCore<CGUIEditableText>(padX, padY, frame, parent, EcString(), frame + padX, frame + padY,
                                       parent == nullptr ? 0 : parent->Width - 2 * (frame + padX), false)
{
    InsetArea(area, frame + padX, frame + padY);
    CGUIEditableText::SetTextHeight(GetAreaHeight());
    SetMultiLineFrom(text);
    SetTextString(ToEcString(text));
    ShowCursor(true);
}

bool EditableTextObject::PositionAtPoint(int32_t x, int32_t y, int32_t& index, int32_t& line)
{
    CGUIEditableText::PositionAtPoint(x, y, index, line);
    // True tells TextHolder::PlaceCursorAt to move the cursor to the index found.
    return true;
}

void EditableTextObject::SetCursor(int32_t index, int32_t line)
{
    CGUIEditableText::SetCursor(index, line);
    SetCursorField(index);
}

void FillRectangle(ObjectCanvas& canvas, const CGUIRect& rect, uint32_t colour)
{
    // Passes two corners, not a corner and a size.
    canvas.FillRect(rect.x1, rect.y1, rect.x2, rect.y2, colour);
}
