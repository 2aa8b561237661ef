// What the lists draw, read back from the renderer's screen: the highlight of the selected row
// of a list box (lines, inverted, or the second style) and of a text list (lines or filled).

#include "controls/lists/ListBox.h"
#include "controls/lists/ListBoxList.h"
#include "controls/lists/TextListControl.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/ControlDefaults.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "shell/WindowWin.h"
#include "tests/fixtures/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One pixel in 16.16 fixed point; shifting a coordinate right by 16 gives the pixel back.
constexpr int32_t kDrawPx = 0x10000;
// Screen pixels are read with alpha in the top byte, then red, green and blue, while the records
// list red, green, blue, alpha: {0, 0, 255, 255} there is 0xFF0000FF here.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlue = 0xFF0000FFu;

TextStyleRecord Style(Rgba text, Rgba background)
{
    TextStyleRecord style = TextStyleRecord::Defaults();
    style.colour2 = text;
    style.colour3 = background;
    return style;
}

class ListPaintingTest : public testing::Test {
protected:
    uint32_t Pixel(int x, int y) const { return Rnd::GetRendererModel()->GetScreenBitmap()->GetPixel(x, y); }

    // The renderer has to exist before anything is built to draw with it and must outlive it.
    // Members are built in this order and destroyed in reverse, so `module` stays above `root`.
    Rnd::ModuleVRN module{std::make_shared<TestSupport::HeadlessWindow>(200, 200), ControlDefaults(), false};
    CGUICompositeObject root{nullptr, 0, 0, 200 * kDrawPx, 200 * kDrawPx};
};

TEST_F(ListPaintingTest, ListBoxHighlightsTheSelectedRowByItsMode)
{
    struct Case {
        const char* name;
        uint8_t mode;
        uint32_t line;   // the selected row's top edge
        uint32_t middle; // the selected row's right end, away from its text
    };
    // Each mode differs from the others in at least one of the two pixels: lines leave the middle
    // white, inverting turns the white ground black, and the second style gives its own blue
    // ground to both.
    const Case cases[] = {
        {"lines", 0, kBlack, kWhite},
        {"inverted", 1, kBlack, kBlack},
        {"the second style", 2, kBlue, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBoxRecord record;
        record.flags = 0x02;
        record.highlightMode = c.mode;
        record.rowHeight = 20;
        record.background = {255, 255, 255, 255};
        record.pairA.text = Style({0, 0, 0, 255}, {255, 255, 255, 255});
        // The second style is blue just for mode 2; for the others it equals the first.
        record.pairC.text = c.mode == 2 ? Style({255, 255, 255, 255}, {0, 0, 255, 255}) : record.pairA.text;
        auto* box = new ListBox(&root, nullptr, CGUIRect(0, 0, 100 * kDrawPx, 100 * kDrawPx), 1, ControlDefaults{},
                                record);
        for (int i = 0; i < 5; ++i) {
            box->ReadItems(i);
        }
        box->FinishRead();
        // Row 1 is chosen rather than row 0, which a new list starts with, so the highlight must
        // have followed the selection.
        box->SelectIndexFromTag(1);
        box->List().DoDraw();
        const int top = box->List().Core()->RowEntry(1)->row->GetAbsRect().y1 >> 16;
        // x = 90 is near the right end of the 100 px wide list, clear of the text. Rows are 20 px
        // high, so top + 10 is the middle of the selected row and top + 30 that of the next.
        EXPECT_EQ(Pixel(90, top), c.line);
        EXPECT_EQ(Pixel(90, top + 10), c.middle);
        EXPECT_EQ(Pixel(90, top + 30), kWhite) << "the next row is plain";
        delete box;
    }
}

// A list of fixed 20-pixel rows painted by the selection source, without row texts.
class FixedRowList final : public ListControl {
public:
    FixedRowList(CGUICompositeObject* parent, const TextStyle& style, int highlight)
        : ListControl(parent, nullptr, CGUIRect(0, 0, 150 * kDrawPx, 150 * kDrawPx),
                      std::make_unique<TextListSource>(std::vector<std::string>{"a", "b", "c"}), style, 1,
                      ControlDefaults{}, 20)
    {
        // The selection source needs a reference to the finished list base and its text source, so
        // the core is made in the body, after the base class is built.
        MakeCore(std::make_unique<ListSelectionSource>(*this, highlight));
        Source().SetOwner(this);
    }

private:
    // Left empty so that the rows keep the 20 px given to the constructor and their places do not
    // depend on text sizes.
    void LayoutRows() override {}
};

TEST_F(ListPaintingTest, TextListFillsOrLinesTheSelectedRowByItsStyle)
{
    struct Case {
        const char* name;
        int highlight;
        int marked;
        uint32_t background;
        int row;
        uint32_t edge;   // the row's top edge
        uint32_t middle; // the row's right end, away from its text
    };
    // A marked row of -1 means none. In style 1 the fill shows the selection, so the mark is what
    // draws lines. In the last case the background has alpha 0, and the lines turn white, the
    // complement of the black text colour.
    const Case cases[] = {
        {"style 0: the selected row lined", 0, -1, kWhite, 1, kBlack, kWhite},
        {"style 1: the selected row filled", 1, -1, kWhite, 1, kBlack, kBlack},
        {"style 1: the marked row lined", 1, 2, kWhite, 2, kBlack, kWhite},
        {"style 0: a marked selected row without alpha lines in the complement", 0, 1, 0x00FFFFFFu, 1, kWhite,
         kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle style;
        style.textColour = kBlack;
        style.backgroundColour = c.background;
        auto* list = new FixedRowList(&root, style, c.highlight);
        list->Core().SelectIndex(1);
        list->Core().SetMarked(c.marked);
        list->DoDraw();
        const CGUIRect row = list->Core().RowEntry(c.row)->row->GetAbsRect();
        EXPECT_EQ(Pixel(140, row.y1 >> 16), c.edge);
        // Halving the sum of both edges before the shift gives the row's middle without assuming
        // its height.
        EXPECT_EQ(Pixel(140, ((row.y1 + row.y2) / 2) >> 16), c.middle);
        delete list;
    }
}

} // namespace
