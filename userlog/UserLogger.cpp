/*
 * Turns user actions, tag changes, alarms and system messages into tab-separated lines and hands
 * them to a UserLogWriter, whose thread puts them into the log files. BuildEventTable has to run
 * first: it creates the writer, fills the event table, applies the two ignore lists and then
 * follows the stored on/off setting; until then IsActive is false. A line normally goes through
 * Write, which adds the current user. m_writerLock guards the pointer to the writer, m_userLock
 * the user name. Close and LogRestartRuntime queue a last line, wait a limited time for it to be
 * written and then stop the writer.
 */
#include "userlog/UserLogger.h"
#include "utility/RuntimeOwnFiles.h"

#include "userlog/UserLogIgnoreList.h"
#include "platform/os/Tick.h"
#include "project/ProjectRoot.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/ValueFormatting.h"
#include "utility/DateTime.h"
#include "utility/GuiCallQueue.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <new>
#include <utility>

namespace {

// What a sensitive value shows in the log, whatever its length.
const std::string SensitiveMask = "****";
// Inclusive: LoadTagIgnoreList looks up this id as well.
constexpr uint16_t LastTagId = 0xFFFF;

// A floating value without a display format of its own is logged with the decimals it needs, as
// its type holds it: a value typed with decimals is never logged rounded to a whole number.
void ShowNeededDecimals(DisplayableValue& value)
{
    const TagValue* tag = value.GetValue();
    if (tag == nullptr || !tag->IsFloatingPoint()) {
        return;
    }
    // Fixed notation has no exponent, so a double can need more than 300 characters: 1e300 alone
    // has 301 digits.
    std::array<char, 400> text{};
    // Without a precision, to_chars gives the shortest text that reads back as the same value of
    // the type passed. A float therefore has to be converted as a float: 0.1f gives "0.1", while
    // the same value taken as a double would show the digits of its rounding error
    // (0.10000000149...).
    const auto [end, error] =
        tag->GetTypeCode() == TagTypeFloat
            ? std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(tag->AsDouble()),
                            std::chars_format::fixed)
            : std::to_chars(text.data(), text.data() + text.size(), tag->AsDouble(), std::chars_format::fixed);
    if (error != std::errc()) {
        return;
    }
    const std::string shortest(text.data(), end);
    // "2.75" has its point at index 1 and a size of 4, which makes 4 - 1 - 1 = 2 decimals; "3" has
    // no point and gets 0. More than 15 decimals are cut to 15.
    const std::size_t point = shortest.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : shortest.size() - point - 1;
    value.SetFormat(value.GetFormatTable(), value.GetFormatIndex(), NumberFormat::DecimalWithPoint);
    value.SetDecimals(static_cast<std::uint8_t>(std::min<std::size_t>(decimals, 15)));
}

} // namespace

// m_prefix is built from the member m_project because the parameter has already been moved from;
// m_project must stay declared before m_prefix in the class.
UserLogger::UserLogger(std::shared_ptr<UserLogProjectAbs> project, GuiPost post,
                       std::shared_ptr<UserLogFailureSink> failureSink)
    : m_project(std::move(project)), m_post(std::move(post)), m_failureSink(std::move(failureSink)),
      m_prefix(m_project->GetProjectName())
{
}

// The writer's stopped handler holds a plain `this`, so the writer is stopped before the members
// go.
UserLogger::~UserLogger()
{
    StopWriter();
}

bool UserLogger::Start(ProjectRoot& root, std::shared_ptr<UserLogFailureSink> failureSink)
{
    return Start(std::make_shared<UserLogProjectOfRoot>(root),
                 [](std::function<void()> call) { GuiCallQueue::Instance().Post(std::move(call)); },
                 std::move(failureSink));
}

