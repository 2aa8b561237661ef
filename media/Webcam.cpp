/*
 * Runs a camera picture on a screen by posting messages to a worker and acting on the reports that
 * come back. The settings come from a 24-byte record and from bound tags; together they give the
 * address handed over at each start. Start and Stop set the busy flag, the worker's report clears
 * it, and a settings change that arrives in between waits in a pending flag. A reported picture is
 * shown from its file, and the next one is requested only after DoDraw has painted it. Build has
 * to run before a picture can appear.
 */
#include "media/Webcam.h"

#include "objects/pictures/AnimatedPicture.h"
#include "objects/pictures/PictureFileCheck.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureStyle.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIResourceManager.h"
#include "project/ProjectRoot.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagValue.h"
#include "utility/DrawRendererAbs.h"
#include "utility/ImageHeaderProbe.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace KTN::Controls::Webcam {

namespace {

// Kit coordinates are fixed-point with 16 fraction bits, so pixel counts are multiplied by this
// before they meet a rectangle: 18 pixels are 18 * 65536 = 1179648.
constexpr int32_t kPixel = 0x10000;

// Little-endian whatever the host's byte order: the bytes 01 02 00 00 give 0x0201 = 513.
uint32_t LoadU32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

std::string Text(const ProjectRoot* root, uint32_t id)
{
    return root == nullptr ? std::string() : root->GetTagName(id);
}

// User information goes into the URL percent-encoded, so that "@", ":" or "/" in a password
// cannot move where the host starts.
std::string PercentEncoded(const std::string& text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // As a plain char, a byte from 0x80 up could be negative, which isalnum does not accept
        // and which would index kDigits out of range. For "@" (0x40) the digits are kDigits[4] and
        // kDigits[0], giving "%40".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
    }
    return out;
}

std::string UrlUpper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

// Each of the four words from byte 8 on has two readings. With its flag bit set it is a tag id;
// otherwise it is the constant itself, a text id for address, user and password, and a float in
// seconds for the refresh time. A null root leaves the texts, the folder and the busy image empty.
WebcamSetup WebcamSetup::Decode(const std::array<uint8_t, 24>& raw, const ProjectRoot* root)
{
    WebcamSetup setup;
    setup.flags = raw[0];
    setup.border = raw[1];
    setup.colour = LoadU32(raw.data() + 4);
    auto tagOf = [&](uint8_t bit, size_t at) {
        const uint32_t id = LoadU32(raw.data() + at);
        // A set bit with the id kNoTag counts as no tag, so the same word is then read as a
        // constant below.
        return (setup.flags & bit) != 0 && id != kNoTag ? id : kNoTag;
    };
    setup.urlTag = tagOf(0x01, 8);
    setup.refreshTag = tagOf(0x02, 12);
    setup.userTag = tagOf(0x08, 16);
    setup.passwordTag = tagOf(0x10, 20);
    if (setup.urlTag == kNoTag) {
        setup.url = Text(root, LoadU32(raw.data() + 8));
    }
    if (setup.refreshTag == kNoTag) {
        float seconds = 0;
        std::memcpy(&seconds, raw.data() + 12, sizeof seconds);
        const float ms = seconds * 1000.0F;
        // 0.5 seconds become 500 ms. The upper bound keeps the value within uint32_t, where the
        // conversion would otherwise be undefined; zero, negative, too large and NaN values all
        // fail the test and give 0.
        setup.refreshMs = ms > 0 && ms < 4.0e9F ? static_cast<uint32_t>(ms) : 0;
    }
    if (setup.userTag == kNoTag) {
        setup.user = Text(root, LoadU32(raw.data() + 16));
    }
    if (setup.passwordTag == kNoTag) {
        setup.password = Text(root, LoadU32(raw.data() + 20));
    }
    if (root != nullptr) {
        setup.projectFolder = root->GetProjectDirectory();
        setup.busyImage = root->GetSystemImageId(Webcam::kBusySystemImage);
    }
    return setup;
}

Webcam::Member::Member(Webcam& owner, TagBinderAbs* tagBinder)
    : ScreenObjectCommon(&owner, tagBinder, false, false, false), m_owner(owner)
{
}

void Webcam::Member::NotifyItemsA()
{
    // Activation is not passed on to the picture.
    m_owner.Activate();
}

// The owner takes the value first, so a changed address has already switched the file check on
// when the common part refreshes. The common part is told of every change, also of those the owner
// has handled.
void Webcam::Member::Refresh(DataModel::DataAbs* changed)
{
    m_owner.TakeValue(changed);
    ScreenObjectCommon::Refresh(changed);
}

