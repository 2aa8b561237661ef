/*
 * Turns an exception into a log line and a system message, and lets only ShutDownError through.
 */
#include "gui/GuiFault.h"

#include "utility/Exceptions.h"
#include "utility/Logging.h"
#include "utility/SystemMessagePosters.h"

namespace GuiFault {

std::string Describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void ReportCurrent(const char* where)
{
    // Needs an exception in flight: outside a catch block this pointer is null, and rethrowing
    // null is undefined.
    const std::exception_ptr error = std::current_exception();
    try {
        std::rethrow_exception(error);
    } catch (const ShutDownError&) {
        throw;
    } catch (...) {
    }
    const std::string text = Describe(error);
    if (IsLogLineEnabled(lq::Logger::Log::Error, "RunnerGUIImpl")) {
        LogLine(lq::Logger::Log::Error, "RunnerGUIImpl") << where << ": " << text << "\n";
    }
    SystemMessage::PostError(text, SystemMessage::Action::None);
}

bool RunReported(const char* where, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        // Rethrows a ShutDownError, so in that case RunReported does not return false but leaves
        // by the exception.
        ReportCurrent(where);
        return false;
    }
}

} // namespace GuiFault