// Returns false and changes nothing when an instance of whatever class is already installed; Get,
// in contrast, returns null for an instance that is not a UserLogger.
bool UserLogger::Start(std::shared_ptr<UserLogProjectAbs> project, GuiPost post,
                       std::shared_ptr<UserLogFailureSink> failureSink)
{
    if (Instance() != nullptr) {
        return false;
    }
    InstallOwned(std::make_unique<UserLogger>(std::move(project), std::move(post), std::move(failureSink)));
    return true;
}

UserLogger* UserLogger::Get()
{
    return dynamic_cast<UserLogger*>(Instance());
}

// Hands out a shared copy, so the writer stays alive for the caller even if StopWriter takes it
// away in the meantime. Callers must test for null and should keep the copy for the whole
// operation rather than ask twice.
std::shared_ptr<UserLogWriter> UserLogger::Writer() const
{
    const std::lock_guard<std::mutex> lock(m_writerLock);
    return m_writer;
}

std::shared_ptr<UserLogWriter> UserLogger::TakeWriter()
{
    const std::lock_guard<std::mutex> lock(m_writerLock);
    return std::exchange(m_writer, nullptr);
}

// TakeWriter empties the member under the lock, so of several callers just one gets the writer to
// stop, and a repeated call does nothing. Stop itself runs with the lock released: other threads
// that call Writer() meanwhile get null instead of waiting.
void UserLogger::StopWriter()
{
    if (std::shared_ptr<UserLogWriter> writer = TakeWriter()) {
        writer->Stop();
    }
}

void UserLogger::BuildEventTable()
{
    if (!m_project->IsUserLogEnabled() || Writer()) {
        return;
    }
    std::shared_ptr<UserLogWriter> writer;
    // A failure to create the writer by exception ends in the same message as a writer without a
    // thread, and m_writer stays null, so a later call can try again.
    try {
        writer = std::make_shared<UserLogWriter>(m_project->WriterSettings(), [this] { WriterStopped(); });
    } catch (const std::exception&) {
        writer.reset();
    }
    if (!writer || !writer->HasThread()) {
        SystemMessage::PostOutOfMemory("VrnLogServer", SystemMessage::Action::None);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_writerLock);
        m_writer = writer;
    }
    // The order matters: Setup comes before the first write request, the ignore lists need the
    // filled event table, and both counts must be known before ApplyStartSetting, since the start
    // line names them. m_enabled is still false up to there, which keeps IsActive false although
    // the writer is already visible.
    writer->Setup(m_project->GetDirectoryText(), m_prefix);
    m_events.Fill();
    LoadFunctionIgnoreList();
    LoadTagIgnoreList();
    m_enabled = true;
    ApplyStartSetting();
}

void UserLogger::ApplyStartSetting()
{
    if (m_project->GetLoggerActiveSetting()) {
        StartLogging(true);
    } else {
        // With a writer that is not yet running, StopLogging returns at once, so a log that starts
        // switched off gets no stop line.
        StopLogging(false);
    }
}

// m_suppression 2 makes this false altogether; 1 only stops tag changes, through
// IsLoggingTagChanges.
bool UserLogger::IsActive() const
{
    const std::shared_ptr<UserLogWriter> writer = Writer();
    return writer && writer->IsRunning() && m_enabled && m_suppression != 2;
}

// With 3 tags and 2 functions the name is followed by " (3 tag(s) ignored by <tag file>, 2
// function(s) ignored by <function file>)". With functions alone, the second part opens the
// bracket; with neither there is none.
std::string UserLogger::StartLine(int32_t id) const
{
    std::string line = m_events.Name(id);
    const uint16_t tags = m_ignoredTags;
    const uint16_t functions = m_ignoredFunctions;
    if (tags != 0) {
        line += " (" + std::to_string(tags) + " tag(s) ignored by " + TagIgnoreFile;
    }
    if (functions != 0) {
        line += std::string(tags != 0 ? ", " : " (") + std::to_string(functions) + " function(s) ignored by " +
                FunctionIgnoreFile;
    }
    if (tags != 0 || functions != 0) {
        line += ")";
    }
    return line;
}

