// The queue plug-in module: hands a document to the system's print service.

#include "printing/PrintQueuePlugin.h"

#include <cups/cups.h>

#include <type_traits>

extern "C" __attribute__((visibility("default"))) bool hmi_print_queue_submit_1(const std::string& queue,
                                                                                 const std::string& path,
                                                                                 const std::string& title,
                                                                                 std::string& error)
{
    const int job = cupsPrintFile(queue.c_str(), path.c_str(), title.c_str(), 0, nullptr);
    if (job > 0) {
        return true;
    }
    const char* reason = cupsLastErrorString();
    error = reason != nullptr ? reason : "refused";
    return false;
}

// Checked here, where both sides meet: the entry has the type the runtime calls it through.
static_assert(std::is_same_v<decltype(&hmi_print_queue_submit_1), KTN::Print::SubmitToQueueEntry>);
