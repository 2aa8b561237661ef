// The per-list half of the parameter list model: rows built in sort order, visibility, the
// filter of one list, the indicators that buttons bind to before or after their list, and the
// CSV export with its quoting and its write aside.

#include "platform/os/DeviceConfig.h"
#include "project/ParameterListModel.h"
#include "tags/DisplayFormat.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/TagValue.h"

#include "tests/fixtures/RunnerTextsFake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

using PlmTexts = TestSupport::RunnerTextsFake;

// The fields are public so that a test can swap the tags between two calls and read back how often
// the model announced new rows. The default key 1 matches the default key of PlmSpec, so a plain
// view shows what a plain Define made.
class PlmView final : public ParameterListViewAbs {
public:
    explicit PlmView(uint32_t controlId, std::vector<uint16_t> keyList = {1}) : id(controlId), keys(std::move(keyList)) {}
    uint32_t ControlId() const override { return id; }
    const std::vector<uint16_t>& ParameterKeys() const override { return keys; }
    TagValue* SearchTextTag() const override { return search; }
    TagValue* FilterStateTag() const override { return filterState; }
    // The counter is how the tests tell a rebuild from a call that did nothing. A negative
    // position is stored as 0, so SelectedPosition does not hand it back to the model.
    void RowsChanged(int position) override
    {
        ++changes;
        selected = position < 0 ? 0 : position;
    }
    int SelectedPosition() const override { return selected; }

    uint32_t id;
    std::vector<uint16_t> keys;
    TagValue* search = nullptr;
    TagValue* filterState = nullptr;
    int changes = 0;
    int selected = 0;
};

// The text id 0xFFFF gives a parameter without a description. The key stands last with a default,
// so that tests which do not care about keys can leave it out.
struct PlmSpec {
    uint32_t parameterId;
    uint32_t textId;
    uint16_t key = 1;
};

class ParameterListModelTest : public ::testing::Test {
protected:
    // Appends in the order given, so the place of a spec in the list is the definition index that
    // Order and VisiblePositionOf work with. A second call would go on counting from the first.
    void Define(std::initializer_list<PlmSpec> specs)
    {
        for (const PlmSpec& spec : specs) {
            ParameterDefinition definition;
            definition.parameterId = spec.parameterId;
            definition.descriptionTextId = spec.textId;
            definition.parameterKey = spec.key;
            model.GetDefinitions().push_back(std::move(definition));
        }
    }
    // The definition indexes of the rows, in display order.
    std::vector<uint16_t> Order(uint32_t id) const
    {
        std::vector<uint16_t> order;
        // The entry is dereferenced without a check: the list must have gone through Build, or at
        // least RegisterControl, before Order is asked.
        for (const ParameterRow& row : model.FindEntry(id)->rows) {
            order.push_back(row.definition);
        }
        return order;
    }
    // The entry has to exist before it can be acquired and given flags, and the flags must be set
    // before the build that sorts by them. The acquire counts a user, which ReleaseEntry takes
    // back. The ASSERT leaves only this helper, so a failed build still lets the calling test run
    // on.
    void Build(PlmView& view, uint8_t flags)
    {
        model.RegisterControl(view.id);
        model.AcquireEntry(view.id);
        model.SetSortFlags(view.id, flags);
        ASSERT_TRUE(model.BuildForControl(view, true));
    }

    // Declared before the model and therefore destroyed after it, so the texts are there for as
    // long as the model lives.
    PlmTexts texts;
    ParameterListModel model;
};

