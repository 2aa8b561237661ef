/*
 * Builds the Camera screen with its webcam, video player and picture control, and registers what
 * those records refer to by number. A button reaches its control through the object number in its
 * first argument, and a file name or folder through a tag name id in its second. AddMedia sets the
 * names, the busy picture, the permissions and the captions, so an id used in a record needs its
 * counterpart there. The two Write functions put the picture files into a project folder and must
 * agree with the names AddMedia registers.
 */
#include "examples/demo/DemoMedia.h"
#include "examples/demo/DemoBitmap.h"
#include "examples/demo/DemoPermissions.h"

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Demo {

namespace {

// The captions take 701 to 710, after kCameraScreenText (700) in the header, and kPictureText
// further down takes 711, so a new caption has to clear that one too.
constexpr uint32_t kTitleText = 701;
constexpr uint32_t kStartText = 702;
constexpr uint32_t kStopText = 703;
constexpr uint32_t kCaptureText = 704;
constexpr uint32_t kWhereText = 705;
constexpr uint32_t kBackText = 706;
constexpr uint32_t kSaveAsText = 707;
constexpr uint32_t kPlayText = 708;
constexpr uint32_t kPauseText = 709;
constexpr uint32_t kVideoStopText = 710;
// The camera's address and the capture file lie in the tag name table, where records and button
// arguments take their texts from.
constexpr uint32_t kCameraUrlNameId = 0xFFFF0700;
constexpr uint32_t kCaptureNameId = 0xFFFF0701;
constexpr uint32_t kCaptureFolderNameId = 0xFFFF0702;
// The local test camera's own user and password: the project asks for Basic, which the camera
// (started with "--demo-basic") offers alone.
constexpr uint32_t kCameraUserNameId = 0xFFFF0710;
constexpr uint32_t kCameraPasswordNameId = 0xFFFF0711;
constexpr uint8_t kAutostart = 0x20;
constexpr uint8_t kCredentialsInUrl = 0x04;
// The runtime's busy sign for a camera starting or stopping: standard picture 5.
constexpr uint32_t kBusyStandard = 5;
constexpr uint16_t kBusyImage = 17;
// Used both where the picture is registered and where its file is written, so a new name here
// reaches both.
const char* const kBusyImageName = "camera_busy.bmp";

constexpr uint32_t kWebcamObject = 2601;
constexpr uint16_t kWebcamType = 1015;
constexpr uint16_t kStartWebcam = 0x1300;
constexpr uint16_t kStopWebcam = 0x1301;
constexpr uint16_t kCaptureWebcam = 0x1302;
constexpr uint16_t kSaveWebcamAs = 0x1304;

constexpr uint32_t kVideoObject = 2602;
// The picture the operator picks from the project's custom "pictures" folder; it stays when the
// screen is left and shown again.
constexpr uint32_t kImageObject = 2603;
constexpr uint16_t kSelectImage = 0x1502;
constexpr uint32_t kPictureText = 711;
constexpr uint32_t kPicturesNameId = 0xFFFF0703;
constexpr uint16_t kVideoType = 1021;
// A key of the video name table, which is separate from the tag names; that is why it may be as
// small as 1.
constexpr uint32_t kVideoNameId = 1;
constexpr uint16_t kPlayVideo = 0x1400;
constexpr uint16_t kStopVideo = 0x1401;
constexpr uint16_t kPauseVideo = 0x1402;

// Stores the value low byte first over four existing bytes. The vector does not grow, so at + 3
// must lie inside it: 0xFFFF0700 at 8 fills bytes 8 to 11 with 00 07 FF FF.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Autostart, Basic with the camera's user and password, a grey background, the address by text,
// a picture every 0.2 s.
ProjectWriter::ObjectRecord Webcam(PixelRect rect)
{
    // The last number starts at 20 and ends at byte 23, so 24 bytes are just enough; bytes that
    // are not set below stay zero.
    std::vector<uint8_t> record(24, 0);
    // Both flags share the first byte: 0x20 | 0x04 gives 0x24.
    record[0] = static_cast<uint8_t>(kAutostart | kCredentialsInUrl);
    record[4] = 40;
    record[5] = 40;
    record[6] = 40;
    record[7] = 255;
    PutU32(record, 8, kCameraUrlNameId);
    const float seconds = 0.2F;
    uint32_t bits = 0;
    // Copies the bit pattern of the float. A cast to an integer would cut 0.2 down to 0, while the
    // copy gives 0x3E4CCCCD.
    std::memcpy(&bits, &seconds, sizeof bits);
    PutU32(record, 12, bits);
    PutU32(record, 16, kCameraUserNameId);
    PutU32(record, 20, kCameraPasswordNameId);
    ProjectWriter::ObjectRecord webcam = ProjectWriter::ControlRecords::FactoryControl(kWebcamType, rect, record);
    // Must be the number the buttons pass as their first argument, otherwise they address no
    // webcam.
    webcam.Header().objectNumber = kWebcamObject;
    return webcam;
}

// The generated "demo.mp4" on a dark background, with the control bar on a tap.
ProjectWriter::ObjectRecord Video(PixelRect rect)
{
    std::vector<uint8_t> record(12, 0);
    PutU32(record, 0, kVideoNameId);
    record[4] = 20;
    record[5] = 20;
    record[6] = 30;
    record[7] = 255;
    record[8] = 0x04;
    ProjectWriter::ObjectRecord video = ProjectWriter::ControlRecords::FactoryControl(kVideoType, rect, record);
    video.Header().objectNumber = kVideoObject;
    return video;
}

// A textArgument of 0 means none, and the record's second argument keeps its defaults. The webcam
// is the default object, so buttons for the video or the picture name theirs, and the video
// buttons pass 0 first to get to that parameter.
ProjectWriter::ObjectRecord FunctionButton(PixelRect rect, uint16_t function, uint32_t textId,
                                           uint32_t textArgument = 0, uint32_t object = kWebcamObject)
{
    Records::ButtonRecord button;
    button.functionId = function;
    button.argument1 = object;
    if (textArgument != 0) {
        button.argument2 = textArgument;
        button.argument2Unnamed = false;
    }
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 225, 235, 255}),
                                      ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

// The webcam takes the left half and the video the right. The webcam's area is 300 wide and 225
// high, which is 4:3; whoever resizes it has to change both sides together.
ProjectWriter::ScreenFile CameraScreen()
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 240, 236, 255};
    screen.SetName("Camera");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kTitleText, {255, 255, 255, 255}));
    // The camera's pictures are 4:3 (320 x 240) and the control stretches them to its area: the
    // area keeps their proportions.
    screen.Add(Webcam({50, 70, 350, 295}));
    screen.Add(FunctionButton({20, 310, 105, 350}, kStartWebcam, kStartText));
    screen.Add(FunctionButton({110, 310, 195, 350}, kStopWebcam, kStopText));
    // Capture gets a name with a file part, "captures\\camera", while the save button after it
    // gets just the folder.
    screen.Add(FunctionButton({200, 310, 285, 350}, kCaptureWebcam, kCaptureText, kCaptureNameId));
    screen.Add(FunctionButton({290, 310, 380, 350}, kSaveWebcamAs, kSaveAsText, kCaptureFolderNameId));
    screen.Add(Label({20, 360, 380, 395}, 12, kWhereText));
    screen.Add(Video({420, 70, 780, 300}));
    screen.Add(FunctionButton({420, 310, 530, 350}, kPlayVideo, kPlayText, 0, kVideoObject));
    screen.Add(FunctionButton({545, 310, 655, 350}, kPauseVideo, kPauseText, 0, kVideoObject));
    screen.Add(FunctionButton({670, 310, 780, 350}, kStopVideo, kVideoStopText, 0, kVideoObject));
    ProjectWriter::ControlStyle picked;
    picked.colour1 = {200, 200, 200, 255};
    ProjectWriter::ObjectRecord image = Records::AnimatedPicture({420, 360, 520, 460}, 0, picked);
    // Set before the move below, since the local record must not be relied on afterwards. The
    // "Picture..." button passes this number.
    image.Header().objectNumber = kImageObject;
    screen.Add(std::move(image));
    screen.Add(FunctionButton({530, 380, 630, 420}, kSelectImage, kPictureText, kPicturesNameId, kImageObject));
    screen.Add(BackButton({640, 420, 780, 470}, kBackText));
    return screen;
}

} // namespace

