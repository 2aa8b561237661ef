#pragma once
// The print service's library is loaded only when a document goes to a print queue: the queue
// plug-in module (printing/queue/) is built on it where it is installed and loaded by the first
// submission (utility/PluginModule.h), so a start that prints nothing never loads the library
// and the libraries it brings. The entry's name carries the version of this interface.

#include <string>

namespace KTN::Print {

// True when the queue accepted the document; else `error` says why.
using SubmitToQueueEntry = bool (*)(const std::string& queue, const std::string& path, const std::string& title,
                                    std::string& error);

inline constexpr const char* kPrintQueuePluginFile = "vrn-printqueue.so";
inline constexpr const char* kPrintQueuePluginEntry = "hmi_print_queue_submit_1";

} // namespace KTN::Print
