// The confirmation each archive function asks for, from a block record as the project writer
// lays it out, through the special functions that ask.

#include "ArchiveTestSupport.h"

#include "specialfunctions/ArchiveFunctions.h"
#include "specialfunctions/ScreenOperations.h"

namespace {

using namespace TrendsTest;

// Keeps the number of each dialog asked for, in order, and opens nothing.
class DialogRecorder final : public SF::ScreenOperationsNull {
public:
    void PostOpenKeyboard(std::uint16_t keyboard, SF::ScreenObject*) override { dialogs.push_back(keyboard); }
    std::vector<std::uint16_t> dialogs;
};

class ArchiveConfirmationTest : public ArchiveFixture {};

// The four dialog numbers differ, so an operation that reads another one's setting fails. Three
// cases share function 0xFF00 and are told apart by the operation argument; 0x0C15 is a function
// of its own and passes 0 there.
TEST_F(ArchiveConfirmationTest, EachOperationAsksWithItsOwnConfiguredDialog)
{
    ProjectWriter::GraphBlockSpec spec = Archived(3, {Level}, kArchive);
    spec.confirmSaveAs = 11;
    spec.confirmLoad = 12;
    spec.confirmDelete = 13;
    spec.confirmSave = 14;
    MakeSetUp(spec);

    struct Case {
        std::uint16_t function;
        std::uint16_t operation;
        std::uint16_t dialog;
    };
    const Case cases[] = {
        {0xFF00, 0x0C0C, 12}, // load
        {0xFF00, 0x0C0D, 11}, // save as
        {0xFF00, 0x0C13, 13}, // delete
        {0x0C15, 0, 14},      // save: asks before it queues
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Recorder and pending state are new for each case, so the list must hold exactly one
        // dialog and no confirmation carries over.
        DialogRecorder screens;
        SF::PendingConfirmation pending;
        const SF::ConfirmArchiveOperation confirm(manager.get(), {{&screens, nullptr}, &pending});
        SF::Completion completion;
        // Block 3 is the number the spec was built with.
        const SF::Argument block = SF::Argument::FromText(3, {});
        const SF::Argument operation = SF::Argument::FromText(c.operation, {});
        // The result must be 1 and the dialog must have been requested by the time the call
        // returns.
        EXPECT_EQ(confirm({c.function, block, operation, nullptr, -1, 1, &completion}), 1);
        EXPECT_EQ(screens.dialogs, std::vector<std::uint16_t>{c.dialog});
    }
}

// Asks the block directly instead of going through the special function. With confirmDelete alone
// set, save and load must report NoConfirmation, not the number of another operation.
TEST_F(ArchiveConfirmationTest, AnOperationWithoutADialogAsksNothing)
{
    ProjectWriter::GraphBlockSpec spec = Archived(3, {Level}, kArchive);
    spec.confirmDelete = 13;
    GraphBlock& block = MakeSetUp(spec);
    EXPECT_EQ(block.GetConfirmationFor(GraphBlock::SaveArchiveFile), SF::NoConfirmation);
    EXPECT_EQ(block.GetConfirmationFor(GraphBlock::LoadArchiveFile), SF::NoConfirmation);
    EXPECT_EQ(block.GetConfirmationFor(GraphBlock::DeleteArchiveFile), 13);
}

} // namespace
