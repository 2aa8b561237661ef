#pragma once
// What the three text object variants share, over the kit text class each one wraps: the own
// fields (area, padding, frame, right reserve, fit flag, rotation, alignment bits, native font,
// sources) and every operation of TextInterface that does not differ between them. The variants
// (TextObject.h, ScrollingText.h) add their constructor and the few operations that differ.

#include "objects/text/TextInterface.h"
#include "platform/kit/CGUIObject.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "project/ItemTextList.h"
#include "tags/TagValue.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// Whether texts keep their natural size when it exceeds their area ("General.UseQ8StringHandling"):
// the runner's, read from the configuration once at its start (a screen change makes hundreds of
// text objects).
bool ReadTextFitFlag();
// The native font description of a kit font for large texts: face, height, weight, slant; a
// project font file that is not yet known to the native drawing is made known (once).
KitLogFont MakeSystemFont(uint32_t fontId, int32_t size);
// The native alignment bits of kit alignments (horizontal 1 centre, 2 right; vertical 1, 2).
uint32_t AlignmentBits(int32_t vertical, int32_t horizontal);
// The kit's size of a font.
int32_t KitFontSize(uint32_t fontId);

template <class Kit>
class TextObjectCore : public TextInterface, public Kit {
public:
    // --- TextInterface ---
    void Init(CGUIObject* parent, const std::string& text, int32_t padX, int32_t padY, int32_t frame) override
    {
        Kit::SetParentObject(parent);
        if (!text.empty()) {
            m_multiLine = text.find('\n') != std::string::npos;
            Kit::SetTextString(ToEcString(text));
        } else {
            m_multiLine = false;
        }
        StorePadding(padX, padY, frame);
        Layout();
    }
    void SetPadding(int32_t padX, int32_t padY, int32_t frame) override
    {
        StorePadding(padX, padY, frame);
        Layout();
    }
    void PrepareViaRenderer() override { Kit::PrepareText(); }
    void SetText(const std::string& text) override
    {
        m_multiLine = text.find('\n') != std::string::npos;
        Kit::SetTextString(ToEcString(text));
    }
    void SetTextSource(const ItemTextList* list) override
    {
        m_source = list;
        const std::string text = list == nullptr ? std::string() : list->GetText();
        m_multiLine = text.find('\n') != std::string::npos;
        Kit::SetTextString(ToEcString(text));
    }
    void RefreshFromSource() override
    {
        if (m_source != nullptr) {
            Kit::SetTextString(ToEcString(m_source->GetText()));
        }
    }
    void SetTagValue(TagValue* tag) override
    {
        m_tag = tag;
        RefreshFromTag();
    }
    void RefreshFromTag() override
    {
        if (m_tag != nullptr) {
            Kit::SetTextString(ToEcString(m_tag->ToString()));
        }
    }
    TagValue* GetTagValue() const override { return m_tag; }
    void Draw() override
    {
        if (m_rotation != 0) {
            Rnd::DrawBitmapRotated(*this, m_rotation);
            return;
        }
        Kit::BeginClip();
        Rnd::DrawBitmap(*this);
        Kit::EndClip();
    }
    void DrawKitText() override { Kit::DoDraw(); }
    void LoadFont(uint32_t fontId) override
    {
        const int32_t size = KitFontSize(fontId);
        if (size > Rnd::kLargestKitFontSize) {
            m_systemFont = MakeSystemFont(fontId, size);
            m_alignment |= AlignmentBits(Kit::VerticalAlignment, Kit::HorizontalAlignment);
        }
        Kit::SetFont(static_cast<FontResource_t>(fontId));
    }
    void SetAlignment(int32_t vertical, int32_t horizontal) override
    {
        Kit::VerticalAlignment = vertical;
        Kit::HorizontalAlignment = horizontal;
        m_alignment |= AlignmentBits(vertical, horizontal);
    }
    void SetRotation(uint16_t degrees) override { m_rotation = degrees; }
    uint16_t GetRotation() const override { return m_rotation; }
    int32_t GetAreaWidth() const override { return m_areaWidth; }
    int32_t GetAreaHeight() const override { return m_areaHeight; }
    uint32_t GetAlignmentFlags() const override { return m_alignment; }
    int32_t GetFontSize() const override { return KitFontSize(GetFontId()); }
    void SetMargins(int32_t top, int32_t bottom, int32_t left, int32_t right) override
    {
        m_area = ParentRect();
        // Margins come from the project file: counted in 64 bits and held to the kit's range, so
        // that a margin of thousands of pixels leaves no text area instead of wrapping around.
        const int64_t px = 0x10000;
        const auto fixed = [](int64_t value) {
            return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        };
        Kit::SetTextXPos(fixed(m_padX + left * px));
        Kit::SetTextYPos(fixed(m_padY + top * px));
        Kit::SetTextWidth(fixed(int64_t{m_area.GetWidth()} - 2 * int64_t{m_padX} - (int64_t{left} + right) * px));
        Kit::SetTextHeight(fixed(int64_t{m_area.GetHeight()} - 2 * int64_t{m_padY} - (int64_t{top} + bottom) * px));
    }
    const KitLogFont* GetSystemFont() const override { return &m_systemFont; }
    EcString GetKitText() const override { return Kit::GetTextString(); }
    int32_t GetTextXPos() const override { return Kit::GetTextXPos(); }
    int32_t GetTextYPos() const override { return Kit::GetTextYPos(); }
    int32_t GetTextWidth() const override { return Kit::GetTextWidth(); }
    int32_t GetTextHeight() const override { return Kit::GetTextHeight(); }
    void SetTextXPos(int32_t x) override { Kit::SetTextXPos(x); }
    void SetTextYPos(int32_t y) override { Kit::SetTextYPos(y); }
    void SetTextWidth(int32_t width) override { Kit::SetTextWidth(width); }
    void SetTextHeight(int32_t height) override { Kit::SetTextHeight(height); }
    void SetTextColours(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) override
    {
        Kit::SetTextColors(c1, c2, c3, c4);
    }
    void GetTextColours(uint32_t& c1, uint32_t& c2, uint32_t& c3, uint32_t& c4) const override
    {
        c1 = Kit::GetTextColor(0);
        c2 = Kit::GetTextColor(1);
        c3 = Kit::GetTextColor(2);
        c4 = Kit::GetTextColor(3);
    }
    int32_t GetTextStartX() override
    {
        int32_t width = 0;
        int32_t height = 0;
        GetTextExtent(width, height);
        const CGUIObject* parent = Kit::GetParentObject();
        int32_t x = (parent == nullptr ? 0 : parent->GetAbsXPos()) + Kit::GetTextXPos();
        if (Kit::HorizontalAlignment == 1) {
            x += Kit::GetTextWidth() / 2 - width / 2;
        } else if (Kit::HorizontalAlignment == 2) {
            x += Kit::GetTextWidth() - width;
        }
        return static_cast<int32_t>((static_cast<int64_t>(x) + 0xFFFF) & ~int64_t{0xFFFF});
    }
    void GetTextExtent(int32_t& width, int32_t& height) override { Kit::GetTextExtent(width, height); }
    uint32_t GetFontId() const override { return static_cast<uint32_t>(Kit::TextFontID); }
    bool IsSingleLine() const override { return Kit::SingleLine; }
    CGUIObject* GetParent() const override { return Kit::GetParentObject(); }
    void SetParent(CGUIObject* object) override { Kit::SetParentObject(object); }
    void Layout() override
    {
        PlaceInArea();
        if (m_fitApplies) {
            FitToText();
        }
        Kit::SetTextXPos(m_fitX);
        Kit::SetTextYPos(m_fitY);
        Kit::SetTextHeight(m_areaHeight);
        Kit::SetTextWidth(m_areaWidth);
    }
    bool PositionAtPoint(int32_t, int32_t, int32_t&, int32_t&) override { return false; }
    int32_t GetCursorPosition() const override { return m_cursor; }
    void SetCursor(int32_t, int32_t) override {}
    void ShowCursor(bool) override {}
    void RestoreScrollGeometry() override {}
    void SetScrolling(bool) override {}
    bool IsScrolling() const override { return false; }
    void ReserveRight(int32_t width) override
    {
        const CGUIRect parent = ParentRect();
        m_area = CGUIRect(parent.x1 + m_padX, parent.y1 + m_padY, parent.x2 - m_padX, parent.y2 - m_padY);
        const int32_t available = parent.GetWidth() - 2 * m_padX;
        if (width >= available) {
            return;
        }
        Kit::SetTextWidth(available - width);
        m_reserve = width;
    }

