/*
 * Assembles a screen file front to back: header, text lists, object records, name. The header is
 * reserved first, and its offsets are filled in from the buffer's current size just before the
 * block they point to is appended, so those steps can't be reordered separately. Object records
 * form a tree that is written depth first, a container ahead of its children. Header fields go
 * through Put, which throws when a value is too large for a byte or word field.
 */
#include "tools/projectwriter/ScreenFile.h"

#include "shell/ScreenFileLayout.h"
#include "tools/projectwriter/BinaryFileHeader.h"

#include <stdexcept>

namespace ProjectWriter {

namespace {

void Put(ByteBuffer& buffer, ProjectHeaderLayout::Field field, uint32_t value)
{
    switch (field.width) {
    case 1:
        if (value > 0xFF) {
            throw std::out_of_range("value does not fit a byte field");
        }
        buffer.PutU8(field.offset, static_cast<uint8_t>(value));
        break;
    case 2:
        if (value > 0xFFFF) {
            throw std::out_of_range("value does not fit a word field");
        }
        buffer.PutU16(field.offset, static_cast<uint16_t>(value));
        break;
    default: buffer.PutU32(field.offset, value); break;
    }
}

void PutRect(ByteBuffer& buffer, const ProjectHeaderLayout::Field (&words)[4], const PixelRect& rect)
{
    const int16_t values[4] = {rect.x1, rect.y1, rect.x2, rect.y2};
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast to 16 bits keeps a negative coordinate within a word: -1 becomes 0xFFFF,
        // whereas widening it directly would give 0xFFFFFFFF and make Put throw.
        Put(buffer, words[i], static_cast<uint16_t>(values[i]));
    }
}

// Where a container's record keeps the number of records that belong to it.
std::optional<std::size_t> ChildCountOffset(uint16_t typeId)
{
    // The offsets count from the start of the body, after the object header. For other types
    // AppendTo still writes the children but stores no count.
    switch (typeId) {
    case 1020: return 6; // sub-screen
    case 1024: return 4; // background composite
    default: return std::nullopt;
    }
}

ByteBuffer HeaderBytes(uint16_t typeId, const ObjectHeader& h, uint32_t lengthWords)
{
    namespace L = ObjectHeaderLayout;
    ByteBuffer out(L::kSize);
    Put(out, L::LengthWords, lengthWords);
    Put(out, L::ObjectNumber, h.objectNumber);
    Put(out, L::TypeId, typeId);
    PutRect(out, L::Rect, h.rect);
    Put(out, L::FrameStyle, h.frameStyle);
    Put(out, L::ObjectFlags, h.objectFlags);
    Put(out, L::ItemKind, h.itemKind);
    Put(out, L::CommonFlags, h.commonFlags);
    Put(out, L::PositionXTag, h.positionXTag);
    Put(out, L::PositionYTag, h.positionYTag);
    Put(out, L::WidthTag, h.widthTag);
    Put(out, L::HeightTag, h.heightTag);
    for (std::size_t i = 0; i < 4; ++i) {
        Put(out, L::StateTags[i], h.stateTags[i]);
        Put(out, L::ItemTags[i], h.itemTags[i]);
        Put(out, L::SlotFlags[i], h.slotFlags[i]);
        Put(out, L::StateValues[i], static_cast<uint32_t>(h.stateValues[i]));
        Put(out, L::StateBytes[i], h.stateBytes[i]);
    }
    // The tag counts are taken as the caller set them, not derived from the slots in use.
    Put(out, L::StateTagCount, h.stateTagCount);
    Put(out, L::ItemTagCount, h.itemTagCount);
    return out;
}

} // namespace

ObjectRecord::ObjectRecord(uint16_t typeId, PixelRect rect) : m_typeId(typeId)
{
    m_header.rect = rect;
}

// The reference points into the vector, so a further AddChild on the same parent may invalidate
// it. Finish one child before adding the next.
ObjectRecord& ObjectRecord::AddChild(ObjectRecord child)
{
    m_children.push_back(std::move(child));
    return m_children.back();
}