int UserLogger::StartLogging(bool atStartup)
{
    const std::shared_ptr<UserLogWriter> writer = Writer();
    if (!writer || writer->IsRunning() || !m_enabled) {
        return 1;
    }
    // Once the directory has been reported as invalid, a start by hand repeats the report and
    // leaves the log off; the start at startup goes ahead.
    if (writer->IsDirectoryReported() && !atStartup) {
        writer->ReportInvalidDirectory();
        return 0;
    }
    // Must come before the start line is written: Enqueue drops lines while the writer is not
    // running.
    writer->SetRunning(true);
    m_project->ShowLogging(true);
    m_project->SetLoggerActiveSetting(true);
    const int32_t id = atStartup ? UserLogEventTable::StartLoggingAtStartup : UserLogEventTable::StartLogging;
    if (!m_events.IsLogged(id)) {
        return 0;
    }
    Write(UserLogCategory::Info, StartLine(id));
    return 1;
}

void UserLogger::StopLogging(bool quiet)
{
    const std::shared_ptr<UserLogWriter> writer = Writer();
    if (!writer || !IsActive()) {
        return;
    }
    // The stop line has to be queued before SetRunning(false), or Enqueue would drop it. The
    // requested write brings it to the file without waiting for the next due time.
    if (!quiet && m_events.IsLogged(UserLogEventTable::StopLogging)) {
        Write(UserLogCategory::Info, m_events.Name(UserLogEventTable::StopLogging));
        writer->RequestWrite();
    }
    writer->SetRunning(false);
    m_project->ShowLogging(false);
    m_project->SetLoggerActiveSetting(false);
}

void UserLogger::WriterStopped()
{
    // The writer thread switched itself off after a file failure. The on/off function and the
    // settings that show the log belong to the GUI thread; the values are set back after the
    // function as well, since a project may refuse the function to this caller.
    const std::shared_ptr<UserLogProjectAbs> project = m_project;
    const std::shared_ptr<UserLogFailureSink> sink = m_failureSink;
    // The call holds its own shared pointers and not `this`, so it can still run after the logger
    // has been destroyed.
    m_post([project, sink] {
        if (sink) {
            sink->OnLogSwitchedOff();
        }
        project->ShowLogging(false);
        project->SetLoggerActiveSetting(false);
    });
}

// Without `force`, a write is requested only while the log runs and one is due. With it both tests
// are skipped, so lines queued before the log was switched off can still be written.
void UserLogger::Flush(bool force)
{
    const std::shared_ptr<UserLogWriter> writer = Writer();
    if (!writer || !m_enabled) {
        return;
    }
    if (force || (writer->IsRunning() && writer->IsWriteDue())) {
        writer->RequestWrite();
    }
}

void UserLogger::WaitWritten()
{
    const std::shared_ptr<UserLogWriter> writer = Writer();
    if (!writer || !m_enabled) {
        return;
    }
    const uint32_t start = GetMillisecondTicks();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, 32 ms. The limit keeps a slow medium from holding the caller forever, so the batch may
    // still be pending on return.
    while (writer->IsWritePending() && GetMillisecondTicks() - start < WaitWrittenMs) {
        SleepMs(1);
    }
}

// m_closed keeps the closing line to one, however often this is called. The writer is stopped in
// any case, also when the log is not active, and only after the wait has given the last line its
// chance to reach the file.
void UserLogger::Close(bool runtimeClosed)
{
    if (!m_closed && IsActive()) {
        LogEvent(runtimeClosed ? UserLogEventTable::RuntimeClosed : UserLogEventTable::ShutDown, {}, false);
        if (const std::shared_ptr<UserLogWriter> writer = Writer()) {
            writer->RequestWrite();
        }
        WaitWritten();
        m_closed = true;
    }
    StopWriter();
}

std::string UserLogger::GetCurrentFileName() const
{
    const std::shared_ptr<UserLogWriter> writer = Writer();
    return writer ? writer->GetCurrentFileName() : std::string();
}

