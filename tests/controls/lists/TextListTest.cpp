// Text lists and their item sources: row heights, the text handed to the target, the sorted and
// file sources, and the selection-list dialog from the posted command to the chosen text.

#include "controls/lists/DialogListFactory.h"
#include "controls/lists/FileListSource.h"
#include "controls/lists/ListPainting.h"
#include "controls/lists/SelectionListCommand.h"
#include "controls/lists/SelectionListOpener.h"
#include "controls/lists/TextListControl.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUICompositeObject.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using ObjectsTest::kPx;

// The column count is given apart from the rows, so a test can offer fewer columns than its rows
// hold. The optional flag tells the test when the source was destroyed, which is how the ownership
// tests below see who freed it.
class ColumnSource final : public ListItemSource {
public:
    // The row count is read from rows before the vector is moved into m_rows, because a base class
    // is initialised before the members. Reading it after the move would give the wrong item
    // count.
    ColumnSource(std::vector<std::vector<std::string>> rows, int columns, bool* deleted = nullptr)
        : ListItemSource(nullptr, columns, static_cast<int>(rows.size())), m_rows(std::move(rows)), m_deleted(deleted)
    {
    }
    ~ColumnSource() override
    {
        // The flag lives in the test and has to outlive the source. Tests that don't care about
        // destruction leave it null.
        if (m_deleted != nullptr) {
            *m_deleted = true;
        }
    }
    std::string ItemText(int index, int column) const override
    {
        // Only the row index is checked, and a bad one answers an empty text. The column must lie
        // within the stored row, so a column count larger than the rows' width would read past
        // their end.
        return index >= 0 && index < ItemCount() ? m_rows[static_cast<std::size_t>(index)][static_cast<std::size_t>(column)]
                                                 : std::string();
    }
    int InitialIndex() const override { return initial; }
    int initial = 0;

private:
    std::vector<std::vector<std::string>> m_rows;
    bool* m_deleted;
};

// Keeps each text it is given, in order, so texts.back() is the latest one. Clearing takes makes
// it refuse texts without removing it from the list.
class TextTarget final : public KeyboardListTextTargetAbs {
public:
    bool TakesListText() const override { return takes; }
    void SetListText(const std::string& text) override { texts.push_back(text); }
    bool takes = true;
    std::vector<std::string> texts;
};

class TextListTest : public testing::Test {
protected:
    // The list reports its initial item to target while it is being built, so whatever decides
    // that item has to be set on the source before this call. The source is moved in, and the
    // caller's pointer is null afterwards.
    TextListControl& Make(std::unique_ptr<ListItemSource> source, uint8_t column = TextListControl::kAllColumns,
                          uint16_t kind = 1)
    {
        auto* list = new TextListControl(&root, nullptr, CGUIRect(0, 0, 200 * kPx, 100 * kPx), std::move(source),
                                         TextStyle{}, 1, ControlDefaults{}, kind, &target, column);
        return *list;
    }

    CGUICompositeObject root{nullptr, 0, 0, 400 * kPx, 300 * kPx};
    TextTarget target;
};

// A list of the given row-height byte, without row texts.
class TextListRowHeightList final : public ListControl {
public:
    TextListRowHeightList(CGUICompositeObject* parent, uint8_t rowHeight)
        : ListControl(parent, nullptr, CGUIRect(0, 0, 100 * kPx, 100 * kPx),
                      std::make_unique<TextListSource>(std::vector<std::string>{"a"}), TextStyle{}, 1,
                      ControlDefaults{}, rowHeight)
    {
    }

private:
    // Empty because the test reads only the row height and needs no rows laid out.
    void LayoutRows() override {}
};

TEST_F(TextListTest, RowHeightIsTheGivenOneOrTheLineHeightAndTwoPixels)
{
    // The expected height is computed from the same default style the lists are given, so the test
    // holds whatever font that style names.
    const int automatic = ListPainting::LineHeightPx(TextStyle{}.fontId) + 2;
    // Both 0 and 255 ask for the automatic height, while 30 is taken as it is, in pixels. The
    // control answers in kit units, hence the factor kPx in the comparison.
    for (const auto& [byte, pixels] : std::vector<std::pair<uint8_t, int>>{{0, automatic}, {255, automatic}, {30, 30}}) {
        SCOPED_TRACE(byte);
        TextListRowHeightList list(nullptr, byte);
        EXPECT_EQ(list.RowHeight(), pixels * kPx);
    }
    TextListControl& text = Make(std::make_unique<TextListSource>(std::vector<std::string>{"a"}));
    EXPECT_EQ(text.RowHeight(), automatic * kPx) << "a text list sizes its rows by its font";
}

