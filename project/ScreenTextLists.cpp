/*
 * Reads one text list from the stream: an 8-byte head with text id and count, then one 8-byte
 * definition per placeholder value. The definitions become shared display values, and the text
 * found for the id is split around them.
 */
#include "project/ScreenTextLists.h"

#include "project/RecordParts.h"
#include "project/ScreenReadContext.h"
#include "shell/ProjectStream.h"

namespace {

constexpr std::uint32_t kListHeadSize = 8;
constexpr std::uint32_t kDefinitionSize = 8;
constexpr std::uint8_t kNumberFormatKind = 0;

} // namespace

std::uint8_t TextListLabelLayout(std::uint8_t code)
{
    switch (code & 0x03) {
    case 0: return 0;
    case 1: return 5;
    default: return 4;
    }
}

bool ReadScreenTextList(ProjectStream& stream, const ScreenReadContext& context, ItemTextList& list)
{
    std::uint8_t head[kListHeadSize];
    if (!stream.Read(head, sizeof head)) {
        return false;
    }
    const std::uint32_t textId = LoadU32(head);
    const std::uint8_t count = head[4];
    std::vector<ItemTextList::Value> definitions;
    definitions.reserve(count);
    for (std::uint8_t i = 0; i < count; ++i) {
        std::uint8_t definition[kDefinitionSize];
        if (!stream.Read(definition, sizeof definition)) {
            return false;
        }
        // Bytes 0-3 give the id, bytes 4-5 a 16-bit word and byte 6 the layout code; byte 7 is
        // read but not used.
        definitions.push_back(std::make_shared<DisplayableValue>(LoadU32(definition), kNumberFormatKind, context.formats,
                                                                 LoadU16(definition + 4),
                                                                 TextListLabelLayout(definition[6])));
    }
    const std::string text = context.text ? context.text(textId) : std::string();
    // The caller's list is assigned only here, so a file ending early leaves it unchanged.
    list = ParseTextWithPlaceholders(text, definitions);
    return true;
}
