/*
 * Builds the pictures that pick their page from a tag, and gives the touchable ones the actions
 * that write the same tag. Each reader takes its fixed-size record, stops if it names no tag,
 * creates the object and only then fetches the TagValue through it for use by the actions. Page
 * counts, where the record sets them, are given before the children are read. The helper that
 * chooses the page comes last and uses the same bit or step count as the actions, so display and
 * writing stay in step.
 */
#include "objects/pictures/TagPictureReaders.h"

#include "objects/actions/TagActions.h"
#include "objects/core/PageHelpers.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/pictures/PictureObject.h"
#include "objects/pictures/PictureReaders.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/style/FrameStyles.h"
#include "project/ControlDefaults.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"
#include "tags/DisplayableValue.h"
#include "tags/SectionSource.h"
#include "tags/TagValue.h"

#include <array>
#include <memory>

namespace {

constexpr uint32_t kTagPictureNoTag = 0xFFFFFFFF;

// Bit picture modes; 3 has no action.
constexpr uint8_t kTagPicSetBit = 0;
constexpr uint8_t kTagPicResetBit = 1;
constexpr uint8_t kTagPicToggleBit = 2;
constexpr uint8_t kTagPicNoAction = 3;
// Step and value picture modes; 3 and above write one of two values.
constexpr uint8_t kTagPicStepUp = 0;
constexpr uint8_t kTagPicStepDown = 1;
constexpr uint8_t kTagPicWriteValue1 = 2;
constexpr uint8_t kTagPicToggleFlag = 0x10;
constexpr uint8_t kTagPicWrapFlag = 0x80;

// The tag the picture shows and writes, as the tag-driven pictures format it.
DisplayableValue* TagPictureValue(uint32_t tagId) { return new DisplayableValue(tagId, 0, nullptr, 0, 4); }

TagValue* TagOfPicture(const ScreenObjectCommonTagRef& common)
{
    // Null when the object has no tag reference or the reference has no value, so callers test the
    // result before asking for the type.
    return common.GetTagRef() != nullptr ? common.GetTagRef()->GetValue() : nullptr;
}

// The first four bytes are the low half: halves 5 and 1 give 0x100000005. The high half is widened
// before the shift, as shifting a 32-bit value by 32 is undefined.
uint64_t LoadTagPictureU64(const uint8_t* p) { return uint64_t{LoadU32(p)} | (uint64_t{LoadU32(p + 4)} << 32); }

} // namespace

ScreenObjectInterface* SerializedBitStatePicture::Deserialize(ProjectStream& stream)
{
    std::array<uint8_t, 8> record{};
    if (!stream.Read(record.data(), record.size())) {
        return Fail();
    }
    const uint32_t tagId = LoadU32(record.data());
    if (tagId == kTagPictureNoTag) {
        return nullptr;
    }
    const uint8_t mode = record[4] & 0x03;
    const bool pressAndRelease = RecordHeader().PressAndRelease();
    // With press and release only modes 0 and 1 act, so toggling gets no action there; otherwise
    // just mode 3 is without one. The result also decides the pressed look and the placement
    // below.
    const bool acts = pressAndRelease ? mode <= kTagPicResetBit : mode != kTagPicNoAction;
    auto* picture = new PictureObjectSingle(Context().parent, Context().tagBinder, Header(), TagPictureValue(tagId));
    PictureObjectMember& common = picture->Common();
    TagValue* tag = TagOfPicture(common);
    // A bool tag has only bit 0, whatever the record names.
    const uint16_t bit = tag != nullptr && tag->IsBool() ? 0 : record[5];
    GivePictureFrame(*picture, Environment(), Header().frameStyle, !acts);
    ReadChildren(stream, common);
    common.ShowPage(0);
    if (pressAndRelease) {
        if (acts) {
            const bool setOnPress = mode == kTagPicSetBit;
            // The press and its release are one touch: one message when the PLC takes neither.
            const auto touch = std::make_shared<OperatorWrite>();
            // Release writes the opposite of press: mode 0 sets the bit and then clears it, mode 1
            // clears it and then sets it.
            picture->SetPressAction(
                std::make_unique<TagBitWriteAction>(tag, true, setOnPress, bit, TagActionTouch{touch, true}));
            picture->SetReleaseAction(
                std::make_unique<TagBitWriteAction>(tag, true, !setOnPress, bit, TagActionTouch{touch, false}));
        }
        picture->SetMomentary(true);
    } else if (mode == kTagPicToggleBit) {
        // Without press and release the one write happens when the touch ends; no press action is
        // set.
        picture->SetReleaseAction(std::make_unique<TagBitToggleAction>(tag, bit));
    } else if (mode != kTagPicNoAction) {
        // Modes 2 and 3 are already excluded, so the comparison yields true for setting and false
        // for resetting.
        picture->SetReleaseAction(std::make_unique<TagBitWriteAction>(tag, false, mode == kTagPicSetBit, bit));
    }
    Place(common, *picture, acts);
    common.SetHelper(std::make_unique<PageFromBitHelper>(common, bit));
    return &common;
}

