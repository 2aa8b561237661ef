/*
 * Decodes the header of a screen file and the header that starts each object record, taking
 * offsets and widths from the layout tables rather than from numbers in the code. Both decoders
 * keep a raw copy of the bytes beside the named fields. They check no values: counts, offsets and
 * lengths are passed on as stored, and the reader that uses them has to deal with bad ones.
 */
#include "project/ScreenFileHeader.h"

#include "shell/ScreenFileLayout.h"

#include <algorithm>

namespace {

template <std::size_t N>
RecordRect RectAt(const std::uint8_t* bytes, const ProjectHeaderLayout::Field (&words)[N])
{
    // The array length is deduced from the table, so a rectangle entry with more or fewer than
    // four words fails to compile.
    static_assert(N == 4);
    // LoadField answers unsigned, so the cast brings the sign back: 0xFFF6 arrives as 65526 and
    // becomes -10.
    const auto word = [&](std::size_t i) { return static_cast<std::int16_t>(LoadField(bytes, words[i])); };
    return {word(0), word(1), word(2), word(3)};
}

// If a table width and the type named at the call ever disagree, the upper bits are dropped
// silently: 0x1234 as one byte gives 0x34. Change both together.
template <class T>
T Narrow(std::uint32_t value)
{
    // The table gives the field's width, so the value fits its type.
    return static_cast<T>(value);
}

} // namespace

ScreenFileHeader ScreenFileHeader::Decode(const std::uint8_t (&bytes)[88])
{
    namespace L = ScreenHeaderLayout;
    ScreenFileHeader h;
    std::copy(std::begin(bytes), std::end(bytes), h.raw.begin());
    h.screenSaverMinutes = Narrow<std::uint16_t>(LoadField(bytes, L::ScreenSaverMinutes));
    h.touchLockMinutes = Narrow<std::uint16_t>(LoadField(bytes, L::TouchLockMinutes));
    // Taken byte by byte from the offset; LoadField would give one little-endian number with red
    // in its lowest byte.
    h.colour = Rgba::From(bytes + L::Colour.offset);
    // This entry names a bit inside one byte, so it is shifted down and masked instead of going
    // through LoadField.
    h.screenFlag = ((bytes[L::ScreenFlag.offset] >> L::ScreenFlag.bit) & 1) != 0;
    h.rect = RectAt(bytes, L::Rect);
    h.screenSaverScreenId = Narrow<std::uint16_t>(LoadField(bytes, L::ScreenSaverScreenId));
    h.kind = Narrow<std::uint8_t>(LoadField(bytes, L::Kind));
    h.settingWordA = Narrow<std::uint16_t>(LoadField(bytes, L::SettingWordA));
    h.openScript = Narrow<std::uint16_t>(LoadField(bytes, L::OpenScript));
    h.closeScript = Narrow<std::uint16_t>(LoadField(bytes, L::CloseScript));
    h.settingWordD = Narrow<std::uint16_t>(LoadField(bytes, L::SettingWordD));
    h.textListsOffset = LoadField(bytes, L::TextListsOffset);
    h.textListCount = Narrow<std::uint16_t>(LoadField(bytes, L::TextListCount));
    h.objectCount = Narrow<std::uint16_t>(LoadField(bytes, L::ObjectCount));
    h.objectsOffset = LoadField(bytes, L::ObjectsOffset);
    h.nameOffset = LoadField(bytes, L::NameOffset);
    h.nameLength = Narrow<std::uint16_t>(LoadField(bytes, L::NameLength));
    return h;
}

ObjectRecordHeader ObjectRecordHeader::Decode(const std::uint8_t (&bytes)[104])
{
    namespace L = ObjectHeaderLayout;
    ObjectRecordHeader h;
    std::copy(std::begin(bytes), std::end(bytes), h.raw.begin());
    // A length of 0 gets through here; ScreenDeserializer::ReadOne refuses it, as it would not
    // move on to another record.
    h.lengthWords = LoadField(bytes, L::LengthWords);
    h.objectNumber = LoadField(bytes, L::ObjectNumber);
    h.typeId = Narrow<std::uint16_t>(LoadField(bytes, L::TypeId));
    h.rect = RectAt(bytes, L::Rect);
    h.frameStyle = Narrow<std::uint8_t>(LoadField(bytes, L::FrameStyle));
    h.objectFlags = Narrow<std::uint8_t>(LoadField(bytes, L::ObjectFlags));
    h.itemKind = Narrow<std::uint8_t>(LoadField(bytes, L::ItemKind));
    h.commonFlags = Narrow<std::uint8_t>(LoadField(bytes, L::CommonFlags));
    h.positionXTag = LoadField(bytes, L::PositionXTag);
    h.positionYTag = LoadField(bytes, L::PositionYTag);
    h.widthTag = LoadField(bytes, L::WidthTag);
    h.heightTag = LoadField(bytes, L::HeightTag);
    // All four slots are filled whatever the two counts decoded below say.
    for (std::size_t i = 0; i < 4; ++i) {
        h.stateTags[i] = LoadField(bytes, L::StateTags[i]);
        h.itemTags[i] = LoadField(bytes, L::ItemTags[i]);
        h.slotFlags[i] = Narrow<std::uint8_t>(LoadField(bytes, L::SlotFlags[i]));
        // State values are signed: a four-byte 0xFFFFFFFF becomes -1.
        h.stateValues[i] = static_cast<std::int32_t>(LoadField(bytes, L::StateValues[i]));
        h.stateBytes[i] = Narrow<std::uint8_t>(LoadField(bytes, L::StateBytes[i]));
    }
    h.stateTagCount = Narrow<std::uint8_t>(LoadField(bytes, L::StateTagCount));
    h.itemTagCount = Narrow<std::uint8_t>(LoadField(bytes, L::ItemTagCount));
    return h;
}
