// Start-up of the runtime on a generated plant-size project (1,000 tags, 50 screens of 200
// objects): the time from exec to the first frame drawn (the runtime writes a byte to the
// descriptor HMI_FIRST_FRAME_FD names once its first frame step has drawn the start screen),
// headless and, when DISPLAY names an X server (Xvfb), in a window of the X11 back-end, and in an
// SDL window through the window surface and through SDL's OpenGL texture path. Start Xvfb with
// -noreset: a server that resets whenever its last client leaves (as a bare Xvfb does, never a
// desktop's) keeps each next start waiting. Scales: `cat` reading every file of the project (more
// than the start reads: it opens the project file, "comm.ini", the language file and the start
// screen with the two it links to, 7 of the 54 files), and the runtime ending at once on a
// rejected option (what loading the program and its shared libraries costs). Then the headless
// start on the same project with 1,000, 10,000 and 20,000 tags, and what each tag above 1,000
// adds. Every runtime runs in a working, runtime and temporary folder of the benchmark's own, so
// that a runtime started elsewhere on the machine (its single-instance mutex) cannot stop it.
// Medians of several runs with a warm page cache; prints the ratios. Every wait on a child is
// bounded (a first frame 60 s, an end 60 s, the end asked for 10 s before it is killed; all of the
// program's waits 1,500 s, below report.sh's 1,800 s for it): the first start that showed no
// frame, or a child that did not end in time, ends the program with its cause and 1.
//   bench_StartupBench [path of vrn]

#include "bench/WaitBudget.h"
#include "tools/projectwriter/PlantProject.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
constexpr int kSignalFd = 3;
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kEndLimit = std::chrono::seconds(10);

// The program's waits on its children, and the first thing that went wrong with one ("" while
// none did): after it, no start is made.
WaitBudget& Waits()
{
    static WaitBudget waits(std::chrono::seconds(1500));
    return waits;
}
std::string g_fault;

void Fail(const std::string& fault)
{
    if (g_fault.empty()) {
        g_fault = fault;
    }
}

// Waits for the child to end, for at most `limit` (within the budget); kills it when it has not
// and says so.
bool Reap(pid_t pid, std::chrono::seconds limit, const std::string& what)
{
    int status = 0;
    const std::string late = Waits().Wait([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit,
                                          std::chrono::milliseconds(1));
    if (late.empty()) {
        return true;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    Fail(what + " did not end " + late + ", and was killed");
    return false;
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Child {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    bool quiet = true;
};

[[noreturn]] void ExecChild(const Child& child, int signalFd)
{
    if (signalFd >= 0) {
        dup2(signalFd, kSignalFd);
        setenv("HMI_FIRST_FRAME_FD", std::to_string(kSignalFd).c_str(), 1);
    }
    for (const auto& [name, value] : child.environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }

    if (child.quiet) {
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
    }
    std::vector<char*> argv;
    for (const std::string& argument : child.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Exec to exit; negative when it did not end within kStartLimit.
double TimeToExit(const Child& child)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        ExecChild(child, -1);
    }
    if (!Reap(pid, kStartLimit, "\"" + child.arguments.front() + "\"")) {
        return -1;
    }
    return MillisecondsSince(start);
}

// Exec to the first frame's byte; then the runtime is asked to end (as "-quit" asks) and waited
// for. Negative when no byte came.
double TimeToFirstFrame(const Child& child)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        ExecChild(child, fds[1]);
    }
    close(fds[1]);
    // The byte, or the end of the pipe when the runtime ended without a frame.
    const WaitBudget::Clock::time_point end = Waits().EndOf(kStartLimit);
    pollfd ready{fds[0], POLLIN, 0};
    int polled = 0;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        polled = poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    } while (polled < 0 && errno == EINTR);
    char byte = 0;
    const bool shown = polled > 0 && read(fds[0], &byte, 1) == 1;
    const double elapsed = MillisecondsSince(start);
    close(fds[0]);
    kill(pid, SIGTERM);
    const std::string what =
        "the runtime (" + (child.environment.empty() ? std::string("?") : child.environment.front().second) + ")";
    if (!shown && polled > 0) {
        Fail(what + " ended without a first frame");
    } else if (!shown) {
        Fail(what + " showed no first frame " +
             (Waits().Spent() ? "before " + Waits().SpentFault()
                              : "within " + std::to_string(kStartLimit.count()) + " s"));
    }
    Reap(pid, kEndLimit, what + ", asked to end,");
    return shown ? elapsed : -1;
}

