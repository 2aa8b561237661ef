#include "utility/ProcessStart.h"
#include "utility/CodeOfStart.h"
#include "utility/RuntimeOwnFiles.h"

#include "platform/os/LastError.h"
#include "platform/os/Process.h"
#include "platform/os/SystemCall.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LauncherHolder {
    std::mutex lock;
    ProcessLauncher launcher;
};

LauncherHolder& TheLauncher() {
    static LauncherHolder holder;
    return holder;
}

bool Launch(const LaunchRequest& request, ProcessInformation* information) {
    // A program the runtime runs, and the script an interpreter is given, are never replaced by
    // a name from outside; the files it only reads stay free.
    KeepFilesOfStart(request.program, request.arguments, request.workingFolder);
    ProcessLauncher launcher;
    {
        LauncherHolder& holder = TheLauncher();
        std::lock_guard<std::mutex> guard(holder.lock);
        launcher = holder.launcher;
    }
    return launcher ? launcher(request, information) : DefaultProcessLauncher(request, information);
}

// Whether the system can run the file: an executable image or a "#!" script, with execute
// permission. On FAT, exFAT, NTFS and CIFS every file shows execute bits, so the bits alone say
// nothing there; what the file begins with does.
bool IsProgramFile(const std::string& path) {
    if (::access(path.c_str(), X_OK) != 0) {
        return false;
    }
    const auto opened = Os::SystemCall([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (!opened) {
        return opened.error == EACCES; // runnable, not readable: the system knows what it is
    }
    struct stat info {};
    char start[4] = {};
    const bool regular = ::fstat(opened.value, &info) == 0 && S_ISREG(info.st_mode);
    const auto got = Os::SystemCall([&] { return ::read(opened.value, start, sizeof start); });
    ::close(opened.value);
    const std::size_t length = got ? static_cast<std::size_t>(got.value) : 0;
    const bool image = length == 4 && std::memcmp(start, "\x7f" "ELF", 4) == 0;
    const bool script = length >= 2 && start[0] == '#' && start[1] == '!';
    return regular && (image || script);
}

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The place of a path as a program started in `workingFolder` finds it.
std::filesystem::path PlaceOfStart(const std::string& path, const std::string& workingFolder) {
    const std::filesystem::path given(path);
    return given.is_absolute() || workingFolder.empty() ? given : std::filesystem::path(workingFolder) / given;
}

} // namespace

bool IsDocumentOpened(const LaunchRequest& request) {
    return request.kind == LaunchRequest::Kind::Shell && IsExistingFile(request.program) &&
           !IsProgramFile(request.program);
}

bool DefaultProcessLauncher(const LaunchRequest& request, ProcessInformation* information) {
    Os::SpawnRequest spawn{request.program, request.arguments, request.workingFolder};
    if (IsDocumentOpened(request)) {
        spawn = Os::SpawnRequest{DocumentOpener, {request.program}, request.workingFolder};
    }
    uint32_t pid = 0;
    Os::ObjectHandle process = Os::SpawnProcess(spawn, &pid);
    if (process == nullptr) {
        return false;
    }
    if (information != nullptr) {
        information->process = KTN::Utility::KernelHandle(process, &KTN::Utility::CloseKernelHandle);
        information->processId = pid;
    } else {
        Os::CloseHandle(process);
    }
    return true;
}

bool StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, ProcessInformation* information) {
    LaunchRequest request;
    request.kind = LaunchRequest::Kind::Process;
    request.program = program;
    request.arguments = arguments;
    request.workingFolder = workingFolder;
    return Launch(request, information);
}

bool ShellExecuteOpen(const ProcessStartInfo& info) {
    LaunchRequest request;
    request.kind = LaunchRequest::Kind::Shell;
    request.program = info.program;
    request.arguments = SplitCommandLine(info.arguments);
    return Launch(request, nullptr);
}

std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            size_t backslashes = 0;
            while (i < text.size() && text[i] == '\\') {
                ++backslashes;
                ++i;
            }
            inArgument = true;
            if (i < text.size() && text[i] == '"') {
                // 2n backslashes and a quote: n backslashes, then the quote groups;
                // 2n+1: n backslashes and a literal quote.
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current += '"';
                } else {
                    quoted = !quoted;
                }
            } else {
                current.append(backslashes, '\\');
                --i;
            }
            continue;
        }
        if (c == '"') {
            inArgument = true;
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"'; // "" inside quotes is one literal quote
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
            continue;
        }
        current += c;
        inArgument = true;
    }
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

void KeepFilesOfStart(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder) {
    const StartCode code = CodeOfStart(program, arguments);
    // A bare program name is looked up on the search path: only one that holds a folder or lies
    // where the start looks first is a file of ours.
    for (const std::string& name : code.programs) {
        const std::filesystem::path place = PlaceOfStart(name, workingFolder);
        if (name.find('/') != std::string::npos || IsExistingFile(place.string())) {
            KTN::Utility::KeepAsRuntimeFile(place);
        }
    }
    for (const std::string& script : code.scripts) {
        if (!script.empty()) {
            KTN::Utility::KeepAsRuntimeFile(PlaceOfStart(script, workingFolder));
        }
    }
}

ProcessLauncher SetProcessLauncher(ProcessLauncher launcher) {
    LauncherHolder& holder = TheLauncher();
    std::lock_guard<std::mutex> guard(holder.lock);
    ProcessLauncher previous = std::move(holder.launcher);
    holder.launcher = std::move(launcher);
    return previous;
}

ProcessStartRecorder::ProcessStartRecorder(bool result) : m_result(result) {
    m_previous = SetProcessLauncher([this](const LaunchRequest& request, ProcessInformation*) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(request);
        if (!m_result) {
            Os::SetLastError(Os::Error::FileNotFound);
        }
        return m_result;
    });
}

ProcessStartRecorder::~ProcessStartRecorder() {
    SetProcessLauncher(std::move(m_previous));
}

std::vector<LaunchRequest> ProcessStartRecorder::Requests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void ProcessStartRecorder::SetResult(bool result) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_result = result;
}
