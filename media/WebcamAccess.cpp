/*
 * Turns a camera URL into a picture file, one picture per call of Request, once Open has checked
 * the URL and fixed the file's name. Request continues a running stream or lets RequestNewTransfer
 * start a GET, which is repeated with an Authorization header after a 401. Drive runs the transfer
 * while the callback from StartTransfer receives the bytes, and m_kind decides whether they go to
 * m_body or m_parser. WritePicture then replaces the image file, from which CaptureImageFile
 * copies. A failed request ends in Fail, which drops the transfer but keeps the URL and the
 * learned scheme for the next Request.
 */
#include "media/WebcamAccess.h"

#include "utility/AtomicFile.h"
#include "utility/Exceptions.h"
#include "utility/OperatorFileName.h"
#include "utility/SystemMessagePosters.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace KTN::Controls::Webcam {

namespace {

// Limit for m_body, 33554432 bytes. Data of a known stream goes to the parser and is not counted
// against it.
constexpr size_t kMaxSingleImage = 32u * 1024u * 1024u;

// The lambda takes unsigned char because toupper is undefined for negative values, which bytes
// above 127 have where char is signed.
std::string AccessUpper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string AccessLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The -1 lets PercentDecoded test both digits before it consumes an escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Malformed or cut-off escapes are kept as they stand: "%41" gives 4 * 16 + 1 = 65, "A", while
// "%4" and "%zz" come out unchanged.
std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The scheme (in lower case) and the path with its query of a URL with a host; the URL parser is
// the HTTP library's, in the HTTP plug-in module.
bool Crack(const std::string& url, HttpUrlParts& cracked)
{
    const bool ok = CrackHttpUrl(url, cracked);
    cracked.scheme = AccessLower(cracked.scheme);
    return ok;
}


} // namespace

// m_digest reads m_settings, not the parameter, which has been moved from by then. This relies on
// m_settings being declared before m_digest, since members are initialised in declaration order.
WebcamAccess::WebcamAccess(SharedStateHandle control, WebcamAccessSettings settings)
    : m_control(std::move(control)),
      m_settings(std::move(settings)),
      m_digest(m_settings.clientNonce ? m_settings.clientNonce : DigestAuthenticator::NonceSource(RandomClientNonce))
{
}

WebcamAccess::~WebcamAccess() { Close(); }

std::string WebcamAccess::PlainUrl(const std::string& url)
{
    SplitUrl split;
    if (SplitUserInfo(url, split)) {
        return split.plain;
    }
    // Not split: nothing before the last "@" is named.
    const size_t at = url.rfind('@');
    // Without "//" the authority can't be located, so everything up to the last "@" is cut:
    // "user:pw@cam/x" is named as "cam/x".
    return at == std::string::npos ? url : url.substr(at + 1);
}

bool WebcamAccess::SplitUserInfo(const std::string& url, SplitUrl& split)
{
    const size_t slashes = url.find("//");
    if (slashes == std::string::npos) {
        return false;
    }
    const size_t start = slashes + 2;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) {
        end = url.size();
    }
    split = SplitUrl{};
    // Searching backwards from the authority's end ignores an "@" in the path or query, and taking
    // the last one lets a password contain an unescaped "@".
    const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < start) {
        split.plain = url;
        return true;
    }
    const std::string info = url.substr(start, at - start);
    const size_t colon = info.find(':');
    // Information without a colon is taken as a password with an empty user.
    if (colon == std::string::npos) {
        split.password = PercentDecoded(info);
    } else {
        // The split at the first colon comes before decoding, so an escaped colon (%3A) stays part
        // of the user name and later colons belong to the password.
        split.user = PercentDecoded(info.substr(0, colon));
        split.password = PercentDecoded(info.substr(colon + 1));
    }
    split.plain = url.substr(0, start) + url.substr(at + 1);
    return true;
}

