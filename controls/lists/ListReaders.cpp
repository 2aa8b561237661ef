/*
 * Reads list records from the project stream and passes them on to the control factory. Each
 * reader takes the fixed-size part first, then the variable parts in stream order, and ends in
 * Finish with what the factory made. Counts taken from a record are checked against the space left
 * in it before storage is sized by them. A short or failed read ends in Fail, before the factory
 * is called. Registration binds the readers to one shared factory.
 */
#include "controls/lists/ListReaders.h"

#include "objects/reading/ObjectReaderTable.h"
#include "project/RecordPartReaders.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"

#include <bit>

SerializedAlarmList::SerializedAlarmList(const SerializedItemContext& context, ListControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedAlarmList::Deserialize(ProjectStream& stream)
{
    std::array<std::uint8_t, AlarmListRecord::kSize> bytes{};
    if (!ReadRecordBytes(stream, bytes.data(), AlarmListRecord::kSize)) {
        return Fail();
    }
    AlarmListRecord record = AlarmListRecord::Decode(bytes);
    // The length of the bitmap is not stored as such but derived from the decoded record, so
    // Decode has to come first. The check against the record, in units of four bytes, precedes the
    // resize, so a damaged count cannot cause a huge allocation.
    const std::uint32_t words = record.NumberBitmapWords();
    if (!FitsInRecord(stream, words, 4)) {
        return Fail();
    }
    record.numberBitmap.resize(words);
    for (std::uint32_t& word : record.numberBitmap) {
        if (!stream.ReadU32(word)) {
            return Fail();
        }
    }
    return Finish(m_factory.CreateAlarmList(Context(), record), "SerializedAlarmList::Deserialize: No alarm list");
}

SerializedParameterList::SerializedParameterList(const SerializedItemContext& context, ListControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedParameterList::Deserialize(ProjectStream& stream)
{
    std::array<std::uint8_t, ParameterListRecord::kSize> bytes{};
    if (!ReadRecordBytes(stream, bytes.data(), ParameterListRecord::kSize)) {
        return Fail();
    }
    ParameterListRecord record = ParameterListRecord::Decode(bytes);
    // The ids and the two style records after them.
    if (!FitsInRecord(stream, 1, record.keyCount * 2ull + 2ull * TextStyleRecord::kSize)) {
        return Fail();
    }
    record.parameterKeys.resize(record.keyCount);
    for (std::uint16_t& id : record.parameterKeys) {
        if (!stream.ReadU16(id)) {
            return Fail();
        }
    }
    // The styles follow directly after the keys, so this loop depends on the key loop having
    // consumed exactly keyCount ids.
    for (TextStyleRecord& style : record.styles) {
        if (!ReadTextStyle(stream, style)) {
            return Fail();
        }
    }
    return Finish(m_factory.CreateParameterList(Context(), record),
                  "SerializedParameterList::Deserialize: No parameter list");
}

SerializedListBox::SerializedListBox(const SerializedItemContext& context, ListControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

bool SerializedListBox::ReadPair(ProjectStream& stream, std::uint8_t contentType, ListBoxStylePair& pair)
{
    // The control style comes before the text style in the stream and exists for this content type
    // alone. For other types pair.control is left untouched, and ListPainting::StyleOf then finds
    // no image in an unset one.
    if (contentType == ListBoxRecord::kControlAndTextStyles) {
        ControlStyleRecord control;
        if (!ReadControlStyle(stream, control)) {
            return false;
        }
        pair.control = control;
    }
    return ReadTextStyle(stream, pair.text);
}

bool SerializedListBox::ReadItems(ProjectStream& stream, ListBoxRecord& record)
{
    if (!FitsInRecord(stream, record.itemCount, record.ItemSize())) {
        return false;
    }
    record.items.reserve(record.itemCount);
    for (std::uint16_t i = 0; i < record.itemCount; ++i) {
        // Eight bytes hold either item size; ItemSize decides how many of them are read.
        std::uint8_t item[8] = {};
        if (!stream.Read(item, record.ItemSize())) {
            return false;
        }
        // The bits are reinterpreted, not converted: a four-byte item with the bits 0x3F800000 is
        // the float 1.0. Widening it to double is exact, so both sizes end up in one vector
        // without loss.
        record.items.push_back(record.EightByteItems() ? std::bit_cast<double>(LoadU64(item))
                                                       : static_cast<double>(std::bit_cast<float>(LoadU32(item))));
    }
    return true;
}

ScreenObjectInterface* SerializedListBox::Deserialize(ProjectStream& stream)
{
    std::array<std::uint8_t, ListBoxRecord::kSize> bytes{};
    if (!ReadRecordBytes(stream, bytes.data(), ListBoxRecord::kSize)) {
        return Fail();
    }
    // The content type sits in the object header, not in the list box bytes. It is tested before
    // Decode and ReadPair, which both depend on it; an unknown type leaves through Skip with a
    // message instead of Fail.
    const std::uint8_t contentType = RecordHeader().itemKind;
    if (!ListBoxRecord::KnownContentType(contentType)) {
        return Skip(kUnknownContentType);
    }
    ListBoxRecord record = ListBoxRecord::Decode(bytes, contentType);
    if (!ReadPair(stream, contentType, record.pairA)) {
        return Fail();
    }
    // The stream order is A, B, C, D, with B and D present only for a dropdown. emplace creates
    // the optional pair and reads straight into it; without a dropdown it is never created.
    if (record.Dropdown() && !ReadPair(stream, contentType, record.pairB.emplace())) {
        return Fail();
    }
    // Without a third pair nothing is read and C becomes a copy of A, so later code can use C in
    // either case. A dropdown without a third pair thus reads A, B and D from the stream.
    if (!record.HasThirdPair()) {
        record.pairC = record.pairA;
    } else if (!ReadPair(stream, contentType, record.pairC)) {
        return Fail();
    }
    if (record.Dropdown() && !ReadPair(stream, contentType, record.pairD.emplace())) {
        return Fail();
    }
    // The items lie behind the last style pair, so every pair announced above must have been read
    // by now.
    if (!ReadItems(stream, record)) {
        return Fail();
    }
    return Finish(m_factory.CreateListBox(Context(), record), "SerializedListBox::Deserialize: No list box");
}

SerializedRecipeList::SerializedRecipeList(const SerializedItemContext& context, ListControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedRecipeList::Deserialize(ProjectStream& stream)
{
    RecipeListRecord record;
    // The bytes go straight into the record's raw array and are not decoded here; this reader
    // takes no variable parts after them.
    if (!ReadRecordBytes(stream, record.raw.data(), RecipeListRecord::kSize)) {
        return Fail();
    }
    return Finish(m_factory.CreateRecipeList(Context(), record), "SerializedRecipeList::Deserialize: No recipe list");
}

namespace {

template <class Reader>
void AddListReader(ObjectReaderTable& table, std::uint16_t typeId, const std::shared_ptr<ListControlFactoryAbs>& factory)
{
    // The lambda captures the shared pointer by value, so the factory lives as long as the table
    // keeps the entry. The reader itself holds only a reference and must not outlive that.
    table.Add(typeId, [factory](const SerializedItemContext& context) -> std::unique_ptr<SerializedItem> {
        return std::make_unique<Reader>(context, *factory);
    });
}

} // namespace

void RegisterListReaders(ObjectReaderTable& table, std::shared_ptr<ListControlFactoryAbs> factory)
{
    // The replacement has to happen before the registrations, because the lambdas dereference the
    // factory without a test.
    if (!factory) {
        factory = std::make_shared<ListControlFactoryNull>();
    }
    AddListReader<SerializedAlarmList>(table, ScreenObjectType::AlarmList, factory);
    AddListReader<SerializedParameterList>(table, ScreenObjectType::ParameterList, factory);
    AddListReader<SerializedListBox>(table, ScreenObjectType::ListBox, factory);
    AddListReader<SerializedRecipeList>(table, ScreenObjectType::RecipeList, factory);
}
