#pragma once
// A project of the test's own for the user action log, a sandboxed device with a manual clock,
// and the reading of the log files back as UTF-8 lines.

#include "userlog/UserLogger.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "platform/os/Tick.h"
#include "tags/DisplayFormat.h"
#include "tags/TagValue.h"
#include "utility/CharsetConversion.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UserLogTest {

// Tags are held by pointer and not owned, so a tag has to outlive its use by the log.
class FakeProject : public UserLogProjectAbs {
public:
    bool IsUserLogEnabled() const override { return enabled; }
    UserLogWriterSettings WriterSettings() const override
    {
        // These four fields are filled on a copy at the time of the call, so a test changes
        // directory or name, and whatever it puts into the same fields of settings is overwritten.
        UserLogWriterSettings s = settings;
        s.projectDirectory = directory;
        s.projectName = name;
        s.storageBaseFolder = directory;
        s.version = "1.2.3 ";
        return s;
    }
    std::string GetDirectoryText() const override { return logDirectory; }
    std::string GetProjectName() const override { return name; }
    std::string GetProjectDirectory() const override { return directory; }
    bool LogsSystemMessages() const override { return systemMessages; }
    bool IsErrorMessage(uint16_t id) const override { return id == errorMessage; }
    std::string GetTagPathName(const TagValue* value) const override
    {
        const auto it = pathNames.find(value);
        return it == pathNames.end() ? std::string() : it->second;
    }
    TagValue* FindProjectTag(uint32_t id) const override
    {
        const auto it = tags.find(id);
        return it == tags.end() ? nullptr : it->second;
    }
    bool FindTagBinding(const TagValue* value, uint16_t& formatIndex, uint8_t& flag) const override
    {
        // Without a binding the two output arguments stay untouched, so a caller may read them
        // only after true.
        const auto it = bindings.find(value);
        if (it == bindings.end()) {
            return false;
        }
        formatIndex = it->second.first;
        flag = it->second.second;
        return true;
    }
    const DisplayFormatTable* GetFormatTable() const override { return &formats; }
    bool GetLoggerActiveSetting() const override { return activeSetting; }
    void SetLoggerActiveSetting(bool active) override { activeSetting = active; }
    void ShowLogging(bool active) override { shown = active; }

    void AddTag(uint32_t id, TagValue& tag, const std::string& path)
    {
        tags[id] = &tag;
        pathNames[&tag] = path;
    }

    bool enabled = true;
    UserLogWriterSettings settings;
    std::string directory = "/Flash/Line4/";
    std::string name = "Line4";
    std::string logDirectory = "userlog";
    bool systemMessages = true;
    uint16_t errorMessage = 0xFFFF;
    std::map<uint32_t, TagValue*> tags;
    std::map<const TagValue*, std::string> pathNames;
    // Tag display bindings: format index and flag byte.
    std::map<const TagValue*, std::pair<uint16_t, uint8_t>> bindings;
    DisplayFormatTable formats;
    bool activeSetting = true;
    bool shown = false;
};

// 2019-03-07 10:00:00 UTC.
inline constexpr int64_t March7 = 1551952800000;
inline constexpr int64_t Day = 86400000;

class Fixture {
public:
    Fixture() : project(std::make_shared<FakeProject>()) {}
    // Runs before the members are destroyed, so the log closes while its sandbox, clock and
    // project still exist.
    ~Fixture() { Stop(); }

    // The process's log for the project, its event table built (so it starts when the setting
    // says so).
    UserLogger& Start()
    {
        // Calls the log hands over are run at once on the calling thread, so no event loop is
        // needed.
        UserLogger::Start(project, [](std::function<void()> call) { call(); });
        UserLogger* log = UserLogger::Get();
        log->BuildEventTable();
        return *log;
    }
    void Stop()
    {
        // Get gives null when no log exists, for instance after an earlier Stop, so calling this
        // twice is fine.
        if (UserLogger* log = UserLogger::Get()) {
            log->Close(true);
        }
        UserLoggerAbs::Destroy();
    }
    // Writes out what is queued and waits for it.
    static void WriteOut(UserLogger& log)
    {
        log.Flush(true);
        log.WaitWritten();
    }
    std::string FilePath(const std::string& day, int index) const
    {
        char number[8];
        // The index is padded to three digits: 7 gives "_007.csv". The LINE4 prefix is fixed here
        // and does not follow the project's name field.
        std::snprintf(number, sizeof number, "%03d", index);
        return project->directory + project->logDirectory + "/LINE4_" + day + "_" + number + ".csv";
    }
    bool Exists(const std::string& devicePath) const { return std::filesystem::exists(device.Linux(devicePath)); }
    std::string Bytes(const std::string& devicePath) const { return device.Get(devicePath); }
    // The file's lines without their CR LF, decoded from UTF-16LE after the byte-order mark.
    std::vector<std::string> Lines(const std::string& devicePath) const
    {
        const std::string bytes = Bytes(devicePath);
        std::u16string wide;
        // Starts behind the two mark bytes and joins pairs, low byte first: 4C 00 becomes "L". The
        // casts to uint8_t matter, as a negative char such as 0xE9 would otherwise fill the upper
        // byte with ones.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                                 (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        }
        const std::string text = KTN::Utility::WideToUtf8(wide);
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(text.substr(start, end - start));
        }
        // A last line without its CR LF is returned too, so a torn ending shows up in the tests.
        if (start < text.size()) {
            lines.push_back(text.substr(start));
        }
        return lines;
    }
    // The data lines (after the four header lines) without their time stamp.
    std::vector<std::string> Data(const std::string& devicePath) const
    {
        std::vector<std::string> data;
        const std::vector<std::string> lines = Lines(devicePath);
        for (std::size_t i = 4; i < lines.size(); ++i) {
            // The stamp "2019-03-07 10:00:00" has 19 characters and its tab makes 20, so the rest
            // begins with the user column: a tab when nobody is logged in.
            data.push_back(lines[i].size() > 20 ? lines[i].substr(20) : lines[i]);
        }
        return data;
    }

    // Declared first and so destroyed last, after the clock, the messages and the project.
    TestSupport::DeviceSandbox device;
    TestSupport::ManualClock clock{March7};
    TestSupport::MessageRecorder messages;
    std::shared_ptr<FakeProject> project;
};

} // namespace UserLogTest
