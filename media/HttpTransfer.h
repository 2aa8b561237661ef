#pragma once
// One HTTP GET of a webcam on curl's multi interface, driven step by step by the worker that
// owns it: the caller drives it until its headers are in, until its body sink has what it needs,
// or until it ends. curl's own authentication, redirects and protocols other than http and https
// are off; certificates are verified (against a CA file when one is named). A body sink may pause
// the transfer, which then waits until Resume.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KTN::Controls::Webcam {

class HttpTransfer {
public:
    struct Options {
        std::string url;
        std::vector<std::string> headers;
        uint32_t connectTimeoutMs = 10000;
        std::string caFile;
    };
    // Takes bytes of the body; answers false to pause the transfer (the same bytes come again
    // after Resume).
    using BodySink = std::function<bool(const uint8_t* data, size_t size)>;

    enum class Step { Ready, Finished, Failed, TimedOut };

    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    bool Start(const Options& options, BodySink sink);
    // Drives until `ready` answers true (Ready), the transfer ends (Finished or Failed), or no
    // byte came for `idleTimeoutMs` while not paused (TimedOut).
    Step DriveUntil(const std::function<bool()>& ready, uint32_t idleTimeoutMs);
    void Resume();
    void Stop();
    bool Active() const { return m_easy != nullptr; }

    bool HeadersDone() const { return m_headersDone; }
    long Status() const { return m_status; }
    const std::string& ContentType() const { return m_contentType; }
    const std::vector<std::string>& Challenges() const { return m_challenges; }

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    void HeaderLine(const std::string& line);

    void* m_multi = nullptr;
    void* m_easy = nullptr;
    void* m_headerList = nullptr;
    BodySink m_sink;
    std::vector<std::string> m_challenges;
    std::string m_contentType;
    long m_status = 0;
    uint64_t m_lastDataMs = 0;
    bool m_headersDone = false;
    bool m_done = false;
    bool m_succeeded = false;
    bool m_paused = false;
};

} // namespace KTN::Controls::Webcam
