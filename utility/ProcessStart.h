#pragma once
// Starting other programs. Programs get an argument vector and are started directly, never
// through a shell, so no text from a project or an operator can change what runs. Every start
// goes through one process-wide launcher, which tests replace with a recorder.

#include "utility/Handle.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A program or document to open, with its arguments as one text (split like a command line:
// blanks separate, double quotes group, a backslash before a quote makes it literal).
struct ProcessStartInfo {
    ProcessStartInfo() = default;
    ProcessStartInfo(std::string programPath, std::string argumentText, bool errorDialogs = false)
        : program(std::move(programPath)), arguments(std::move(argumentText)), showErrorDialogs(errorDialogs) {}

    std::string program;
    std::string arguments;
    bool showErrorDialogs = false;
};

struct ProcessInformation {
    KTN::Utility::KernelHandle process; // waitable; closed with the record
    uint32_t processId = 0;
};

// Starts `program` with `arguments` (not including the program itself) in `workingFolder`
// (empty: the caller's). True when the process was created; `information` (optional) receives
// its handle and id. On failure the last error is set.
bool StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, ProcessInformation* information);

// Starts a program, or opens a document with the desktop's opener; does not wait for it.
bool ShellExecuteOpen(const ProcessStartInfo& info);

// A command-line text as its argument vector.
std::vector<std::string> SplitCommandLine(const std::string& text);

// Keeps what a start runs as code (utility/CodeOfStart.h) as the runtime's own files
// (utility/RuntimeOwnFiles.h), whether or not it exists yet, placed as the started program finds
// it: a relative path against `workingFolder`, or the runtime's working folder when that is
// empty; a bare program name is the file the search path gives. An interpreter's script, java's
// class path and the program a wrapper hands on to (run with execvp, which runs a text as shell
// commands) are kept whatever they hold; the program started, and every other argument that
// names a file of code (an executable image or a "#!" script), while code lies there; no writer
// leaves code at a program's place. The runtime's exports handed to programs to mail, copy, print
// or show them stay free.
void KeepFilesOfStart(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder);

// The launcher behind both starts.
struct LaunchRequest {
    enum class Kind { Process, Shell };
    Kind kind = Kind::Process;
    std::string program;
    std::vector<std::string> arguments;
    std::string workingFolder;
};
using ProcessLauncher = std::function<bool(const LaunchRequest& request, ProcessInformation* information)>;
// Replaces the launcher and returns the previous one; an empty function restores the default.
ProcessLauncher SetProcessLauncher(ProcessLauncher launcher);
// Starts a program, or hands a document to the desktop's opener (DocumentOpener). A start that
// fails leaves a line in the debug log with what was started and why not (no program there, a
// bare name not on the search path, a "#!" script whose interpreter is missing, no opener); so
// does an opener that ends with a failure (no desktop), watched off the caller's thread by the
// launcher's own thread for a bounded time and joined at the process's end.
bool DefaultProcessLauncher(const LaunchRequest& request, ProcessInformation* information);

// The desktop's opener for documents, looked up on the search path.
inline constexpr const char* DocumentOpener = "xdg-open";
// Whether a shell start opens its file as a document: an existing file that is no program the
// system can run (code as utility/CodeOfStart.h's HoldsCode tells it, with execute permission). A name that
// is no file is started as a program (looked up on the search path).
bool IsDocumentOpened(const LaunchRequest& request);

// Test sink: records every start instead of running it and answers with `result`.
class ProcessStartRecorder {
public:
    explicit ProcessStartRecorder(bool result = true);
    ~ProcessStartRecorder();
    ProcessStartRecorder(const ProcessStartRecorder&) = delete;
    ProcessStartRecorder& operator=(const ProcessStartRecorder&) = delete;

    std::vector<LaunchRequest> Requests() const;
    void SetResult(bool result);

private:
    mutable std::mutex m_lock;
    std::vector<LaunchRequest> m_requests;
    bool m_result;
    ProcessLauncher m_previous;
};