void AddMedia(ProjectWriter::ProjectFolder& demo)
{
    // The port comes from the header, so the test camera has to be started on the same number.
    demo.TagNames().Set(kCameraUrlNameId, "http://127.0.0.1:" + std::to_string(kCameraPort) + "/demo");
    // Relative names: the pictures go to the project's "captures" folder.
    demo.TagNames().Set(kCaptureNameId, "captures\\camera");
    demo.TagNames().Set(kCaptureFolderNameId, "captures");
    demo.TagNames().Set(kCameraUserNameId, "u");
    demo.TagNames().Set(kCameraPasswordNameId, "p");
    // Has to match the folder that WritePickablePictures fills, "custom/pictures".
    demo.TagNames().Set(kPicturesNameId, "<CUSTOM>pictures");
    SetStandardPicture(demo, kBusyStandard, kBusyImage, kBusyImageName);
    demo.AddScreen(kCameraScreen, "Camera.scr", CameraScreen(), {{1}});
    demo.VideoNames().Set(kVideoNameId, "demo.mp4");
    // Holds the function of each FunctionButton on the screen; a new button with another function
    // needs it added here. The call appends to the table, so permissions set earlier remain.
    AllowFunctions(demo, {kStartWebcam, kStopWebcam, kCaptureWebcam, kSaveWebcamAs, kPlayVideo, kStopVideo, kPauseVideo,
                          kSelectImage});
    // The webcam and the video each have a "Stop" text of their own, so one can be reworded
    // without the other.
    demo.AddLanguageTexts(0, {{kCameraScreenText, "Camera"},
                              {kTitleText, "Camera"},
                              {kStartText, "Start"},
                              {kStopText, "Stop"},
                              {kCaptureText, "Capture"},
                              {kSaveAsText, "Save as..."},
                              {kWhereText, "Pictures go to the project's captures/"},
                              {kPlayText, "Play"},
                              {kPauseText, "Pause"},
                              {kVideoStopText, "Stop"},
                              {kPictureText, "Picture..."},
                              {kBackText, "Back"}});
}

