/*
 * Checks at shut-down which threads are still running, using what the kernel shows under
 * /proc/self. ListThreads compares the thread count first, then collects the ids, raises a flag
 * and logs each id with its name. LeftOverThreadsFound hands that flag on, so it means something
 * only after ListThreads has run.
 */
#include "services/ProcessList.h"

#include "utility/Logging.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace ProcessList {

namespace {

std::atomic<bool> g_leftOver{false};

std::string ThreadName(uint32_t threadId)
{
    // A thread that has ended meanwhile has no such entry, which leaves the name empty.
    std::ifstream in("/proc/self/task/" + std::to_string(threadId) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

int32_t CountOwnThreads()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            try {
                // For "Threads:", a tab and 5, the text after the 8 characters is converted; stoi
                // skips the tab and gives 5.
                return std::stoi(line.substr(8));
            } catch (const std::exception&) {
                return -1;
            }
        }
    }
    return -1;
}

std::vector<uint32_t> OtherThreadIds()
{
    std::vector<uint32_t> ids;
    const auto self = static_cast<uint32_t>(::syscall(SYS_gettid));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        try {
            const auto id = static_cast<uint32_t>(std::stoul(entry.path().filename().string()));
            if (id != self) {
                ids.push_back(id);
            }
        } catch (const std::exception&) {
        }
    }
    return ids;
}

bool EndThread(uint32_t)
{
    return false;
}

void ListThreads()
{
    // An unreadable count (-1) does not stop here: the id list then decides.
    if (CountOwnThreads() == 1) {
        return;
    }
    const std::vector<uint32_t> others = OtherThreadIds();
    if (others.empty()) {
        return;
    }
    g_leftOver.store(true);
    for (uint32_t id : others) {
        if (IsLogLineEnabled(lq::Logger::Log::Warning, "Application")) {
            LogLine(lq::Logger::Log::Warning, "Application")
                << "Thread " << id << " (" << ThreadName(id) << ") still running at shut-down\n";
        }
    }
}

bool LeftOverThreadsFound()
{
    return g_leftOver.load();
}

} // namespace ProcessList