std::string UserLogger::GetCurrentUser() const
{
    const std::lock_guard<std::mutex> lock(m_userLock);
    return m_user;
}

// Locks m_userLock through GetCurrentUser. It must not be called with that lock held, since a
// std::mutex cannot be taken twice by one thread.
void UserLogger::Write(UserLogCategory category, const std::string& text)
{
    if (const std::shared_ptr<UserLogWriter> writer = Writer()) {
        writer->Enqueue(GetCurrentUser(), category, text);
    }
}

// Returns false only for an event that is silenced in the table; an inactive log returns true.
// With singleSeparator the text starts in the column right after the name, otherwise one column is
// left empty. The id decides the category: those below FirstInfoEvent are functions, the rest
// information.
bool UserLogger::LogEvent(int32_t id, const std::string& text, bool singleSeparator)
{
    if (!IsActive()) {
        return true;
    }
    if (!m_events.IsLogged(id)) {
        return false;
    }
    std::string line = m_events.Name(id);
    if (!text.empty()) {
        line += singleSeparator ? "\t" : "\t\t";
        line += text;
    }
    Write(id < UserLogEventTable::FirstInfoEvent ? UserLogCategory::Function : UserLogCategory::Info, line);
    return true;
}

// Waits for the line to be written like LogRestartRuntime, but leaves the writer in place.
void UserLogger::LogBootSystem()
{
    if (!IsActive()) {
        return;
    }
    LogEvent(UserLogEventTable::BootSystem, {}, false);
    if (const std::shared_ptr<UserLogWriter> writer = Writer()) {
        writer->RequestWrite();
    }
    WaitWritten();
}

void UserLogger::LogRestartRuntime()
{
    if (IsActive()) {
        LogEvent(UserLogEventTable::RestartRuntime, {}, false);
        if (const std::shared_ptr<UserLogWriter> writer = Writer()) {
            writer->RequestWrite();
        }
        WaitWritten();
    }
    StopWriter();
}

void UserLogger::LogExecuteExternal(const std::string& program, const std::string& arguments)
{
    LogEvent(10, UserLogField(program) + (arguments.empty() ? std::string() : " " + UserLogField(arguments)), false);
}

void UserLogger::LogChangeSystemTime(const KTN::Utility::DateTime& oldTime, const KTN::Utility::DateTime& newTime)
{
    // Compared in whole seconds: a correction that stays within the same second is not logged.
    if (oldTime.ToSortableSeconds() == newTime.ToSortableSeconds() || !IsActive()) {
        return;
    }
    if (LogEvent(12, UserLogWriter::FormatTime(oldTime) + "\t" + UserLogWriter::FormatTime(newTime), true)) {
        Flush(true);
    }
}

void UserLogger::LogRenameRecipe(const std::string& oldName, const std::string& newName)
{
    LogEvent(18, UserLogField(oldName) + "\t" + UserLogField(newName), true);
}

// The line is logged under the user who was there before, with the new name as its text, so m_user
// changes last. It calls Enqueue directly because Write would lock m_userLock again. The name is
// taken over even when the log is off, so later lines carry the right user.
void UserLogger::LogUserLogin(const std::string& userName)
{
    const std::lock_guard<std::mutex> lock(m_userLock);
    if (userName == m_user) {
        return;
    }
    if (IsActive() && m_events.IsLogged(26)) {
        if (const std::shared_ptr<UserLogWriter> writer = Writer()) {
            writer->Enqueue(m_user, UserLogCategory::Function, m_events.Name(26) + "\t\t" + UserLogField(userName));
        }
    }
    m_user = userName;
}