TEST_F(TextListTest, TargetTakesTheSelectedTextOfItsColumnItsLastColumnOrAllColumnsJoinedByTabs)
{
    struct Case {
        const char* name;
        int columns;
        uint8_t column;
        std::string text;
    };
    // The stored rows are three texts wide in each case, and only the column count differs. With
    // two columns the last one is index 1, so the target gets "b" although the row also holds "c".
    const Case cases[] = {
        {"all of three", 3, TextListControl::kAllColumns, "a\tb\tc"},
        {"all of one", 1, TextListControl::kAllColumns, "a"},
        {"the second", 3, 1, "b"},
        {"the last of two (a mark and a name)", 2, TextListControl::kLastColumn, "b"},
        {"the last of one", 1, TextListControl::kLastColumn, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is shared by all cases. Without the clearing, a list that sent nothing would
        // pass the check for emptiness with the text of the case before.
        target.texts.clear();
        auto source = std::make_unique<ColumnSource>(std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"x", "y", "z"}},
                                                     c.columns);
        Make(std::move(source), c.column);
        ASSERT_FALSE(target.texts.empty()) << "the initial item goes to the target at once";
        EXPECT_EQ(target.texts.back(), c.text);
    }
}

TEST_F(TextListTest, AClickedRowsTextEntersTheTargetAndATargetThatTakesNoTextGetsNone)
{
    auto source = std::make_unique<ColumnSource>(std::vector<std::vector<std::string>>{{"Ann"}, {"Bob"}, {"Cid"}}, 1);
    // This has to happen before the source is handed over, as the list sends its initial item
    // during construction.
    source->initial = 2;
    TextListControl& list = Make(std::move(source));
    EXPECT_EQ(target.texts.back(), "Cid");
    const int32_t row = list.RowHeight();
    // The click lands in the middle of the second row: below the list's top and its frame come one
    // whole row and half of the next. With rows of 20 pixels that is 30 pixels below the frame,
    // which is index 1.
    list.DoClick(10 * kPx, list.GetAbsYPos() + list.FrameInset() + row + row / 2);
    EXPECT_EQ(list.Core().Selected(), 1);
    EXPECT_EQ(target.texts.back(), "Bob");
    target.takes = false;
    // Half a row below the frame is the first row, "Ann". As the target refuses texts now, "Bob"
    // stays the last one recorded.
    list.DoClick(10 * kPx, list.GetAbsYPos() + list.FrameInset() + row / 2);
    EXPECT_EQ(target.texts.back(), "Bob");
}

TEST_F(TextListTest, SourcesWithoutOwnerColourBlackOnGreyAndAnswerEmptyTextsOutsideTheItems)
{
    TextListSource source({"b", "a"});
    // Colours are written as alpha, red, green and blue, so both expected values are opaque.
    EXPECT_EQ(source.TextColour(0), 0xFF000000u);
    EXPECT_EQ(source.BackgroundColour(0), 0xFFC0C0C0u);
    // The two indexes lie just outside the two items: -1 before the first and 2 one past the last.
    EXPECT_EQ(source.ItemText(-1, 0), "");
    EXPECT_EQ(source.ItemText(2, 0), "");
}

