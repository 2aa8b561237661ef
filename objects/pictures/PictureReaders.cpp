/*
 * Builds screen objects from the records of animated, value and input pictures. Each Deserialize
 * reads its fixed-size record before it allocates anything, so a short read can end in Fail() with
 * nothing to release. The two tag readers then make a DisplayableValue, apply the keyboard
 * settings to it, create the picture around it and give it a frame before reading children. The
 * helper is attached only after the children and placement, and is run once at once. The animated
 * reader instead decodes a whole style and lets the object build itself from it.
 */
#include "objects/pictures/PictureReaders.h"

#include "objects/pictures/AnimatedPictureObject.h"
#include "objects/style/FrameStyles.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureItemReader.h"
#include "objects/pictures/ValuePicture.h"
#include "project/ControlDefaults.h"
#include "project/ProjectRoot.h"
#include "objects/reading/CompositeRecord.h"
#include "project/ScreenObjectTypes.h"
#include "project/ScreenReadContext.h"
#include "shell/ProjectStream.h"
#include "tags/DisplayableValue.h"

#include <memory>

namespace {

constexpr uint32_t kPictureNoTag = 0xFFFFFFFF;
constexpr uint16_t kPictureNoScreen = 0xFFFF;
// The system keyboards that enter the value directly: of input pictures, of value pictures.
constexpr uint16_t kPictureDirectKeyboard = 65011;
constexpr uint16_t kValueDirectKeyboardA = 65010;
constexpr uint16_t kValueDirectKeyboardB = 65012;

// The label layout of the record's layout code (bits 0-3).
uint8_t PictureLabelLayout(uint8_t code)
{
    // Only the low four bits count, so 0x13 is code 3 and gives layout 3. The codes are not the
    // layout numbers themselves: 1 becomes 4 and 4 becomes 5. Code 0 and codes 5 to 15 give 0.
    switch (code & 0x0F) {
    case 1: return 4;
    case 2: return 2;
    case 3: return 3;
    case 4: return 5;
    default: return 0;
    }
}


} // namespace

PictureKeyboard PictureKeyboardOf(const ObjectReadEnvironment& environment, uint16_t keyboard)
{
    PictureKeyboard opening;
    const ProjectRoot* root = environment.projectRoot;
    // Without a project the default-constructed settings go back unchanged, so callers can use the
    // result without a null check.
    if (root == nullptr) {
        return opening;
    }
    const KeyboardTable& table = root->GetKeyboardTable();
    opening.screenId = table.GetScreenId(keyboard);
    opening.options.placement = table.GetPlacement(keyboard);
    opening.options.option0 = table.GetOption0(keyboard);
    opening.options.option1 = table.GetOption1(keyboard);
    opening.options.option2 = table.GetOption2(keyboard);
    opening.options.option4 = table.GetOption4(keyboard);
    opening.options.option5 = table.GetOption5(keyboard);
    // Option 3 is kept outside the options block, as the hidden setting.
    opening.hidden = table.GetOption3(keyboard);
    // Option 4 is used twice: it travels in the options and also sets the fixed mask.
    opening.fixedMask = table.GetOption4(keyboard);
    return opening;
}

void GivePictureFrame(PictureObject& picture, const ObjectReadEnvironment& environment, uint8_t styleType,
                      bool noPressedLook)
{
    picture.Common().SetFramePainter(
        FrameStyleFactory::Create(&picture.Common(), environment.ControlStyle(), styleType, noPressedLook));
}

ScreenObjectInterface* SerializedAnimatedPicture::Deserialize(ProjectStream& stream)
{
    uint8_t flags[4] = {};
    PictureImagesAbs& images = PictureImagesOf(Environment());
    PictureStyle style;
    // All four flag bytes must be consumed although only the first is used, because the style
    // starts right after them. The short-circuit keeps the style from being read when the flags
    // fail. The image source used here is also the one Build gets, so the ids in the style belong
    // to it.
    if (!stream.Read(flags, sizeof flags) || !CompositeRecord::ReadFromStream36(style, stream, images)) {
        return Fail();
    }
    auto* picture = new AnimatedPictureObject(Context().parent, Context().tagBinder, Header(), flags[0]);
    picture->Build(style, Environment().ControlStyle(), images, PictureContextOf(Environment()));
    picture->SetProjectRoot(Environment().projectRoot);
    Place(picture->Common(), *picture, false);
    return &picture->Common();
}

