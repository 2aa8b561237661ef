#pragma once
// The text of a screen object as the project describes it: a text style plus the text object
// that draws it, made on first use. The text comes from the project's text table (by text id),
// from one of the screen's text lists with live values, or from a tag's value; the holder keeps
// it current when those tags change and draws background and text with the style's colours,
// blinking, alignment, rotation and margins. Set through SetText, the text is the holder's own
// until the style's source is built again. GUI thread only.

#include "objects/style/ObjectPainter.h"
#include "objects/text/PageTextTarget.h"
#include "objects/text/TextStyle.h"
#include "utility/UpdateObserver.h"

#include <memory>
#include <string>
#include <vector>

class FrameStylePainter;
class ItemTextList;
class TagValue;
class TextInterface;

class TextHolder final : public BoundItem, public UpdateObserver, public PageTextTarget {
public:
    // Texts from a list or a tag make their text object at once, so that the tags are bound.
    TextHolder(ScreenObjectCommon* owner, FrameStylePainter* frame, const TextStyle& style, bool editable);
    ~TextHolder() override;

    // --- BoundItem ---
    bool Draw(ObjectCanvas& canvas) override;
    bool IsPressedLook() const override { return ObjectPainter::IsPressedLook(); }
    // A blinking text or background joins the blink set.
    void OnPageShown() override;
    bool IsTransparent() const override { return true; }
    bool IsText() const override { return true; }
    bool RefreshText() override { return Refresh(); }

    void EnsureTextPart(bool fromSetText);
    void EnsureAndPrepare();
    void ApplyStyle(const TextStyle& style, bool fromSetText);
    void BuildText();
    // Does nothing for the text shown already.
    void SetText(const std::string& text) override;
    std::string GetText() const;
    bool HasText() const;
    // Re-reads a text from a list or a tag and invalidates the owner; true when it did.
    bool Refresh();

    // --- value entry ---
    void ReserveRight(int32_t width);
    bool SetCursor(int32_t index, int32_t line);
    void ShowCursor(bool visible);
    // point: absolute 16.16.
    bool PlaceCursorAt(int32_t x, int32_t y, int32_t& index, int32_t& line);

    const TextStyle& Style() const { return m_style; }
    TextInterface* TextPart() const { return m_text.get(); }

protected:
    void OnUpdate(DataModel::DataAbs*) override { Refresh(); }

private:
    void ApplySingleLine();
    void BindTextList();
    void UnbindTextList();
    void BindTagSource();
    void UnbindTagSource();
    // The screen's text list of an index; null when the binder is no screen or has no such list.
    const ItemTextList* FindTextList(uint32_t index) const;
    // The tags of a list's values that exist.
    static std::vector<TagValue*> TagsOf(const ItemTextList& list);
    void InvalidateOwner() const;

    FrameStylePainter* m_frame;
    TextStyle m_style;
    std::unique_ptr<TextInterface> m_text;
    bool m_ownTextSet = false;
    bool m_editable;
    std::string m_ownText;
    int64_t m_boundList = -1;
};
