#include "media/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

namespace KTN::Controls::Webcam {

namespace {

uint64_t NowMs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

HttpTransfer::HttpTransfer()
{
    InitialiseCurlOnce();
    m_multi = curl_multi_init();
}

HttpTransfer::~HttpTransfer()
{
    Stop();
    if (m_multi != nullptr) {
        curl_multi_cleanup(Multi(m_multi));
    }
}

bool HttpTransfer::Start(const Options& options, BodySink sink)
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
    m_headerList = list;
    curl_easy_setopt(easy, CURLOPT_URL, options.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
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
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 8192L);
    m_lastDataMs = NowMs();
    if (curl_multi_add_handle(Multi(m_multi), easy) != CURLM_OK) {
        Stop();
        return false;
    }
    return true;
}

void HttpTransfer::Stop()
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

void HttpTransfer::Resume()
{
    if (m_easy != nullptr && m_paused) {
        m_paused = false;
        m_lastDataMs = NowMs();
        curl_easy_pause(Easy(m_easy), CURLPAUSE_CONT);
    }
}

HttpTransfer::Step HttpTransfer::DriveUntil(const std::function<bool()>& ready, uint32_t idleTimeoutMs)
{
    if (m_easy == nullptr) {
        return Step::Failed;
    }
    for (;;) {
        if (ready()) {
            return Step::Ready;
        }
        if (m_done) {
            return m_succeeded ? Step::Finished : Step::Failed;
        }
        int running = 0;
        if (curl_multi_perform(Multi(m_multi), &running) != CURLM_OK) {
            return Step::Failed;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
                // Kept: the end may come in the same step as what the caller waits for.
                m_done = true;
                m_succeeded = message->data.result == CURLE_OK;
            }
        }
        if (ready() || m_done) {
            continue;
        }
        if (!m_paused && NowMs() - m_lastDataMs > idleTimeoutMs) {
            return Step::TimedOut;
        }
        curl_multi_poll(Multi(m_multi), nullptr, 0, 20, nullptr);
    }
}

size_t HttpTransfer::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    transfer->m_lastDataMs = NowMs();
    transfer->HeaderLine(std::string(data, bytes));
    return bytes;
}

void HttpTransfer::HeaderLine(const std::string& raw)
{
    const std::string line = Trimmed(raw);
    if (line.empty()) {
        // The end of one response's headers; an interim 1xx response is followed by another.
        m_headersDone = m_status >= 200;
        return;
    }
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
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string value = Trimmed(line.substr(colon + 1));
    if (name == "www-authenticate") {
        m_challenges.push_back(value);
    } else if (name == "content-type") {
        m_contentType = value;
    }
}

size_t HttpTransfer::OnBody(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    transfer->m_lastDataMs = NowMs();
    if (!transfer->m_sink || transfer->m_sink(reinterpret_cast<const uint8_t*>(data), bytes)) {
        return bytes;
    }
    transfer->m_paused = true;
    return CURL_WRITEFUNC_PAUSE;
}

} // namespace KTN::Controls::Webcam
