/*
 * Fetches one HTTP resource at a time through curl, without a thread of its own. Start sets the
 * transfer up, and the caller then drives it with DriveUntil, during which curl's callbacks record
 * the status and headers and hand body bytes to the sink. A sink that refuses bytes pauses the
 * transfer until Resume. The end of the file splits URLs and exports the table through which the
 * module's user reaches both.
 */
#include "media/HttpClientAbs.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

namespace KTN::Controls::Webcam {

namespace {

// Read from the steady clock, so setting the system time can neither trigger nor delay an idle
// timeout.
uint64_t NowMs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void InitialiseCurlOnce()
{
    // Curl's global setup must happen before other curl calls; a second thread arriving here waits
    // until the first has finished it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Cuts line ends and blanks, so that " image/jpeg\r\n" becomes "image/jpeg" and a bare "\r\n"
// becomes empty, which HeaderLine takes as the end of the headers.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) {
        ++start;
    }
    return text.substr(start);
}

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }
CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

} // namespace

// One HTTP GET on curl's multi interface (see HttpTransfer for what it does).
class CurlTransfer final : public HttpTransferAbs {
public:
    CurlTransfer();
    ~CurlTransfer() override;
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    bool Start(const HttpOptions& options, HttpBodySink sink) override;
    HttpStep DriveUntil(const std::function<bool()>& ready, uint32_t idleTimeoutMs) override;
    void Resume() override;
    void Stop() override;
    bool Active() const override { return m_easy != nullptr; }
    bool HeadersDone() const override { return m_headersDone; }
    long Status() const override { return m_status; }
    const std::string& ContentType() const override { return m_contentType; }
    const std::vector<std::string>& Challenges() const override { return m_challenges; }

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    void HeaderLine(const std::string& line);

    void* m_multi = nullptr;
    void* m_easy = nullptr;
    void* m_headerList = nullptr;
    HttpBodySink m_sink;
    std::vector<std::string> m_challenges;
    std::string m_contentType;
    long m_status = 0;
    // Moved forward by Start, Resume and each header or body callback; DriveUntil measures
    // idleness from it.
    uint64_t m_lastDataMs = 0;
    bool m_headersDone = false;
    bool m_done = false;
    bool m_succeeded = false;
    bool m_paused = false;
};

CurlTransfer::CurlTransfer()
{
    InitialiseCurlOnce();
    m_multi = curl_multi_init();
}

CurlTransfer::~CurlTransfer()
{
    // The easy handle has to leave the multi handle before that one is cleaned up.
    Stop();
    if (m_multi != nullptr) {
        curl_multi_cleanup(Multi(m_multi));
    }
}

bool CurlTransfer::Start(const HttpOptions& options, HttpBodySink sink)
{
    Stop();
    if (m_multi == nullptr) {
        return false;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        return false;
    }
    m_easy = easy;
    m_sink = std::move(sink);
    m_challenges.clear();
    m_contentType.clear();
    m_status = 0;
    m_headersDone = false;
    m_paused = false;
    m_done = false;
    m_succeeded = false;
    curl_slist* list = nullptr;
    for (const std::string& header : options.headers) {
        list = curl_slist_append(list, header.c_str());
    }
    // Curl does not copy this list, so it must live as long as the transfer; Stop frees it after
    // the easy handle.
    m_headerList = list;
    curl_easy_setopt(easy, CURLOPT_URL, options.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: the caller sees its 3xx status like that of any other response.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // The camera's challenges are answered by our own header builder, never by curl.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_NONE);
    curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 8192L);
    // The idle time counts from here, so a server that connects but never answers also times out.
    m_lastDataMs = NowMs();
    if (curl_multi_add_handle(Multi(m_multi), easy) != CURLM_OK) {
        Stop();
        return false;
    }
    return true;
}

// May be called repeatedly or with nothing started. The status, content type and challenges stay
// readable until the next Start or status line.
void CurlTransfer::Stop()
{
    if (m_easy != nullptr) {
        curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
        curl_easy_cleanup(Easy(m_easy));
        m_easy = nullptr;
    }
    if (m_headerList != nullptr) {
        curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
        m_headerList = nullptr;
    }
    m_paused = false;
}

void CurlTransfer::Resume()
{
    if (m_easy != nullptr && m_paused) {
        // Cleared before curl is told to go on, because that call may deliver the held bytes at
        // once; if the sink refuses them again, OnBody's new pause must not be overwritten.
        m_paused = false;
        m_lastDataMs = NowMs();
        curl_easy_pause(Easy(m_easy), CURLPAUSE_CONT);
    }
}

