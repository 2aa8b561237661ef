#pragma once
// A webcam that has fetched one picture from the test camera into a picture folder of its own,
// for the tests of what a capture writes: the picture's file may be given other bytes before a
// capture.

#include "media/WebcamAccess.h"
#include "tests/fixtures/TempDir.h"
#include "tests/media/TestCamera.h"

#include <filesystem>
#include <memory>
#include <string>

namespace TestSupport {

class CameraWithPicture {
public:
    CameraWithPicture() : m_camera(m_dir / "requests.log"), m_webcam(std::make_shared<SharedState>(), Settings(m_dir))
    {
    }
    bool Fetch()
    {
        if (!m_webcam.Open(1, m_camera.Url("/pic.jpg"), 0)) {
            return false;
        }
        m_webcam.SetFrameWanted(true);
        return m_webcam.Request();
    }
    KTN::Controls::Webcam::WebcamAccess& Webcam() { return m_webcam; }
    // Where the webcam keeps the picture it fetched.
    std::filesystem::path Picture() const
    {
        return m_dir / (std::string(KTN::Controls::Webcam::WebcamAccess::kImageFilePrefix) + "1");
    }

private:
    using SharedState = KTN::Controls::Webcam::SharedState;
    static KTN::Controls::Webcam::WebcamAccessSettings Settings(const TempDir& dir)
    {
        KTN::Controls::Webcam::WebcamAccessSettings settings;
        settings.pictureFolder = dir.Path().string();
        return settings;
    }

    TempDir m_dir;
    TestCamera m_camera;
    KTN::Controls::Webcam::WebcamAccess m_webcam;
};

} // namespace TestSupport
