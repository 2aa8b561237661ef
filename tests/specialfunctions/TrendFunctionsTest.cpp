// The trend graph's keys: the steps and factors they hand the graph, the graph they look up, and
// the clearing of a block's samples, the ruler keys and the archive-file functions.

#include "objects/periphery/TrendGraphAbs.h"
#include "project/GraphBlockManagerAbs.h"
#include "specialfunctions/ArchiveFunctions.h"
#include "specialfunctions/TrendFunctions.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the graph on the screen and records what the keys ask of it. Scrolls and zooms
// arrive as fractions of a window or as factors, already converted from the fixed-point numbers of
// the key function.
class FakeGraph final : public TrendGraphAbs {
public:
    int32_t GetObjectId() const override { return 5; }
    uint16_t GetCurveCount() const override { return 0; }
    const TrendCurveRecord* GetCurveRecord(uint32_t) const override { return nullptr; }
    uint8_t GetCurveFlag(uint32_t) const override { return 0; }
    void SetMaskBit(uint32_t) override {}
    void ClearMaskBit(uint32_t) override {}
    void ToggleMaskBit(uint32_t) override {}
    bool TestMaskBit(uint32_t) const override { return false; }
    void UpdateScales() override { ++scaleUpdates; }
    void RequestScaleUpdate(bool) override {}
    void InvalidatePlot() override {}
    void SetAutoScale(bool on) override { autoScale = on; }
    bool ShowsGraphBlock() const override { return showsBlock; }
    void ScrollBy(double fraction) override { scrolls.push_back(fraction); }
    void ZoomBy(double factor) override { zooms.push_back(factor); }
    bool GetAutoScroll() const override { return autoScroll; }
    void SetAutoScrollOn(bool on) override { autoScroll = on; }
    // The four ruler requests go as text into one list, so a single comparison covers their kind,
    // their size and their order. The expected texts must come from std::to_string too, which
    // rounds to six decimals.
    void MoveRulerBy(double fraction) override { ruler.push_back("move " + std::to_string(fraction)); }
    void StepRuler(bool toNewer) override { ruler.emplace_back(toNewer ? "newer" : "older"); }
    void RulerToEnd() override { ruler.emplace_back("newest"); }
    void RulerToStart() override { ruler.emplace_back("oldest"); }

    std::vector<std::string> ruler;
    bool showsBlock = true;
    bool autoScroll = true;
    bool autoScale = false;
    int scaleUpdates = 0;
    std::vector<double> scrolls;
    std::vector<double> zooms;
};

// Only object id 5 leads to a graph; with another id the key functions get null and have to answer
// 0.
class GraphScreens final : public SF::ScreenOperationsNull {
public:
    TrendGraphAbs* FindTrendGraph(std::uint32_t objectId) override { return objectId == 5 ? &graph : nullptr; }
    void PostOpenKeyboard(std::uint16_t keyboard, SF::ScreenObject*) override { dialogs.push_back(keyboard); }
    FakeGraph graph;
    std::vector<std::uint16_t> dialogs;
};

// A block with archiving: what the functions recorded, queued and asked for.
class FakeBlock final : public GraphBlockAbs {
public:
    std::uint16_t GetId() const override { return 3; }
    bool IsRunning() const override { return false; }
    void StartStop(bool) override {}
    void ClearBuffer() override {}
    TagValue* GetRunningStateValue() override { return nullptr; }
    // Recording an operation does not start it; it waits here until QueueArchiveOperation() pairs
    // it with the file name.
    void SetArchiveOperation(std::uint16_t id) override { operation = id; }
    // The block keeps ownership: the caller gets a pointer to the member and writes the name
    // straight into it.
    DisplayableValue* TakeFileNameValue() override { return &fileName; }
    void ClearFileNameValue() override { fileName.SetFromText({}); }
    bool OpenArchiveFileList(SF::ScreenObject* caller, FileListOrder order) override
    {
        listCaller = caller;
        listOrder = order;
        // Counts the call and reports success in one go, as the count is at least 1 after the
        // increment.
        return ++lists > 0;
    }
    // Only operation 0x0C13 has a dialog, number 4; 0xFFFF stands for no question, which lets an
    // operation be queued at once.
    std::uint16_t GetConfirmationFor(std::uint16_t op) const override { return op == 0x0C13 ? 4 : 0xFFFF; }
    bool QueueArchiveOperation() override
    {
        // Operation and name are copied at this moment, so a later selection that clears the name
        // does not alter what is already queued.
        queued.push_back({operation, fileName.GetText(true)});
        return true;
    }
    void ClearViewer() override { ++viewerClears; }

