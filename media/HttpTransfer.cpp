/*
 * Hands one HTTP GET through to a transfer object that the plug-in module makes. The first
 * successful Start creates the object and later ones reuse it. Until then the other calls do
 * nothing or answer with a failure or an empty value.
 */
#include "media/HttpTransfer.h"

#include "utility/PluginModule.h"

namespace KTN::Controls::Webcam {

namespace {

const HttpClient* LoadHttpClient()
{
    using Entry = const HttpClient* (*)();
    auto entry = reinterpret_cast<Entry>(Utility::PluginEntry(kHttpPluginFile, kHttpPluginEntry, "Webcam"));
    return entry != nullptr ? entry() : nullptr;
}

} // namespace

bool CrackHttpUrl(const std::string& url, HttpUrlParts& parts)
{
    const HttpClient* client = LoadHttpClient();
    // Without the module the caller's parts stay untouched.
    return client != nullptr && client->crackUrl(url, parts);
}

HttpTransfer::HttpTransfer() = default;
HttpTransfer::~HttpTransfer() = default;

bool HttpTransfer::Start(const Options& options, BodySink sink)
{
    // When the module or its transfer cannot be had, m_transfer stays null, so the next Start
    // tries again.
    if (!m_transfer) {
        const HttpClient* client = LoadHttpClient();
        if (client == nullptr) {
            return false;
        }
        m_transfer = client->makeTransfer();
        if (!m_transfer) {
            return false;
        }
    }
    return m_transfer->Start(options, std::move(sink));
}

HttpTransfer::Step HttpTransfer::DriveUntil(const std::function<bool()>& ready, uint32_t idleTimeoutMs)
{
    return m_transfer ? m_transfer->DriveUntil(ready, idleTimeoutMs) : Step::Failed;
}

void HttpTransfer::Resume()
{
    if (m_transfer) {
        m_transfer->Resume();
    }
}

void HttpTransfer::Stop()
{
    if (m_transfer) {
        m_transfer->Stop();
    }
}

const std::string& HttpTransfer::ContentType() const
{
    // The result is a reference, so the empty fallback has to outlive the call.
    static const std::string none;
    return m_transfer ? m_transfer->ContentType() : none;
}

const std::vector<std::string>& HttpTransfer::Challenges() const
{
    static const std::vector<std::string> none;
    return m_transfer ? m_transfer->Challenges() : none;
}

} // namespace KTN::Controls::Webcam