// The line carries the user who is leaving, so the name is cleared after it is queued. Without a
// user nothing is logged. As in LogUserLogin, Write cannot be used under this lock.
void UserLogger::Logout(int32_t id)
{
    const std::lock_guard<std::mutex> lock(m_userLock);
    if (m_user.empty()) {
        return;
    }
    if (IsActive() && m_events.IsLogged(id)) {
        if (const std::shared_ptr<UserLogWriter> writer = Writer()) {
            writer->Enqueue(m_user, UserLogCategory::Function, m_events.Name(id));
        }
    }
    m_user.clear();
}

void UserLogger::LogChangeGroup(const std::string& userName, uint16_t group)
{
    LogEvent(29, UserLogField(userName) + " (Group " + std::to_string(group) + ")", false);
}

void UserLogger::LogConnection(int32_t id, unsigned connection, bool on)
{
    LogEvent(id, " " + std::to_string(connection) + (on ? " (On)" : " (Off)"), false);
}

void UserLogger::LogStartSyncToConnection(uint8_t connection)
{
    LogEvent(37, " " + std::to_string(connection), false);
}

bool UserLogger::IsLoggingTagChanges() const
{
    return IsActive() && m_suppression != 1;
}

// Gives the displays the format the project binds to the tag and returns whether the value must be
// masked: the tag itself is sensitive, or its binding has the password flag. Either display may be
// null; with both null it only answers the question. A null tag gives false.
bool UserLogger::BindToTagFormat(const TagValue* tag, DisplayableValue* first, DisplayableValue* second) const
{
    constexpr uint8_t kPasswordFlag = 7;
    uint16_t formatIndex = DisplayFormatTable::NoIndex;
    uint8_t flag = 0;
    const bool bound = tag != nullptr && m_project->FindTagBinding(tag, formatIndex, flag);
    if (bound) {
        for (DisplayableValue* value : {first, second}) {
            if (value != nullptr) {
                value->SetFormat(m_project->GetFormatTable(), formatIndex, flag);
            }
        }
    }
    return tag != nullptr && (tag->IsSensitive() || (bound && flag == kPasswordFlag));
}

void UserLogger::LogTagChange(DisplayableValue& newValue, DisplayableValue& oldValue)
{
    const TagValue* tag = newValue.GetValue();
    // A value without a name (the runtime's own, no tag of the project) is nothing a reader of
    // the log could tell apart: it is left out.
    const std::string name = m_project->GetTagPathName(tag);
    if (name.empty()) {
        return;
    }
    const bool sensitive = BindToTagFormat(tag, &newValue, &oldValue);
    uint16_t formatIndex = DisplayFormatTable::NoIndex;
    uint8_t flag = 0;
    // BindToTagFormat does not tell whether a binding was found, so it is looked up again here.
    // Unbound values each get their own decimals: a change from 2.5 to 3 is shown with one decimal
    // and with none.
    if (!m_project->FindTagBinding(tag, formatIndex, flag)) {
        ShowNeededDecimals(newValue);
        ShowNeededDecimals(oldValue);
    }
    const std::string oldText = sensitive ? SensitiveMask : UserLogField(oldValue.GetText(false));
    const std::string newText = sensitive ? SensitiveMask : UserLogField(newValue.GetText(false));
    Write(UserLogCategory::TagChange,
          UserLogField(name) + "\t" + oldText + "\t" + newText + "\t" + UserLogField(newValue.GetFormatText()));
}

void UserLogger::LogStringTagChange(const StringTagValue& value, const std::string& oldText, const std::string& newText)
{
    // An unlogged tag gets an empty name too, so the one test below covers both cases.
    const std::string name = IsTagChangeLogged(&value) ? m_project->GetTagPathName(&value) : std::string();
    if (name.empty()) {
        return;
    }
    const bool sensitive = BindToTagFormat(&value, nullptr, nullptr);
    // Equal texts are skipped only for a tag that is not sensitive; a sensitive one is logged with
    // the mask in both columns.
    if (!sensitive && oldText == newText) {
        return;
    }
    Write(UserLogCategory::TagChange, UserLogField(name) + "\t" +
                                          (sensitive ? SensitiveMask : UserLogField(oldText)) + "\t" +
                                          (sensitive ? SensitiveMask : UserLogField(newText)));
}