TEST_F(ParameterListModelTest, RowsFollowTheSortFlagsWithTheirTieRules)
{
    // The text "beta" stands under two ids, 10 and 12, so the tie in the text sort is one of equal
    // texts and not of equal text ids.
    texts.texts = {{10, "beta"}, {11, "alpha"}, {12, "beta"}, {13, "Gamma"}};
    // 0 and 2 share id 5 and text "beta"; 4 has no description.
    Define({{5, 10}, {3, 11}, {5, 12}, {9, 13}, {1, 0xFFFF}});
    struct Case {
        uint8_t flags;
        std::vector<uint16_t> order;
    };
    // 0x20 sorts by id, 0x40 by text, and 0x80 on top turns the direction. The two id orders are
    // mirror images, so the tied definitions 0 and 2 swap places with the direction. The two text
    // orders are not: 0 stays before 2 in both.
    const Case cases[] = {
        {0x20, {4, 1, 2, 0, 3}}, // by id ascending: the later of two equal ids first
        {0xA0, {3, 0, 2, 1, 4}}, // by id descending: the earlier first
        {0x40, {4, 3, 1, 0, 2}}, // by text ascending: empty first, bytewise ("G" < "a"), equal texts in order
        {0xC0, {0, 2, 1, 3, 4}}, // by text descending: equal texts still in order, empty last
    };
    for (const Case& c : cases) {
        // The view is new for each case, but the model and its entry 7 are kept, so from the
        // second case on the build also has to replace the rows of the case before.
        PlmView view(7);
        Build(view, c.flags);
        EXPECT_EQ(Order(7), c.order) << "flags " << int(c.flags);
    }
}

TEST_F(ParameterListModelTest, KeysChooseTheRowsAndAKeyListedTwiceGivesTwoRows)
{
    Define({{1, 0xFFFF, 1}, {2, 0xFFFF, 2}, {3, 0xFFFF, 3}});
    // Key 3 is listed twice and key 9 has no definition. The order of the keys does not show in
    // the result, because the sort by id puts definition 0 first and the two rows of definition 2
    // after it.
    PlmView view(7, {3, 1, 3, 9});
    Build(view, 0x20);
    EXPECT_EQ(Order(7), (std::vector<uint16_t>{0, 2, 2}));
    // A list whose keys match nothing still builds successfully. It has no rows, and its export is
    // the header line alone.
    PlmView none(8, {9});
    Build(none, 0x20);
    EXPECT_EQ(model.GetVisibleCount(8), 0);
    EXPECT_EQ(model.CsvText(8, {}), "ID;Description;Value\n");
}

TEST_F(ParameterListModelTest, DescendingModeZeroOnAnAscendingListDoesNotRebuild)
{
    Define({{2, 0xFFFF}, {1, 0xFFFF}});
    PlmView view(7);
    Build(view, 0x20);
    // The build may already have announced rows, so the calls below are measured against this
    // count and not against zero.
    const int built = view.changes;
    // Mode 0 asks for ascending, which the flags 0x20 already give, so no rows are built and the
    // view hears nothing.
    model.SortDescending(view, 0);
    EXPECT_EQ(view.changes, built);
    // Mode -1 turns the current direction round. The list becomes descending, and the ids 2 and 1
    // stand as definitions 0 and 1.
    model.SortDescending(view, -1);
    EXPECT_EQ(view.changes, built + 1);
    EXPECT_EQ(Order(7), (std::vector<uint16_t>{0, 1}));
    // The list is already descending here, and mode 5 leaves it so without another rebuild.
    model.SortDescending(view, 5);
    EXPECT_EQ(view.changes, built + 1);
}

TEST_F(ParameterListModelTest, HideConditionsAndTheFilterOfOneListHideOnlyItsRows)
{
    texts.texts = {{10, "Motor speed"}, {11, "Oven ABC temperature"}, {12, "abc pressure"}};
    Define({{1, 10}, {2, 11}, {3, 12}});
    auto hideTag = MakeNumericValueBool(false);
    // A condition pairs a tag with the state that hides the row. State 0 hides while the tag is
    // false, so definition 0 starts hidden and two of the three rows are left.
    model.GetDefinitions()[0].hideConditions.push_back({hideTag.get(), 0});
    auto search = MakeNumericValueU8(0);
    PlmView first(7);
    PlmView second(8);
    Build(first, 0x20);
    Build(second, 0x20);
    EXPECT_EQ(model.GetVisibleCount(7), 2) << "trigger state 0 on a false tag hides";
    hideTag->SetFromBool(true);
    // The test asks for the refresh itself after changing the tag; the count is read only after
    // the conditions have been looked at again.
    model.RefreshVisibility(7);
    EXPECT_EQ(model.GetVisibleCount(7), 3);

    // The result is the number of rows the filter hides, not the number it leaves: "abc" occurs in
    // definitions 1 and 2, so one row goes and two stay.
    EXPECT_EQ(model.FilterRows(7, "ABC"), 1) << "ASCII letters match without regard to case";
    // Both lists are refreshed before counting. That shows that the filter of list 7 outlives a
    // refresh and that a refresh does not carry it over to list 8.
    model.RefreshVisibility(7);
    model.RefreshVisibility(8);
    EXPECT_EQ(model.GetVisibleCount(7), 2);
    EXPECT_EQ(model.GetVisibleCount(8), 3) << "the other list keeps its rows";
    // The two bytes are one capital letter with an umlaut in UTF-8. No description contains them,
    // so all three rows are hidden; the new text replaces "ABC" instead of adding to it.
    EXPECT_EQ(model.FilterRows(7, "\xC3\x84"), 3) << "a capital outside ASCII matches nothing but itself";
}

