/*
 * The handlers find their graph block through the first argument and return 0 if there is none.
 * Those that need a file name clear the block's name value first, record the operation in the
 * block, and let a list, the keyboard or a tag supply the text. ConfirmArchiveOperation is the
 * later step that either leaves the matter to a confirmation or queues the operation. What must
 * survive between these steps is kept in the block, not in the handlers.
 */
#include "specialfunctions/ArchiveFunctions.h"

#include "gui/GuiScreenManagerAbs.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIObject.h"
#include "project/GraphBlockManagerAbs.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "utility/SystemMessagePosters.h"

namespace SF {

namespace {

constexpr std::uint16_t kSaveArchiveFile = 0x0C15;
constexpr std::uint16_t kConfirmGraphAction = 0xFF00;

// A missing manager is treated like an unknown block id, so callers have just one null case to
// check.
GraphBlockAbs* ArchiveBlock(GraphBlockManagerAbs* blocks, const Call& call)
{
    return blocks != nullptr ? blocks->FindGraphBlock(call.first.Word()) : nullptr;
}

} // namespace

// Opens the block's archive list in the next frame step. The pressed object may have gone with
// its screen (a dialog key that also closes its dialog) before the command runs: its lifetime is
// asked first, and only a living object still shown on screen is handed on as the caller.
class ArchiveFileListCommand final : public CGUICommand {
public:
    ArchiveFileListCommand(GraphBlockAbs& block, ScreenObject* caller, GuiScreenManagerAbs* screens,
                           FileListOrder order)
        : m_block(block), m_caller(caller), m_object(dynamic_cast<const CGUIObject*>(caller)),
          m_lifetime(caller != nullptr ? caller->Lifetime() : std::weak_ptr<const void>()), m_screens(screens),
          m_order(order)
    {
    }
    void Do() override { m_block.OpenArchiveFileList(CallerIfShown(), m_order); }

private:
    ScreenObject* CallerIfShown() const
    {
        // This test must come first, because once the lifetime has expired both raw pointers to
        // the caller dangle.
        if (m_caller == nullptr || m_lifetime.expired()) {
            return nullptr;
        }
        // Without a screen manager being alive is enough. With one, a caller that is not a
        // CGUIObject counts as not shown.
        const bool shown = m_screens == nullptr || (m_object != nullptr && m_screens->IsClickableInside(m_object));
        return shown ? m_caller : nullptr;
    }

    // Held by reference, so the block must outlive the posted command.
    GraphBlockAbs& m_block;
    ScreenObject* m_caller;
    const CGUIObject* m_object;
    // Weak, so a waiting command does not keep the pressed object's lifetime token alive.
    std::weak_ptr<const void> m_lifetime;
    GuiScreenManagerAbs* m_screens;
    FileListOrder m_order;
};

std::int32_t ArchiveFileSelection::operator()(const Call& call) const
{
    GraphBlockAbs* block = ArchiveBlock(m_blocks, call);
    if (block == nullptr) {
        return 0;
    }
    block->ClearFileNameValue();
    block->SetArchiveOperation(call.id);
    auto* command = new ArchiveFileListCommand(*block, call.caller, m_screens, m_order);
    // With a post function the command is handed over to it; without one it runs at once and the
    // local holder releases it.
    if (m_post) {
        m_post(command);
    } else {
        const CGUICommandPtr held(command);
        held->Do();
    }
    return 1;
}

std::int32_t SaveArchiveFileAs::operator()(const Call& call) const
{
    GraphBlockAbs* block = ArchiveBlock(m_blocks, call);
    if (block == nullptr) {
        return 0;
    }
    block->ClearFileNameValue();
    DisplayableValue* name = block->TakeFileNameValue();
    block->SetArchiveOperation(call.id);
    // If one of the three is missing no keyboard opens, yet the operation stays recorded and the
    // call still returns 1.
    if (name != nullptr && call.caller != nullptr && m_screens != nullptr) {
        m_screens->OpenKeyboardForObject(false, kTextKeyboard, *call.caller, *name);
    }
    return 1;
}

// Names the function in the message about a text that is too long; ids without a case, such as
// 0x0C19, get the view label.
const char* ArchiveFileFromTag::Label(std::uint16_t id)
{
    switch (id) {
    case 0x0C16:
    case 0x0C1E: return "<Load Archive File>";
    case 0x0C17:
    case 0x0C1D: return "<Save Archive File As>";
    default: return "<View Archive File>";
    }
}

std::int32_t ArchiveFileFromTag::operator()(const Call& call) const
{
    GraphBlockAbs* block = ArchiveBlock(m_blocks, call);
    if (block == nullptr) {
        return 0;
    }
    // Cleared before the checks, so a call that fails below does not leave an earlier name behind.
    block->ClearFileNameValue();
    const auto* tag = dynamic_cast<const StringTagValue*>(call.second.GetTag());
    if (tag == nullptr) {
        SystemMessage::PostFileNotWritable(kInvalidName, SystemMessage::Action::None);
        return 0;
    }
    DisplayableValue* name = block->TakeFileNameValue();
    if (name == nullptr) {
        return 0;
    }
    const std::string text = tag->GetText();
    const auto* value = dynamic_cast<const StringTagValue*>(name->GetValue());
    // A name value that is not a string has capacity 0 and refuses all but an empty text. With a
    // capacity of 20, a text of 20 passes and one of 21 is reported.
    const std::size_t capacity = value != nullptr ? value->GetSize() : 0;
    if (text.size() > capacity) {
        SystemMessage::PostFunctionFailed(Label(call.id),
                                          "'" + text + "' > " + std::to_string(capacity) + " characters",
                                          SystemMessage::Action::None);
        return 0;
    }
    // Must precede SetFromText: the new name makes the block go on to 0xFF00, which needs the
    // operation in place.
    block->SetArchiveOperation(call.id);
    name->SetFromText(text);
    return 1;
}

std::int32_t ConfirmArchiveOperation::operator()(const Call& call) const
{
    GraphBlockAbs* block = ArchiveBlock(m_blocks, call);
    if (block == nullptr) {
        return 0;
    }
    // 0x0C15 asks with the save setting; 0xFF00 with the setting of the operation in argument 2.
    const std::uint16_t operation = call.id == kConfirmGraphAction ? call.second.Word() : kSaveArchiveFile;
    // 0x0C15 has no earlier naming step, so it records its operation itself; 0xFF00 leaves the
    // recorded one alone.
    if (call.id == kSaveArchiveFile) {
        block->SetArchiveOperation(kSaveArchiveFile);
    }
    const std::uint16_t dialog = block->GetConfirmationFor(operation);
    // Queued directly only if no confirmation was requested; otherwise the operation must wait for
    // the answer.
    if (!RequestConfirmation(m_confirmation, dialog, call.id, call.caller, call.first, call.second)) {
        block->QueueArchiveOperation();
    }
    return 1;
}

// Unlike the other handlers here, this one also posts an error when the block is missing.
std::int32_t ClearViewerBuffer::operator()(const Call& call) const
{
    GraphBlockAbs* block = ArchiveBlock(m_blocks, call);
    if (block == nullptr) {
        SystemMessage::PostError(kNotFound, SystemMessage::Action::None);
        return 0;
    }
    block->ClearViewer();
    return 1;
}

} // namespace SF
