/*
 * Builds webcam controls from their decoded records and supplies the maker of video decoders. Each
 * webcam gets access settings gathered from its project root: timeout, CA file and picture folder.
 * The decoders share the one audio output held here.
 */
#include "media/MediaControlFactory.h"

#include "media/SdlAudioOutput.h"
#include "media/VideoDecoder.h"
#include "media/Webcam.h"
#include "objects/pictures/PictureItemReader.h"
#include "objects/reading/SerializedItem.h"
#include "project/ProjectRoot.h"
#include "shell/Configuration.h"

#include <filesystem>

namespace KTN::Controls::Webcam {

namespace {

// Without a root the settings keep their defaults; without a configuration only the picture folder
// can be filled in.
WebcamAccessSettings SettingsOf(ProjectRoot* root)
{
    WebcamAccessSettings settings;
    if (root == nullptr) {
        return settings;
    }
    if (const ConfigAbs* config = root->GetConfiguration()) {
        const int seconds = config->GetWebcamTimeout();
        // Zero or a negative number of seconds falls back to 10, giving 10000 ms; 3 seconds give
        // 3000 ms.
        settings.timeoutMs = static_cast<uint32_t>(seconds > 0 ? seconds : 10) * 1000u;
        if (const auto* configuration = dynamic_cast<const Configuration*>(config)) {
            settings.caFile = configuration->GetSettingText("General", "WebcamCaFile");
        }
    }
    // The pictures lie in the runtime's private picture folder.
    const std::string sample = root->GetTempImageFileName(0);
    // Only the folder of this file name is used; an empty name leaves the setting as it is.
    if (!sample.empty()) {
        settings.pictureFolder = std::filesystem::path(sample).parent_path().string();
    }
    return settings;
}

} // namespace

MediaControlFactory::MediaControlFactory(ProjectRoot* root, std::shared_ptr<KTN::Media::AudioOutputAbs> audio)
    : m_root(root), m_audio(audio ? std::move(audio) : std::make_shared<KTN::Media::SdlAudioOutput>())
{
}

MadeControl MediaControlFactory::CreateWebcamControl(const SerializedItemContext& context, const WebcamRecord& record)
{
    // The root of the item's own environment goes before the one given to the factory.
    ProjectRoot* root = context.environment.projectRoot != nullptr ? context.environment.projectRoot : m_root;
    const ObjectHeader header = MakeObjectHeader(context.read.header);
    auto* webcam = new Webcam(context.parent, context.tagBinder, header, WebcamSetup::Decode(record.raw, root),
                              SettingsOf(root));
    webcam->Build(context.environment.ControlStyle(), PictureImagesOf(context.environment),
                  PictureContextOf(context.environment));
    return {&webcam->Common(), webcam, false};
}

VideoDecoderMaker MediaControlFactory::VideoDecoders() const
{
    // The lambda holds its own share of the audio output, so it stays usable after the factory is
    // gone.
    return [audio = m_audio] { return std::make_unique<KTN::Media::VideoDecoder>(audio); };
}

} // namespace KTN::Controls::Webcam
