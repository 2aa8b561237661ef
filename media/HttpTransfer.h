#pragma once
// One HTTP GET of a webcam on curl's multi interface, driven step by step by the worker that
// owns it: the caller drives it until its headers are in, until its body sink has what it needs,
// or until it ends. curl's own authentication, redirects and protocols other than http and https
// are off; certificates are verified (against a CA file when one is named). A body sink may pause
// the transfer, which then waits until Resume. The transfer itself is done by the HTTP plug-in
// module (media/HttpClientAbs.h), loaded by the first Start; without it every Start fails.

#include "media/HttpClientAbs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Controls::Webcam {

// Splits a URL through the HTTP plug-in module (see HttpClient::crackUrl); false without it.
bool CrackHttpUrl(const std::string& url, HttpUrlParts& parts);

class HttpTransfer {
public:
    using Options = HttpOptions;
    using BodySink = HttpBodySink;
    using Step = HttpStep;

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
    bool Active() const { return m_transfer && m_transfer->Active(); }

    bool HeadersDone() const { return m_transfer && m_transfer->HeadersDone(); }
    long Status() const { return m_transfer ? m_transfer->Status() : 0; }
    const std::string& ContentType() const;
    const std::vector<std::string>& Challenges() const;

private:
    std::unique_ptr<HttpTransferAbs> m_transfer;
};

} // namespace KTN::Controls::Webcam
