#include "specialfunctions/UserLogFunctions.h"


#include "tags/TagValue.h"
#include "tags/UserLoggerAbs.h"
#include "utility/ProcessStart.h"
#include "utility/StringUtilities.h"

namespace SF {

namespace {

std::string UpToNul(const std::string& text)
{
    return text.substr(0, text.find('\0'));
}

} // namespace

std::int32_t StartStopLog::operator()(const Call& call) const
{
    UserLoggerAbs* log = UserLoggerAbs::Instance();
    bool start = call.parameter != 0;
    if (call.parameter == -1) {
        start = m_state == nullptr || !m_state->AsBool();
    }
    if (start) {
        if (log != nullptr) {
            log->StartLogging(false);
        }
    } else if (log != nullptr) {
        log->StopLogging(false);
    }
    if (m_state != nullptr) {
        m_state->SetFromBool(start);
    }
    return 1;
}

std::int32_t FlushLog::operator()(const Call&) const
{
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->Flush(true);
    }
    return 1;
}

std::int32_t ValueTagLog::operator()(const Call& call) const
{
    UserLoggerAbs* log = UserLoggerAbs::Instance();
    if (TagValue* tag = call.first.GetTag(); log != nullptr && tag != nullptr) {
        log->LogTagValue(*tag);
    }
    return 1;
}

std::int32_t StringTagLog::operator()(const Call& call) const
{
    UserLoggerAbs* log = UserLoggerAbs::Instance();
    if (TagValue* tag = call.first.GetTag(); log != nullptr && tag != nullptr) {
        log->LogStringTag(*tag);
    }
    return 1;
}

std::int32_t TextLog::operator()(const Call& call) const
{
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->LogText(UpToNul(call.first.Text()));
    }
    return 1;
}

std::int32_t ShowCurrentLog::operator()(const Call& call) const
{
    const UserLoggerAbs* log = UserLoggerAbs::Instance();
    // The file name is one quoted argument: a quote inside it stays part of the name.
    const std::string file = log != nullptr ? log->GetCurrentFileName() : std::string();
    const std::string arguments = "\"" + KTN::Utility::StringReplaceAll(file, "\"", "\\\"") + "\" -readOnly";
    const bool started = ShellExecuteOpen(ProcessStartInfo(UpToNul(call.first.Text()), arguments));
    // The started program stays in front with the keyboard: the runtime neither raises its
    // window nor takes the focus back (its frame keeps its active look by itself).
    return started ? 1 : 0;
}

void ShowCurrentLog::KeepViewer(const std::string& viewerText)
{
    KeepFilesOfStart(UpToNul(viewerText), {}, {});
}

} // namespace SF