void UserLogger::LogTagValue(TagValue& value)
{
    if (!IsActive()) {
        return;
    }
    DisplayableValue shown(&value, NumberFormat::Decimal, nullptr, 0, 0);
    const bool sensitive = BindToTagFormat(&value, &shown, nullptr);
    const std::string text = sensitive ? SensitiveMask : UserLogField(shown.GetText(false));
    // The empty column after the name is where LogTagChange puts the old value, so the value here
    // lines up with the new values there.
    Write(UserLogCategory::TagLog, UserLogField(m_project->GetTagPathName(&value)) + "\t\t" + text + "\t" +
                                       UserLogField(shown.GetFormatText()));
}

void UserLogger::LogStringTag(TagValue& value)
{
    if (!IsActive() || !value.IsString()) {
        return;
    }
    const std::string text = BindToTagFormat(&value, nullptr, nullptr) ? SensitiveMask : UserLogField(value.ToString());
    Write(UserLogCategory::TagLog, UserLogField(m_project->GetTagPathName(&value)) + "\t\t" + text);
}

void UserLogger::LogText(const std::string& text)
{
    if (IsActive()) {
        Write(UserLogCategory::Info, "<" + UserLogField(text) + ">\t\t\t");
    }
}

void UserLogger::LogAlarmEntry(const UserLogAlarmLine& entry)
{
    if (entry.systemEntry || !entry.logged || !IsActive()) {
        return;
    }
    // Severity 0 is an error, 1 a warning, and whatever else counts as a message.
    const UserLogCategory category = entry.severity == 0   ? UserLogCategory::ErrorLog
                                     : entry.severity == 1 ? UserLogCategory::WarningLog
                                                           : UserLogCategory::MessageLog;
    Write(category, UserLogField(entry.tagPathName) + "\t\t" + UserLogField(entry.state) + "\t" + UserLogField(entry.text));
}

void UserLogger::LogSystemMessage(uint16_t id, const std::string& text)
{
    if (!IsActive() || !m_project->LogsSystemMessages()) {
        return;
    }
    Write(m_project->IsErrorMessage(id) ? UserLogCategory::ErrorLog : UserLogCategory::MessageLog, UserLogField(text));
}

// "data/" is appended directly, so the project directory has to end in a separator. The path is
// registered as a runtime file whether or not the file exists.
std::string UserLogger::IgnoreFilePath(const char* name) const
{
    const std::string path = m_project->GetProjectDirectory() + "data/" + name;
    KTN::Utility::KeepDevicePathAsRuntimeFile(path);
    return path;
}

void UserLogger::LoadFunctionIgnoreList()
{
    const UserLogIgnoreList list = UserLogIgnoreList::Read(IgnoreFilePath(FunctionIgnoreFile));
    // When the list could not be read, the event table and the count stay as they are.
    if (!list.read) {
        return;
    }
    m_ignoredFunctions = m_events.Silence([&list](const std::string& name) { return list.Contains(name); });
}

void UserLogger::LoadTagIgnoreList()
{
    const UserLogIgnoreList list = UserLogIgnoreList::Read(IgnoreFilePath(TagIgnoreFile));
    if (!list.read) {
        return;
    }
    uint16_t count = 0;
    // The counter is wider than 16 bits on purpose: a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint32_t id = 0; id <= LastTagId; ++id) {
        TagValue* tag = m_project->FindProjectTag(id);
        // Only tags that have their changes logged are counted, so the number in the start line
        // leaves out listed tags that were not logged anyway. The list is matched against the same
        // path name that appears in the log.
        if (tag != nullptr && tag->HasFlag(TagValue::FlagLogChanges) && list.Contains(m_project->GetTagPathName(tag))) {
            tag->SetFlag4(false);
            ++count;
        }
    }
    m_ignoredTags = count;
}
