#pragma once
// What the HTTP plug-in module (media/http/, built on the HTTP library) offers the webcams: one
// HTTP GET driven step by step (see HttpTransfer). The module is loaded by the first transfer
// (utility/PluginModule.h), so a start without webcams never loads the HTTP library and the
// libraries it brings. Both sides are built from this header in the same build; the entry's name
// carries the version of this interface.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Controls::Webcam {

struct HttpOptions {
    std::string url;
    std::vector<std::string> headers;
    uint32_t connectTimeoutMs = 10000;
    std::string caFile;
};

// Takes bytes of the body; answers false to pause the transfer (the same bytes come again after
// Resume).
using HttpBodySink = std::function<bool(const uint8_t* data, size_t size)>;

enum class HttpStep { Ready, Finished, Failed, TimedOut };

class HttpTransferAbs {
public:
    virtual ~HttpTransferAbs() = default;
    virtual bool Start(const HttpOptions& options, HttpBodySink sink) = 0;
    virtual HttpStep DriveUntil(const std::function<bool()>& ready, uint32_t idleTimeoutMs) = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    virtual bool HeadersDone() const = 0;
    virtual long Status() const = 0;
    virtual const std::string& ContentType() const = 0;
    virtual const std::vector<std::string>& Challenges() const = 0;
};

// The scheme and the path (with "?" and the query when there is one; "/" when empty) of a URL.
struct HttpUrlParts {
    std::string scheme;
    std::string path;
};

struct HttpClient {
    std::unique_ptr<HttpTransferAbs> (*makeTransfer)();
    // False when the URL cannot be parsed or names no host; the parts found are filled anyway.
    bool (*crackUrl)(const std::string& url, HttpUrlParts& parts);
};

inline constexpr const char* kHttpPluginFile = "vrn-http.so";
// extern "C" const HttpClient* hmi_http_client_1();
inline constexpr const char* kHttpPluginEntry = "hmi_http_client_1";

} // namespace KTN::Controls::Webcam