void Webcam::Member::NotifyItemsB()
{
    m_owner.Deactivate();
    ScreenObjectCommon::NotifyItemsB();
}

Webcam::Webcam(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
               const WebcamSetup& setup, WebcamAccessSettings settings)
    : CGUIObject(parent, CGUIRect(0, 0, 0, 0)),
      m_common(*this, tagBinder),
      m_worker(std::move(settings)),
      m_state(std::make_shared<SharedState>()),
      m_setup(setup),
      m_objectNumber(static_cast<int32_t>(header.objectId))
{
    m_state->target = this;
    SetObjectRect(*this, header.Rect());
    NotHitTestable = 1;
    // The order matters: the bound tags overwrite the constants in m_setup, and both the address
    // and the refresh time sent to the worker are made from the result.
    BindValues();
    BuildEffectiveUrl();
    m_worker.Post(std::make_shared<ChangeRefreshTimeMessage>(m_setup.refreshMs));
}

Webcam::~Webcam()
{
    for (DisplayableValue* value :
         {m_urlValue.get(), m_refreshValue.get(), m_userValue.get(), m_passwordValue.get(), m_captureName.get()}) {
        m_common.UnbindTagRef(value);
    }
    // Reports still on their way find no control.
    m_state->target = nullptr;
    // The worker was given this shared state by Activate and may still hold it, so clearing the
    // target, not this reset, is what cuts the reports off.
    m_state.reset();
    m_picture.reset();
    if (m_busyKitImage != 0 && m_images != nullptr) {
        m_images->FreeImage(m_busyKitImage);
    }
}

namespace {

// The tag holds seconds, under the same limits as the constant in Decode: 2.5 gives 2500 ms, and
// anything not above zero or too large gives 0.
uint32_t RefreshMsOf(const TagValue& value)
{
    const float ms = value.AsFloat() * 1000.0F;
    return ms > 0 && ms < 4.0e9F ? static_cast<uint32_t>(ms) : 0;
}

} // namespace

void Webcam::BindValues()
{
    m_captureName = std::make_unique<DisplayableValue>(CreateLocalStringValue(100, DataModel::StrEncoding::Utf8), false, 0);
    m_common.BindTagRef(m_captureName.get());
    // Leaves the value empty and returns null for a field without a tag, so that the constant from
    // the record stays in m_setup.
    auto make = [this](uint32_t tag, std::unique_ptr<DisplayableValue>& value) {
        if (tag == WebcamSetup::kNoTag) {
            return static_cast<TagValue*>(nullptr);
        }
        value = std::make_unique<DisplayableValue>(tag, 0, nullptr, DisplayableValue::NoFormatId, 0);
        m_common.BindTagRef(value.get());
        return value->GetValue();
    };
    if (const TagValue* url = make(m_setup.urlTag, m_urlValue)) {
        m_setup.url = url->ToString();
    }
    if (const TagValue* refresh = make(m_setup.refreshTag, m_refreshValue)) {
        m_setup.refreshMs = RefreshMsOf(*refresh);
    }
    if (const TagValue* user = make(m_setup.userTag, m_userValue)) {
        m_setup.user = user->ToString();
    }
    if (TagValue* password = make(m_setup.passwordTag, m_passwordValue)) {
        // An operator who types the camera's password leaves "****" in the user action log.
        password->SetSensitive(true);
        m_setup.password = password->ToString();
    }
}

// Capture name and refresh time are dealt with at once and return early. Address, user and
// password share the tail, because each of them changes the effective address.
bool Webcam::TakeValue(DataModel::DataAbs* changed)
{
    // Values are told apart by the address of their data object, not by content, so two tags with
    // equal text are not confused.
    auto is = [changed](const std::unique_ptr<DisplayableValue>& value) {
        return value && value->GetValue() != nullptr && value->GetValue()->GetData() == changed;
    };
    if (is(m_captureName)) {
        CaptureUnderTypedName();
        return true;
    }
    if (is(m_refreshValue)) {
        // A new refresh time goes to the worker as a message of its own and needs no restart of
        // the camera.
        m_setup.refreshMs = RefreshMsOf(*m_refreshValue->GetValue());
        m_worker.Post(std::make_shared<ChangeRefreshTimeMessage>(m_setup.refreshMs));
        return true;
    }
    if (is(m_urlValue)) {
        if (m_picture) {
            m_picture->SetCheckFile(true);
        }
        m_setup.url = m_urlValue->GetValue()->ToString();
    } else if (is(m_userValue)) {
        m_setup.user = m_userValue->GetValue()->ToString();
    } else if (is(m_passwordValue)) {
        m_setup.password = m_passwordValue->GetValue()->ToString();
    } else {
        return false;
    }
    BuildEffectiveUrl();
    // The address is handed over only with a start, so a camera in use must be stopped and started
    // again. One that is neither started nor set to autostart picks the new address up at its next
    // start.
    if ((m_setup.flags & WebcamSetup::kAutostart) != 0 || m_started || m_running) {
        // The camera comes back with the new setting once its stop has finished.
        Stop(1);
        // With the camera running and idle, Stop(1) has just set busy, so this call only sets
        // m_pendingStart. The report of the finished stop then makes OnRequestDone start the
        // camera.
        Start(1);
    }
    return true;
}

