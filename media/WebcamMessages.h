#pragma once
// The messages a webcam control posts to its worker, and the runner that executes them on the
// worker thread against the control's HTTP client: whenever no message came for one refresh
// period, the runner fetches the next picture.

#include "media/WebcamAccess.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KTN::Controls::Webcam {

class DefaultRunner;

struct WebcamMessage {
    virtual ~WebcamMessage() = default;
    virtual void Execute(DefaultRunner& runner) = 0;
    virtual bool IsLast() const { return false; }

    struct Done;
};

struct WebcamMessage::Done final : WebcamMessage {
    void Execute(DefaultRunner&) override {}
    bool IsLast() const override { return true; }
};

struct InitMessage final : WebcamMessage {
    explicit InitMessage(SharedStateHandle control) : state(std::move(control)) {}
    void Execute(DefaultRunner& runner) override;
    const SharedStateHandle state;
};

struct CloseMessage final : WebcamMessage {
    void Execute(DefaultRunner& runner) override;
};

struct StartMessage final : WebcamMessage {
    StartMessage(int32_t number, std::string address, uint8_t authMode)
        : objectNumber(number), url(std::move(address)), mode(authMode)
    {
    }
    void Execute(DefaultRunner& runner) override;
    const int32_t objectNumber;
    const std::string url;
    const uint8_t mode;
};

struct StopMessage final : WebcamMessage {
    void Execute(DefaultRunner& runner) override;
};

// A capture named from outside: `name` below `folder`, placed by the worker once the picture's
// extension is known, so that the name checked is the name written.
struct CaptureMessage final : WebcamMessage {
    CaptureMessage(std::string inFolder, std::string target) : folder(std::move(inFolder)), name(std::move(target)) {}
    void Execute(DefaultRunner& runner) override;
    const std::string folder;
    const std::string name;
};

struct ChangeRefreshTimeMessage final : WebcamMessage {
    explicit ChangeRefreshTimeMessage(uint32_t period) : periodMs(period) {}
    void Execute(DefaultRunner& runner) override;
    const uint32_t periodMs;
};

struct NextRequestMessage final : WebcamMessage {
    void Execute(DefaultRunner& runner) override;
};

class DefaultRunner {
public:
    explicit DefaultRunner(WebcamAccessSettings settings) : m_settings(std::move(settings)) {}
    ~DefaultRunner();

    // Fetches the next picture when the client is open and active; a failed request closes the
    // client and asks the control to stop.
    void IssueNextRequest();

    uint32_t RefreshPeriod() const { return m_period; }
    // Periods under 100 ms become 50 ms.
    void SetRefreshPeriod(uint32_t periodMs) { m_period = periodMs >= 100 ? periodMs : 50; }
    WebcamAccess* Client() const { return m_client.get(); }
    bool IsActive() const { return m_active; }
    bool IsOpen() const { return m_open; }

private:
    friend struct InitMessage;
    friend struct CloseMessage;
    friend struct StartMessage;
    friend struct StopMessage;

    WebcamAccessSettings m_settings;
    std::unique_ptr<WebcamAccess> m_client;
    SharedStateHandle m_state;
    uint32_t m_period = 1000;
    bool m_active = false;
    bool m_open = false;
};

} // namespace KTN::Controls::Webcam
