#include "specialfunctions/MediaFunctions.h"

#include "objects/WebcamControlAbs.h"
#include "specialfunctions/ScreenOperations.h"
#include "platform/kit/CGUIObject.h"
#include "tags/TagValue.h"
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
    auto* webcam = dynamic_cast<WebcamControlAbs*>(object);
    if (webcam == nullptr) {
        SystemMessage::PostError("Webcam control not found !", SystemMessage::Action::None);
    }
    return webcam;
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
    std::string path = call.second.Text();
    if (call.id == 0x1303) {
        const TagValue* tag = call.second.GetTag();
        path = tag != nullptr ? tag->ToString() : std::string();
    }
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
    std::string folder = call.second.Text();
    if (call.id == 0x1305) {
        const TagValue* tag = call.second.GetTag();
        folder = tag != nullptr ? tag->ToString() : std::string();
    }
    const std::optional<std::string> place = folder.empty() ? std::nullopt : Os::ResolveDevicePath(folder);
    std::error_code error;
    if (!place || !std::filesystem::is_directory(*place, error)) {
        SystemMessage::PostInvalidPath(folder, SystemMessage::Action::None);
        return 0;
    }
    webcam->SetCaptureFolder(folder);
    DisplayableValue& name = webcam->GetCaptureNameValue();
    if (call.caller != nullptr) {
        m_screens->OpenKeyboardForObject(false, kTextKeyboard, *call.caller, name);
    }
    return 1;
}

std::int32_t VideoPlayerStartStopPause::operator()(const Call& call) const
{
    CGUIObject* player =
        m_screens != nullptr ? m_screens->FindVideoPlayer(static_cast<std::int32_t>(call.first.Value())) : nullptr;
    if (player == nullptr) {
        SystemMessage::PostError("Video Player control not found !", SystemMessage::Action::None);
        return 0;
    }
    return 1;
}

} // namespace SF