// Negative when any run failed (no frame came).
double MedianOf(const std::vector<double>& times)
{
    if (times.empty() || std::any_of(times.begin(), times.end(), [](double time) { return time < 0; })) {
        return -1;
    }
    return Median(times);
}

void PrintRow(const char* what, double ms, double scale, const char* goal)
{
    if (ms < 0) {
        std::printf("%-48s %9s\n", what, "no frame");
        return;
    }
    std::printf("%-48s %9.1f ms %8.2f x cat   %s\n", what, ms, ms / scale, goal);
}

// `cat` of every file of a project folder; the number of files and bytes.
Child CatOf(const std::filesystem::path& project, std::size_t& files, std::uintmax_t& bytes)
{
    Child cat;
    cat.arguments = {"cat"};
    files = 0;
    bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(project)) {
        if (entry.is_regular_file()) {
            cat.arguments.push_back(entry.path().string());
            bytes += entry.file_size();
            ++files;
        }
    }
    return cat;
}

// The runtime folder, temporary folder and working folder of every start: the benchmark's own.
void UsePrivateFolders(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    for (const char* name : {"run", "tmp", "work"}) {
        fs::create_directories(folder / name);
        fs::permissions(folder / name, fs::perms::owner_all, fs::perm_options::replace);
    }
    setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    fs::current_path(folder / "work");
}

struct Row {
    const char* what;
    const char* goal;
    std::function<double()> measure;
    std::vector<double> times;
};

// Round by round, every start once: a load that comes and goes on the machine meets `cat` and
// the runtime alike.
// A start that went wrong ends the rounds.
void MeasureRounds(std::vector<Row>& rows, std::size_t first, std::size_t end)
{
    for (int round = 0; round < kRuns; ++round) {
        for (std::size_t row = first; row < end; ++row) {
            if (!g_fault.empty()) {
                return;
            }
            rows[row].times.push_back(rows[row].measure());
        }
    }
}

