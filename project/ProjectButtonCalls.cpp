/*
 * Collects the calls that buttons in the screen files make to a chosen set of functions, with both
 * arguments as text. One function opens the screens' files in turn; the other walks the object
 * records of each and appends matches to a shared vector. Calls thus come in screen order, then
 * record order, with duplicates kept.
 */
#include "project/ProjectButtonCalls.h"

#include "project/ProjectRoot.h"
#include "project/ScreenFileHeader.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"
#include "tags/SectionSource.h"

namespace {

// A button's own part, right behind its record header: the function, a flag per argument that
// says it is a plain value rather than a name-table text, and the two arguments.
constexpr std::uint32_t kButtonPartSize = 12;

} // namespace

// A failed read ends this screen's walk, but calls already appended stay.
void ReadScreenButtonCalls(ProjectStream& stream, const std::set<std::uint16_t>& ids,
                           const std::function<std::string(std::uint32_t)>& text,
                           std::vector<ButtonFunctionCall>& calls)
{
    std::uint8_t screenBytes[88];
    if (!stream.ReadAt(screenBytes, sizeof screenBytes, 0)) {
        return;
    }
    const ScreenFileHeader screen = ScreenFileHeader::Decode(screenBytes);
    std::uint64_t position = screen.objectsOffset;
    for (std::uint32_t left = screen.objectCount; left != 0; --left) {
        std::uint8_t headerBytes[104];
        if (!stream.ReadAt(headerBytes, sizeof headerBytes, position)) {
            return;
        }
        const ObjectRecordHeader header = ObjectRecordHeader::Decode(headerBytes);
        // The length is the step to the next record, so a zero would leave the walk where it is.
        if (header.lengthWords == 0) {
            return;
        }
        std::uint8_t own[kButtonPartSize];
        // Header and own part need 104 + 12 = 116 bytes; in a shorter record the read would run
        // into the next one.
        if (header.typeId == ScreenObjectType::Button && header.LengthBytes() >= sizeof headerBytes + sizeof own &&
            stream.ReadAt(own, sizeof own, position + sizeof headerBytes)) {
            const std::uint16_t id = LoadU16(own);
            if (ids.count(id) != 0) {
                // With flag 1 the value 7 gives an empty text; with flag 0 it looks up text 7.
                const auto named = [&text](bool plain, std::uint32_t value) {
                    return plain ? std::string() : text(value);
                };
                calls.push_back({id, named(own[2] != 0, LoadU32(own + 4)), named(own[3] != 0, LoadU32(own + 8))});
            }
        }
        position += header.LengthBytes();
    }
}

std::vector<ButtonFunctionCall> ReadButtonFunctionCalls(const ProjectRoot& root, const std::set<std::uint16_t>& ids)
{
    std::vector<ButtonFunctionCall> calls;
    // Without a name table the calls are still listed, with empty arguments.
    const auto text = [&root](std::uint32_t id) {
        return root.GetTagNameTable() == nullptr ? std::string() : root.GetTagName(id);
    };
    ProjectStream stream;
    for (const std::uint32_t screenId : root.GetScreenNameTable().Ids()) {
        if (stream.Open(root.GetSystemScreenFilePath(screenId))) {
            ReadScreenButtonCalls(stream, ids, text, calls);
        }
    }
    return calls;
}