TEST_F(ParameterListModelTest, ApplyFilterFollowsTheSearchTextAndModes)
{
    texts.texts = {{10, "Alpha"}, {11, "Beta"}};
    Define({{1, 10}, {2, 11}, {3, 0xFFFF}});
    PlmView view(7);
    Build(view, 0x20);
    auto state = MakeNumericValueBool(false);
    // The tag is attached after the build, and ApplyFilter still writes it, so the model asks the
    // view for it at the time of the call.
    view.filterState = state.get();
    EXPECT_TRUE(model.ApplyFilter(view, 0)) << "off and off: nothing happens, true";
    EXPECT_FALSE(model.IsFilterActive(7));
    // The view has no search tag at this point. The empty text matches each row, even definition
    // 2, which has no description to search in.
    EXPECT_TRUE(model.ApplyFilter(view, 1)) << "without a search tag the text is empty: all rows";
    EXPECT_EQ(model.GetVisibleCount(7), 3);
    EXPECT_TRUE(state->AsBool());
    EXPECT_TRUE(model.IsFilterActive(7));
    // Switching off a filter that was on returns false, while switching off one that was already
    // off returned true above. A caller cannot read the result as plain success.
    EXPECT_FALSE(model.ApplyFilter(view, 0));
    EXPECT_FALSE(state->AsBool());
}

// The rows are built anew by every sort and when the list comes back to the screen: what the
// indicators show must still be true of the rows then.
TEST_F(ParameterListModelTest, ASortAndARebuildKeepTheFilterAndTheIndicatorsTellTheTruth)
{
    texts.texts = {{10, "Motor speed"}, {11, "Oven ABC temperature"}, {12, "abc pressure"}};
    Define({{3, 10}, {1, 11}, {2, 12}});
    auto search = CreateLocalStringValue(16, DataModel::StrEncoding::Utf8);
    // The text hides "Motor speed" and keeps the other two descriptions, whose "ABC" and "abc"
    // both match.
    search->SetFromString("abc");
    PlmView view(7);
    view.search = search.get();
    Build(view, 0x40);
    EXPECT_TRUE(model.ApplyFilter(view, 1));
    EXPECT_EQ(model.GetVisibleCount(7), 2);
    // The sort builds the rows anew, which would bring back the hidden one if the filter were not
    // applied to the new rows as well.
    model.SortById(view);
    EXPECT_EQ(model.GetVisibleCount(7), 2) << "a sort keeps the filter";
    model.SortDescending(view, 1);
    EXPECT_EQ(model.GetVisibleCount(7), 2);
    // By id descending the order is 3, 2, 1, and the filter takes out 3. The definitions have no
    // value, so each line ends with its separator and an empty last field.
    EXPECT_EQ(model.CsvText(7, {}), "ID;Description;Value\n2;abc pressure;\n1;Oven ABC temperature;\n");

    // The screen is left and shown again: the record's flags come back, and so do the indicators.
    ASSERT_EQ(model.ReleaseEntry(7), 0);
    // The rows go, but the entry keeps its filter, which the next build has to apply again.
    model.ClearRows(7, false);
    // The flags 0x40 replace the descending order by id that was chosen meanwhile. The indicators
    // checked below must therefore go back to description and ascending.
    Build(view, 0x40);
    EXPECT_EQ(model.GetVisibleCount(7), 2) << "the filter is still on";
    EXPECT_TRUE(model.IsFilterActive(7));
    EXPECT_EQ(model.GetIndicator(7, ParameterIndicator::SortById)->AsInt32(), 0);
    EXPECT_EQ(model.GetIndicator(7, ParameterIndicator::SortByDescription)->AsInt32(), 1);
    EXPECT_EQ(model.GetIndicator(7, ParameterIndicator::Descending)->AsInt32(), 0);

    EXPECT_FALSE(model.ApplyFilter(view, 0));
    // The search tag still holds "abc". The sort must go by the filter being off and not by the
    // text that is left in the tag.
    model.SortByDescription(view);
    EXPECT_EQ(model.GetVisibleCount(7), 3) << "off stays off through a sort";
}

