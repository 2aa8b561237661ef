#pragma once
// The archive-file functions of a graph block (argument 1: the block id; 0 when there is no such
// block): pick an archive of the block's folder to load, delete or view (0x0C0C, 0x0C13, 0x0C18),
// type a name to save the samples as (0x0C0D), take the name from a string tag (0x0C16/0x0C1E
// load, 0x0C17/0x0C1D save as, 0x0C19/0x0C1F view; argument 2: the tag id), save under the
// block's own name (0x0C15), and forget a viewed archive (0x0C1A). A chosen name makes the block
// run 0xFF00, which asks for the operation's confirmation, if the block has one, and then hands
// the operation to the block's thread.

#include "specialfunctions/FunctionCall.h"
#include "project/FileListOrder.h"
#include "specialfunctions/PendingConfirmation.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>
#include <functional>
#include <string>

class CGUICommand;
class GraphBlockAbs;
class GuiScreenManagerAbs;
class GraphBlockManagerAbs;

namespace SF {

// 0x0C0C, 0x0C13, 0x0C18: the archive file list, bound to the block's file-name value. Listing
// the folder may take a while: the list opens in a command under the loading animation (kind 5);
// the calling button is handed on only while the shown screens still hold it.
class ArchiveFileSelection {
public:
    using PostCommand = std::function<void(CGUICommand*)>;

    ArchiveFileSelection(GraphBlockManagerAbs* blocks, PostCommand postUnderAnimation, GuiScreenManagerAbs* screens,
                         FileListOrder order = {})
        : m_blocks(blocks), m_post(std::move(postUnderAnimation)), m_screens(screens), m_order(order)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    GraphBlockManagerAbs* m_blocks;
    PostCommand m_post;
    GuiScreenManagerAbs* m_screens;
    FileListOrder m_order;
};

// 0x0C0D: the text keyboard for the block's file-name value.
class SaveArchiveFileAs {
public:
    static constexpr std::uint16_t kTextKeyboard = 65200;

    SaveArchiveFileAs(GraphBlockManagerAbs* blocks, ScreenOperations* screens) : m_blocks(blocks), m_screens(screens)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    GraphBlockManagerAbs* m_blocks;
    ScreenOperations* m_screens;
};

// 0x0C16/0x0C1E, 0x0C17/0x0C1D, 0x0C19/0x0C1F: the file name is the string tag's text.
class ArchiveFileFromTag {
public:
    static constexpr const char* kInvalidName = "<Invalid file name or path>";

    explicit ArchiveFileFromTag(GraphBlockManagerAbs* blocks) : m_blocks(blocks) {}
    std::int32_t operator()(const Call& call) const;
    // "<Load Archive File>", "<Save Archive File As>" or "<View Archive File>".
    static const char* Label(std::uint16_t id);

private:
    GraphBlockManagerAbs* m_blocks;
};

// 0x0C15 (needs no name) and 0xFF00 (the step after a name was chosen): confirm, then queue.
class ConfirmArchiveOperation {
public:
    ConfirmArchiveOperation(GraphBlockManagerAbs* blocks, ConfirmationHandle confirmation)
        : m_blocks(blocks), m_confirmation(confirmation)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    GraphBlockManagerAbs* m_blocks;
    ConfirmationHandle m_confirmation;
};

// 0x0C1A.
class ClearViewerBuffer {
public:
    static constexpr const char* kNotFound = "Could not clear view buffer: GraphBlock not found";

    explicit ClearViewerBuffer(GraphBlockManagerAbs* blocks) : m_blocks(blocks) {}
    std::int32_t operator()(const Call& call) const;

private:
    GraphBlockManagerAbs* m_blocks;
};

} // namespace SF