TEST_F(TextListTest, SortedTextsIgnoreLetterCaseAndPutTheShorterFirst)
{
    struct Case {
        int mode;
        std::vector<std::string> order;
    };
    // Mode 1 sorts ascending, 0 sorts descending and -1 keeps the order given. Case is ignored, so
    // "alpha" comes before "ALPHA2" as its shorter beginning, and not after "Beta" as a comparison
    // by character codes would put it.
    const Case cases[] = {
        {1, {"alpha", "ALPHA2", "Beta"}},
        {0, {"Beta", "ALPHA2", "alpha"}},
        {-1, {"Beta", "alpha", "ALPHA2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TextListSource source({"Beta", "alpha", "ALPHA2"}, c.mode);
        std::vector<std::string> order;
        for (int i = 0; i < source.ItemCount(); ++i) {
            order.push_back(source.ItemText(i, 0));
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(TextListTest, FileSourceListsMatchingNamesOfAFolderSortedIgnoringCase)
{
    TestSupport::DeviceSandbox device;
    for (const char* name : {"Beta.txt", "alpha.txt", "ALPHA2.TXT", "page.htm", "page2.html", "notes.doc"}) {
        device.Put(std::string("\\media\\") + name, "x");
    }
    struct Case {
        const char* patterns;
        bool ascending;
        bool stems;
        std::vector<std::string> names;
    };
    // Patterns match regardless of case, several are separated by semicolons, and the stems flag
    // drops the extension. The empty pattern after the last semicolon of "*.doc;" adds no names.
    const Case cases[] = {
        {"*.txt", true, false, {"alpha.txt", "ALPHA2.TXT", "Beta.txt"}},
        {"*.TXT", false, false, {"Beta.txt", "ALPHA2.TXT", "alpha.txt"}},
        {"*.htm;*.html", true, true, {"page", "page2"}},
        {"*.doc;", true, false, {"notes.doc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patterns);
        // The fourth argument chooses the sort key: true sorts by name, as here, and false by file
        // time, as in the cases further down.
        FileListSource source("\\media", c.patterns, c.ascending, true, c.stems);
        std::vector<std::string> names;
        for (int i = 0; i < source.ItemCount(); ++i) {
            names.push_back(source.ItemText(i, 0));
        }
        EXPECT_EQ(names, c.names);
    }
    // By time: "old.log" is oldest; "b.log" and "A.log" share a time and go by name.
    const auto now = std::filesystem::file_time_type::clock::now();
    // The second number is the file's age in hours. All ages are taken from the one time read
    // above, so "A.log" and "b.log" get exactly the same time and the tie is real.
    for (const auto& [name, age] : std::vector<std::pair<std::string, int>>{{"b.log", 10}, {"A.log", 10}, {"old.log", 99}}) {
        device.Put("\\logs\\" + name, "x");
        // The time is set after the file is written, as writing it would stamp it with the present
        // time. The device path is turned into the host's path first.
        std::filesystem::last_write_time(device.Linux("\\logs\\" + name), now - std::chrono::hours(age));
    }
    struct TimeCase {
        bool ascending;
        std::vector<std::string> names;
    };
    // Descending order reverses the tie as well: "b.log" comes before "A.log", so the name is part
    // of the reversed comparison and not a fixed second key.
    for (const TimeCase& c : {TimeCase{true, {"old.log", "A.log", "b.log"}}, TimeCase{false, {"b.log", "A.log", "old.log"}}}) {
        SCOPED_TRACE(c.ascending);
        FileListSource source("\\logs", "*.log", c.ascending, false, false);
        std::vector<std::string> names;
        for (int i = 0; i < source.ItemCount(); ++i) {
            names.push_back(source.ItemText(i, 0));
        }
        EXPECT_EQ(names, c.names);
    }
    // A folder that doesn't exist gives a source without items, and asking it for a text is still
    // allowed.
    FileListSource missing("\\none", "*.txt", true, true, false);
    EXPECT_EQ(missing.ItemCount(), 0);
    EXPECT_EQ(missing.ItemText(0, 0), "");
    // The split itself keeps the empty part after the last semicolon; it is the matching that
    // finds nothing for it.
    EXPECT_EQ(FileListSource::SplitPatterns("*.a;"), (std::vector<std::string>{"*.a", ""}));
}

// The dialog from the posted command on: the opener hands the source to the list the dialog
// reads, and the chosen row's text reaches the keyboard.
class SelectionDialogTest : public TextListTest {
protected:
    // The callback plays the part of the screen system. It uses opener, the member being built
    // here, which works because it runs only when a posted command is processed, after
    // construction has ended.
    SelectionDialogTest()
        : opener([this](const SelectionListRequest& request) {
              requests.push_back({request.explicitOptions, request.dialogId, request.listKind});
              // Returning here leaves the source untaken in the handover. Tests use this for a
              // dialog that fails to open and for one that is shown again without being read.
              if (!dialogExists) {
                  return;
              }
              // The dialog screen is read: its list box takes the source.
              auto source = opener.Handover()->Take();
              dialogList = &Make(std::move(source));
              // Connecting the list to the handover lets a later request replace its source
              // without building the list again.
              dialogList->SetHandover(opener.Handover());
          })
    {
        // The command handler is a single object shared by all tests, so commands left over from
        // another test would otherwise run in this one.
        CGUICommandHandler::GetInstance().Clear();
    }
    // The destructor's body runs before the members are destroyed, so pending commands are gone
    // while the opener still exists.
    ~SelectionDialogTest() override { CGUICommandHandler::GetInstance().Clear(); }

    struct Seen {
        bool explicitOptions;
        uint16_t dialogId;
        uint8_t listKind;
    };
    bool dialogExists = true;
    std::vector<Seen> requests;
    TextListControl* dialogList = nullptr;
    SelectionListOpener opener;
};

TEST_F(SelectionDialogTest, ValueListUsesItsDialogIdAndTheChosenTextEntersTheKeyboard)
{
    OpenValueListDialog(nullptr, nullptr, std::make_unique<TextListSource>(std::vector<std::string>{"a.mp4", "b.mp4"}),
                        ListKind::kFiles, 0);
    EXPECT_TRUE(requests.empty()) << "the command runs in the next frame step";
    CGUICommandHandler::GetInstance().Process();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].explicitOptions);
    // The caller passes no dialog id; the value list supplies this one itself.
    EXPECT_EQ(requests[0].dialogId, 65115);
    EXPECT_EQ(requests[0].listKind, ListKind::kFiles);
    ASSERT_NE(dialogList, nullptr);
    EXPECT_EQ(target.texts.back(), "a.mp4");
    // Moving the selection in the core and passing its text on are separate calls here, the second
    // one bringing "b.mp4" to the target.
    dialogList->Core().SelectNext();
    dialogList->UpdateSelectedText();
    EXPECT_EQ(target.texts.back(), "b.mp4");
}

TEST_F(SelectionDialogTest, ARequestThatOpensNothingFreesItsSource)
{
    dialogExists = false;
    bool deleted = false;
    OpenListDialog(true, 4711, nullptr, nullptr,
                   std::make_unique<ColumnSource>(std::vector<std::vector<std::string>>{{"x"}}, 1, &deleted),
                   ListKind::kUsers, 0);
    CGUICommandHandler::GetInstance().Process();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].explicitOptions);
    // The source is already destroyed when Process returns, not merely when the opener goes, and
    // nothing stays pending for a later dialog to pick up.
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(opener.Handover()->HasPending());
}

TEST_F(SelectionDialogTest, ACommandThatNeverRunsFreesItsSource)
{
    bool deleted = false;
    OpenListDialog(false, 65115, nullptr, nullptr,
                   std::make_unique<ColumnSource>(std::vector<std::vector<std::string>>{{"x"}}, 1, &deleted), 1, 0);
    // The command owns the source until it runs, so dropping the command unprocessed has to
    // destroy the source too.
    CGUICommandHandler::GetInstance().Clear();
    EXPECT_TRUE(deleted);
}

TEST_F(SelectionDialogTest, ADialogShownAgainTakesTheNewSource)
{
    OpenValueListDialog(nullptr, nullptr, std::make_unique<TextListSource>(std::vector<std::string>{"old"}), 1, 0);
    CGUICommandHandler::GetInstance().Process();
    ASSERT_NE(dialogList, nullptr);
    dialogExists = false; // shown again from the cache, not read
    OpenValueListDialog(nullptr, nullptr, std::make_unique<TextListSource>(std::vector<std::string>{"new", "newer"}),
                        1, 0);
    CGUICommandHandler::GetInstance().Process();
    // The old source has one item and the new one two, so the count alone shows that the existing
    // list swapped its source.
    EXPECT_EQ(dialogList->Source().ItemCount(), 2);
    EXPECT_EQ(target.texts.back(), "new");
}

} // namespace
