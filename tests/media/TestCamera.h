#pragma once
// The local test camera (tests/fixtures/camera/test_camera.py) on a free loopback port, started
// for a test and stopped with it; its request log is read back as JSON lines. Given a certificate
// and its key it speaks HTTPS.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace TestSupport {

inline std::string CameraScript()
{
    return (std::filesystem::path(HMI_FIXTURES_DIR) / "camera" / "test_camera.py").string();
}

class TestCamera {
public:
    explicit TestCamera(const std::filesystem::path& log, const std::filesystem::path& cert = {},
                        const std::filesystem::path& key = {})
        : TestCamera(log, cert, key, {})
    {
    }
    // With more arguments for the camera (a port of its own, demo frames, "--demo-basic"); the
    // port is 0 when the camera could not listen.
    TestCamera(const std::filesystem::path& log, const std::filesystem::path& cert, const std::filesystem::path& key,
               const std::vector<std::string>& extra)
        : m_log(log), m_scheme(cert.empty() ? "http" : "https")
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string script = CameraScript();
        const std::string logPath = log.string();
        const std::string certPath = cert.string();
        const std::string keyPath = key.string();
        std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                                const_cast<char*>("--log"), const_cast<char*>(logPath.c_str())};
        if (!cert.empty()) {
            argv.insert(argv.end(), {const_cast<char*>("--cert"), const_cast<char*>(certPath.c_str()),
                                     const_cast<char*>("--key"), const_cast<char*>(keyPath.c_str())});
        }
        for (const std::string& argument : extra) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, "/usr/bin/python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (rc != 0) {
            close(pipeFds[0]);
            throw std::runtime_error("python3 not started");
        }
        std::string line;
        char c = 0;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(pipeFds[0]);
        m_port = line.empty() ? 0 : std::stoi(line);
    }
    ~TestCamera()
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    TestCamera(const TestCamera&) = delete;
    TestCamera& operator=(const TestCamera&) = delete;

    std::string Url(const std::string& path) const
    {
        return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Port() const { return m_port; }
    // One JSON text per request, oldest first.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    std::filesystem::path m_log;
    std::string m_scheme;
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace TestSupport
