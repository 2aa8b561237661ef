/*
 * Maps a printer port to a print queue through the device configuration, and passes a document's
 * path to that queue through an entry looked up in a plug-in module.
 */
#include "printing/CupsQueue.h"

#include "platform/os/DeviceConfig.h"
#include "printing/PrintQueuePlugin.h"
#include "utility/Logging.h"
#include "utility/PluginModule.h"

namespace KTN::Print {

std::string QueueOfPort(const std::string& port)
{
    constexpr std::string_view prefix = "cups:";
    const std::string value = Os::DeviceConfig::Instance().Get("Printer", port);
    // A value shorter than the prefix compares unequal too, so substr below never starts past the
    // end. "cups:office" gives "office"; "cups:" alone gives the same empty result as an unmapped
    // port.
    if (value.compare(0, prefix.size(), prefix) != 0) {
        return {};
    }
    return value.substr(prefix.size());
}

bool SubmitToQueue(const std::string& queue, const std::string& path, const std::string& title)
{
#ifdef HMI_WITH_CUPS
    auto submit = reinterpret_cast<SubmitToQueueEntry>(
        Utility::PluginEntry(kPrintQueuePluginFile, kPrintQueuePluginEntry, "Printing to a print queue"));
    // Preset for the case that no entry was found, since submit is then not called and the log
    // line below still needs a reason.
    std::string error = "the print service's plug-in module is not available";
    if (submit != nullptr && submit(queue, path, title, error)) {
        return true;
    }
    if (IsLogLineEnabled(lq::Logger::Log::Error, "DocApi")) {
        LogLine(lq::Logger::Log::Error, "DocApi") << "queue " << queue << ": " << error << "\n";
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
