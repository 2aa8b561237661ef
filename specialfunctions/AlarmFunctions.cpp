/*
 * Each handler turns one call into work on the alarm list of the active screen, on the alarm
 * service, or into an export of the history. Short operations run on the spot, while clearing and
 * exporting are wrapped in commands and handed to the post function, so they take effect after the
 * handler has returned. For an export, the call operator settles the file name, BuildRequest
 * derives the path and options from the id, and a command carries both target and request. The
 * handlers return 1 even when they could do nothing, so the result does not tell success from
 * failure.
 */
#include "specialfunctions/AlarmFunctions.h"

#include "communication/CommunicationDirectory.h"
#include "project/AlarmServiceAbs.h"
#include "project/AlarmWindowAbs.h"
#include "specialfunctions/ScreenOperations.h"
#include "tags/TagValue.h"
#include "utility/DateTime.h"
#include "utility/OperatorFileName.h"
#include "utility/Path.h"
#include "utility/SystemMessagePosters.h"

#include <cstdio>

namespace SF {

namespace {

// Subtracted from the history time, so that a dated export is named after the day before.
constexpr std::uint32_t SecondsPerDay = 86400;

// Runs a bound call as a kit command (the clearing functions).
class BoundCommand final : public CGUICommand {
public:
    explicit BoundCommand(std::function<void()> work) : m_work(std::move(work)) {}
    void Do() override { m_work(); }

private:
    // Runs after the handler has returned: it must hold its own copies of what it needs, and
    // objects behind captured raw pointers must still exist then.
    std::function<void()> m_work;
};

// Parameter -1 inverts the current state, 0 means off and any other value means on, so 1 and 2 act
// alike.
bool IsOn(std::int16_t parameter, bool current)
{
    return parameter == -1 ? !current : parameter != 0;
}

// For 5 March 2024 this gives "_20240305" with the year first, else "_05032024"; nine characters
// and the terminator fit the buffer.
std::string DatedSuffix(std::uint32_t historyTime, bool yearFirst)
{
    const KTN::Utility::DateTime day = KTN::Utility::DateTime::ConstructFromSeconds(historyTime);
    char text[16];
    if (yearFirst) {
        std::snprintf(text, sizeof text, "_%04u%02u%02u", unsigned{day.Year()}, unsigned{day.Month()},
                      unsigned{day.Day()});
    } else {
        std::snprintf(text, sizeof text, "_%02u%02u%04u", unsigned{day.Day()}, unsigned{day.Month()},
                      unsigned{day.Year()});
    }
    return text;
}

// Shared by two failures: a name tag that is missing or not a string, and a name for which no path
// could be built.
void ReportInvalidName()
{
    SystemMessage::PostFileNotWritable("<Invalid file name or path>", SystemMessage::Action::None);
}

} // namespace

std::int32_t AlarmListCommand::operator()(const Call& call) const
{
    Alarm::WindowAbs* list = m_screens != nullptr ? m_screens->FindAlarmWindow() : nullptr;
    if (list == nullptr) {
        return 1;
    }
    switch (call.id) {
    case 0x0000: list->SelectPreviousLine(); break;
    case 0x0001: list->SelectNextLine(); break;
    case 0x0002: list->SelectPreviousPage(); break;
    case 0x0003: list->SelectNextPage(); break;
    case 0x0004: list->SelectFirst(); break;
    case 0x0005: list->SelectLast(); break;
    case 0x000A: list->AcknowledgeSelected(); break;
    case 0x000C: list->ShowAlarmHelp(); break;
    case 0x000E: list->SetPriorityOrder(call.parameter); break;
    case 0x000F: list->AcknowledgeAll(1); break;
    // Here the first argument is used as a plain number, not as a tag.
    case 0x0010: list->ShowExtension(call.first.Word()); break;
    case 0x0014: list->ShowHistory(false, call.parameter); break;
    case 0x0089: list->ShowHistory(true, call.parameter); break;
    default: break;
    }
    return 1;
}

std::int32_t AlarmChangeAutoScroll::operator()(const Call& call) const
{
    Alarm::WindowAbs* list = m_screens != nullptr ? m_screens->FindAlarmWindow() : nullptr;
    if (list == nullptr) {
        return 1;
    }
    // Without a state tag the current state counts as off, so -1 then switches auto-scroll on. The
    // tag is only read here.
    const bool on = IsOn(call.parameter, m_state != nullptr && m_state->AsBool());
    // The list's setter takes the opposite sense, hence the negation.
    list->SetAutoScrollOff(!on);
    return 1;
}

std::int32_t AlarmClearHistory::operator()(const Call&) const
{
    if (m_screens == nullptr || m_screens->FindAlarmWindow() == nullptr || !m_post) {
        return 1;
    }
    // A local copy keeps the command independent of this handler object; only the screens object
    // has to outlive it.
    ScreenOperations* screens = m_screens;
    // The list is looked up again when the command runs: the screen may have changed meanwhile.
    m_post(new BoundCommand([screens] {
        if (Alarm::WindowAbs* list = screens->FindAlarmWindow()) {
            list->ClearHistoryInMask();
        }
    }));
    return 1;
}

std::int32_t AlarmConfirmAll::operator()(const Call&) const
{
    if (m_alarms != nullptr) {
        m_alarms->AcknowledgeAll(false);
    }
    return 1;
}

std::int32_t AlarmClearServiceHistory::operator()(const Call&) const
{
    if (m_alarms == nullptr || !m_post) {
        return 1;
    }
    // Copied for the same reason: the lambda must not reach back into this handler through its
    // members.
    Alarm::ServiceAbs* alarms = m_alarms;
    const bool system = m_system;
    m_post(new BoundCommand([alarms, system] {
        if (system) {
            alarms->ClearSystemHistory();
        } else {
            alarms->ClearAllHistories();
        }
    }));
    return 1;
}

std::int32_t AlarmListFilterToggle::operator()(const Call& call) const
{
    if (m_alarms == nullptr) {
        return 1;
    }
    // The text is read and passed back unchanged, so that the call alters only whether the filter
    // is on.
    const std::string text = m_alarms->GetFilterText();
    // Stricter than IsOn: only 1 switches the filter on, so a parameter of 2 switches it off.
    const bool on = call.parameter == -1 ? !m_alarms->IsTextFilterOn() : call.parameter == 1;
    m_alarms->SetTextFilter(on, text);
    if (m_state != nullptr) {
        m_state->SetFromBool(on);
    }
    return 1;
}

bool SaveHistoryInFile::NameFromTag(std::uint16_t id)
{
    return id == 0x00D2 || id == 0x00D3 || id == 0x00D7 || id == 0x00D9 || id == 0x00DE;
}

std::optional<FileExportRequest> SaveHistoryInFile::BuildRequest(std::uint16_t id, std::string name,
                                                                 const Settings& settings, std::uint32_t now)
{
    const bool dated = id == 0x00D8 || id == 0x00D9;
    const bool csv = (id >= 0x00D6 && id <= 0x00D9) || id == 0x00DD || id == 0x00DE;
    if (csv) {
        const std::size_t folderEnd = name.find_last_of("/\\");
        const std::size_t dot = name.find_last_of('.');
        // A dot counts as the start of an extension only behind the last separator:
        // "out/history.txt" loses ".txt", while "logs.old/history" stays whole.
        if (dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd)) {
            name.erase(dot);
        }
        // The suffix goes in after the old extension is cut and before ".csv" is added, giving for
        // example "history_20240305.csv".
        if (dated) {
            name += DatedSuffix(now - SecondsPerDay, settings.yearFirst);
        }
        name += ".csv";
    }
    std::optional<KTN::Utility::PlacedFile> path = KTN::Utility::PlaceOperatorFileName(settings.dataFolder, name);
    if (!path) {
        return std::nullopt;
    }
    FileExportRequest request;
    request.path = std::move(*path);
    // Only 0x00D6 to 0x00D9 use the semicolon; 0x00DD and 0x00DE get the tab although their names
    // end in ".csv" too.
    request.separator = static_cast<std::int8_t>(id >= 0x00D6 && id <= 0x00D9 ? ';' : '\t');
    // Dated ids carry the same moment the name suffix was made from; the others leave 0.
    request.day = static_cast<std::int32_t>(dated ? now - SecondsPerDay : 0);
    request.system = id == 0x00CF || id == 0x00D3;
    request.withoutTextFilter = true;
    request.severityColumn = settings.severityColumn;
    return request;
}

std::int32_t SaveHistoryInFile::operator()(const Call& call) const
{
    std::string name = call.first.Text();
    if (NameFromTag(call.id)) {
        TagValue* tag = call.first.GetTag();
        if (tag == nullptr || !tag->IsString()) {
            ReportInvalidName();
            return 1;
        }
        // The read has to come before ToString, or the name would be the text the tag held
        // earlier.
        CommunicationDirectory::Instance().ReadTagSync(tag);
        name = tag->ToString();
    }
    const std::uint32_t now = m_settings.now ? m_settings.now() : 0;
    const std::optional<FileExportRequest> request = BuildRequest(call.id, std::move(name), m_settings, now);
    if (!request) {
        ReportInvalidName();
        return 1;
    }
    // Checked after the name, so an invalid name is reported even when there is nowhere to export
    // to.
    if (!m_target || !m_post) {
        return 1;
    }
    if (call.id == 0x00DD || call.id == 0x00DE) {
        m_post(new CallbackCommandB(m_target, *request));
    } else {
        m_post(new CallbackCommandC(m_target, *request));
    }
    return 1;
}

} // namespace SF