// The control keeps ownership; the reference is good for as long as the control lives.
DisplayableValue& Webcam::GetCaptureNameValue()
{
    // Emptying it must not capture; the next name entered does.
    m_common.UnbindTagRef(m_captureName.get());
    m_captureName->SetFromText("");
    m_common.BindTagRef(m_captureName.get());
    return *m_captureName;
}

void Webcam::CaptureUnderTypedName()
{
    // Without a valid picture the name is ignored silently, with no system message.
    if (!m_imageValid) {
        return;
    }
    const std::string name = m_captureName->GetText();
    // The typed name is a file name in the capture folder, nothing that leads elsewhere.
    if (!IsPlainFileName(name)) {
        SystemMessage::PostInvalidPath(name, SystemMessage::Action::None);
        return;
    }
    // An empty folder would turn the name "a" into the path "\a", outside any capture folder, so
    // it is refused like a bad name.
    if (m_captureFolder.empty()) {
        SystemMessage::PostInvalidPath(name, SystemMessage::Action::None);
        return;
    }
    PostCapture(m_captureFolder + "\\" + name);
}

// The picture keeps using the frame, which is declared before it and so outlives it. The images
// are not owned and must outlive the control, because the destructor gives the busy image back to
// them.
void Webcam::Build(const ControlDefaults& style, PictureImagesAbs& images, ConfigAbs* context)
{
    m_frame = FrameStyleFactory::Create(&m_common, style, 2, false);
    m_images = &images;
    PictureStyle picture;
    picture.background = m_setup.colour;
    picture.backgroundOff = m_setup.colour;
    m_picture = std::make_unique<AnimatedPicture>(&m_common, m_frame.get(), picture, images, context);
    // The first picture's file is checked before it is shown, as after every change of address.
    m_picture->SetCheckFile(true);
    m_common.SetPageSize(1);
}

void Webcam::BuildEffectiveUrl()
{
    if ((m_setup.flags & WebcamSetup::kAuthInUrl) == 0) {
        m_effectiveUrl = m_setup.url;
        return;
    }
    if (m_setup.user.empty()) {
        SystemMessage::PostAuthenticationFailed(SystemMessage::Action::None);
        return;
    }
    // The upper-case copy serves only to recognise the scheme; the result is cut from the original
    // text, so the case of host and path is kept.
    const std::string upper = UrlUpper(m_setup.url);
    size_t schemeLength = 0;
    if (upper.rfind("HTTP://", 0) == 0) {
        schemeLength = 7;
    } else if (upper.rfind("HTTPS://", 0) == 0) {
        schemeLength = 8;
    } else {
        SystemMessage::PostFileNotReadable(WebcamAccess::PlainUrl(m_setup.url), SystemMessage::Action::None);
        return;
    }
    m_effectiveUrl = m_setup.url.substr(0, schemeLength) + PercentEncoded(m_setup.user) + ":" +
                     PercentEncoded(m_setup.password) + "@" + m_setup.url.substr(schemeLength);
}

void Webcam::Activate()
{
    // The worker gets the report target before any start, so that the start's reports can reach
    // this control.
    m_worker.Post(std::make_shared<InitMessage>(m_state));
    if ((m_setup.flags & WebcamSetup::kAutostart) != 0 || m_started) {
        Stop(0);
        Start(0);
    }
}

// Does not wait for the worker's answer: the flags are reset here. m_started stays as it was, so a
// camera that was on starts again with the next Activate.
void Webcam::Deactivate()
{
    m_worker.Post(std::make_shared<CloseMessage>());
    m_imageValid = false;
    m_busy = false;
    m_running = false;
    if (m_picture) {
        m_picture->ReleaseImages();
    }
}