ScreenObjectInterface* SerializedValuePicture::Deserialize(ProjectStream& stream)
{
    // Layout used here: tag id at 0, label layout code at 4, keyboard number at 6, and two format
    // arguments for the value at 8 and 10. The input picture's record has its keyboard number at 4
    // instead.
    uint8_t record[12] = {};
    if (!stream.Read(record, sizeof record)) {
        return Fail();
    }
    const uint32_t tagId = LoadU32(record);
    if (tagId == kPictureNoTag) {
        return nullptr;
    }
    // The texts may be absent; the value is then made with a null format table.
    const FormatTable* formats = Environment().texts != nullptr ? Environment().texts->formats : nullptr;
    auto* value = new DisplayableValue(tagId, record[10], formats, LoadU16(record + 8), PictureLabelLayout(record[4]));
    const PictureKeyboard keyboard = PictureKeyboardOf(Environment(), LoadU16(record + 6));
    keyboard.ApplyTo(*value);
    ValuePicture* picture = ValueImageFactory::Create(Context().parent, Context().tagBinder, Header(), value);
    // The factory has already deleted value when it returns null, so value must neither be used
    // nor deleted from here on.
    if (picture == nullptr) {
        return nullptr;
    }
    GivePictureFrame(*picture, Environment(), Header().frameStyle, Header().typeId == ScreenObjectType::ValuePicture);
    // Only the layouts with a text item per page make pages here.
    const uint8_t itemKind = RecordHeader().itemKind;
    if (itemKind == 0 || itemKind == 5) {
        ReadChildren(stream, picture->Common());
    }
    Place(picture->Common(), *picture, true);
    if (Header().typeId == ScreenObjectType::ValueEntryPicture) {
        // Only the entering type with a keyboard gets a release action; the showing type shares
        // all the other steps.
        if (keyboard.screenId != kPictureNoScreen) {
            picture->SetSystemKeyboard(keyboard.screenId == kValueDirectKeyboardA ||
                                       keyboard.screenId == kValueDirectKeyboardB);
            picture->SetReleaseAction(
                std::make_unique<ValueImageExtra>(picture, Environment().actions.screens, keyboard));
        }
    }
    // The helper needs the pages in place: Evaluate compares the wanted page with PageCount(), so
    // running it before ReadChildren would find none of the pages read there.
    picture->Common().SetHelper(std::make_unique<ValuePictureHelper>(*picture));
    // The tag's value from the start, not from its first change.
    picture->Common().CallHelper();
    return &picture->Common();
}

ScreenObjectInterface* SerializedInputPicture::Deserialize(ProjectStream& stream)
{
    uint8_t record[12] = {};
    if (!stream.Read(record, sizeof record)) {
        return Fail();
    }
    const uint32_t tagId = LoadU32(record);
    if (tagId == kPictureNoTag) {
        return nullptr;
    }
    const PictureKeyboard keyboard = PictureKeyboardOf(Environment(), LoadU16(record + 4));
    const uint16_t screen = keyboard.screenId;
    // The format arguments are fixed for input pictures; only the tag id comes from the record.
    auto* value = new DisplayableValue(tagId, 6, nullptr, 0, 4);
    keyboard.ApplyTo(*value);
    auto* picture = new InputPicture(Context().parent, Context().tagBinder, Header(), value, screen);
    GivePictureFrame(*picture, Environment(), Header().frameStyle, screen == kPictureNoScreen);
    ReadChildren(stream, picture->Common());
    Place(picture->Common(), *picture, screen != kPictureNoScreen);
    picture->SetSystemKeyboard(screen == kPictureDirectKeyboard);
    // Set without testing the screen id, unlike in the value picture: ValueImageExtra::Execute
    // does its own test for a missing keyboard.
    picture->SetReleaseAction(std::make_unique<ValueImageExtra>(picture, Environment().actions.screens, keyboard));
    picture->Common().SetHelper(std::make_unique<InputPictureHelper>(*picture));
    // The tag's value from the start, not from its first change.
    picture->Common().CallHelper();
    return &picture->Common();
}

void RegisterPictureReaders(ObjectReaderTable& table)
{
    table.Add<SerializedAnimatedPicture>(ScreenObjectType::AnimatedPicture);
    table.Add<SerializedValuePicture>(ScreenObjectType::ValuePicture);
    // Both value types share one reader, which tells them apart by Header().typeId.
    table.Add<SerializedValuePicture>(ScreenObjectType::ValueEntryPicture);
    table.Add<SerializedInputPicture>(ScreenObjectType::InputPicture);
}