void WritePickablePictures(const std::filesystem::path& project)
{
    const std::filesystem::path folder = project / "custom" / "pictures";
    // Creates missing parent folders too and accepts a folder that already exists, so the project
    // can be written again.
    std::filesystem::create_directories(folder);
    // An orange sun over a green field.
    WriteBitmap(folder / "sunset.bmp", 64, 64, [](int32_t x, int32_t y) -> Rgb {
        const int32_t dx = x - 32;
        const int32_t dy = y - 28;
        // The comparison is strict: 13 pixels from the centre is still sun (169 < 196), 14 is sky.
        // The disc thus ends at row 41, above the field that begins at row 44.
        if (dx * dx + dy * dy < 14 * 14) {
            return {240, 130, 30};
        }
        return y < 44 ? Rgb{250, 200, 120} : Rgb{70, 140, 60};
    });
}

void WriteCameraBusyPicture(const std::filesystem::path& project)
{
    // Three dark dots on a pale square.
    WriteBitmap(project / "appl" / "bmp" / kBusyImageName, 32, 32, [](int32_t x, int32_t y) -> Rgb {
        // Each dot reaches 3 pixels from its centre, so they cover columns 5 to 11, 13 to 19 and
        // 21 to 27, with one pale column between neighbours. Moving the centres closer than 8
        // apart would close that gap.
        for (const int32_t centre : {8, 16, 24}) {
            const int32_t dx = x - centre;
            const int32_t dy = y - 16;
            if (dx * dx + dy * dy <= 9) {
                return {40, 60, 110};
            }
        }
        return {235, 235, 235};
    });
}

} // namespace Demo
