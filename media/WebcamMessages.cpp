/*
 * Carries out the control's messages on state that outlives each of them: the runner's client and
 * its open and active flags. Closing, starting, stopping and capturing do nothing until an init
 * message has built a client. A start opens the connection and fetches the first picture at once,
 * and a failed fetch ends as a stop posted to the GUI thread.
 */
#include "media/WebcamMessages.h"

namespace KTN::Controls::Webcam {

void InitMessage::Execute(DefaultRunner& runner)
{
    // The old client is destroyed before its successor is built, so the two never exist side by
    // side.
    runner.m_client.reset();
    runner.m_state = state;
    runner.m_client = std::make_unique<WebcamAccess>(state, runner.m_settings);
}

void CloseMessage::Execute(DefaultRunner& runner)
{
    if (!runner.m_client) {
        return;
    }
    if (runner.m_open) {
        runner.m_client->Close();
        runner.m_open = false;
        runner.m_active = false;
    }
    runner.m_client.reset();
}

void StartMessage::Execute(DefaultRunner& runner)
{
    if (!runner.m_client) {
        return;
    }
    // A start while already open keeps that connection; this message's number, address and mode
    // then go unused.
    if (!runner.m_open) {
        runner.m_open = runner.m_client->Open(objectNumber, url, mode);
        if (!runner.m_open) {
            return;
        }
    }
    runner.m_active = true;
    runner.m_client->SetFrameWanted(true);
    runner.IssueNextRequest();
}

void StopMessage::Execute(DefaultRunner& runner)
{
    if (!runner.m_client) {
        return;
    }
    if (runner.m_open) {
        runner.m_client->Close();
        runner.m_open = false;
    }
    runner.m_active = false;
}

void CaptureMessage::Execute(DefaultRunner& runner)
{
    if (runner.Client() != nullptr && runner.IsOpen()) {
        runner.Client()->CaptureImageFile(folder, name);
    }
}

void ChangeRefreshTimeMessage::Execute(DefaultRunner& runner) { runner.SetRefreshPeriod(periodMs); }

void NextRequestMessage::Execute(DefaultRunner& runner)
{
    if (runner.Client() != nullptr) {
        runner.Client()->SetFrameWanted(true);
    }
}

DefaultRunner::~DefaultRunner() = default;

void DefaultRunner::IssueNextRequest()
{
    if (!m_client || !m_open || !m_active) {
        return;
    }
    // The result becomes the active flag, so after one failure further calls return early until a
    // new start.
    m_active = m_client->Request();
    if (!m_active) {
        m_client->Close();
        // The control takes its stop on the GUI thread, where its state lives.
        PostFailureStop(m_state);
    }
}

} // namespace KTN::Controls::Webcam