// Goes ahead only when the camera is neither running nor waiting for the worker. Otherwise an
// operator's start (0) is dropped, while one for a changed setting (1) is remembered for
// OnRequestDone.
void Webcam::Start(int kind)
{
    if (!m_running && !m_busy) {
        m_pendingStart = false;
        m_running = true;
        m_started = true;
        m_busy = true;
        m_worker.Post(std::make_shared<StartMessage>(m_objectNumber, m_effectiveUrl, m_setup.AuthMode()));
        Invalidate();
    } else if (kind == 1) {
        m_pendingStart = true;
    }
}

// Busy stays set until the worker reports back, which keeps Start from overtaking the stop.
void Webcam::StopNow()
{
    m_busy = true;
    m_running = false;
    m_started = false;
    m_pendingStop = false;
    m_worker.Post(std::make_shared<StopMessage>());
    Invalidate();
}

// A failure (2) stops the camera even while it is busy and drops a waiting start, so a failing
// camera is not started again by it. The other kinds act only on a running, idle camera; when
// busy, only a changed setting (1) is remembered.
void Webcam::Stop(int kind)
{
    if (kind == 2) {
        m_pendingStart = false;
        StopNow();
        return;
    }
    if (m_running && !m_busy) {
        StopNow();
    } else if (m_busy && kind == 1) {
        m_pendingStop = true;
    }
}

void Webcam::OnFailureStop() { Stop(2); }

// Refuses ".." anywhere, so "a..b" fails as well as "..", and separators, colons and control
// characters. "cam1" passes, and so do bytes from 0x80 up, which leaves UTF-8 names usable.
bool Webcam::IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string::npos) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F;
    });
}

void Webcam::PostCapture(const std::string& path)
{
    // The worker places the name once it has its extension.
    if (m_imageValid) {
        m_worker.Post(std::make_shared<CaptureMessage>(m_setup.projectFolder, path));
    }
}

int32_t Webcam::ShownImage() const { return m_picture ? m_picture->CurrentImage() : 0; }

// The image is requested once and its id kept. Later pictures arrive in the same file, and
// OnRequestDone has the kit read it anew.
void Webcam::OnImageFile(const std::string& fileName)
{
    if (m_imageId == 0 && m_images != nullptr) {
        m_imageId = m_images->RequestImageByName(fileName);
    }
}

// First settles the busy and pending flags, which may post the next stop or start, then brings the
// picture on screen up to date. A waiting stop is handled before a waiting start, so a restart
// asked for during a start runs as stop, then start.
void Webcam::OnRequestDone(bool newImage, bool failed, bool closed, const std::string& fileName)
{
    if (failed) {
        m_pendingStop = false;
        m_pendingStart = false;
        m_busy = false;
    } else if (m_pendingStop) {
        // A new picture shows that the start has gone through; clearing busy lets Stop(0) act.
        // Without one, busy remains, Stop(0) does nothing and m_pendingStop waits for a later
        // report.
        if (newImage) {
            m_busy = false;
        }
        Stop(0);
    } else if (m_pendingStart) {
        // The reverse of the case above: a report with a picture is not taken as the end of the
        // stop, so busy remains and the start waits on.
        if (!newImage) {
            m_busy = false;
        }
        Start(0);
    } else {
        m_busy = false;
    }
    // Before Build there is nothing to show, so only the validity is noted.
    if (!m_picture) {
        m_imageValid = newImage;
        return;
    }
    if (newImage) {
        m_pictureRefused = !m_busy && !fileName.empty() && !PictureFilePasses(fileName);
        if (m_pictureRefused) {
            // Nothing to capture; the next picture is checked again.
            m_imageValid = false;
            Invalidate();
            return;
        }
    }
    m_imageValid = newImage;
    if (m_imageId != 0) {
        // A report without a new picture (one read while the last was not painted yet) keeps the
        // picture on screen, or the sign of a refused one; only a failure or the close takes it
        // away.
        const bool show = !failed && !closed;
        if (show && newImage) {
            // The same file holds a new picture: the kit reads it again.
            CGUIResourceManager::GetInstance().DropImageData(m_imageId);
        }
        // While a refused picture's sign is up, a report without a new picture must not replace it
        // with the image. A new picture that passed has cleared m_pictureRefused and is set here.
        if (!show || !m_pictureRefused) {
            m_picture->SetImage(show ? m_imageId : 0, true);
        }
        m_nextAfterPaint = true;
    }
    Invalidate();
}