    int32_t GetRightReserve() const { return m_reserve; }
    bool IsMultiLine() const { return m_multiLine; }

protected:
    template <class... KitArgs>
    TextObjectCore(int32_t padX, int32_t padY, int32_t frame, KitArgs&&... kitArgs)
        : Kit(std::forward<KitArgs>(kitArgs)...), m_padX(padX), m_padY(padY), m_frame(frame), m_fit(ReadTextFitFlag())
    {
    }

    // The parent's rectangle in its container's coordinates (or the given area), inset.
    void InsetArea(const CGUIRect* area, int32_t insetX, int32_t insetY)
    {
        const CGUIRect r = area != nullptr ? *area : ParentRect();
        m_area = CGUIRect(r.x1 + insetX, r.y1 + insetY, r.x2 - insetX, r.y2 - insetY);
        m_areaWidth = m_area.GetWidth();
        m_areaHeight = m_area.GetHeight();
    }
    void SetMultiLineFrom(const std::string& text) { m_multiLine = text.find('\n') != std::string::npos; }
    void EnableFit() { m_fitApplies = m_fit; }
    bool FitFlag() const { return m_fit; }
    void SetCursorField(int32_t index) { m_cursor = index; }

    int32_t m_padX;
    int32_t m_padY;

private:
    CGUIRect ParentRect() const
    {
        const CGUIObject* parent = Kit::GetParentObject();
        if (parent == nullptr) {
            return CGUIRect(0, 0, 0, 0);
        }
        return CGUIRect::FromSize(parent->XPos, parent->YPos, parent->Width, parent->Height);
    }
    void StorePadding(int32_t padX, int32_t padY, int32_t frame)
    {
        m_padX = Fixed16::Add(frame, padX);
        m_padY = Fixed16::Add(frame, padY);
        m_frame = frame;
    }
    // Steps common to every variant: the area inside padding and reserve.
    void PlaceInArea()
    {
        const CGUIRect parent = ParentRect();
        // Padding and reserve come from the file: a wide frame on a far object stops at the kit's
        // edge instead of wrapping round.
        m_area = CGUIRect(Fixed16::Add(parent.x1, m_padX), Fixed16::Add(parent.y1, m_padY),
                          Fixed16::Saturate(int64_t{parent.x2} - m_padX - m_reserve), Fixed16::Sub(parent.y2, m_padY));
        m_areaWidth = m_area.GetWidth();
        m_areaHeight = m_area.GetHeight();
        m_fitX = m_padX;
        m_fitY = m_padY;
    }
    // A text larger than its area keeps its natural size and overflows by its alignment.
    void FitToText()
    {
        int32_t w = m_areaWidth;
        int32_t h = 0;
        if (Kit::SingleLine) {
            Kit::GetSingleLineExtent(w, h);
        } else {
            h = Kit::GetHeightOfWrappedText(m_areaWidth);
        }
        if (m_areaWidth < w) {
            if ((m_alignment & 0x1) != 0) {
                m_fitX = Fixed16::Saturate(int64_t{m_padX} + m_areaWidth / 2 - w / 2);
            } else if ((m_alignment & 0x2) != 0) {
                m_fitX = Fixed16::Saturate(int64_t{m_padX} + m_areaWidth - w);
            }
            m_areaWidth = w;
        }
        if (m_areaHeight < h) {
            if ((m_alignment & 0x4) != 0) {
                m_fitY = Fixed16::Saturate(int64_t{m_padY} + m_areaHeight / 2 - h / 2);
            } else if ((m_alignment & 0x8) != 0) {
                m_fitY = Fixed16::Saturate(int64_t{m_padY} + m_areaHeight - h);
            }
            m_areaHeight = h;
        }
    }

    const ItemTextList* m_source = nullptr;
    CGUIRect m_area;
    int32_t m_frame;
    int32_t m_reserve = 0;
    bool m_multiLine = false;
    bool m_fit;
    bool m_fitApplies = false;
    uint16_t m_rotation = 0;
    int32_t m_areaWidth = 0;
    int32_t m_areaHeight = 0;
    int32_t m_fitX = 0;
    int32_t m_fitY = 0;
    int32_t m_cursor = -1;
    uint32_t m_alignment = 0;
    KitLogFont m_systemFont;
    TagValue* m_tag = nullptr;
};
