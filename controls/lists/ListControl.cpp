/*
 * Draws and drives a list with one or more columns, whose items come from a ListItemSource and
 * whose scrolling and selection belong to the core. MakeCore must run before touches, timer ticks,
 * drawing or ReplaceSource, which use the core unchecked. Touches and ticks set m_layoutDirty, and
 * a completed DoDraw clears it. DoDraw also turns m_client from control to screen coordinates,
 * which DoPostDraw relies on for the column separators. The row source at the end paints each row
 * through text objects reused for the visible rows.
 */
#include "controls/lists/ListControl.h"

#include "controls/lists/ListPainting.h"
#include "objects/core/ScreenServices.h"
#include "objects/pictures/AnimatedPicture.h"
#include "objects/style/FrameStyles.h"
#include "objects/text/TextInterface.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"

using ListPainting::kOne;

namespace {

CGUIRect ShrunkBy(const CGUIRect& rect, int32_t by)
{
    return CGUIRect(rect.x1 + by, rect.y1 + by, rect.x2 - by, rect.y2 - by);
}

} // namespace

ListControl::ListControl(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                         std::unique_ptr<ListItemSource> source, const TextStyle& style, uint8_t frameKind,
                         const ControlDefaults& frameStyle, uint8_t rowHeight)
    : ListComposite(parent, tagBinder, rect), m_source(std::move(source)), m_style(style)
{
    auto painter = FrameStyleFactory::Create(&Common(), frameStyle, frameKind, true);
    m_inset = painter->GetBorderWidth();
    Common().SetFramePainter(std::move(painter));
    m_client = ShrunkBy(CGUIRect(0, 0, Width, Height), m_inset);
    m_lineHeight = ListPainting::LineHeightPx(m_style.fontId) * kOne;
    // Without a renderer model the font metric keeps its initial value.
    if (Rnd::GetRendererModel() != nullptr) {
        m_fontMetric = Rnd::FontRenderer().GetFontMetric(m_style.fontId) * kOne;
    }
    // Heights of 1 to 254 are taken as pixels. With 0 or 255 the row is the line height plus 2
    // pixels, so a line of 16 gives 18.
    m_rowHeight = rowHeight >= 1 && rowHeight <= 254 ? rowHeight * kOne : m_lineHeight + 2 * kOne;
}

ListControl::~ListControl()
{
    // The texts hang on the core's row objects, so they must go first.
    m_rowTexts.clear();
    m_core.reset();
}

void ListControl::SetBackgroundPicture(const PictureStyle& style, PictureImagesAbs& images, ConfigAbs* context)
{
    // At most one picture is added, and DoDraw expects it as item 0.
    if (style.image == 0 || HasBackgroundPicture()) {
        return;
    }
    Common().AddBoundItem(
        std::make_unique<AnimatedPicture>(&Common(), Common().GetFrameStyle(), style, images, context));
    Invalidate();
}

void ListControl::MakeCore(std::unique_ptr<ListRowSource> rows)
{
    // A border wider than the control would give a negative size, so each side stops at 0. Only
    // differences of m_client are used, which holds in either coordinate system.
    m_core = std::make_unique<ListBoxCore>(Common(), *this, m_inset, std::max(0, m_client.x2 - m_client.x1),
                                           std::max(0, m_client.y2 - m_client.y1), m_rowHeight, std::move(rows),
                                           false);
}

void ListControl::ReplaceSource(std::unique_ptr<ListItemSource> source)
{
    // The row texts hang on the row objects that the engine makes anew.
    m_rowTexts.clear();
    m_source = std::move(source);
    m_core->Resize(CGUIRect(0, 0, std::max(0, m_client.x2 - m_client.x1), std::max(0, m_client.y2 - m_client.y1)));
    // The old scroll position may lie beyond the end of the new source. The layout comes after it
    // and refills the row texts cleared above.
    m_core->ScrollTo(0);
    LayoutRows();
    m_layoutDirty = true;
    Invalidate();
}

uint32_t ListControl::ResolvedTextColour() const { return Common().ResolveColour(m_style.textColour); }

uint32_t ListControl::ResolvedBackgroundColour() const { return Common().ResolveColour(m_style.backgroundColour); }

bool ListControl::DoClick(int32_t, int32_t y)
{
    m_layoutDirty = true;
    m_core->OnClick(y);
    m_core->OnRelease();
    return true;
}

bool ListControl::OnButtonDown(int32_t, int32_t y)
{
    m_core->OnPress(y);
    return true;
}

bool ListControl::OnButtonUp(int32_t x, int32_t y)
{
    // A release that moved less than the drag threshold still selects.
    return DoClick(x, y);
}