ScreenObjectInterface* SerializedPictureB::Deserialize(ProjectStream& stream)
{
    // Layout used here: tag id at 0, mode and flags at 4, step count or bit number at 5, and the
    // two 64-bit values at 8 and 16.
    std::array<uint8_t, 24> record{};
    if (!stream.Read(record.data(), record.size())) {
        return Fail();
    }
    const uint32_t tagId = LoadU32(record.data());
    if (tagId == kTagPictureNoTag) {
        return nullptr;
    }
    // The low four bits are the mode and the flags lie above them: 0x81 is a step down that wraps,
    // 0x13 is mode 3 with the toggle flag.
    const uint8_t mode = record[4] & 0x0F;
    const bool stepping = mode == kTagPicStepUp || mode == kTagPicStepDown;
    // The number of steps, or the bit that tells the two values apart.
    const uint8_t countOrBit = record[5];
    const uint64_t value1 = LoadTagPictureU64(record.data() + 8);
    const uint64_t value2 = LoadTagPictureU64(record.data() + 16);
    auto* picture = new PictureObject(Context().parent, Context().tagBinder, Header(), TagPictureValue(tagId));
    PictureObjectMember& common = picture->Common();
    TagValue* tag = TagOfPicture(common);
    GivePictureFrame(*picture, Environment(), Header().frameStyle, false);
    if (stepping) {
        // One page per step and one for a value with none of the step bits set.
        SetItemPages(countOrBit + 1);
    }
    ReadChildren(stream, common);
    Place(common, *picture, true);
    if (stepping) {
        const bool wrap = (record[4] & kTagPicWrapFlag) != 0;
        // One action class serves both directions; its last argument is true for up and false for
        // down.
        picture->SetReleaseAction(std::make_unique<TagBitShiftAction>(tag, countOrBit, wrap, mode == kTagPicStepUp));
        common.SetHelper(std::make_unique<PageFromLowestBitHelper>(common, countOrBit + 1));
    } else {
        // The mode is tested before the toggle flag, so 0x12 still just writes value1. Without the
        // flag, mode 3 and above write value1 on press and value2 on release.
        if (mode == kTagPicWriteValue1) {
            picture->SetReleaseAction(std::make_unique<TagSetValueAction>(tag, static_cast<int64_t>(value1)));
        } else if ((record[4] & kTagPicToggleFlag) != 0) {
            picture->SetReleaseAction(std::make_unique<TagValueAlternateAction>(tag, countOrBit, value1, value2));
        } else {
            const auto touch = std::make_shared<OperatorWrite>();
            picture->SetPressAction(
                std::make_unique<TagSetValueAction>(tag, static_cast<int64_t>(value1), TagActionTouch{touch, true}));
            picture->SetReleaseAction(
                std::make_unique<TagSetValueAction>(tag, static_cast<int64_t>(value2), TagActionTouch{touch, false}));
        }
        // The page comes from one bit of the tag, so the two values must differ in it: 5 and 4
        // differ in bit 0, but bit 2 is set in both.
        common.SetHelper(std::make_unique<PageFromBitHelper>(common, countOrBit));
    }
    return &common;
}

ScreenObjectInterface* SerializedStatePicture::Deserialize(ProjectStream& stream)
{
    std::array<uint8_t, 12> record{};
    if (!stream.Read(record.data(), record.size())) {
        return Fail();
    }
    const uint32_t tagId = LoadU32(record.data());
    if (tagId == kTagPictureNoTag) {
        return nullptr;
    }
    // The frame object takes the control style in its constructor, so there is no GivePictureFrame
    // call here, and no action is set.
    auto* picture = new FrameObject(Context().parent, Context().tagBinder, Header(), TagPictureValue(tagId),
                                    Environment().ControlStyle());
    ScreenObjectCommonTagRef& common = picture->Common();
    const TagValue* tag = TagOfPicture(common);
    // Only the low 16 bits hold the page count. A bool has two states, so a count of 16 becomes 2
    // for it, while a smaller count stays as it is.
    uint32_t pages = LoadU32(record.data() + 8) & 0xFFFF;
    if (tag != nullptr && tag->IsBool() && pages > 2) {
        pages = 2;
    }
    SetItemPages(static_cast<int>(pages));
    ReadChildren(stream, common);
    Place(common, *picture, false);
    // Bit 0 of byte 4 chooses the helper. The lowest-bit helper gets the record's count itself,
    // without the extra page that the step picture adds.
    if ((record[4] & 0x01) != 0) {
        common.SetHelper(std::make_unique<PageFromValueHelper>(common));
    } else {
        common.SetHelper(std::make_unique<PageFromLowestBitHelper>(common, pages));
    }
    return &common;
}

void RegisterTagPictureReaders(ObjectReaderTable& table)
{
    table.Add<SerializedBitStatePicture>(ScreenObjectType::BitStatePicture);
    // This type also covers the value-writing modes; the reader separates them by the mode in the
    // record.
    table.Add<SerializedPictureB>(ScreenObjectType::StepPicture);
    table.Add<SerializedStatePicture>(ScreenObjectType::StatePicture);
}
