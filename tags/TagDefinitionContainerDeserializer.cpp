/*
 * Turns the tag definition container into live tag values in two passes over the same bytes. The
 * first pass only walks the structure, so a bad size or type byte is found before the registry is
 * touched. The second reads each record, lets DefinitionReader consume the extra data behind it,
 * and hands the new value to the registry while the entry keeps borrowed pointers. Limits are
 * queued on the way and applied after the last definition, because a limit may name a tag that
 * comes later.
 */
#include "tags/TagDefinitionContainerDeserializer.h"

#include "tags/BitTagValue.h"
#include "tags/DurationTagValue.h"
#include "tags/NumericValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "utility/Exceptions.h"

#include <bit>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

const char* const SectionName = "Tag definitions";

std::string Hex(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string DefinitionLabel(std::uint32_t index) { return "definition " + std::to_string(index); }

// The label of a field of a definition, made only when its read fails.
auto FieldOf(const char* field, std::uint32_t index)
{
    // Only the pointer is captured, so the field text must outlive the lambda; the callers pass
    // literals. FieldOf("the limits of ", 3) yields "the limits of definition 3".
    return [field, index] { return field + DefinitionLabel(index); };
}

[[noreturn]] void ThrowUnknownType(std::uint32_t i, std::uint8_t type)
{
    throw SectionFormatError(SectionName, DefinitionLabel(i) + " has the unknown type " + Hex(type));
}

// Checks the container's structure against the file before anything is made: every record and
// its extra data lie within the file and every type byte is valid.
void ValidateContainer(const TagDefinitionReadContext& context)
{
    SectionCursor cursor(context.source, context.position, SectionName);
    // The cast keeps the product in 64 bits: with a 32-bit size_t, 214748365 records of 20 bytes
    // would wrap to 4 and pass. Checking the fixed records first also stops an absurd count before
    // the loop and before memory is reserved for it.
    cursor.Require(static_cast<std::uint64_t>(context.count) * TagDefinitionContainerDeserializer::RecordSize,
                   "the " + CountOf(context.count, "definition", "definitions") + " the header counts");
    std::uint8_t record[TagDefinitionContainerDeserializer::RecordSize];
    for (std::uint32_t i = 0; i < context.count; ++i) {
        cursor.Read(record, sizeof record, FieldOf("", i));
        const int extra = TagDefinitionType::ExtraDataSize(record[4]);
        // Must come before the cast below, which would turn -1 into a huge skip.
        if (extra < 0) {
            ThrowUnknownType(i, record[4]);
        }
        cursor.Skip(static_cast<std::size_t>(extra), FieldOf("the data of ", i));
    }
}

DataModel::StrEncoding::Type EncodingOf(std::uint8_t byte0)
{
    // Bits 2 to 5 hold the encoding and bits 0 and 1 the layout code. Byte 0x0D gives encoding 3
    // here and code 1, thus layout 4, in LayoutOf.
    const unsigned encoding = (byte0 >> 2) & 0x0F;
    if (!DataModel::StrEncoding::IsValid(encoding)) {
        throw std::runtime_error("TagDefContainerDeserializer::DeserializeString() internal error!");
    }
    return static_cast<DataModel::StrEncoding::Type>(encoding);
}

std::uint8_t LayoutOf(std::uint8_t byte0)
{
    static constexpr std::uint8_t layouts[4] = {1, 4, 5, 0};
    return layouts[byte0 & 0x03];
}

// Makes the value of one definition from the extra data behind its record. It shares the caller's
// cursor, so each branch of Create must consume exactly the bytes that ExtraDataSize states for
// the type; otherwise the next record is read from the wrong place.
class DefinitionReader {
public:
    DefinitionReader(TagDefinitionReadContext& context, SectionCursor& cursor) : m_context(context), m_cursor(cursor) {}

    // Creates the value of definition i; marks receives the system-function marks.
    std::unique_ptr<TagValue> Create(std::uint32_t i, std::uint8_t type, std::array<bool, 3>& marks)
    {
        using namespace TagDefinitionType;
        switch (type) {
        case Bool: {
            // Only bit 0 counts: a word of 2 gives false.
            const std::uint32_t word = m_cursor.ReadU32(FieldOf("the initial value of ", i));
            return std::make_unique<NumericValue<bool>>((word & 1u) != 0);
        }
        case Bit: return CreateBit(i);
        case UInt8: return CreateNumeric<std::uint8_t>(i);
        case Int8: return CreateNumeric<std::int8_t>(i);
        case UInt16: return CreateNumeric<std::uint16_t>(i);
        case Int16: return CreateNumeric<std::int16_t>(i);
        case UInt32: return CreateNumeric<std::uint32_t>(i);
        case Int32: return CreateNumeric<std::int32_t>(i);
        case UInt64: return CreateNumeric<std::uint64_t>(i);
        case Int64: return CreateNumeric<std::int64_t>(i);
        case Float: return CreateNumeric<float>(i);
        case Double: return CreateNumeric<double>(i);
        case String: return CreateString(i);
        // Unlike the other local types, a local string has a record to read, the same one as a
        // plain string.
        case LocalString: return Local(CreateString(i));
        case Duration: {
            const std::uint32_t word = m_cursor.ReadU32(FieldOf("the duration word of ", i));
            if (word != 0) {
                throw std::runtime_error("TagDefinitionContainerDeserializer::DeserializeDuration() invalid format");
            }
            return std::make_unique<DurationTagValue>(0, 0);
        }
        case SystemBool:
        case SystemUInt32:
        case SystemText:
        case SystemFunction: return CreateSystemValue(i, type, marks);
        // These types have no extra data, so the cursor stays where it is and the value starts at
        // false or zero.
        case LocalBool: return Local(std::make_unique<NumericValue<bool>>(false));
        case LocalUInt8: return Local(std::make_unique<NumericValue<std::uint8_t>>(0));
        case LocalInt8: return Local(std::make_unique<NumericValue<std::int8_t>>(0));
        case LocalUInt16: return Local(std::make_unique<NumericValue<std::uint16_t>>(0));
        case LocalInt16: return Local(std::make_unique<NumericValue<std::int16_t>>(0));
        case LocalUInt32: return Local(std::make_unique<NumericValue<std::uint32_t>>(0));
        case LocalInt32: return Local(std::make_unique<NumericValue<std::int32_t>>(0));
        case LocalFloat: return Local(std::make_unique<NumericValue<float>>(0.0f));
        case LocalInt64:
        case LocalInt64Alt: return Local(std::make_unique<NumericValue<std::int64_t>>(0));
        case LocalUInt64: return Local(std::make_unique<NumericValue<std::uint64_t>>(0));
        case LocalDouble: return Local(std::make_unique<NumericValue<double>>(0.0));
        default:
            // The structure was validated before; a type byte outside the table cannot get here.
            ThrowUnknownType(i, type);
        }
    }

private:
    static std::unique_ptr<TagValue> Local(std::unique_ptr<TagValue> value)
    {
        value->SetFlag(TagValue::FlagLocalCopy, true);
        return value;
    }

    std::unique_ptr<TagValue> CreateBit(std::uint32_t i)
    {
        std::uint8_t record[20];
        m_cursor.Read(record, sizeof record, FieldOf("the bit extension of ", i));
        BitExtension extension;
        extension.word1 = LoadU32(record);
        extension.word2 = LoadU32(record + 4);
        extension.word3 = LoadU32(record + 8);
        const std::uint32_t linkedId = LoadU32(record + 12);
        // The low four bits of byte 16 become separate flags: 0x05 sets flags 0 and 2.
        for (int bit = 0; bit < 4; ++bit) {
            extension.flags[static_cast<std::size_t>(bit)] = (record[16] >> bit) & 1u;
        }
        extension.byte = record[17];
        // DeserializeAll notes the type before it calls Create, so the first bit definition is
        // already known, even when it is this one. With the first at 10, definition 12 gets the
        // offset 2.
        const std::uint32_t first = m_context.root.GetFirstTagOfType(TagDefinitionType::Bit);
        auto value = std::make_unique<BitTagValue>(extension, static_cast<std::uint16_t>(i - first));
        // 0xFFFFFFFF means no linked tag. Other ids are only noted, since the linked tag may not
        // have been created yet. The pointer used as key stays valid when the registry takes over
        // ownership.
        if (linkedId != 0xFFFFFFFF) {
            m_context.links.emplace(value.get(), linkedId);
        }
        return value;
    }

    template <class T>
    std::unique_ptr<TagValue> CreateNumeric(std::uint32_t i)
    {
        using Limits = TypedTagLimits<T>;
        using Word = typename Limits::Word;
        // Four leading bytes and five words: 4 + 5 * 4 = 24, or 4 + 5 * 8 = 44. The buffer below
        // has room for the larger form.
        constexpr std::size_t recordSize = sizeof(Word) == 8 ? 44 : 24;
        std::uint8_t record[44];
        m_cursor.Read(record, recordSize, FieldOf("the limits of ", i));
        auto word = [&](std::size_t slot) -> Word {
            // The initial value in slot 2 starts at byte 12 with 4-byte words and at byte 20 with
            // 8-byte words.
            const std::uint8_t* at = record + 4 + slot * sizeof(Word);
            if constexpr (sizeof(Word) == 8) {
                return LoadU64(at);
            } else {
                return LoadU32(at);
            }
        };
        // Slots in the record: maximum, high limit, initial value, low limit, minimum.
        const Word initialWord = word(2);
        T initial;
        if constexpr (std::is_floating_point_v<T>) {
            using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
            // Floating-point values are stored as bit patterns, so a numeric conversion would be
            // wrong: 0x3F800000 is 1.0f, not 1065353216.
            initial = std::bit_cast<T>(static_cast<Bits>(initialWord));
        } else {
            // Keeps the low bytes and reinterprets the sign: 0xFFFFFFFE becomes -2 for an 8-bit
            // signed tag.
            initial = static_cast<T>(static_cast<std::make_unsigned_t<T>>(initialWord));
        }
        auto value = std::make_unique<NumericValue<T>>(initial);
        // Slot 2 is left out, which gives the order maximum, high, low, minimum that Apply
        // expects. The limits refer to the value itself, so it must live until the queue has been
        // applied; the registry owns it by then.
        m_context.pendingLimits.push_back(
            std::make_unique<Limits>(record[0], *value, word(0), word(1), word(3), word(4)));
        return value;
    }

    std::unique_ptr<TagValue> CreateString(std::uint32_t i)
    {
        std::uint8_t record[8];
        m_cursor.Read(record, sizeof record, FieldOf("the string record of ", i));
        const DataModel::StrEncoding::Type encoding = EncodingOf(record[0]);
        const std::uint16_t maxLength = LoadU16(record + 2);
        // The record holds only a reference into the project's name table, not the text itself.
        const std::string text = m_context.root.NameTableLookupForward(LoadU32(record + 4));
        return std::make_unique<StringTagValue>(text, encoding, LayoutOf(record[0]), maxLength);
    }

    std::unique_ptr<TagValue> CreateSystemValue(std::uint32_t i, std::uint8_t type, std::array<bool, 3>& marks)
    {
        const std::uint32_t word = m_cursor.ReadU32(FieldOf("the system value id of ", i));
        // Only the low byte is the id: a word of 0x01F0 names system value 240.
        const auto id = static_cast<std::uint8_t>(word & 0xFF);
        std::unique_ptr<TagValue> value;
        switch (type) {
        case TagDefinitionType::SystemBool: value = m_context.systemValues.CreateBoolValue(id); break;
        case TagDefinitionType::SystemUInt32: value = m_context.systemValues.CreateUInt32Value(id); break;
        case TagDefinitionType::SystemText: value = m_context.systemValues.CreateTextValue(id); break;
        // Create sends only the four system types here, so this branch is SystemFunction.
        default: value = m_context.systemValues.CreateFunctionValue(id); break;
        }
        if (!value) {
            throw SectionFormatError(SectionName, DefinitionLabel(i) + " names the system value " + std::to_string(id) +
                                                      ", which the runtime does not have");
        }
        m_context.root.RegisterSystemValue(id, value.get());
        // Ids 240 to 242 map to marks 0 to 2, so 241 sets marks[1]. A text value with such an id
        // sets none.
        if (type != TagDefinitionType::SystemText && id >= 240 && id <= 242) {
            marks[static_cast<std::size_t>(id - 240)] = true;
        }
        return value;
    }

    TagDefinitionReadContext& m_context;
    SectionCursor& m_cursor;
};

} // namespace

