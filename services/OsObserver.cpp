/*
 * Shows and logs each distinct system message during start-up and hands the kept ones on when it
 * is destroyed. OnMessage first drops repeats, then logs, records the id and picks the fatal or
 * the error display by the action. m_lock guards one observer's messages, while g_idLock guards
 * the id list that all observers share.
 */
#include "services/OsObserver.h"

#include "platform/hwservices/HwApi.h"
#include "services/BootErrorLog.h"
#include "services/SystemMessageHistoryAbs.h"
#include "shell/SplashScreen.h"
#include "utility/MessageBox.h"
#include "utility/SystemMessageToLogger.h"

#include <algorithm>
#include <mutex>

namespace SystemMessage {

namespace {

std::mutex g_idLock;
// A function-local static is created at first use, so a message during static initialization finds
// the list ready.
std::vector<uint32_t>& Ids()
{
    static std::vector<uint32_t> ids;
    return ids;
}

} // namespace

std::vector<uint32_t> ObserverOS::KeptIds()
{
    std::lock_guard<std::mutex> lock(g_idLock);
    // The copy is made before the lock is released, so the caller gets a list that later messages
    // do not change.
    return Ids();
}

void ObserverOS::OnMessage(uint32_t id, const std::string& text, Level level, Action action)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Start-up reads some files more than once (a language file for the messages, the
        // fonts and each text table): the operator reads of each fault once.
        const bool seen = std::any_of(m_kept.begin(), m_kept.end(), [&](const Kept& kept) {
            return kept.id == id && kept.level == level && kept.action == action && kept.text == text;
        });
        if (seen) {
            return;
        }
        // Kept before it is shown, and the lock ends with this block: a repeat arriving while a
        // message box is open is dropped without waiting for it.
        m_kept.push_back({id, text, level, action});
    }
    SystemMessageToLogger().OnMessage(id, text, level, action);
    {
        std::lock_guard<std::mutex> lock(g_idLock);
        Ids().push_back(id);
    }
    if (action != Action::None) {
        ShowFatal(text);
    } else {
        ShowError(text);
    }
}

void ObserverOS::ShowFatal(const std::string& text)
{
    if (SplashScreen::Instance()) {
        SplashScreen::Close();
    }
    NotifyDeviceService();
    ShowMessageBox("Fatal Error", text, MessageBoxStyle::Fatal);
}

void ObserverOS::ShowError(const std::string& text)
{
    NotifyDeviceService();
    if (SystemMessagesErrorWindow::IsPresent()) {
        SplashScreen::Close();
        if (auto window = SystemMessagesErrorWindow::Current()) {
            window->ShowOnce();
            window->AddLine(text);
        }
    } else {
        ShowMessageBox("Error", text, 17);
        SplashScreen::Redraw();
    }
}

ObserverOS::~ObserverOS()
{
    SystemMessagesErrorWindow::ReleaseCurrent();
    SystemMessageHistoryAbs& history = SystemMessageHistorySlot::Get();
    std::lock_guard<std::mutex> lock(m_lock);
    for (const Kept& kept : m_kept) {
        if (kept.action == Action::None) {
            history.TakeBootMessage(static_cast<uint16_t>(kept.id), kept.text, static_cast<int32_t>(kept.level));
        } else {
            history.EnterInHistory(static_cast<uint16_t>(kept.id));
        }
    }
}

} // namespace SystemMessage
