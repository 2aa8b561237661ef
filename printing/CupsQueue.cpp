#include "printing/CupsQueue.h"

#include "platform/os/DeviceConfig.h"
#include "utility/Logging.h"

#ifdef HMI_WITH_CUPS
#include <cups/cups.h>
#endif

namespace KTN::Print {

std::string QueueOfPort(const std::string& port)
{
    constexpr std::string_view prefix = "cups:";
    const std::string value = Os::DeviceConfig::Instance().Get("Printer", port);
    if (value.compare(0, prefix.size(), prefix) != 0) {
        return {};
    }
    return value.substr(prefix.size());
}

bool SubmitToQueue(const std::string& queue, const std::string& path, const std::string& title)
{
#ifdef HMI_WITH_CUPS
    const int job = cupsPrintFile(queue.c_str(), path.c_str(), title.c_str(), 0, nullptr);
    if (job > 0) {
        return true;
    }
    if (IsLogLineEnabled(lq::Logger::Log::Error, "DocApi")) {
        LogLine(lq::Logger::Log::Error, "DocApi") << "queue " << queue << ": " << cupsLastErrorString() << "\n";
    }
    return false;
#else
    if (IsLogLineEnabled(lq::Logger::Log::Error, "DocApi")) {
        LogLine(lq::Logger::Log::Error, "DocApi") << "queue " << queue << " for " << path << " (" << title
                                                  << "): built without the print service\n";
    }
    return false;
#endif
}

} // namespace KTN::Print