    // -1 lies outside the 16-bit ids, so it shows that no operation has been recorded yet.
    int operation = -1;
    int lists = 0;
    SF::ScreenObject* listCaller = nullptr;
    FileListOrder listOrder;
    int viewerClears = 0;
    std::vector<std::pair<int, std::string>> queued;
    // The capacity of 300 characters is the limit that a name taken from a tag is checked against.
    DisplayableValue fileName{CreateLocalStringValue(300, DataModel::StrEncoding::Utf8), false, 0};
};

class BlockManager final : public GraphBlockManagerNull {
public:
    GraphBlockAbs* FindGraphBlock(std::uint16_t id) override { return id == 3 ? &block : nullptr; }
    FakeBlock block;
};

struct Messages : SystemMessage::Observer {
    void OnMessage(std::uint32_t, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

// Collects the system messages next to the results, since a refused key shows itself in both. The
// dispatcher is shared by the whole process and is therefore destroyed before and after each test,
// which drops observers left from elsewhere.
class TrendFunctionsTest : public testing::Test {
protected:
    TrendFunctionsTest()
    {
        SystemMessage::Dispatcher::DestroyInstance();
        // The observer already exists here, because the member initializers run before the
        // constructor's body.
        SystemMessage::Dispatcher::AddObserver(messages);
    }
    ~TrendFunctionsTest() override { SystemMessage::Dispatcher::DestroyInstance(); }

    // The first number is the graph's object id, the second the step or factor; the text half of
    // both arguments stays empty.
    std::int32_t Run(std::uint16_t id, std::uint32_t first, std::uint32_t second)
    {
        const SF::Argument a = SF::Argument::FromText(first, {});
        const SF::Argument b = SF::Argument::FromText(second, {});
        return SF::TrendGraphKey(&screens)({id, a, b, nullptr, -1, 1, &completion});
    }

    GraphScreens screens;
    SF::Completion completion;
    std::shared_ptr<Messages> messages = std::make_shared<Messages>();
};

TEST_F(TrendFunctionsTest, StepsAndFactorsInFixedPoint)
{
    // One percent is 65536 / 100 = 655 in whole numbers, and 100 * 655 = 65500, so a full step
    // falls 36 short of the window's 65536.
    EXPECT_EQ(SF::TrendGraphKey::ScrollStep(100, false), 65500) << "just under a whole window";
    // Of 0x0105 only the low byte 5 counts, which gives -3275.
    EXPECT_EQ(SF::TrendGraphKey::ScrollStep(0x0105, true), -5 * 655) << "the low byte, negated";
    const struct {
        std::uint32_t n;
        bool in;
        std::int64_t factor;
    } cases[] = {{2, true, 0x8000}, {3, true, 0x5555}, {3, false, 0x30000}, {0, true, 0}, {0x0100, false, 0}};
    // Zooming in divides 65536 by n, so 3 gives 21845 or 0x5555; zooming out multiplies, so 3
    // gives 0x30000. A low byte of 0, as in 0x0100, yields the factor 0, which also keeps the
    // division from meeting a zero.
    for (const auto& c : cases) {
        EXPECT_EQ(SF::TrendGraphKey::ZoomFactor(c.n, c.in), c.factor) << c.n << (c.in ? " in" : " out");
    }
}

TEST_F(TrendFunctionsTest, KeysActOnTheGraphOfTheirObjectId)
{
    EXPECT_EQ(Run(0x0C07, 5, 100), 1);
    EXPECT_EQ(Run(0x0C06, 5, 25), 1);
    // The graph gets the fixed-point step divided by 65536: 25 percent back is -16375 / 65536,
    // about -0.25.
    EXPECT_EQ(screens.graph.scrolls, (std::vector<double>{65500.0 / 65536, -25 * 655.0 / 65536}));
    EXPECT_EQ(Run(0x0C0E, 5, 2), 1);
    EXPECT_EQ(screens.graph.zooms, std::vector<double>{0.5});
    // A count of 0 makes the factor 0, which is refused with a message instead of being handed to
    // the graph.
    EXPECT_EQ(Run(0x0C0F, 5, 0), 0);
    EXPECT_EQ(messages->texts, std::vector<std::string>{"Invalid zoomFactor"});
    // This key toggles: the fake starts with auto-scroll on, so the first press turns it off and
    // the second on again.
    EXPECT_EQ(Run(0x0C12, 5, 0), 1);
    EXPECT_FALSE(screens.graph.autoScroll);
    EXPECT_EQ(Run(0x0C12, 5, 0), 1);
    EXPECT_TRUE(screens.graph.autoScroll);
    EXPECT_EQ(screens.graph.scaleUpdates, 1) << "only when auto-scroll comes back on";
    EXPECT_EQ(Run(0x0C1C, 5, 0), 1);
    EXPECT_TRUE(screens.graph.autoScale);

    EXPECT_EQ(Run(0x0C07, 6, 100), 0) << "no graph of that id";
    // The graph is still found by its id, but without a block behind it the key has nothing to
    // scroll and answers 0.
    screens.graph.showsBlock = false;
    EXPECT_EQ(Run(0x0C07, 5, 100), 0) << "a graph without a block";
}

TEST_F(TrendFunctionsTest, ClearingTheBufferOfAMissingBlockSaysSo)
{
    // This manager finds no block for id 3, so the function has to answer 0 and say why.
    GraphBlockManagerNull blocks;
    const SF::Argument a = SF::Argument::FromText(3, {});
    const SF::Argument b;
    EXPECT_EQ(SF::ClearGraphBuffer(&blocks)({0x0C14, a, b, nullptr, -1, 1, &completion}), 0);
    EXPECT_EQ(messages->texts, std::vector<std::string>{"Could not clear buffer: GraphBlock not found"});
}

TEST_F(TrendFunctionsTest, RulerKeysMoveStepAndJumpTheRuler)
{
    // The low byte of 0x0119 is 25, so the first two keys move by 25 * 655 / 65536, back and then
    // forward. The other four step or jump and take nothing from the number. The ids run in the
    // order of the expected list.
    for (const int id : {0x0C03, 0x0C04, 0x0C08, 0x0C09, 0x0C10, 0x0C11}) {
        EXPECT_EQ(Run(static_cast<std::uint16_t>(id), 5, 0x0119), 1) << id;
    }
    EXPECT_EQ(screens.graph.ruler,
              (std::vector<std::string>{"move " + std::to_string(-25 * 655.0 / 65536),
                                        "move " + std::to_string(25 * 655.0 / 65536), "older", "newer", "newest",
                                        "oldest"}));
    EXPECT_EQ(Run(0x0C03, 6, 1), 0) << "no graph of that id";
}

// Adds a registry with one text tag and a block manager to the message fixture. The tag holds 400
// characters, more than the 300 of the file name value, so a name that is too long reaches the
// function uncut.
class ArchiveFunctionsTest : public TrendFunctionsTest {
protected:
    ArchiveFunctionsTest()
    {
        TagRegistry::Instance().AppendBucket(0, 8);
        auto text = std::make_unique<StringTagValue>(400, DataModel::StrEncoding::Utf8);
        // Kept before the registry takes over the tag; the pointer is good until the destructor
        // destroys the registry.
        name = text.get();
        TagRegistry::Instance().SetValue(kNameTag, TagRegistry::ValueWord::Owned(std::move(text)));
    }
    ~ArchiveFunctionsTest() override { TagRegistry::DestroyInstance(); }

    template <class F>
    std::int32_t Call(F functor, std::uint16_t id, std::uint32_t first, std::uint32_t second,
                      SF::ScreenObject* caller = nullptr)
    {
        const SF::Argument a = SF::Argument::FromText(first, {});
        const SF::Argument b = SF::Argument::FromText(second, {});
        return functor({id, a, b, caller, -1, 1, &completion});
    }
    // Each call builds a new function object, but all of them share the one pending member, so the
    // answer to a question carries over from one call to the next.
    SF::ConfirmArchiveOperation Confirm() { return SF::ConfirmArchiveOperation(&blocks, {{&screens, nullptr}, &pending}); }

    static constexpr std::uint32_t kNameTag = 2;
    BlockManager blocks;
    SF::PendingConfirmation pending;
    StringTagValue* name = nullptr;
};

TEST_F(ArchiveFunctionsTest, ANameFromATagIsCheckedAgainstThe300CharactersOfTheFileNameValue)
{
    FakeBlock& block = blocks.block;
    name->SetText(std::string(301, 'a'));
    // 301 characters are one too many. The check has to come before the block is touched, as
    // neither the operation nor the name may change.
    EXPECT_EQ(Call(SF::ArchiveFileFromTag(&blocks), 0x0C16, 3, kNameTag), 0);
    ASSERT_EQ(messages->texts.size(), 1u);
    EXPECT_EQ(block.operation, -1) << "nothing recorded";
    EXPECT_EQ(block.fileName.GetText(true), "");

    name->SetText(std::string(300, 'a'));
    EXPECT_EQ(Call(SF::ArchiveFileFromTag(&blocks), 0x0C1F, 3, kNameTag), 1);
    EXPECT_EQ(block.operation, 0x0C1F);
    EXPECT_EQ(block.fileName.GetText(true), std::string(300, 'a'));

    // Id 7 lies within the bucket but holds no tag. This refusal and the next one add just one
    // message between them.
    EXPECT_EQ(Call(SF::ArchiveFileFromTag(&blocks), 0x0C17, 3, 7), 0) << "no such tag";
    EXPECT_EQ(Call(SF::ArchiveFileFromTag(&blocks), 0x0C17, 9, kNameTag), 0) << "no such block";
    ASSERT_EQ(messages->texts.size(), 2u);
    EXPECT_EQ(messages->texts[1].find(SF::ArchiveFileFromTag::kInvalidName) != std::string::npos, true)
        << messages->texts[1];
    EXPECT_STREQ(SF::ArchiveFileFromTag::Label(0x0C1E), "<Load Archive File>");
    EXPECT_STREQ(SF::ArchiveFileFromTag::Label(0x0C1D), "<Save Archive File As>");
}

// Listing the archive folder runs in a command of its own (posted under the loading animation),
// sorted as the project sorts its file lists.
TEST_F(ArchiveFunctionsTest, TheArchiveListOpensInThePostedCommand)
{
    // The smart pointers take over the raw commands that are posted, so each command lives until
    // the test ends.
    std::vector<CGUICommandPtr> posted;
    const SF::ArchiveFileSelection select(&blocks, [&posted](CGUICommand* command) { posted.emplace_back(command); },
                                          nullptr, FileListOrder{false, false});
    // The key answers 1 as soon as the command is posted, before the list is open.
    EXPECT_EQ(Call(select, 0x0C0C, 3, 0), 1);
    EXPECT_EQ(blocks.block.lists, 0) << "not inside the press";
    ASSERT_EQ(posted.size(), 1u);
    posted[0]->Do();
    EXPECT_EQ(blocks.block.lists, 1);
    EXPECT_FALSE(blocks.block.listOrder.ascending);
    EXPECT_FALSE(blocks.block.listOrder.byName);
}

// The pressed key may go with its dialog between the post and the run: the list then opens
// without a caller, and the gone key is not touched (the sanitizer run shows a read of it).
TEST_F(ArchiveFunctionsTest, TheArchiveListOpensWithoutACallerThatWentBeforeTheRun)
{
    struct Key final : SF::ScreenObject {
        DisplayableValue* GetValueBinding() override { return nullptr; }
        std::uint16_t PageCount() const override { return 1; }
        std::uint16_t CurrentPage() const override { return 0; }
        void ShowPage(std::uint16_t) override {}
    };
    std::vector<CGUICommandPtr> posted;
    const SF::ArchiveFileSelection select(&blocks, [&posted](CGUICommand* command) { posted.emplace_back(command); },
                                          nullptr);
    // The key that stays is the counterpart: its command must still pass the caller on, so
    // dropping the caller in every case would fail as well.
    auto staying = std::make_unique<Key>();
    auto going = std::make_unique<Key>();
    EXPECT_EQ(Call(select, 0x0C0C, 3, 0, staying.get()), 1);
    EXPECT_EQ(Call(select, 0x0C0C, 3, 0, going.get()), 1);
    // From here a bare pointer in the second command would dangle; the command has to notice that
    // the key is gone.
    going.reset();
    ASSERT_EQ(posted.size(), 2u);
    posted[0]->Do();
    EXPECT_EQ(blocks.block.listCaller, staying.get());
    posted[1]->Do();
    EXPECT_EQ(blocks.block.lists, 2);
    // The first run left the staying key in this field, so the null can only come from the second
    // run.
    EXPECT_EQ(blocks.block.listCaller, nullptr);
}

TEST_F(ArchiveFunctionsTest, TheConfirmationStepAsksOnlyWhenTheBlockHasADialogForTheOperation)
{
    FakeBlock& block = blocks.block;
    // With an empty post function the list opens within the call itself, which is why the count is
    // already 1 on the next line.
    EXPECT_EQ(Call(SF::ArchiveFileSelection(&blocks, {}, nullptr), 0x0C18, 3, 0), 1);
    EXPECT_EQ(block.lists, 1);
    // Takes the place of the operator's choice in the list.
    block.fileName.SetFromText("a.gdb");
    // 0xFF00 is the confirmation step; the operation it is about comes as the second argument.
    EXPECT_EQ(Call(Confirm(), 0xFF00, 3, 0x0C18), 1);
    ASSERT_EQ(block.queued.size(), 1u) << "viewing asks nothing";
    EXPECT_EQ(block.queued[0], (std::pair<int, std::string>{0x0C18, "a.gdb"}));

    EXPECT_EQ(Call(SF::ArchiveFileSelection(&blocks, {}, nullptr), 0x0C13, 3, 0), 1);
    EXPECT_EQ(block.fileName.GetText(true), "") << "a new selection starts empty";
    block.fileName.SetFromText("b.gdb");
    EXPECT_EQ(Call(Confirm(), 0xFF00, 3, 0x0C13), 1);
    EXPECT_EQ(screens.dialogs, std::vector<std::uint16_t>{4}) << "deleting asks with its dialog";
    EXPECT_EQ(block.queued.size(), 1u);
    // The state is set by hand as the answer to the dialog. A cancelled call still answers 1 but
    // must not add to the queue.
    pending.state = SF::PendingConfirmation::Cancelled;
    EXPECT_EQ(Call(Confirm(), 0xFF00, 3, 0x0C13), 1);
    EXPECT_EQ(block.queued.size(), 1u) << "cancelled: recorded, not queued";
    EXPECT_EQ(Call(Confirm(), 0xFF00, 3, 0x0C13), 1);
    pending.state = SF::PendingConfirmation::Confirmed;
    EXPECT_EQ(Call(Confirm(), 0xFF00, 3, 0x0C13), 1);
    // The name chosen before the first question is still there after the cancellation and the
    // later confirmation.
    EXPECT_EQ(block.queued.back(), (std::pair<int, std::string>{0x0C13, "b.gdb"}));

    // Called under its own id, the step has to record that id itself: the block still held 0x0C13.
    // No dialog belongs to 0x0C15, so it is queued at once.
    EXPECT_EQ(Call(Confirm(), 0x0C15, 3, 0), 1);
    EXPECT_EQ(block.queued.back().first, 0x0C15) << "saving needs no name";
    EXPECT_EQ(Call(Confirm(), 0xFF00, 8, 0x0C13), 0);
}

TEST_F(ArchiveFunctionsTest, ClearingTheViewerOfAMissingBlockSaysSo)
{
    EXPECT_EQ(Call(SF::ClearViewerBuffer(&blocks), 0x0C1A, 3, 0), 1);
    EXPECT_EQ(blocks.block.viewerClears, 1);
    EXPECT_EQ(Call(SF::ClearViewerBuffer(&blocks), 0x0C1A, 4, 0), 0);
    // The list is compared as a whole, so the successful clearing before must not have left a
    // message.
    EXPECT_EQ(messages->texts, std::vector<std::string>{SF::ClearViewerBuffer::kNotFound});
}

} // namespace
