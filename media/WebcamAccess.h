#pragma once
// The HTTP client of one webcam control, used only on the control's worker thread: it fetches
// one picture per request (a single image fetched again each time, or the next frame of an
// MJPEG stream whose transfer stays open between pictures), answers the camera's Digest or Basic
// challenges itself, writes the picture to the control's image file in the runtime's private
// picture folder and reports to the control through kit commands. Messages name the URL without
// its user information; the credentials never reach a message.

#include "media/HttpTransfer.h"
#include "media/MjpegFrameParser.h"
#include "media/WebcamAuth.h"
#include "media/WebcamReports.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Controls::Webcam {

struct WebcamAccessSettings {
    // No byte from the camera for this long ends the request ("General.WebcamTimeout").
    uint32_t timeoutMs = 10000;
    // Certificates of https cameras are checked against this file when set, else the system's.
    std::string caFile;
    // The private folder the image file lies in (mode 0700).
    std::string pictureFolder;
    // Draws the Digest client nonce; empty: the system's random source.
    DigestAuthenticator::NonceSource clientNonce;
    // Set when the control goes: a request under way ends at once, without a message.
    std::shared_ptr<std::atomic<bool>> cancelled;
};

// A URL split into its user information and the rest.
struct SplitUrl {
    std::string plain;
    std::string user;
    std::string password;
};

class WebcamAccess {
public:
    enum ImageKind : int32_t { kNone = 0, kBmp = 1, kJpeg = 2, kPng = 3, kStream = 4 };
    enum Mode : uint8_t { kBasic = 0, kDigest = 1, kAutomatic = 2, kUndecided = 3 };
    static constexpr const char* kImageFilePrefix = "SXDHPU_5O29155P_06O2_035C_MDB1_8LG47144978B_";

    WebcamAccess(SharedStateHandle control, WebcamAccessSettings settings);
    ~WebcamAccess();
    WebcamAccess(const WebcamAccess&) = delete;
    WebcamAccess& operator=(const WebcamAccess&) = delete;

    bool Open(int32_t objectNumber, const std::string& url, uint8_t mode);
    // One picture; false (reported) on failure.
    bool Request();
    // Writes the picture as `name` (with the picture's extension unless it has one) below
    // `folder`, placed as every name from outside; a refused name is reported.
    void CaptureImageFile(const std::string& folder, const std::string& name);
    void Close();
    void SetFrameWanted(bool wanted) { m_frameWanted = wanted; }

    static std::string ImageKindExtension(int32_t kind);
    // User information is taken only from the authority (between "//" and the first "/", "?" or
    // "#"); nothing when the URL has no "//".
    static bool SplitUserInfo(const std::string& url, SplitUrl& split);
    // What a message may name of a URL: never its user information.
    static std::string PlainUrl(const std::string& url);
    // The kind of a Content-Type value; 0 with the upper-cased type text for a non-image.
    static int32_t KindOfContentType(const std::string& contentType, std::string& upperType);

    const std::string& PlainUrl() const { return m_plainUrl; }
    const std::string& ImageFile() const { return m_imageFile; }
    int32_t Kind() const { return m_kind; }
    uint8_t LearnedMode() const { return m_learned; }
    bool IsOpened() const { return m_opened; }

private:
    bool Fail();
    bool Cancelled() const { return m_settings.cancelled && m_settings.cancelled->load(); }
    HttpTransfer::Step Drive(const std::function<bool()>& ready);
    bool RequestNewTransfer();
    bool ReadSingleImage(bool wanted);
    bool ReadStreamFrame(bool wanted);
    bool WritePicture(const std::vector<uint8_t>& bytes);
    bool StartTransfer(const std::string& authorization);
    std::vector<std::string> RequestHeaders(const std::string& authorization) const;
    bool UseDigest(bool firstAttempt) const;
    // Which schemes the last 401's challenges offer.
    bool ChallengeOffers(bool digest) const;
    std::string Authorization(bool firstAttempt);

    SharedStateHandle m_control;
    WebcamAccessSettings m_settings;
    HttpTransfer m_transfer;
    MjpegFrameParser m_parser;
    DigestAuthenticator m_digest;
    std::vector<uint8_t> m_body;
    std::string m_url;
    std::string m_plainUrl;
    std::string m_path;
    std::string m_user;
    std::string m_password;
    std::string m_imageFile;
    int32_t m_objectNumber = -1;
    int32_t m_kind = kNone;
    uint8_t m_mode = kBasic;
    uint8_t m_learned = kUndecided;
    // The scheme the last Authorization header was built with (kUndecided: none sent).
    uint8_t m_answered = kUndecided;
    bool m_secure = false;
    bool m_opened = false;
    bool m_frameWanted = false;
    bool m_bodyTooLarge = false;
};

} // namespace KTN::Controls::Webcam