// For example "image/jpeg; q=1" is cut to "IMAGE/JPEG", leaving "JPEG" and kJpeg, while
// "text/html" leaves "HTML" and kNone.
int32_t WebcamAccess::KindOfContentType(const std::string& contentType, std::string& upperType)
{
    std::string type = AccessUpper(contentType);
    // Tested before the parameters are cut and by search, so a boundary parameter after the type
    // does not matter.
    if (type.find("MULTIPART/X-MIXED-REPLACE") != std::string::npos) {
        return kStream;
    }
    const size_t parameters = type.find(';');
    if (parameters != std::string::npos) {
        type.erase(parameters);
    }
    while (!type.empty() && type.back() == ' ') {
        type.pop_back();
    }
    const size_t slash = type.rfind('/');
    // A value without a slash, an empty one included, counts as JPEG. This return and the stream
    // one leave upperType untouched.
    if (slash == std::string::npos) {
        return kJpeg;
    }
    upperType = type.substr(slash + 1);
    if (upperType == "BMP") {
        return kBmp;
    }
    if (upperType == "JPG" || upperType == "JPEG" || upperType == "CGI") {
        return kJpeg;
    }
    if (upperType == "PNG") {
        return kPng;
    }
    return kNone;
}

std::string WebcamAccess::ImageKindExtension(int32_t kind)
{
    switch (kind) {
    case kBmp: return ".bmp";
    case kJpeg:
    case kStream: return ".jpg";
    case kPng: return ".png";
    default: return {};
    }
}

// Prepares the state but sends nothing; the first Request contacts the camera. The old transfer is
// stopped first, so that no bytes of the previous camera reach the reset parser, and the learned
// scheme is forgotten because it belonged to that camera.
bool WebcamAccess::Open(int32_t objectNumber, const std::string& url, uint8_t mode)
{
    m_transfer.Stop();
    m_parser.Reset();
    m_url = url;
    m_learned = kUndecided;
    m_kind = kNone;
    m_objectNumber = objectNumber;
    m_mode = mode;
    SplitUrl split;
    HttpUrlParts cracked;
    if (!SplitUserInfo(url, split)) {
        SystemMessage::PostFileNotReadable(PlainUrl(url), SystemMessage::Action::None);
        return false;
    }
    // From here on messages and transfers use the plain URL; the credentials live on only in
    // m_user and m_password for Authorization.
    m_plainUrl = split.plain;
    m_user = split.user;
    m_password = split.password;
    if (!Crack(m_plainUrl, cracked) || (cracked.scheme != "http" && cracked.scheme != "https")) {
        SystemMessage::PostFileNotReadable(m_plainUrl, SystemMessage::Action::None);
        return false;
    }
    // Authorization consults m_secure before it falls back to Basic, and m_path becomes the uri
    // that the Digest response is computed over.
    m_secure = cracked.scheme == "https";
    m_path = cracked.path;
    // A new connection starts the Digest count again.
    m_digest.Reset();
    if (m_settings.pictureFolder.empty()) {
        SystemMessage::PostFileNotReadable(m_plainUrl, SystemMessage::Action::None);
        return false;
    }
    // The cast keeps a minus sign out of the name: object number -1 becomes 4294967295. The name
    // has no extension because the kind of picture is not known yet.
    m_imageFile = m_settings.pictureFolder + "/" + kImageFilePrefix + std::to_string(static_cast<uint32_t>(objectNumber));
    PostImageFileReport(m_control, m_imageFile);
    m_opened = true;
    return true;
}

// The wait also ends on cancellation, and the result then looks like success. Callers therefore
// have to check Cancelled() before they trust the returned step.
HttpTransfer::Step WebcamAccess::Drive(const std::function<bool()>& ready)
{
    return m_transfer.DriveUntil([this, &ready] { return Cancelled() || ready(); }, m_settings.timeoutMs);
}