// The validation pass skips by these sizes and the reader consumes them, so a new type needs
// matching changes here and in Create. The range tests depend on the numeric order of the type
// constants.
int TagDefinitionType::ExtraDataSize(std::uint8_t type)
{
    if (type == Bool || type == Duration || (type >= SystemBool && type <= SystemFunction)) {
        return 4;
    }
    if (type == Bit) {
        return 20;
    }
    if ((type >= UInt8 && type <= Int32) || type == Float) {
        return 24;
    }
    if (type == UInt64 || type == Int64 || type == Double) {
        return 44;
    }
    // Has to stand before the range test below: LocalString lies between LocalBool and LocalDouble
    // and would otherwise count as having no extra data.
    if (type == String || type == LocalString) {
        return 8;
    }
    if (type >= LocalBool && type <= LocalDouble) {
        return 0;
    }
    // Reached for the gaps 0x0E to 0x1F and 0x24 to 0x31 and for everything above 0x3E.
    return -1;
}

void TagDefinitionContainerDeserializer::DeserializeAll(TagDefinitionReadContext& context,
                                                        std::vector<TagDefinitionEntry>& entries)
{
    // An empty container leaves the registry without a bucket.
    if (context.count == 0) {
        return;
    }
    ValidateContainer(context);
    entries.reserve(entries.size() + context.count);
    TagRegistry& registry = TagRegistry::Instance();
    // Covers the ids 0 to count - 1 under which the loop stores its values.
    registry.InsertBucket(0, 0, context.count);

    SectionCursor cursor(context.source, context.position, SectionName);
    // Reader and loop advance the same cursor, taking turns: 20 bytes of record here, then the
    // extra data in Create.
    DefinitionReader reader(context, cursor);
    for (std::uint32_t i = 0; i < context.count; ++i) {
        TagDefinitionEntry entry;
        cursor.Read(entry.definition.data(), RecordSize, FieldOf("", i));
        const std::uint8_t type = entry.GetType();
        // Must precede Create, because CreateBit asks for the first bit definition.
        context.root.NoteFirstTagOfType(type, i);
        context.root.CountTagType(type);

        std::unique_ptr<TagValue> value;
        try {
            value = reader.Create(i, type, entry.systemFunction);
        } catch (const SectionFormatError&) {
            throw;
        } catch (const ShutDownError&) {
            throw;
        } catch (const std::runtime_error& error) {
            // A bad string or duration record: the runtime's own texts, shown with the definition.
            throw SectionFormatError(SectionName, DefinitionLabel(i) + ": " + error.what());
        } catch (const std::logic_error& error) {
            // An unknown system value function, refused by the system value factory.
            throw SectionFormatError(SectionName, DefinitionLabel(i) + ": " + error.what());
        }
        // Taken before the move, which leaves value empty.
        TagValue* raw = value.get();
        registry.SetValue(i, TagRegistry::ValueWord::Owned(std::move(value)));
        raw->SetAttributes(LoadU16(entry.definition.data() + 6), LoadU32(entry.definition.data() + 16),
                           static_cast<std::uint8_t>(entry.GetAttributes() & 0x07));

        entry.tagId = i;
        entry.value = raw;
        entry.data = raw->GetData();
        entries.push_back(entry);
    }
    // By now each definition has its value, so a limit can refer to a tag in either direction.
    try {
        ApplyLimits(context.pendingLimits);
    } catch (const CannotFindBucket& error) {
        // ApplyLimits empties the queue only when it finishes, so after a throw the remaining
        // limits, which refer to registry values, are dropped here.
        context.pendingLimits.clear();
        throw SectionFormatError(SectionName, std::string("a limit names a tag that does not exist (") + error.what() + ")");
    }
}