TEST_F(ParameterListModelTest, IndicatorButtonsBindBeforeAndAfterTheirList)
{
    // The start value -1 is one that the indicator does not give, so a callback that delivered 0
    // can be told from one that did not run.
    int early = -1;
    int late = -1;
    int gone = 0;
    // There is no list 7 yet, so the callback is kept as pending and runs once the list is
    // registered.
    model.BindIndicator(7, ParameterIndicator::SortByDescription,
                        [&early](TagValue& value) { early = value.AsInt32(); });
    // A pending binding is known by its ticket. The button must hand it back if it goes first, or
    // its callback would still be run when the list arrives.
    const auto ticket = model.BindIndicator(7, ParameterIndicator::Descending, [&gone](TagValue&) { ++gone; });
    EXPECT_EQ(model.PendingCount(), 2u);
    model.ForgetPending(ticket); // the button went before its list came
    EXPECT_EQ(early, -1);
    Define({{1, 0xFFFF}});
    PlmView view(7);
    model.RegisterControl(7);
    model.SetSortFlags(7, 0x40);
    // The entry starts with flags 0; the value follows the flags it had when first asked for.
    EXPECT_EQ(early, 0);
    EXPECT_EQ(model.PendingCount(), 0u);
    EXPECT_EQ(gone, 0);
    // The list exists now, so the callback runs inside the call. The return value is the fixed
    // kBoundAtOnce, since there is no pending binding to forget.
    EXPECT_EQ(model.BindIndicator(7, ParameterIndicator::SortById, [&late](TagValue& value) { late = value.AsInt32(); }),
              ParameterListModel::kBoundAtOnce);
    EXPECT_EQ(late, 0);
    model.SortById(view);
    EXPECT_EQ(model.GetIndicator(7, ParameterIndicator::SortById)->AsInt32(), 1);
    EXPECT_EQ(model.GetIndicator(7, ParameterIndicator::SortByDescription)->AsInt32(), 0);
}

// The export carries each value's display text in its display format, without the unit a list
// may show beside it.
TEST_F(ParameterListModelTest, TheExportCarriesTheDisplayTextWithoutItsUnit)
{
    // The literal is split because F is a hexadecimal digit: written in one piece, it would be
    // read as part of the escape before it.
    texts.texts = {{10, "Oven"}, {11, "Count"}, {30, "\xC2\xB0" "F"}};
    Define({{1, 10}, {2, 11}});
    DisplayFormatTable formats;
    auto fahrenheit = std::make_unique<DisplayFormat>();
    fahrenheit->decimals = 1;
    fahrenheit->unitTextId = 30;
    formats.formats.push_back(std::move(fahrenheit));
    // A value names a selector, and the selector names the format. This one has the single choice
    // 0, the Fahrenheit format above.
    formats.selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{0}));
    // One decimal turns -5 into "-5.0". The leading minus of a number must also come through the
    // export without the guard that formulas get.
    model.GetDefinitions()[0].value = std::make_unique<DisplayableValue>(MakeNumericValueFloat(-5.0f), 0, &formats, 0, 0);
    // NoIndex leaves the value without a format, so the whole number 7 is written plainly, with no
    // decimals and no unit.
    model.GetDefinitions()[1].value =
        std::make_unique<DisplayableValue>(MakeNumericValueS32(7), 0, &formats, DisplayFormatTable::NoIndex, 0);
    PlmView view(7);
    Build(view, 0x20);
    EXPECT_EQ(model.GetDefinitions()[0].ValueText(true), "-5.0 \xC2\xB0" "F") << "what a list with units shows";
    EXPECT_EQ(model.CsvText(7, {}), "ID;Description;Value\n1;Oven;-5.0\n2;Count;7\n");
}

