#pragma once
// Makes the webcam controls of the screens, gives the video players their decoder, all of them
// playing their sound through the runtime's one audio output (and, for the other kinds, makes
// what the screen objects' own factory makes). The module factory hands it to the screen manager.

#include "media/AudioOutput.h"
#include "objects/reading/ControlFactories.h"

#include <memory>

class ProjectRoot;

namespace KTN::Controls::Webcam {

class MediaControlFactory final : public Deserialization::ControlFactoryVRN {
public:
    // audio: where the videos' sound goes; null: SDL's audio devices.
    explicit MediaControlFactory(ProjectRoot* root, std::shared_ptr<KTN::Media::AudioOutputAbs> audio = nullptr);
    MadeControl CreateWebcamControl(const SerializedItemContext& context, const WebcamRecord& record) override;

protected:
    VideoDecoderMaker VideoDecoders() const override;

private:
    ProjectRoot* m_root;
    std::shared_ptr<KTN::Media::AudioOutputAbs> m_audio;
};

} // namespace KTN::Controls::Webcam