// The headless start on the plant project with more tags: exec to the first frame, against the
// `cat` of the same project. False when a start showed no frame.
bool MeasureTagCurve(const std::string& vrn, const std::filesystem::path& folder)
{
    const unsigned counts[] = {1000, 10000, 20000};
    std::vector<Row> rows;
    std::vector<Child> children;
    children.reserve(2 * std::size(counts));
    for (const unsigned count : counts) {
        ProjectWriter::PlantSize size;
        size.tags = count;
        const std::filesystem::path project = folder / ("project-" + std::to_string(count));
        ProjectWriter::WritePlantProject(size, project);
        std::size_t files = 0;
        std::uintmax_t bytes = 0;
        const Child& cat = children.emplace_back(CatOf(project, files, bytes));
        TimeToExit(cat); // warms the page cache
        Child& headless = children.emplace_back();
        headless.arguments = {vrn, "-project", project.string()};
        headless.environment = {{"HMI_DISPLAY", "headless"}};
        rows.push_back({"cat", "", [&cat] { return TimeToExit(cat); }, {}});
        rows.push_back({"first frame", "", [&headless] { return TimeToFirstFrame(headless); }, {}});
    }
    MeasureRounds(rows, 0, rows.size());
    if (!g_fault.empty()) {
        return false;
    }
    std::printf("headless first frame by tag count (the same screens):\n");
    std::vector<double> frames;
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        const double catMs = MedianOf(rows[2 * i].times);
        const double frameMs = MedianOf(rows[2 * i + 1].times);
        frames.push_back(frameMs);
        char what[64];
        std::snprintf(what, sizeof what, "  %6u tags (cat %.1f ms)", counts[i], catMs);
        PrintRow(what, frameMs, catMs, "");
    }
    const bool shown = std::all_of(frames.begin(), frames.end(), [](double ms) { return ms >= 0; });
    if (shown) {
        std::printf("  each tag above %u adds %.2f us\n", counts[0],
                    (frames.back() - frames.front()) * 1000.0 / double(counts[std::size(counts) - 1] - counts[0]));
    }
    return shown;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string vrn = argc > 1 ? argv[1] : HMI_VRN_PATH;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
    UsePrivateFolders(folder);
    const std::filesystem::path project = folder / "project";
    ProjectWriter::PlantSize size;
    ProjectWriter::WritePlantProject(size, project);
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    const Child cat = CatOf(project, files, bytes);
    TimeToExit(cat); // warms the page cache

    Child rejected;
    rejected.arguments = {vrn, "-no-such-option"};
    rejected.environment = {{"HMI_DISPLAY", "headless"}};
    Child headless;
    headless.arguments = {vrn, "-project", project.string()};
    headless.environment = {{"HMI_DISPLAY", "headless"}};
    std::vector<Row> rows = {
        {"cat of every file of the project", "", [&] { return TimeToExit(cat); }, {}},
        {"vrn ending on a rejected option (loading)", "", [&] { return TimeToExit(rejected); }, {}},
        {"exec to first frame, headless", "(goal: at most 2)", [&] { return TimeToFirstFrame(headless); }, {}},
    };
    const char* display = std::getenv("DISPLAY");
    const bool windows = display != nullptr && *display != '\0';
    if (windows) {
        Child x11 = headless;
        x11.environment = {{"HMI_DISPLAY", "x11"}};
        Child surface = headless;
        surface.environment = {{"HMI_DISPLAY", "sdl"}};
        Child texture = surface;
        texture.environment.emplace_back("SDL_FRAMEBUFFER_ACCELERATION", "1");
        rows.push_back({"exec to first frame, X11 window", "(goal: at most 4)", [x11] { return TimeToFirstFrame(x11); }, {}});
        rows.push_back({"exec to first frame, SDL window surface", "", [surface] { return TimeToFirstFrame(surface); }, {}});
        rows.push_back({"exec to first frame, SDL through OpenGL", "", [texture] { return TimeToFirstFrame(texture); }, {}});
    }
    // The window starts take their rounds after the others: a start that followed SDL's OpenGL
    // start (its hundred libraries) in the same round came a third later.
    MeasureRounds(rows, 0, 3);
    MeasureRounds(rows, 3, rows.size());
    if (!g_fault.empty()) {
        std::filesystem::current_path(folder.parent_path());
        std::filesystem::remove_all(folder);
        std::printf("FAILED, no figures: %s\n", g_fault.c_str());
        return 1;
    }

    std::printf("plant project: %u tags, %u screens of %u objects; %zu files, %ju bytes; medians of %d runs\n",
                size.tags, size.screens, size.objects, files, bytes, kRuns);
    const double catMs = MedianOf(rows.front().times);
    bool shown = true;
    for (const Row& row : rows) {
        const double ms = MedianOf(row.times);
        PrintRow(row.what, ms, catMs, row.goal);
        shown = shown && ms >= 0;
    }
    if (!windows) {
        std::printf("no DISPLAY: the window start-ups are not measured (run under Xvfb -noreset for them)\n");
    }
    shown = MeasureTagCurve(vrn, folder) && shown;
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    if (!g_fault.empty() || !shown) {
        std::printf("FAILED: %s\n", g_fault.empty() ? "a start showed no first frame" : g_fault.c_str());
        return 1;
    }
    return 0;
}