// The selection a list restores names its parameter: its visible position among the rows as they
// are now, none for a parameter the rows do not show.
TEST_F(ParameterListModelTest, AParametersVisiblePositionFollowsTheRowsAsTheyAreNow)
{
    texts.texts = {{10, "b"}, {11, "a"}, {12, "c"}};
    Define({{1, 10}, {2, 11}, {3, 12}});
    auto hide = MakeNumericValueBool(true);
    // State 1 hides while the tag is true, so the row "a", which the sort puts first, starts out
    // hidden.
    model.GetDefinitions()[1].hideConditions.push_back({hide.get(), 1});
    PlmView view(7);
    Build(view, 0x40);
    // The argument is a definition index and the result a place among visible rows. The sorted
    // rows are a, b, c; with a hidden, b (definition 0) is at 0 and c (definition 2) at 1.
    EXPECT_EQ(model.VisiblePositionOf(7, 0), 0);
    EXPECT_EQ(model.VisiblePositionOf(7, 1), -1) << "hidden";
    EXPECT_EQ(model.VisiblePositionOf(7, 2), 1);
    hide->SetFromBool(false);
    model.RefreshVisibility(7);
    // With a visible again, definition 1 takes place 0 and pushes definition 0 on to 1. A position
    // remembered from before would now name another parameter.
    EXPECT_EQ(model.VisiblePositionOf(7, 1), 0) << "sorted by description, a comes first";
    EXPECT_EQ(model.VisiblePositionOf(7, 0), 1);
    EXPECT_EQ(model.VisiblePositionOf(7, -1), -1);
    EXPECT_EQ(model.VisiblePositionOf(8, 0), -1) << "no such list";
}

TEST(ParameterCsvField, QuotesAndGuardsFormulas)
{
    // A separator, quote or line break puts the field in quotes, with inner quotes doubled. A
    // leading =, @, + or - also gets an apostrophe, so that a spreadsheet takes it as text. Signed
    // numbers such as -12.5 and +3 are let through unchanged; a lone "-" is no number and is
    // guarded.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=SUM(A1:A3)", "\"'=SUM(A1:A3)\""},
        {"@cmd", "\"'@cmd\""},
        {"+x", "\"'+x\""},
        {"-12.5", "-12.5"},
        {"+3", "+3"},
        {"-", "\"'-\""},
        {"", ""},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(CsvField(text, ';'), field) << text;
    }
}

// Adds a folder on disk to the model tests. The device root is held by a process-wide instance, so
// TearDown has to put it back for the tests that follow.
class ParameterCsvExportTest : public ParameterListModelTest {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("plm-csv-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Paths of this machine as they stand.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
    }
    void TearDown() override
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        std::filesystem::remove_all(folder);
    }
    // Reads in binary, so that line ends are compared exactly as they were written. A file that
    // cannot be opened reads as empty text.
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::filesystem::path folder;
};

TEST_F(ParameterCsvExportTest, WritesTheGoldenFileAndLeavesHiddenRowsOut)
{
    // The tab in the first text becomes a space, and its semicolon puts the field in quotes. The
    // second text starts like a formula and gets the apostrophe.
    texts.texts = {{10, "Speed; set\tpoint"}, {11, "=cmd|' /C calc'!A0"}, {12, "Hidden"}};
    Define({{1, 10}, {2, 11}, {3, 12}});
    auto hide = MakeNumericValueBool(true);
    model.GetDefinitions()[2].hideConditions.push_back({hide.get(), 1});
    PlmView view(7);
    Build(view, 0x20);
    const std::filesystem::path path = folder / "params.csv";
    ASSERT_TRUE(model.ExportCsv(7, path.string(), {}));
    EXPECT_EQ(Read(path), "ID;Description;Value\n"
                          "1;\"Speed; set point\";\n"
                          "2;\"'=cmd|' /C calc'!A0\";\n");
    ParameterCsvOptions onlyValue;
    onlyValue.withId = false;
    onlyValue.withDescription = false;
    // The header and one empty line for each of the two visible rows. A row without a value still
    // takes its line, so the lines stay in step with the list.
    EXPECT_EQ(model.CsvText(7, onlyValue), "Value\n\n\n");
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // The export does not make the folder of its target. It fails and leaves nothing behind.
    EXPECT_FALSE(model.ExportCsv(7, (folder / "missing" / "x.csv").string(), {}));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

} // namespace