bool ListControl::DoDrag(int32_t, int32_t dy, int32_t, int32_t y)
{
    m_layoutDirty = true;
    m_core->OnDrag(dy, y);
    return true;
}

void ListControl::DoAnimate()
{
    m_core->OnTimer();
    m_layoutDirty = true;
    Invalidate();
}

bool ListControl::DoDraw()
{
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    const CGUIRect abs = GetAbsRect();
    // From here on m_client is in screen coordinates, as the clip and the separators need.
    m_client = ShrunkBy(abs, m_inset);
    uint32_t background = m_style.backgroundColour;
    if (Disabled && Common().IsStateKind1()) {
        background = static_cast<uint32_t>(Common().CurrentStateValue());
    }
    ListPainting::Fill(abs, Common().ResolveColour(background));
    // The picture goes over the fill and under the rows.
    if (BoundItem* picture = Common().GetItem(0)) {
        KitCanvas canvas;
        picture->Draw(canvas);
    }
    {
        const ListPainting::ClipScope clip(m_client);
        m_core->Paint();
    }
    DrawPainters();
    // Cleared only after a full draw; when FullScreenCheck refuses, the flag stays set for the
    // next one.
    m_layoutDirty = false;
    return true;
}

bool ListControl::DoPostDraw()
{
    // Separators between the columns of the first row.
    FrameStylePainter* frame = Common().GetFrameStyle();
    if (m_rowTexts.empty() || m_rowTexts.front().size() < 2 || frame == nullptr) {
        return false;
    }
    KitCanvas canvas;
    const std::deque<std::unique_ptr<TextInterface>>& columns = m_rowTexts.front();
    int32_t x = m_client.x1;
    // Each separator stands 2 pixels past the summed widths, and the last column gets none. With
    // columns of 50, 30 and 40 pixels they lie at 52 and 84 from the left edge.
    for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        x += columns[c]->GetAreaWidth() + 2 * kOne;
        frame->DrawVerticalSeparator(canvas, x, m_client.y1, m_client.y2);
    }
    return true;
}

void ListSelectionSource::PaintRow(int index, bool selected, ListRowEntry& entry)
{
    const ListItemSource& source = m_owner.Source();
    if (index < 0 || index >= source.ItemCount()) {
        return;
    }
    const CGUIRect rect = entry.row->GetAbsRect();
    const ScreenObjectCommon& common = m_owner.Common();
    uint32_t text = source.TextColour(index);
    uint32_t background = source.BackgroundColour(index);
    const bool marked = index == m_owner.Core().Marked();
    // Mode 1 fills the selected row and lines the marked one; mode 0 does the reverse. Only a row
    // both filled and selected swaps its colours, so in mode 0 a row that is only marked is filled
    // with its own background.
    const bool filled = (m_highlight == 1 && selected) || (m_highlight == 0 && marked);
    if (filled && selected) {
        const uint32_t formerText = text;
        text = background;
        background = formerText;
        // The item's background has no alpha and cannot serve as text colour, so the complement of
        // the former text colour replaces it.
        if (!ListPainting::HasAlpha(text)) {
            text = ListPainting::Complement(formerText);
        }
    }
    if (filled) {
        uint32_t fill = background;
        if (m_owner.Disabled && common.IsStateKind1()) {
            fill = static_cast<uint32_t>(common.CurrentStateValue());
        }
        ListPainting::Fill(rect, common.ResolveColour(fill));
    }
    // The row texts exist only for the rows in view: with row 10 first, item 12 uses entry 2. An
    // item outside them gets its fill and lines but no text.
    const int k = index - m_owner.Core().First();
    auto& rows = m_owner.RowTexts();
    if (k >= 0 && k < static_cast<int>(rows.size())) {
        auto& columns = rows[static_cast<std::size_t>(k)];
        for (int c = 0; c < source.ColumnCount() && c < static_cast<int>(columns.size()); ++c) {
            TextInterface& object = *columns[static_cast<std::size_t>(c)];
            // A column without width is left out, while those after it are still drawn.
            if (object.GetAreaWidth() <= 0) {
                continue;
            }
            if (object.GetFontId() != m_owner.Style().fontId) {
                object.LoadFont(m_owner.Style().fontId);
            }
            // The text objects pass from item to item as the list scrolls, so text and colours are
            // set anew at each paint.
            object.SetText(source.ItemText(index, c));
            object.SetTextColours(text, text, text, text);
            object.Draw();
        }
    }
    if ((m_highlight == 0 && selected) || (m_highlight == 1 && marked)) {
        ListPainting::TopAndBottomLines(rect, text);
    }
}
