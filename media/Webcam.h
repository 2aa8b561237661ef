#pragma once
// The webcam control: a screen object that shows the pictures of a network camera, fetched by
// its worker thread into an image file that the control's picture loads, with a small status
// overlay (running, stopped, busy) in its bottom-right corner. Start, stop and capture come from
// special functions and from the screen's activation; the worker's reports arrive as kit
// commands on the GUI thread. GUI thread only.

#include "media/ControlHandler.h"
#include "media/WebcamReports.h"
#include "objects/core/ObjectHeader.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/periphery/WebcamControlAbs.h"
#include "platform/kit/CGUIObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class AnimatedPicture;
class DisplayableValue;
class CGUICompositeObject;
class FrameStylePainter;
class PictureImagesAbs;
class ConfigAbs;
class ProjectRoot;
struct ControlDefaults;

namespace KTN::Controls::Webcam {

// The 24 bytes of the control's record, with its texts looked up.
struct WebcamSetup {
    static constexpr uint8_t kAuthInUrl = 0x04;
    static constexpr uint8_t kAutostart = 0x20;

    uint8_t flags = 0;
    uint8_t border = 0;
    uint32_t colour = 0;
    std::string url;
    std::string user;
    std::string password;
    // Milliseconds.
    uint32_t refreshMs = 100;
    // Tags that give these fields instead (kNoTag: the constant).
    static constexpr uint32_t kNoTag = 0xFFFFFFFF;
    uint32_t urlTag = kNoTag;
    uint32_t refreshTag = kNoTag;
    uint32_t userTag = kNoTag;
    uint32_t passwordTag = kNoTag;
    // Capture names that are not device paths lie below the project's folder.
    std::string projectFolder;
    // The project image shown while a start or stop is under way (0: none).
    uint32_t busyImage = 0;

    uint8_t AuthMode() const { return static_cast<uint8_t>(flags >> 6); }
    // Texts by id from the name table; fields given as tags read as their constants.
    static WebcamSetup Decode(const std::array<uint8_t, 24>& raw, const ProjectRoot* root);
};

class Webcam final : public ScreenItemInterface, public CGUIObject, public WebcamTargetAbs, public WebcamControlAbs {
public:
    static constexpr uint32_t kOverlayColour = 0x40000000;
    static constexpr uint32_t kSignColour = 0xC0C0C0C0;
    static constexpr int32_t kCornerPixels = 18;
    static constexpr int32_t kBusyPixels = 32;
    // The project's system image that shows a start or stop under way.
    static constexpr uint32_t kBusySystemImage = 5;

    Webcam(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header, const WebcamSetup& setup,
           WebcamAccessSettings settings);
    ~Webcam() override;
    Webcam(const Webcam&) = delete;
    Webcam& operator=(const Webcam&) = delete;

    // The picture and the frame, from the screen's control style and images.
    void Build(const ControlDefaults& style, PictureImagesAbs& images, ConfigAbs* context);

    // kind 0: operator or project; 1: a setting changed; 2: the worker's request failed.
    void Start(int kind);
    void Stop(int kind);
    // Saves the shown picture under a name from the operator, a tag or a script; a name that
    // would leave the project's folder (or the device's, for a device path) is refused.
    void PostCapture(const std::string& path);
    void StartCamera(int kind) override { Start(kind); }
    void StopCamera(int kind) override { Stop(kind); }
    void CapturePicture(const std::string& path) override { PostCapture(path); }
    void SetCaptureFolder(const std::string& folder) override { m_captureFolder = folder; }
    DisplayableValue& GetCaptureNameValue() override;
    // Whether a capture name may be used: a plain file name that stays in the capture folder.
    static bool IsPlainFileName(const std::string& name);

    void OnRequestDone(bool newImage, bool failed, bool closed, const std::string& fileName) override;
    void OnImageFile(const std::string& fileName) override;
    void OnFailureStop() override;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;

    ScreenObjectCommon& Common() { return m_common; }
    bool IsRunning() const { return m_running; }
    bool IsBusy() const { return m_busy; }
    bool IsStarted() const { return m_started; }
    bool IsImageValid() const { return m_imageValid; }
    const std::string& EffectiveUrl() const { return m_effectiveUrl; }
    int32_t ImageId() const { return m_imageId; }
    // The kit image the picture shows; 0 for none.
    int32_t ShownImage() const;

private:
    class Member final : public ScreenObjectCommon {
    public:
        Member(Webcam& owner, TagBinderAbs* tagBinder);
        void NotifyItemsA() override;
        void NotifyItemsB() override;
        void Refresh(DataModel::DataAbs* changed) override;

    private:
        Webcam& m_owner;
    };

    void BindValues();
    // A bound value changed; false when it is none of the control's.
    bool TakeValue(DataModel::DataAbs* changed);
    void CaptureUnderTypedName();
    void Activate();
    void Deactivate();
    void BuildEffectiveUrl();
    void StopNow();
    void DrawOverlay();
    // The project's busy image, centred, at most 32 pixels each way.
    void DrawBusySign();
    // Whether the picture file may be shown; the picture shows the kit's sign when not.
    bool PictureFilePasses(const std::string& fileName);

    Member m_common;
    ControlHandler m_worker;
    std::shared_ptr<SharedState> m_state;
    std::unique_ptr<FrameStylePainter> m_frame;
    std::unique_ptr<AnimatedPicture> m_picture;
    std::unique_ptr<DisplayableValue> m_urlValue;
    std::unique_ptr<DisplayableValue> m_refreshValue;
    std::unique_ptr<DisplayableValue> m_userValue;
    std::unique_ptr<DisplayableValue> m_passwordValue;
    std::unique_ptr<DisplayableValue> m_captureName;
    std::string m_captureFolder;
    PictureImagesAbs* m_images = nullptr;
    // The busy image, loaded and held from its first use until the control goes (0: not yet).
    int32_t m_busyKitImage = 0;
    WebcamSetup m_setup;
    std::string m_effectiveUrl;
    int32_t m_objectNumber;
    int32_t m_imageId = 0;
    bool m_running = false;
    bool m_busy = false;
    bool m_pendingStart = false;
    bool m_pendingStop = false;
    bool m_started = false;
    bool m_imageValid = false;
    // The newest picture file failed its check: the picture shows the kit's sign in its place.
    bool m_pictureRefused = false;
    bool m_nextAfterPaint = false;
};

} // namespace KTN::Controls::Webcam
