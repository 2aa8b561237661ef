// The parameter list control over its model: the keyboard opens on the second touch of a row
// that is not locked, tag changes only post refresh requests (one pending of each kind), a
// selected row hidden past the end hands the selection to the last row, and descriptions of
// several lines make the rows taller.

#include "controls/lists/ParameterList.h"
#include "gui/GuiRequestQueue.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIResourceManager.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "shell/WindowWin.h"
#include "tags/DisplayFormat.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include "objects/core/ScreenServices.h"
#include "tests/fixtures/HeadlessWindow.h"
#include "tests/fixtures/RunnerTextsFake.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr int32_t kPlPx = 0x10000;

using PlTexts = TestSupport::RunnerTextsFake;

class PlKeyboards final : public ActionScreensAbs {
public:
    void OpenPopup(CGUIObject*, const PopupRequest&) override {}
    void ShowPopup(CGUIObject*, std::uint8_t, bool, bool, CGUIObject*) override {}
    void ShowHelpEntry(std::uint16_t, std::int32_t, CGUIObject*) override {}
    CGUIObject* LoadMessageScreen(std::uint16_t, CGUICompositeObject*) override { return nullptr; }
    void ShowMessageScreen(CGUIObject*, std::uint8_t, bool, bool, CGUIObject*) override {}
    void OpenKeyboardWithOptions(std::uint16_t keyboard, const KeyboardOptions&, ScreenObjectCommon&,
                                 DisplayableValue* value) override
    {
        opened.push_back({keyboard, value});
    }
    void CloseKeyboard(bool, std::uint16_t, std::uint16_t) override {}
    std::vector<std::pair<std::uint16_t, DisplayableValue*>> opened;
};


// The display of the renderer, which draws into its back buffer only.
TextStyleRecord PlStyle(Rgba text, Rgba background)
{
    TextStyleRecord style = TextStyleRecord::Defaults();
    style.colour2 = text;
    style.colour3 = background;
    return style;
}

class ParameterListTest : public testing::Test {
protected:
    ParameterListTest()
    {
        for (uint32_t i = 0; i < 6; ++i) {
            ParameterDefinition definition;
            definition.parameterId = 10 + i;
            definition.descriptionTextId = 100 + i;
            definition.parameterKey = 1;
            definition.keyboardNumber = static_cast<uint16_t>(i == 2 ? 9 : 0); // keyboard 9 has no screen
            values.push_back(MakeNumericValueS32(static_cast<int32_t>(i)));
            definition.value = std::make_unique<DisplayableValue>(values.back().get(), 0, nullptr, 0, 0);
            model.GetDefinitions().push_back(std::move(definition));
            texts.texts[static_cast<int32_t>(100 + i)] = "Parameter " + std::to_string(i);
        }
        model.GetDefinitions()[1].lockConditions.push_back({lock.get(), 1});
        model.GetDefinitions()[5].hideConditions.push_back({hide.get(), 1});
        requests.SetHandlers(GuiRequest::MakeHandlers(context));
        services.screens = &keyboards;
        services.keyboard = [](uint16_t n, KeyboardOptions&) { return n == 9 ? uint16_t{0xFFFF} : uint16_t{65001}; };
        services.requests = &requests;
        services.fonts = [](const Rnd::FontRequest& request) {
            return static_cast<uint32_t>(CGUIResourceManager::GetInstance().RegisterFont(
                "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", request.size, 0));
        };
        record.selectionMarking = 1;
        record.options = 0x0E | 0x20; // id, description, value; by id
        record.rowHeight = 20;
        record.parameterKeys = {1};
        record.background = 0xFFFFFFFFu;
        record.styles = {PlStyle({0, 0, 0, 255}, {255, 255, 255, 255}), PlStyle({0, 0, 0, 255}, {0, 0, 255, 255})};
    }

    std::unique_ptr<ParameterList> Make()
    {
        return std::make_unique<ParameterList>(&container, nullptr, CGUIRect(0, 0, 300 * kPlPx, 200 * kPlPx), 7, 0,
                                               ControlDefaults{}, record, model, services);
    }
    int32_t RowY(const ParameterList& list, int position) const
    {
        return (position * 20 + 10) * kPlPx + list.GetAbsRect().y1;
    }

    uint32_t Pixel(int x, int y) const { return Rnd::GetRendererModel()->GetScreenBitmap()->GetPixel(x, y); }

    Rnd::ModuleVRN module{std::make_shared<TestSupport::HeadlessWindow>(400, 300), ControlDefaults(), false};
    PlTexts texts;
    ParameterListModel model;
    std::vector<std::unique_ptr<NumericValue<int32_t>>> values;
    std::unique_ptr<TagValue> lock = MakeNumericValueBool(true);
    std::unique_ptr<TagValue> hide = MakeNumericValueBool(false);
    GuiRequestContext context;
    GuiRequestQueue requests;
    PlKeyboards keyboards;
    ParameterList::Services services;
    ParameterListRecord record;
    CGUICompositeObject container{nullptr, 0, 0, 400 * kPlPx, 300 * kPlPx};
};

