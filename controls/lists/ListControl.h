#pragma once
// The text list of the runtime: the items of an item source as rows of column texts inside a
// frame, scrolled and selected by the list engine. Derived lists build their row texts
// (LayoutRows) and pick the row source; the selection row source paints a row's texts with the
// item's colours and the highlight style. GUI thread only.

#include "controls/lists/ListBoxCore.h"
#include "controls/lists/ListComposite.h"
#include "controls/lists/ListItemSource.h"
#include "objects/text/TextStyle.h"
#include "project/ControlDefaults.h"

#include <deque>
#include <memory>
#include <vector>

class ConfigAbs;
class PictureImagesAbs;
class TextInterface;
struct PictureStyle;

class ListControl : public ListComposite {
public:
    // rowHeight: 1 to 254 pixels; 0 and 255 the font's line height + 2.
    ListControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                std::unique_ptr<ListItemSource> source, const TextStyle& style, uint8_t frameKind,
                const ControlDefaults& frameStyle, uint8_t rowHeight);
    ~ListControl() override;

    // A record whose picture style names an image lays that picture under the rows.
    void SetBackgroundPicture(const PictureStyle& style, PictureImagesAbs& images, ConfigAbs* context);
    bool HasBackgroundPicture() const { return Common().ItemCount() > 0; }

    ListItemSource& Source() { return *m_source; }
    const ListItemSource& Source() const { return *m_source; }
    ListBoxCore& Core() { return *m_core; }
    const ListBoxCore& Core() const { return *m_core; }
    const TextStyle& Style() const { return m_style; }
    int32_t RowHeight() const { return m_rowHeight; }
    int32_t FrameInset() const { return m_inset; }
    const CGUIRect& ClientRect() const { return m_client; }
    bool LayoutDirty() const { return m_layoutDirty; }
    uint32_t ResolvedTextColour() const;
    uint32_t ResolvedBackgroundColour() const;
    // The column texts of the row objects, top to bottom.
    std::deque<std::deque<std::unique_ptr<TextInterface>>>& RowTexts() { return m_rowTexts; }

    // --- kit ---
    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y) override;
    bool DoDraw() override;
    bool DoPostDraw() override;
    void DoAnimate() override;

protected:
    // The source is replaced and the list shows it from the top.
    void ReplaceSource(std::unique_ptr<ListItemSource> source);
    // Makes the engine over the row source; the derived class calls it, then LayoutRows.
    void MakeCore(std::unique_ptr<ListRowSource> rows);
    virtual void LayoutRows() = 0;

private:
    std::unique_ptr<ListItemSource> m_source;
    std::unique_ptr<ListBoxCore> m_core;
    std::deque<std::deque<std::unique_ptr<TextInterface>>> m_rowTexts;
    CGUIRect m_client;
    int32_t m_inset = 0;
    int32_t m_rowHeight = 0;
    int32_t m_lineHeight = 0;
    int32_t m_fontMetric = 0;
    TextStyle m_style;
    bool m_layoutDirty = true;

};

// Paints a row of a ListControl: its column texts in the item's colours; style 1 fills the
// selected row and lines the marked one, style 0 the other way round.
class ListSelectionSource final : public ListRowSource {
public:
    ListSelectionSource(ListControl& owner, int highlightStyle) : m_owner(owner), m_highlight(highlightStyle) {}
    void PaintRow(int index, bool selected, ListRowEntry& entry) override;
    int Count() const override { return m_owner.Source().ItemCount(); }

private:
    ListControl& m_owner;
    int m_highlight;
};