// Common end of every failed Request. Clearing m_kind and stopping the transfer makes the next
// Request connect anew, and m_learned survives so that it need not try the schemes again. The done
// report is posted even when cancelled; only the message is left out.
bool WebcamAccess::Fail()
{
    if (!Cancelled()) {
        SystemMessage::PostFileNotReadable(m_plainUrl, SystemMessage::Action::None);
    }
    m_transfer.Stop();
    m_parser.Reset();
    m_kind = kNone;
    m_frameWanted = false;
    PostRequestDoneReport(m_control, false, true, m_imageFile);
    return false;
}

// Takes and clears the wish for a frame first, so that one SetFrameWanted(true) covers a single
// request.
bool WebcamAccess::Request()
{
    const bool wanted = m_frameWanted;
    m_frameWanted = false;
    if (!m_opened) {
        return Fail();
    }
    // An open stream is reused; a single image, or a stream whose transfer has ended, needs a new
    // GET.
    const bool streaming = m_kind == kStream && m_transfer.Active();
    if (!streaming && !RequestNewTransfer()) {
        return Fail();
    }
    bool newImage = false;
    if (m_kind == kStream) {
        if (!ReadStreamFrame(wanted)) {
            return Fail();
        }
        // An unwanted frame has still been taken from the parser, but it is not written and no new
        // image is reported.
        newImage = wanted;
        if (!wanted) {
            // The next frame is written.
            m_frameWanted = true;
        }
    } else {
        if (!ReadSingleImage(wanted)) {
            return Fail();
        }
        // An empty body is a successful request without a new image: ReadSingleImage did not write
        // it, so the old file remains.
        newImage = wanted && !m_body.empty();
        m_body.clear();
    }
    PostRequestDoneReport(m_control, newImage, false, m_imageFile);
    return true;
}

std::vector<std::string> WebcamAccess::RequestHeaders(const std::string& authorization) const
{
    std::vector<std::string> headers{"User-Agent: WebCamAgent", "Content-Type: application/x-www-form-urlencoded",
                                     "Accept: */*", "Cache-Control: no-cache"};
    if (!authorization.empty()) {
        headers.push_back(authorization);
    }
    return headers;
}

// The buffers are cleared before the start so that the body of a 401 answer does not end up in
// front of the picture.
bool WebcamAccess::StartTransfer(const std::string& authorization)
{
    m_body.clear();
    m_bodyTooLarge = false;
    m_parser.Reset();
    HttpTransfer::Options options;
    options.url = m_plainUrl;
    options.headers = RequestHeaders(authorization);
    options.connectTimeoutMs = m_settings.timeoutMs;
    options.caFile = m_settings.caFile;
    // m_kind is read at each call, not at the start: it is kNone until the headers are judged, so
    // early bytes collect in m_body, and a stream's later bytes go to the parser.
    return m_transfer.Start(options, [this](const uint8_t* data, size_t size) {
        if (m_kind == kStream) {
            // A waiting frame is a full buffer: the transfer pauses until it is taken.
            if (m_parser.HasFrame()) {
                return false;
            }
            m_parser.Push(data, size);
            return true;
        }
        // The chunk is dropped but the transfer goes on; ReadSingleImage later refuses the picture
        // because of the flag.
        if (m_body.size() + size > kMaxSingleImage) {
            m_bodyTooLarge = true;
            return true;
        }
        m_body.insert(m_body.end(), data, data + size);
        return true;
    });
}

// What the camera has accepted before outweighs the mode. While that is undecided, the automatic
// mode tries Digest first and Basic on the second attempt.
bool WebcamAccess::UseDigest(bool firstAttempt) const
{
    const bool wanted = m_mode == kDigest || (m_mode == kAutomatic && firstAttempt);
    return m_learned == kUndecided ? wanted : m_learned == kDigest;
}