// Needs m_picture, which OnRequestDone has tested before it calls.
bool Webcam::PictureFilePasses(const std::string& fileName)
{
    // The worker wrote the file in the runtime's private picture folder under a Linux path of its
    // own making, which lies outside the device root: it is read where it is.
    KTN::Utility::ResolvedImageFile file(fileName);
    KitPictureMemory memory;
    if (m_picture->CheckImageFile(memory, file)) {
        return true;
    }
    // A file the kit cannot show, or one too large for the memory, is never decoded: the picture
    // shows the kit's sign for it instead, and the check stays on until a picture has passed it.
    m_picture->SetCheckFile(true);
    return false;
}

// The picture is drawn first so that the overlay lies on top. The flag is cleared as the request
// is posted, so repaints without a new report ask for nothing.
bool Webcam::DoDraw()
{
    if (m_picture) {
        KitCanvas canvas;
        m_picture->Draw(canvas);
    }
    DrawOverlay();
    if (m_nextAfterPaint) {
        // A slow screen slows the camera instead of queueing pictures.
        m_nextAfterPaint = false;
        m_worker.Post(std::make_shared<NextRequestMessage>());
    }
    return true;
}

// Draws a darkened square in the corner inside the frame, with a triangle while the camera runs
// and two bars while it does not. The busy sign is drawn from here too.
void Webcam::DrawOverlay()
{
    CGUIRect area = GetAbsRect();
    const int32_t inset = m_frame ? m_frame->GetBorderWidth() * kPixel : 0;
    area.x1 += inset;
    area.y1 += inset;
    area.x2 -= inset;
    area.y2 -= inset;
    const int32_t corner = kCornerPixels * kPixel;
    // An area no larger than the 18-pixel corner gets no overlay at all, and so no busy sign
    // either.
    if (area.x2 - area.x1 <= corner || area.y2 - area.y1 <= corner) {
        return;
    }
    KitCanvas canvas;
    const int32_t left = area.x2 - corner;
    const int32_t top = area.y2 - corner;
    canvas.FillRect(left, top, area.x2, area.y2, kOverlayColour);
    if (m_busy) {
        DrawBusySign();
    }
    if (m_running) {
        // Three pixels of margin in the 18-pixel square leave a 12-pixel triangle: the left edge,
        // then two lines that meet halfway down the right side.
        const int32_t l = left + 3 * kPixel;
        const int32_t t = top + 3 * kPixel;
        const int32_t r = area.x2 - 3 * kPixel;
        const int32_t b = area.y2 - 3 * kPixel;
        const int32_t mid = (t + b) / 2;
        canvas.DrawLine(l, t, l, b, kSignColour, kPixel);
        canvas.DrawLine(l, b, r, mid, kSignColour, kPixel);
        canvas.DrawLine(r, mid, l, t, kSignColour, kPixel);
    } else {
        // Measured from the right edge, the bars cover pixels 4 to 8 and 10 to 14: each 4 wide and
        // 10 high, 2 apart, with 4 pixels of margin around the pair.
        canvas.FillRect(area.x2 - 8 * kPixel, top + 4 * kPixel, area.x2 - 4 * kPixel, area.y2 - 4 * kPixel, kSignColour);
        canvas.FillRect(area.x2 - 14 * kPixel, top + 4 * kPixel, area.x2 - 10 * kPixel, area.y2 - 4 * kPixel,
                        kSignColour);
    }
}

void Webcam::DrawBusySign()
{
    if (m_busyKitImage == 0 && m_images != nullptr && m_setup.busyImage != 0) {
        // Loaded now, not in the background: the sign is drawn in this paint, and nothing else
        // repaints the control while it waits for its camera.
        const int32_t image = m_images->GetImage(static_cast<int32_t>(m_setup.busyImage), false);
        // The id is kept only once the request has succeeded; otherwise the next busy paint tries
        // again.
        if (image != 0 && m_images->RequestImage(image)) {
            m_busyKitImage = image;
        }
    }
    DrawRendererAbs* draw = CurrentDrawRenderer();
    const int32_t image = m_busyKitImage;
    if (image == 0 || draw == nullptr) {
        return;
    }
    const CGUIRect whole = GetAbsRect();
    // The sign shrinks to fit a small control: in one of 100 by 20 pixels the side is 20, placed
    // 40 pixels from the left and 0 from the top.
    const int32_t side = std::min({kBusyPixels * kPixel, whole.x2 - whole.x1, whole.y2 - whole.y1});
    const int32_t x = whole.x1 + (whole.x2 - whole.x1 - side) / 2;
    const int32_t y = whole.y1 + (whole.y2 - whole.y1 - side) / 2;
    draw->BlitImageInRect(image, CGUIRect(x, y, x + side, y + side), true, 255);
}

} // namespace KTN::Controls::Webcam