TEST_F(ParameterListTest, TheSecondTouchOfARowOpensItsKeyboardUnlessItIsLocked)
{
    auto list = Make();
    struct Case {
        int position;
        bool opens;
    };
    // Row 1 is locked by its condition, row 2's keyboard has no screen.
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        list->DoClick(0, RowY(*list, 4));
        keyboards.opened.clear();
        list->DoClick(0, RowY(*list, c.position));
        EXPECT_TRUE(keyboards.opened.empty()) << "the first touch only selects";
        EXPECT_EQ(list->Core().Selected(), c.position);
        list->DoClick(0, RowY(*list, c.position));
        ASSERT_EQ(keyboards.opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(keyboards.opened[0].first, 65001);
            EXPECT_EQ(keyboards.opened[0].second, model.GetDefinitions()[static_cast<std::size_t>(c.position)].value.get());
        }
        EXPECT_EQ(list->Locked(model.GetDefinitions()[static_cast<std::size_t>(c.position)]), !c.opens);
    }
}

TEST_F(ParameterListTest, LockedRowsTakeTheLockedStyle)
{
    auto list = Make();
    list->Core().SelectIndex(3);
    list->DoDraw();
    // Right of the value text: the row's own background.
    EXPECT_EQ(Pixel(295, 10), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(295, 30), 0xFF0000FFu) << "locked by its condition";
    EXPECT_EQ(Pixel(295, 50), 0xFF0000FFu) << "its keyboard has no screen";
    EXPECT_EQ(Pixel(295, 70), 0xFF000000u) << "selected: the colours exchanged";
    lock->SetFromBool(false);
    list->DoDraw();
    EXPECT_EQ(Pixel(295, 30), 0xFFFFFFFFu);
}

// A list that shows its values' units draws the value with its unit but leaves the value's own
// presentation alone: the keyboard a second touch opens on it edits the number, not "0 bar".
TEST_F(ParameterListTest, AListThatShowsUnitsLeavesTheValueItsKeyboardEditsPlain)
{
    DisplayFormatTable formats;
    auto bar = std::make_unique<DisplayFormat>();
    bar->unitTextId = 30;
    formats.formats.push_back(std::move(bar));
    formats.selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{0}));
    texts.texts[30] = "bar";
    model.GetDefinitions()[0].value = std::make_unique<DisplayableValue>(values[0].get(), 0, &formats, 0, 0);
    record.options |= 0x10;
    auto list = Make();
    list->DoDraw();
    EXPECT_EQ(model.GetDefinitions()[0].ValueText(list->ValueWithLabel()), "0 bar");
    EXPECT_EQ(model.GetDefinitions()[0].value->GetLabeledText(), "0") << "the edited value has no unit";
}

TEST_F(ParameterListTest, TagChangesPostOneRefreshOfEachKind)
{
    auto list = Make();
    EXPECT_EQ(model.GetVisibleCount(7), 6u) << "the hide tag is false";
    hide->SetFromBool(true);
    for (int i = 0; i < 30; ++i) {
        list->OnTagChanged(hide->GetData());
        list->OnTagChanged(values[0]->GetData());
    }
    EXPECT_EQ(requests.PendingCount(), 2u);
    EXPECT_TRUE(list->VisibilityRequested());
    EXPECT_TRUE(list->RowRequested());
    EXPECT_EQ(requests.RunPending(true), 2u);
    EXPECT_FALSE(list->VisibilityRequested());
    EXPECT_FALSE(list->RowRequested());
    EXPECT_EQ(model.GetVisibleCount(7), 5u) << "the full refresh ran";
    list.reset();
    EXPECT_EQ(model.GetRowCount(7), 0u) << "the last user goes: its rows go";
}

TEST_F(ParameterListTest, ASelectedRowHiddenPastTheEndHandsTheSelectionToTheLastRow)
{
    hide->SetFromBool(false);
    record.options = 0x0E | 0x20;
    auto list = Make();
    list->Core().SelectLast();
    EXPECT_EQ(list->Core().Selected(), 5);
    hide->SetFromBool(true);
    list->OnTagChanged(hide->GetData());
    requests.RunPending(true);
    EXPECT_EQ(list->Core().Selected(), 4);
    EXPECT_EQ(list->SelectedDefinition()->parameterId, 14u);
}

TEST_F(ParameterListTest, ThreeLineDescriptionsMakeRowsOfThreeLinesAndTwoPixels)
{
    texts.texts[103] = "one\ntwo\nthree";
    record.rowHeight = 0;
    auto list = Make();
    const int32_t line = list->LineHeight(false);
    ASSERT_GT(line, 0);
    EXPECT_EQ(list->RowHeight(), 3 * line + 2 * kPlPx);
}

TEST_F(ParameterListTest, ColumnsFollowTheShownOnesAndTheLastReachesTheEdge)
{
    record.options = 0x01 | 0x04; // picture and description
    record.columnWidths = {30, 40, 50, 60};
    auto list = Make();
    EXPECT_EQ(list->ColumnSpan(ParameterList::Picture), std::make_pair(0, 30 * kPlPx));
    EXPECT_EQ(list->ColumnSpan(ParameterList::Id), std::make_pair(0, 0));
    EXPECT_EQ(list->ColumnSpan(ParameterList::Description).first, 30 * kPlPx);
    EXPECT_EQ(list->ColumnSpan(ParameterList::Description).second, list->ClientWidth());
}

