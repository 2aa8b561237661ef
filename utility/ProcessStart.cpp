#include "utility/ProcessStart.h"
#include "utility/CodeOfStart.h"
#include "utility/ProcessEndWatch.h"
#include "utility/RuntimeOwnFiles.h"

#include "utility/Logging.h"
#include "utility/SystemErrorText.h"

#include "platform/os/LastError.h"
#include "platform/os/Process.h"
#include "platform/os/SystemCall.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long an opener is watched for a failure: it hands the document over and ends, or runs on
// as the program it started.
constexpr std::chrono::seconds kOpenerWatched{60};

// The debug log's line for an opener that ended with a failure (no desktop, no program for the
// document's kind).
void LogFailedOpener(const std::string& document, std::uint32_t exitStatus) {
    if (IsLogLineEnabled(lq::Logger::Log::Error, "Process")) {
        LogLine(lq::Logger::Log::Error, "Process") << "Could not open \"" << document << "\" with the desktop's opener \""
                                                  << DocumentOpener << "\": it ended with exit status " << exitStatus
                                                  << "\n";
    }
}

struct LauncherHolder {
    // The debug log's writer is made before the watch, so that at the process's end it is
    // destroyed after the watch has joined its thread, which may be writing a line.
    bool logWriterMade = (lq::Logger::OutputPolicy::Dynamic::IsOpen(), true);
    std::mutex lock;
    ProcessLauncher launcher;
    // The openers the default launcher started, watched off the GUI thread until they end.
    ProcessEndWatch openers{kOpenerWatched, LogFailedOpener};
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

// Whether the file at `path` is code by what it holds (HoldsCode: an executable image or a "#!"
// script), whatever its mode; `unreadable` answers for a file the runtime may not read.
bool IsCodeFile(const std::string& path, bool unreadable = false) {
    const auto opened = Os::SystemCall([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (!opened) {
        return unreadable && opened.error == EACCES;
    }
    const bool code = HoldsCode(opened.value);
    ::close(opened.value);
    return code;
}

// Whether the system can run the file: code, with execute permission (one it may run but not
// read: the system knows what it is). On FAT, exFAT, NTFS and CIFS every file shows execute bits,
// so the bits alone say nothing there; what the file begins with does.
bool IsProgramFile(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0 && IsCodeFile(path, true);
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

// The file a bare program name starts, as the process creation looks it up: the first executable
// file of that name in the folders of PATH (the system's default without one), a relative folder
// taken from the working folder the program starts in.
std::optional<std::filesystem::path> FindOnSearchPath(const std::string& name, const std::string& workingFolder) {
    const char* variable = std::getenv("PATH");
    const std::string folders = variable != nullptr ? variable : "/bin:/usr/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::filesystem::path candidate = PlaceOfStart(folder + "/" + name, workingFolder);
        if (IsExistingFile(candidate.string()) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// A class path's entry: every jar of a folder ("lib/*"), a folder of classes, or a jar (also
// one not there yet, whatever its name).
void KeepClassPathEntry(const std::string& entry, const std::string& workingFolder) {
    if (entry == "*" || entry.ends_with("/*")) {
        const std::string folder = entry.substr(0, entry.size() - 1);
        KTN::Utility::KeepAsRuntimeFolder(PlaceOfStart(folder.empty() ? "." : folder, workingFolder));
        return;
    }
    const std::filesystem::path place = PlaceOfStart(entry, workingFolder);
    std::error_code error;
    if (std::filesystem::is_directory(place, error)) {
        KTN::Utility::KeepAsRuntimeFolder(place);
    } else {
        KTN::Utility::KeepAsRuntimeFile(place);
    }
}

// The interpreter a "#!" script names when it is not there; empty otherwise.
std::string MissingInterpreter(const std::filesystem::path& script) {
    std::ifstream in(script, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || !line.starts_with("#!")) {
        return {};
    }
    const std::size_t begin = line.find_first_not_of(" \t", 2);
    const std::size_t end = begin == std::string::npos ? begin : line.find_first_of(" \t\r", begin);
    const std::string interpreter = begin == std::string::npos ? std::string() : line.substr(begin, end - begin);
    return interpreter.empty() || ::access(interpreter.c_str(), F_OK) == 0 ? std::string() : interpreter;
}

// Why a start failed, as the debug log says it; `systemText` is the system's word for it.
std::string WhyNotStarted(const Os::SpawnRequest& spawn, const std::string& systemText) {
    if (spawn.program.find('/') == std::string::npos && !FindOnSearchPath(spawn.program, spawn.workingFolder)) {
        return "\"" + spawn.program + "\" is not on the search path";
    }
    const std::string interpreter = MissingInterpreter(PlaceOfStart(spawn.program, spawn.workingFolder));
    return interpreter.empty() ? systemText : "its interpreter \"" + interpreter + "\" is not there";
}

// The debug log's line for a start that failed: what was started and why not.
void LogFailedStart(const LaunchRequest& request, const Os::SpawnRequest& spawn, const std::string& systemText) {
    if (!IsLogLineEnabled(lq::Logger::Log::Error, "Process")) {
        return;
    }
    LogLine line(lq::Logger::Log::Error, "Process");
    if (spawn.program != request.program) {
        line << "Could not open \"" << request.program << "\" with the desktop's opener \"" << spawn.program << "\"";
    } else {
        line << "Could not start \"" << request.program << "\"";
        for (const std::string& argument : request.arguments) {
            line << " \"" << argument << "\"";
        }
    }
    line << ": " << WhyNotStarted(spawn, systemText) << "\n";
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
        const uint32_t error = Os::GetLastError();
        LogFailedStart(request, spawn, GetLastErrorText());
        Os::SetLastError(error);
        return false;
    }
    if (spawn.program != request.program) {
        TheLauncher().openers.Watch(Os::DuplicateHandle(process), request.program);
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
    for (std::size_t at = 0; at < code.programs.size(); ++at) {
        const std::string& name = code.programs[at];
        // A bare program name is the file the search path gives, the one the start runs.
        const std::optional<std::filesystem::path> place =
            name.find('/') != std::string::npos ? std::optional(PlaceOfStart(name, workingFolder))
                                                : FindOnSearchPath(name, workingFolder);
        if (!place || name.empty()) {
            continue;
        }
        // The program started is kept while code lies there (a project may name a document for
        // the opener). What a wrapper hands on to runs whatever it holds: execvp runs a file
        // without a "#!" line as shell commands.
        if (at == 0) {
            KTN::Utility::KeepAsRuntimeProgram(*place);
        } else {
            KTN::Utility::KeepAsRuntimeFile(*place);
        }
    }
    // An interpreter runs its script whatever it holds.
    for (const std::string& script : code.scripts) {
        if (!script.empty()) {
            KTN::Utility::KeepAsRuntimeFile(PlaceOfStart(script, workingFolder));
        }
    }
    for (const std::string& entry : code.classPath) {
        KeepClassPathEntry(entry, workingFolder);
    }
    // Every other argument that names a file of code is kept while it is code, whatever program
    // it is handed to: a wrapper no list knows runs a script that says what it is. Data stays
    // free, and adds no place (a start from tags may name a new export each time).
    for (const std::string& argument : arguments) {
        const std::filesystem::path place = PlaceOfStart(argument, workingFolder);
        if (!argument.empty() && IsExistingFile(place.string()) && IsCodeFile(place.string())) {
            KTN::Utility::KeepAsRuntimeProgram(place);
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
