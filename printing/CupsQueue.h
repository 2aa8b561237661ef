#pragma once
// Hands a finished PDF document to a print queue of the system's print service, where the
// runtime was built with it; the queue of a port comes from the "[Printer]" section of the device
// configuration ("LPT1:=cups:<queue>").

#include <string>

namespace KTN::Print {

// The queue a port is mapped to; empty when the port prints only into the print folder.
std::string QueueOfPort(const std::string& port);
// True when the queue accepted the document (always false in a build without the print service).
bool SubmitToQueue(const std::string& queue, const std::string& path, const std::string& title);

} // namespace KTN::Print