// A screen shown again is made before the one left goes: the new control finds the rows still
// there, and the order, the flags and the indicators must keep agreeing.
TEST_F(ParameterListTest, AControlMadeWhileTheRowsLiveKeepsTheirOrderAndFlags)
{
    auto leaving = Make();
    model.SortDescending(*leaving, 1);
    ASSERT_EQ(model.GetRowDefinition(7, 0)->parameterId, 15u);
    auto shown = Make();
    leaving.reset();
    EXPECT_EQ(model.GetRowDefinition(7, 0)->parameterId, 15u);
    EXPECT_EQ(model.FindEntry(7)->sortFlags & ParameterListEntry::kDescending, ParameterListEntry::kDescending);
    EXPECT_EQ(model.GetIndicator(7, ParameterIndicator::Descending)->AsInt32(), 1);
    shown.reset();
    auto fresh = Make();
    EXPECT_EQ(model.GetRowDefinition(7, 0)->parameterId, 10u) << "built anew, the record's order again";
    EXPECT_EQ(model.GetIndicator(7, ParameterIndicator::Descending)->AsInt32(), 0);
}

// Touch mode 2 edits only after a long press, 3 only after a double click: a plain second touch
// of the selected row then only selects.
TEST_F(ParameterListTest, ATouchModeAsksItsGestureBeforeTheSecondTouchEdits)
{
    struct Case {
        uint8_t mode;
        bool longPress;
        bool doubleClick;
        bool opens;
    };
    const Case cases[] = {{1, false, false, true}, {2, false, false, false}, {2, false, true, false},
                          {2, true, false, true},  {3, false, false, false}, {3, true, false, false},
                          {3, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " long " << c.longPress << " double "
                                        << c.doubleClick);
        auto list = Make();
        list->SetTouchMode(c.mode);
        list->DoClick(0, RowY(*list, 3));
        keyboards.opened.clear();
        if (c.longPress) {
            list->OnLongClick(0, RowY(*list, 3));
        }
        if (c.doubleClick) {
            list->OnDoubleClick(0, RowY(*list, 3));
        }
        list->DoClick(0, RowY(*list, 3));
        EXPECT_EQ(list->Core().Selected(), 3) << "the touch selects whatever the mode";
        EXPECT_EQ(keyboards.opened.size(), c.opens ? 1u : 0u);
        // The gesture counts for one click only.
        keyboards.opened.clear();
        list->DoClick(0, RowY(*list, 3));
        EXPECT_EQ(keyboards.opened.size(), c.mode == 1 ? 1u : 0u);
    }
}

// Shown again, the list writes its selected parameter to the tag once more (the PLC may have
// written another) and applies the filter's current search text.
TEST_F(ParameterListTest, ShownAgainItRewritesTheSelectedParameterAndFiltersWithTheSearchTextOfNow)
{
    ObjectsTest::TagTable tags;
    TagValue* selected = tags.MakeU32(3, 0);
    auto search = std::make_unique<StringTagValue>(20, DataModel::StrEncoding::Utf8);
    TagValue* searchText = search.get();
    TagRegistry::Instance().SetValue(4, TagRegistry::ValueWord::Owned(std::move(search)));
    record.selectedParameterTag = 3;
    record.searchTextTag = 4;
    auto list = Make();
    list->Core().SelectIndex(2);
    list->UpdateSelectedValue(false);
    EXPECT_EQ(selected->AsInt32(), 12);
    model.ApplyFilter(*list, 1);
    ASSERT_EQ(model.GetVisibleCount(7), 6u) << "an empty search text hides nothing";

    list->SaveListState();
    selected->SetFromUInt32(99);
    // The text comes while the list is not shown: nothing follows it then.
    list->Common().UnbindTag(searchText);
    searchText->SetFromString("Parameter 4");
    list->RestoreListState();
    EXPECT_EQ(model.GetVisibleCount(7), 1u) << "the filter applied the text the tag holds now";
    EXPECT_EQ(selected->AsInt32(), 14) << "the one row left is selected and named";
}

// A screen change that keeps the lists' rows destroys a list without letting its entry go.
TEST_F(ParameterListTest, AListThatGoesInAChangeThatKeepsTheRowsLeavesThemAndItsUse)
{
    ScreenServicesNull screenServices;
    ScreenServicesAbs* before = ScreenServicesSlot::Install(&screenServices);
    auto list = Make();
    screenServices.SetScreenChangeKeep(true);
    list.reset();
    EXPECT_EQ(model.GetRowCount(7), 6u) << "kept";
    screenServices.SetScreenChangeKeep(false);
    auto next = Make();
    next.reset();
    EXPECT_EQ(model.GetRowCount(7), 6u) << "the kept use still counts";
    ScreenServicesSlot::Install(before);
}

} // namespace