uint32_t ObjectRecord::RecordCount() const
{
    // Counts the whole subtree: a container with two children, one of which has a child of its
    // own, gives 4. The count in a container's body covers its direct children only.
    uint32_t count = 1;
    for (const auto& child : m_children) {
        count += child.RecordCount();
    }
    return count;
}

void ObjectRecord::AppendTo(ByteBuffer& out) const
{
    // Works on a copy, so the child count and padding never reach the stored body and building
    // again gives the same bytes.
    ByteBuffer body = m_body;
    if (const auto offset = ChildCountOffset(m_typeId); offset && !m_children.empty()) {
        body.PutU16(*offset, static_cast<uint16_t>(m_children.size()));
    }
    if (body.Size() % 2 != 0) {
        body.AppendU8(0); // records are measured in 16-bit words
    }
    // Covers the header and padded body but not the children. A 31-byte body is padded to 32,
    // giving (104 + 32) / 2 = 68 words.
    const auto words = static_cast<uint32_t>((ObjectHeaderLayout::kSize + body.Size()) / 2);
    out.Append(HeaderBytes(m_typeId, m_header, m_lengthOverride.value_or(words)).Bytes());
    out.Append(body.Bytes());
    for (const auto& child : m_children) {
        child.AppendTo(out);
    }
}

// As with AddChild, the returned reference may be invalidated by the next Add, so complete the
// record and its children first.
ObjectRecord& ScreenFile::Add(ObjectRecord record)
{
    m_records.push_back(std::move(record));
    return m_records.back();
}

std::vector<uint8_t> ScreenFile::Build() const
{
    namespace L = ScreenHeaderLayout;
    ByteBuffer out(L::kSize);
    const ScreenSettings& s = m_settings;
    Put(out, L::ScreenSaverMinutes, s.screenSaverMinutes);
    Put(out, L::TouchLockMinutes, s.touchLockMinutes);
    PutColour(out, L::Colour.offset, s.colour);
    out.SetBit(L::ScreenFlag.offset, L::ScreenFlag.bit, s.screenFlag);
    PutRect(out, L::Rect, s.rect);
    Put(out, L::ScreenSaverScreenId, s.screenSaverScreenId);
    Put(out, L::Kind, s.kind);
    Put(out, L::SettingWordA, s.settingWordA);
    Put(out, L::OpenScript, s.openScript);
    Put(out, L::CloseScript, s.closeScript);
    Put(out, L::SettingWordD, s.settingWordD);

    Put(out, L::TextListsOffset, static_cast<uint32_t>(out.Size()));
    Put(out, L::TextListCount, static_cast<uint32_t>(m_textLists.size()));
    for (const ScreenTextList& list : m_textLists) {
        // The number of values is stored in a single byte.
        if (list.values.size() > 0xFF) {
            throw std::out_of_range("a text list holds at most 255 values");
        }
        const std::size_t at = out.Size();
        out.PutU32(at, list.textId);
        out.PutU8(at + 4, static_cast<uint8_t>(list.values.size()));
        // Completes the 8-byte entry, so the values start right behind it. A list with three
        // values takes 8 + 3 * 8 = 32 bytes.
        out.PutU8(at + 7, 0);
        for (const TextValueDefinition& value : list.values) {
            const std::size_t v = out.Size();
            out.PutU32(v, value.tagId);
            out.PutU16(v + 4, value.formatIndex);
            out.PutU8(v + 6, value.layoutCode);
            out.PutU8(v + 7, 0);
        }
    }

    uint32_t count = 0;
    Put(out, L::ObjectsOffset, static_cast<uint32_t>(out.Size()));
    for (const ObjectRecord& record : m_records) {
        record.AppendTo(out);
        count += record.RecordCount();
    }
    Put(out, L::ObjectCount, m_countOverride.value_or(count));

    Put(out, L::NameOffset, static_cast<uint32_t>(out.Size()));
    Put(out, L::NameLength, static_cast<uint32_t>(m_name.size()));
    out.Append(m_name);

    // Comes last because the file header records the total size, name included.
    PutBinaryFileHeader(out, BinaryFileHeader::For(FileKind::Object), static_cast<uint32_t>(out.Size()));
    return out.Take();
}

} // namespace ProjectWriter
