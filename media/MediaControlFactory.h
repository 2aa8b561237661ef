#pragma once
// Makes the webcam controls of the screens, gives the video players their decoder (and, for the
// other kinds, makes what the screen objects' own factory makes). The module factory hands it to
// the screen manager.

#include "objects/reading/ControlFactories.h"

class ProjectRoot;

namespace KTN::Controls::Webcam {

class MediaControlFactory final : public Deserialization::ControlFactoryVRN {
public:
    explicit MediaControlFactory(ProjectRoot* root) : m_root(root) {}
    MadeControl CreateWebcamControl(const SerializedItemContext& context, const WebcamRecord& record) override;

protected:
    VideoDecoderMaker VideoDecoders() const override;

private:
    ProjectRoot* m_root;
};

} // namespace KTN::Controls::Webcam
