/*
 * Carries out the functions for webcams, video players, image controls and HTML viewers. Each
 * handler first finds its control through the object id in argument 1 and, when there is none,
 * posts a message and ends. Where a function takes a path, it comes in two ids, one with the text
 * in argument 2 and one with a tag holding it, and a shared helper hides the difference. The
 * selecting functions then open a file list or a keyboard and return at once, and the operator's
 * choice arrives later through the value passed along.
 */
#include "specialfunctions/MediaFunctions.h"

#include "communication/CommunicationDirectory.h"
#include "controls/lists/FileListSource.h"
#include "controls/lists/SelectionListCommand.h"
#include "objects/pictures/AnimatedPictureObject.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/periphery/VideoPlayerControl.h"
#include "objects/periphery/WebcamControlAbs.h"
#include "specialfunctions/ScreenOperations.h"
#include "platform/kit/CGUIObject.h"
#include "tags/TagValue.h"
#include "project/ProjectRoot.h"
#include "utility/OperatorFileName.h"
#include "utility/SystemMessagePosters.h"
#include "platform/os/PathMapping.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace SF {

namespace {

WebcamControlAbs* FindWebcam(ScreenOperations* screens, const Call& call)
{
    CGUIObject* object = screens != nullptr ? screens->FindWebcam(static_cast<std::int32_t>(call.first.Value())) : nullptr;
    // The cast of a null pointer is null as well, so a missing object and one of another kind give
    // the same message.
    auto* webcam = dynamic_cast<WebcamControlAbs*>(object);
    if (webcam == nullptr) {
        SystemMessage::PostError("Webcam control not found !", SystemMessage::Action::None);
    }
    return webcam;
}

} // namespace

std::string TextOrReadTagText(const Call& call, std::uint16_t tagId)
{
    // tagId is the one id of the caller's functions whose argument 2 names a tag; with other ids
    // the argument is the text itself. For 0x1303 the tag is read, for its sibling id the text is
    // returned directly.
    if (call.id != tagId) {
        return call.second.Text();
    }
    TagValue* tag = call.second.GetTag();
    if (tag == nullptr) {
        return {};
    }
    // The synchronous read must come before ToString, or the text would show what the tag held
    // before this call.
    CommunicationDirectory::Instance().ReadTagSync(tag);
    return tag->ToString();
}

std::string RuntimePathOf(const std::string& name)
{
    // An empty name is never resolved and comes back empty; a name that does not resolve is
    // returned unchanged.
    const std::optional<std::string> place = name.empty() ? std::nullopt : Os::ResolveDevicePath(name);
    return place ? *place : name;
}

namespace {

VideoPlayerControl* FindPlayer(ScreenOperations* screens, const Call& call)
{
    CGUIObject* object =
        screens != nullptr ? screens->FindVideoPlayer(static_cast<std::int32_t>(call.first.Value())) : nullptr;
    auto* player = dynamic_cast<VideoPlayerControl*>(object);
    if (player == nullptr) {
        SystemMessage::PostError("Video Player control not found !", SystemMessage::Action::None);
    }
    return player;
}

// The file list of a folder in the selection dialog; the chosen name goes to target.
void OfferFiles(const std::string& folder, const std::string& patterns, DisplayableValue* target, const Call& call,
                FileListOrder order)
{
    // Null when the call has no caller or the caller is not a ScreenObjectCommon; the dialog is
    // then opened without an owner.
    auto* owner = dynamic_cast<ScreenObjectCommon*>(call.caller);
    OpenValueListDialog(target, owner,
                        std::make_unique<FileListSource>(folder, patterns, order.ascending, order.byName, false),
                        ListKind::kFiles, 0);
}

} // namespace

std::int32_t WebcamStartStop::operator()(const Call& call) const
{
    WebcamControlAbs* webcam = FindWebcam(m_screens, call);
    if (webcam == nullptr) {
        return 0;
    }
    if (call.id == 0x1300) {
        webcam->StartCamera(0);
    } else {
        webcam->StopCamera(0);
    }
    return 1;
}

std::int32_t WebcamCaptureImage::operator()(const Call& call) const
{
    WebcamControlAbs* webcam = FindWebcam(m_screens, call);
    if (webcam == nullptr) {
        return 0;
    }
    const std::string path = TextOrReadTagText(call, 0x1303);
    // An empty path takes no picture, but the call still counts as done.
    if (!path.empty()) {
        webcam->CapturePicture(path);
    }
    return 1;
}

