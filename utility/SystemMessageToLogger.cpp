/*
 * Forwards a system message to the diagnostic log, translating its level before asking whether
 * that log level is enabled.
 */
#include "utility/SystemMessageToLogger.h"

#include "utility/Logging.h"

#include <stdexcept>

namespace SystemMessage {

namespace {

LogLevel ToLogLevel(Level level)
{
    switch (level) {
    case Level::Error:
        return lq::Logger::Log::Error;
    case Level::Warning:
        return lq::Logger::Log::Warning;
    case Level::Information:
        return lq::Logger::Log::Info;
    }
    throw std::logic_error("System message level not supported");
}

} // namespace

void SystemMessageToLogger::OnMessage(uint32_t /*id*/, const std::string& text, Level level, Action /*action*/)
{
    // Converting first means an unsupported level throws even when the log line would be disabled.
    const LogLevel logLevel = ToLogLevel(level);
    if (IsLogLineEnabled(logLevel, "SysMsg")) {
        LogLine(logLevel, "SysMsg") << text << "\n";
    }
}

} // namespace SystemMessage