HttpStep CurlTransfer::DriveUntil(const std::function<bool()>& ready, uint32_t idleTimeoutMs)
{
    if (m_easy == nullptr) {
        return HttpStep::Failed;
    }
    for (;;) {
        // Asked before the end is looked at, so a condition that already holds gives Ready even on
        // an ended transfer. A later call whose condition fails then reports the end.
        if (ready()) {
            return HttpStep::Ready;
        }
        if (m_done) {
            return m_succeeded ? HttpStep::Finished : HttpStep::Failed;
        }
        int running = 0;
        if (curl_multi_perform(Multi(m_multi), &running) != CURLM_OK) {
            return HttpStep::Failed;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
                // Kept: the end may come in the same step as what the caller waits for.
                m_done = true;
                m_succeeded = message->data.result == CURLE_OK;
            }
        }
        // Back to the top, where the result is chosen, without waiting on the sockets first.
        if (ready() || m_done) {
            continue;
        }
        // A paused transfer is exempt, since its silence comes from the sink and not the server.
        // With a limit of 5000 ms, a gap of exactly 5000 goes on and 5001 times out.
        if (!m_paused && NowMs() - m_lastDataMs > idleTimeoutMs) {
            return HttpStep::TimedOut;
        }
        // Waits for socket activity, but at most 20 ms, so the condition and the idle time are
        // checked again even when nothing arrives.
        curl_multi_poll(Multi(m_multi), nullptr, 0, 20, nullptr);
    }
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t bytes = size * count;
    transfer->m_lastDataMs = NowMs();
    transfer->HeaderLine(std::string(data, bytes));
    return bytes;
}

void CurlTransfer::HeaderLine(const std::string& raw)
{
    const std::string line = Trimmed(raw);
    if (line.empty()) {
        // The end of one response's headers; an interim 1xx response is followed by another.
        m_headersDone = m_status >= 200;
        return;
    }
    // A status line opens a new response, so what an earlier one left is forgotten. In "HTTP/1.1
    // 401 Unauthorized" the first blank is at index 8 and the number read after it is 401.
    if (line.rfind("HTTP/", 0) == 0) {
        const size_t blank = line.find(' ');
        m_status = blank == std::string::npos ? 0 : std::strtol(line.c_str() + blank + 1, nullptr, 10);
        m_challenges.clear();
        m_contentType.clear();
        m_headersDone = false;
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return;
    }
    std::string name = line.substr(0, colon);
    // Header names are case-insensitive; in lower case, "WWW-Authenticate" matches the comparison
    // below.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string value = Trimmed(line.substr(colon + 1));
    if (name == "www-authenticate") {
        // A server may offer several schemes in separate headers, so each is kept, in order of
        // arrival.
        m_challenges.push_back(value);
    } else if (name == "content-type") {
        m_contentType = value;
    }
}

size_t CurlTransfer::OnBody(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t bytes = size * count;
    transfer->m_lastDataMs = NowMs();
    // The sink takes a piece whole or not at all: after a pause curl delivers the same bytes
    // again, so any part kept from a refused piece would appear twice.
    if (!transfer->m_sink || transfer->m_sink(reinterpret_cast<const uint8_t*>(data), bytes)) {
        return bytes;
    }
    transfer->m_paused = true;
    return CURL_WRITEFUNC_PAUSE;
}

bool CrackUrl(const std::string& url, HttpUrlParts& cracked)
{
    CURLU* handle = curl_url();
    if (handle == nullptr) {
        return false;
    }
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, std::string& out) {
        char* text = nullptr;
        if (curl_url_get(handle, which, &text, 0) == CURLUE_OK && text != nullptr) {
            out = text;
        }
        // Curl allocates each part, so it is freed once copied; freeing null does nothing.
        curl_free(text);
    };
    std::string query;
    if (ok) {
        part(CURLUPART_SCHEME, cracked.scheme);
        part(CURLUPART_PATH, cracked.path);
        part(CURLUPART_QUERY, query);
        std::string host;
        part(CURLUPART_HOST, host);
        ok = !host.empty();
    }
    curl_url_cleanup(handle);
    if (cracked.path.empty()) {
        cracked.path = "/";
    }
    if (!query.empty()) {
        cracked.path += "?" + query;
    }
    return ok;
}

} // namespace KTN::Controls::Webcam

// The entry of the HTTP plug-in module: the only symbol it exports.
extern "C" __attribute__((visibility("default"))) const KTN::Controls::Webcam::HttpClient* hmi_http_client_1()
{
    using namespace KTN::Controls::Webcam;
    // Static, so the returned pointer stays valid after the call and is the same each time.
    static const HttpClient client{[]() -> std::unique_ptr<HttpTransferAbs> { return std::make_unique<CurlTransfer>(); },
                                   &CrackUrl};
    return &client;
}