std::int32_t WebcamCaptureAsImage::operator()(const Call& call) const
{
    constexpr std::uint16_t kTextKeyboard = 65200;
    WebcamControlAbs* webcam = FindWebcam(m_screens, call);
    if (webcam == nullptr) {
        return 0;
    }
    const std::string folder = TextOrReadTagText(call, 0x1305);
    // A relative folder lies in the project, where the webcam places the picture.
    const std::optional<KTN::Utility::PlacedFile> place = KTN::Utility::PlaceOperatorFileName(
        m_root != nullptr ? m_root->GetProjectDirectory() : std::string(), folder);
    std::error_code error;
    // The error_code overload reports a missing or unreadable folder as false instead of throwing,
    // and a name that cannot be placed is refused before it is dereferenced.
    if (!place || !std::filesystem::is_directory(place->Shown(), error)) {
        SystemMessage::PostInvalidPath(folder, SystemMessage::Action::None);
        return 0;
    }
    // The webcam receives the folder as it was given, not the placed path used for the check. It
    // is set before the keyboard opens, so it is in place when the name is entered.
    webcam->SetCaptureFolder(folder);
    DisplayableValue& name = webcam->GetCaptureNameValue();
    // Opening for an object needs a caller; without one the keyboard is requested for the bare
    // name value. m_screens cannot be null here, since the webcam was found through it.
    if (call.caller != nullptr) {
        m_screens->OpenKeyboardForObject(false, kTextKeyboard, *call.caller, name);
    } else {
        m_screens->PostOpenKeyboardForValue(kTextKeyboard, name);
    }
    return 1;
}

std::int32_t VideoPlayerStartStopPause::operator()(const Call& call) const
{
    VideoPlayerControl* player = FindPlayer(m_screens, call);
    if (player == nullptr) {
        return 0;
    }
    switch (call.id) {
    case 0x1400: player->Play(); break;
    case 0x1401: player->StopVideo(); break;
    // Any id other than play and stop toggles between pause and resume.
    default: player->PauseOrResume(); break;
    }
    return 1;
}

std::int32_t VideoPlayerLoadVideo::operator()(const Call& call) const
{
    VideoPlayerControl* player = FindPlayer(m_screens, call);
    if (player == nullptr) {
        return 0;
    }
    // A playing player is busy; one that is not attached (its screen not shown yet or left) takes
    // no video and says nothing.
    if (player->IsPlaying() || !player->IsAttached()) {
        return 0;
    }
    // The text is read only after the state checks, so a refused call causes no tag read.
    player->LoadVideo(RuntimePathOf(TextOrReadTagText(call, 0x1404)));
    return 1;
}

std::int32_t VideoPlayerSelectVideo::operator()(const Call& call) const
{
    VideoPlayerControl* player = FindPlayer(m_screens, call);
    if (player == nullptr) {
        return 0;
    }
    const std::string folder = TextOrReadTagText(call, 0x1406);
    // The resolved path serves the check, the player and the file list, while the message below
    // shows the folder as it was entered.
    const std::string place = RuntimePathOf(folder);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(place, error)) {
        SystemMessage::PostInvalidPath(folder, SystemMessage::Action::None);
        return 0;
    }
    // The player gets the folder before the dialog opens, so it already knows it when the chosen
    // name is written into its value.
    player->SetSelectionFolder(place);
    OfferFiles(place, "*.mp4", &player->GetVideoNameValue(), call, m_order);
    return 1;
}

std::int32_t SelectImage::operator()(const Call& call) const
{
    auto* picture = m_screens != nullptr ? dynamic_cast<AnimatedPictureObject*>(m_screens->FindImageControl(
                                               static_cast<std::uint32_t>(call.first.Value())))
                                         : nullptr;
    if (picture == nullptr) {
        SystemMessage::PostErrorWithCode("Image Control not found!", call.first.Value(), SystemMessage::Action::None);
        return 1;
    }
    // Custom path names are resolved first and device paths second, since the second step works on
    // the result of the first. The picture and the file list then use the same folder.
    const std::string folder = RuntimePathOf(m_screens->ResolveCustomPath(TextOrReadTagText(call, 0x1503)));
    picture->SetFolder(folder);
    OfferFiles(folder, "*.bmp;*.jpg;*.png", &picture->GetFileNameValue(), call, m_order);
    return 1;
}

std::int32_t HtmlViewerFunction::operator()(const Call& call) const
{
    if (m_screens == nullptr || !m_screens->HasHtmlViewer(static_cast<std::uint32_t>(call.first.Value()))) {
        SystemMessage::PostError("HTML viewer control not found !", SystemMessage::Action::None);
        return 0;
    }
    // 0x1702 carries the folder as text and 0x1703 as a tag; for other ids only the presence of
    // the viewer is checked.
    if (call.id == 0x1702 || call.id == 0x1703) {
        OfferFiles(RuntimePathOf(TextOrReadTagText(call, 0x1703)), "*.htm;*.html", nullptr, call, m_order);
    }
    return 1;
}

} // namespace SF