// Reads the challenges held by m_transfer, so it has to run before StartTransfer begins the next
// attempt.
bool WebcamAccess::ChallengeOffers(bool digest) const
{
    const auto isBasic = [](const std::string& scheme) {
        return scheme.size() == 5 && std::equal(scheme.begin(), scheme.end(), "basic", [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    for (const std::string& text : m_transfer.Challenges()) {
        const std::optional<AuthChallenge> challenge = ParseChallenge(text);
        if (challenge && (digest ? challenge->IsDigest() : isBasic(challenge->scheme))) {
            return true;
        }
    }
    return false;
}

// Returns a complete header line, or an empty string when no answer may or can be given, on which
// RequestNewTransfer gives up. m_answered records what was built, so that a following 200 can be
// credited to that scheme.
std::string WebcamAccess::Authorization(bool firstAttempt)
{
    bool digest = UseDigest(firstAttempt);
    // A camera that offers only Basic gets it at once in the automatic mode: Digest would be
    // refused by it anyway.
    if (digest && m_mode == kAutomatic && m_learned == kUndecided && !ChallengeOffers(true) && ChallengeOffers(false)) {
        digest = false;
    }
    m_answered = kUndecided;
    if (!digest) {
        // The automatic mode never sends the password readable over plain http, nor the Digest
        // mode at all.
        if (m_mode == kDigest || (m_mode == kAutomatic && !m_secure)) {
            return {};
        }
        m_answered = kBasic;
        return BuildBasicHeader(m_user, m_password);
    }
    for (const std::string& text : m_transfer.Challenges()) {
        const std::optional<AuthChallenge> challenge = ParseChallenge(text);
        if (challenge && challenge->IsDigest()) {
            // BuildHeader gives nothing for a challenge it cannot answer; that becomes an empty
            // header, and m_answered stays undecided.
            std::string header = m_digest.BuildHeader(*challenge, DigestCredentials{m_user, m_password, m_path}).value_or("");
            m_answered = header.empty() ? kUndecided : kDigest;
            return header;
        }
    }
    return {};
}

// Sends at most three GETs: one without credentials, one with the first scheme and, in the
// automatic mode, one with Basic after a refused Digest. Each new transfer starts without a
// header, even when a scheme is learned, since Digest needs the camera's current nonce. On success
// the headers are read, m_kind is set and the body may still be arriving.
bool WebcamAccess::RequestNewTransfer()
{
    m_kind = kNone;
    m_answered = kUndecided;
    std::string authorization;
    int authorisedSends = 0;
    bool firstAttempt = true;
    for (;;) {
        if (!StartTransfer(authorization)) {
            return false;
        }
        const HttpTransfer::Step step = Drive([this] { return m_transfer.HeadersDone(); });
        // A short answer may already have finished when the wait ends, so a step other than Ready
        // is accepted as long as the headers are complete.
        if (Cancelled() || (step != HttpTransfer::Step::Ready && !m_transfer.HeadersDone())) {
            return false;
        }
        const long status = m_transfer.Status();
        if (status == 401) {
            if (authorisedSends == 0) {
                firstAttempt = true;
            } else if (authorisedSends == 1 && m_mode == kAutomatic && m_learned == kUndecided &&
                       m_answered == kDigest) {
                firstAttempt = false;
            } else {
                return false;
            }
            authorization = Authorization(firstAttempt);
            if (authorization.empty()) {
                return false;
            }
            ++authorisedSends;
            continue;
        }
        if (status != 200) {
            return false;
        }
        if (m_learned == kUndecided) {
            if (m_mode == kAutomatic) {
                // The scheme the camera took; still undecided when no header was sent.
                m_learned = m_answered;
            } else {
                m_learned = m_mode == kDigest ? kDigest : kBasic;
            }
        }
        std::string type;
        const int32_t kind = KindOfContentType(m_transfer.ContentType(), type);
        if (kind == kNone) {
            SystemMessage::PostError("Webcam file type error: Expected image but received " + type,
                                     SystemMessage::Action::None);
            return false;
        }
        // Set only after the status and type are accepted. The callback switches to the parser
        // from this point, so the bytes gathered so far have to be pushed before the transfer is
        // driven again.
        m_kind = kind;
        if (kind == kStream) {
            // What came with the headers belongs to the stream.
            m_parser.Push(m_body.data(), m_body.size());
            m_body.clear();
        }
        return true;
    }
}

bool WebcamAccess::ReadSingleImage(bool wanted)
{
    // The condition is never true, so the transfer runs to its end or its timeout. Only Finished
    // counts as a whole picture; a cancellation ends the wait as Ready and is refused below.
    const HttpTransfer::Step step = Drive([] { return false; });
    m_transfer.Stop();
    if (Cancelled() || step != HttpTransfer::Step::Finished || m_bodyTooLarge) {
        return false;
    }
    return !wanted || m_body.empty() || WritePicture(m_body);
}

// Consumes one frame whether or not it is wanted, which keeps the stream moving.
bool WebcamAccess::ReadStreamFrame(bool wanted)
{
    if (!m_parser.HasFrame()) {
        // The callback may have paused the transfer on a full parser, and without this call no
        // further frame would arrive. A frame that came along with the headers is used without
        // waiting.
        m_transfer.Resume();
        const HttpTransfer::Step step = Drive([this] { return m_parser.HasFrame(); });
        if (Cancelled() || step != HttpTransfer::Step::Ready) {
            return false;
        }
    }
    const std::optional<std::vector<uint8_t>> frame = m_parser.TakeFrame();
    return !wanted || (frame && WritePicture(*frame));
}

// Writes a neighbouring ".part" file and renames it over the image file, so a reader finds either
// the old picture or the complete new one.
bool WebcamAccess::WritePicture(const std::vector<uint8_t>& bytes)
{
    const std::string part = m_imageFile + ".part";
    ::unlink(part.c_str());
    // O_EXCL and O_NOFOLLOW make the open fail if anything, a link included, stands at that name
    // again after the unlink. Mode 0600 keeps the picture to the runtime's own user.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A short write continues with the remainder; an error or zero ends the loop, and the size
        // comparison below turns it into a failure.
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (written != bytes.size() || !closed || std::rename(part.c_str(), m_imageFile.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

void WebcamAccess::CaptureImageFile(const std::string& folder, const std::string& name)
{
    // A name without an extension gets the picture's; one the operator gave is kept as given.
    // What the name reaches is decided by the placement and the own-file check, not here.
    std::string file = name;
    const size_t dot = file.rfind('.');
    const size_t slash = file.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "a.b/pic" becomes "a.b/pic.jpg" for a
    // JPEG. After a failed request the kind is kNone and nothing is appended.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        file += ImageKindExtension(m_kind);
    }
    const std::optional<KTN::Utility::PlacedFile> placed = KTN::Utility::PlaceOperatorFileName(folder, file);
    if (!placed) {
        SystemMessage::PostFileNotWritable(KTN::Utility::InvalidFileNameText, SystemMessage::Action::None);
        return;
    }
    // Written as a whole file beneath the folder: its folders are made there, and a link that
    // leads out is refused when it is opened.
    try {
        std::ifstream in(m_imageFile, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Also true when the image file could not be opened, for instance before the first
        // picture, so that no empty file is written in its place.
        if (!in) {
            throw KTN::Utility::SystemError(EIO);
        }
        KTN::Utility::WriteDeviceFileAtomically(*placed, bytes.str());
    } catch (const KTN::Utility::SystemError& error) {
        SystemMessage::PostFileNotWritable(KTN::Utility::FileNameForMessage(KTN::Utility::FileDestination(file), error.errorCode),
                                           SystemMessage::Action::None);
    } catch (const std::exception&) {
        SystemMessage::PostFileNotWritable(file, SystemMessage::Action::None);
    }
}

// Also run by the destructor. The image file is removed here, so a capture has to happen before
// it.
void WebcamAccess::Close()
{
    PostClosedReport(m_control);
    if (!m_imageFile.empty()) {
        ::unlink(m_imageFile.c_str());
    }
    m_frameWanted = false;
    m_transfer.Stop();
    m_parser.Reset();
    m_kind = kNone;
}

} // namespace KTN::Controls::Webcam
