/*
 * Manages the panel's printer: it finds and reads the printer files, publishes the selected
 * printer, and starts one print job at a time. A printer gets selected by reading its file, which
 * fills the settings that the next job copies. The selected value links the selection dialog to
 * this class: a name written there reaches SetText through an observer and loads that printer.
 * StartJob marks the manager busy, and the job's posted finished call leads to PrintFinished,
 * which removes the job and frees the manager for the next one.
 */
#include "printing/PrinterCE.h"

#include "controls/lists/SelectionListCommand.h"
#include "objects/core/ScreenObjectBases.h"
#include "printing/PrinterListSource.h"

#include "printing/TextPrintJobs.h"
#include "printing/PrintJob.h"
#include "printing/PrinterDC.h"
#include "rendering/LoadingAnimation.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/ValueFormatting.h"
#include "utility/DirectoryListing.h"
#include "utility/StreamFile.h"
#include "utility/SystemMessagePosters.h"
#include "utility/UpdateObserver.h"
#include "platform/lq/DataModelData.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace KTN::Print {

namespace {

const std::string kExtension = ".pcl";

std::string Upper(std::string text)
{
    // The unsigned char parameter matters: toupper is undefined for negative char values, which
    // bytes of UTF-8 text can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string AfterLastSlash(const std::string& path)
{
    // Both slash kinds count as separators; a path without any is returned whole.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& name)
{
    // Only the last extension goes: "a.b.pcl" becomes "a.b", and a name without a dot stays as it
    // is.
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

namespace {

std::unique_ptr<DisplayableValue> MakeSelectedValue()
{
    return std::make_unique<DisplayableValue>(std::make_unique<StringTagValue>(255, DataModel::StrEncoding::Utf8),
                                              false, 0);
}

void SetValueText(DisplayableValue& value, const std::string& text)
{
    // A value without a tag is left alone.
    if (TagValue* tag = value.GetValue()) {
        SetTagValueFromText(*tag, text);
    }
}

} // namespace

// The selected value's changes reach the manager on the GUI thread: a name the selection list
// wrote there is loaded.
class PrinterCE::SelectionObserver final : public UpdateObserver {
public:
    // Registers itself with the value's data as a borrowed pointer, so it must be destroyed, and
    // thereby removed, before the value goes. Copying is deleted because a copy would remove an
    // observer that it never added.
    SelectionObserver(PrinterCE& printer, TagValue* value) : m_printer(printer), m_value(value)
    {
        if (m_value != nullptr && m_value->GetData() != nullptr) {
            m_value->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(this));
        }
    }
    ~SelectionObserver() override
    {
        if (m_value != nullptr && m_value->GetData() != nullptr) {
            m_value->GetData()->RemoveObserver(this);
        }
    }
    SelectionObserver(const SelectionObserver&) = delete;
    SelectionObserver& operator=(const SelectionObserver&) = delete;

protected:
    void OnUpdate(DataModel::DataAbs*) override
    {
        if (m_value != nullptr) {
            // This also runs for the manager's own writes to the value; SetText ignores those
            // because the name is then already the selected one.
            m_printer.SetText(m_value->ToString());
        }
    }

private:
    PrinterCE& m_printer;
    TagValue* m_value;
};

// m_self holds a pointer to this object so that a posted call can keep a weak reference and find
// out whether the manager still exists.
PrinterCE::PrinterCE(PrinterHost host)
    : m_host(std::move(host)), m_selectedValue(MakeSelectedValue()),
      m_selectionObserver(std::make_unique<SelectionObserver>(*this, m_selectedValue->GetValue())),
      m_self(std::make_shared<PrinterCE*>(this))
{
}

// With a maker, the host stays in its default state until SetProject builds it from the project.
PrinterCE::PrinterCE(HostMaker makeHost)
    : m_makeHost(std::move(makeHost)), m_selectedValue(MakeSelectedValue()),
      m_selectionObserver(std::make_unique<SelectionObserver>(*this, m_selectedValue->GetValue())),
      m_self(std::make_shared<PrinterCE*>(this))
{
}

void PrinterCE::SetProject(ProjectRoot& root)
{
    if (m_makeHost) {
        m_host = m_makeHost(root);
    }
}

PrinterCE::~PrinterCE()
{
    // The observer goes first, while the value it has to leave still exists. Dropping m_self next
    // makes a finished call that is still queued do nothing.
    m_selectionObserver.reset();
    m_self.reset();
    if (m_job) {
        // Shut-down during a print: the job stops waiting for the GUI thread and is joined.
        m_job->Cancel();
        const bool showsBusy = m_job->ShowsBusy();
        m_job.reset();
        if (showsBusy) {
            Rnd::LoadingAnimation::Release();
        }
    }
}

std::vector<std::string> PrinterCE::ListPrinterFiles(const std::string& folder) const
{
    Utility::DirectoryListing listing;
    std::vector<std::string> names;
    // Both spellings of the extension are asked for, ".pcl" and ".PCL".
    if (listing.Read(folder, {"*" + kExtension, "*" + Upper(kExtension)}, false)) {
        for (const Utility::DirectoryEntry& entry : listing.Entries()) {
            names.push_back(entry.name);
        }
    }
    return names;
}

// With fillList the folder is searched and the configured printer's file, or else the first one
// found, is taken; otherwise the name alone picks the file. The answer is false only when ReadFile
// met a line it could not interpret.
bool PrinterCE::ReadPrinterList(bool fillList, const std::string& name)
{
    const std::string folder = m_host.projectDirectory + "appl/";
    // Listed once for both uses: each listing reads the project's folder again, at start-up.
    const std::vector<std::string> found = fillList ? ListPrinterFiles(folder) : std::vector<std::string>();
    std::string file;
    if (!fillList) {
        file = name + kExtension;
    } else if (!m_host.configuredPrinter.empty()) {
        file = ConfiguredOrFirstFile(found);
    } else {
        if (found.empty()) {
            SystemMessage::PostNoMatchingFile("*" + kExtension, SystemMessage::Action::None);
        }
        file = found.empty() ? name : found.front();
    }
    m_requested = file.size() < kExtension.size() ? file : file.substr(0, file.size() - kExtension.size());

    bool result = true;
    const std::string base = AfterLastSlash(file);
    // The printer that is already selected is not read again: with "LASER" selected, the file
    // "laser.pcl" compares as "LASER.PCL" on both sides. While nothing is selected, the file is
    // read in any case.
    if (Upper(base) != Upper(m_selected + kExtension) || m_selected.empty()) {
        result = ReadFile(folder, base);
    }
    if (fillList) {
        for (const std::string& entry : found) {
            m_list.push_back(WithoutExtension(entry));
        }
    }
    return result;
}

std::string PrinterCE::ConfiguredOrFirstFile(const std::vector<std::string>& found) const
{
    const std::string configured = m_host.configuredPrinter + kExtension;
    const bool present = std::any_of(found.begin(), found.end(),
                                     [&](const std::string& entry) { return Upper(entry) == Upper(configured); });
    // With no files at all the configured name is kept, so that a later print request can name the
    // missing printer in its message.
    if (present || found.empty()) {
        return configured;
    }
    // A name that matches no printer file still leaves the panel a printer: the first file.
    SystemMessage::PostError("Printer < " + m_host.configuredPrinter + " > not found: using < " +
                                 WithoutExtension(Upper(found.front())) + " >",
                             SystemMessage::Action::None);
    return found.front();
}

bool PrinterCE::ReadFile(const std::string& folder, const std::string& fileName)
{
    const std::string upper = Upper(fileName);
    // The printer files are named without regard to case: find the one on disk.
    std::string onDisk;
    // The name as found on disk is needed for opening, since the file system may tell upper from
    // lower case. The first match wins.
    for (const std::string& entry : ListPrinterFiles(folder)) {
        if (Upper(entry) == upper) {
            onDisk = entry;
            break;
        }
    }
    Utility::StreamFile stream;
    // A file that is missing or cannot be opened counts as no error here: the settings and the
    // selected printer stay as they were. Whether a printer is loaded at all is checked when a job
    // starts.
    if (onDisk.empty() || !stream.Open(folder + onDisk, Utility::StreamFile::ModeRead,
                                       Utility::StreamFile::Utf16LE)) {
        return true;
    }
    // Cleared before reading, so that entries the new file does not contain are not left over from
    // the previous printer.
    m_settings.Clear();
    std::string line;
    while (stream.ReadLine(line)) {
        if (!ReadPrinterLine(line, m_settings)) {
            SystemMessage::PostError("Can not interpret data in file " + upper + " !", SystemMessage::Action::None);
            return false;
        }
    }
    m_loaded = true;
    // Set before the value is written: that write can call the observer, and SetText then finds
    // the same upper-case name and does not load the file a second time.
    m_selected = WithoutExtension(upper);
    SetValueText(*m_selectedValue, m_selected);
    PublishSelectedPrinter();
    return true;
}

void PrinterCE::SetSystemValue(uint32_t id, const std::string& text) const
{
    // A project without the value prints all the same; it only does not show it.
    if (!m_host.systemValues) {
        return;
    }
    // One id can stand for several tags, and all of them get the text; null entries are skipped.
    for (TagValue* value : m_host.systemValues(id)) {
        if (value != nullptr) {
            SetTagValueFromText(*value, text);
        }
    }
}

void PrinterCE::PublishSelectedPrinter()
{
    // The dashes stand for no printer, and SetText ignores them when they come back through the
    // observer.
    const std::string name = m_selected.empty() ? "----" : m_selected;
    SetValueText(*m_selectedValue, name);
    SetSystemValue(PrinterNameValue, name);
    // With the name LASER and the port text LPT1 this gives "LASER< LPT1 >".
    m_selectedText = name + "< " + m_settings.Text(PortText) + " >";
    SetSystemValue(PrinterPortValue, m_selectedText);
}

const std::string& PrinterCE::GetPrinterName(uint32_t index) const
{
    // The function returns a reference, so an index out of range needs a string that outlives the
    // call.
    static const std::string empty;
    return index < m_list.size() ? m_list[index] : empty;
}

// The caller owns the result; it is null when the settings cannot be set up on the device.
std::unique_ptr<PrinterDC> PrinterCE::CreatePrinterDC() const
{
    auto dc = std::make_unique<PrinterDC>(m_host.opener);
    if (!dc->Setup(m_settings)) {
        return nullptr;
    }
    return dc;
}

std::string PrinterCE::PrepareDocumentName() const
{
    static const std::string fallback = "VRNW Document";
    // -1 means that no tag is configured for the document's name.
    if (m_host.documentTag == -1) {
        return fallback;
    }
    DisplayableValue value(static_cast<uint32_t>(m_host.documentTag), 0, nullptr, DisplayableValue::NoFormatId, 0);
    // A tag the project does not have names nothing: the document keeps the usual name.
    return value.GetValue() != nullptr ? value.GetText() : fallback;
}

// Starts the printing and returns at once; true means that the job's thread was started, not that
// anything is printed yet. A missing printer is reported before a busy one, and both refusals
// leave the state unchanged. The layout is used for a parameter list alone and is needed only
// during the call.
bool PrinterCE::StartJob(BusyKind kind, bool withHeader, uint16_t reportScreen, const ParamListPrintSpec* layout)
{
    if (!m_loaded) {
        SystemMessage::PostPrinterNotDetected(m_requested, SystemMessage::Action::None);
        return false;
    }
    if (m_busy != Idle) {
        SystemMessage::PostPrinterBusy(SystemMessage::Action::None);
        return false;
    }
    // Set before the job exists, so a further request is refused until PrintFinished sets Idle
    // again.
    m_busy = kind;
    SetSystemValue(PrintingValue, "1");
    // The finished call is posted and may run after the manager is destroyed; the lock then fails
    // and nothing is touched.
    std::weak_ptr<PrinterCE*> self = m_self;
    auto finished = [self] {
        if (const auto alive = self.lock()) {
            (*alive)->PrintFinished();
        }
    };
    m_job.reset();
    // The job works on a copy of the settings: loading another printer meanwhile changes only
    // the next job.
    if (kind == History) {
        m_job = std::make_unique<HistoryPrintJob>(m_host, m_settings, PrepareDocumentName(), finished);
    } else if (kind == ParamList) {
        m_job = std::make_unique<ParamListPrintJob>(m_host, m_settings, PrepareDocumentName(), finished, withHeader,
                                                    layout != nullptr ? *layout : ParamListPrintSpec{});
    } else if (kind == Report) {
        m_job = std::make_unique<PrintReportJob>(m_host, m_settings, PrepareDocumentName(), finished, reportScreen);
    } else {
        m_job = std::make_unique<PrintScreenJob>(m_host, m_settings, PrepareDocumentName(), finished);
    }
    m_job->Start();
    return true;
}

void PrinterCE::PrintScreen()
{
    StartJob(Screen);
}

void PrinterCE::PrintReport(uint16_t reportScreen)
{
    StartJob(Report, true, reportScreen);
}

void PrinterCE::PrintParamList(bool withHeader, uint32_t controlId)
{
    // Printed as the list control of the id on the main screen shows it; without one, nothing.
    const std::optional<ParamListPrintSpec> layout =
        m_host.paramListSpec ? m_host.paramListSpec(controlId) : std::nullopt;
    if (layout) {
        StartJob(ParamList, withHeader, 0, &*layout);
    }
}

void PrinterCE::PrintHistory()
{
    StartJob(History);
}

void PrinterCE::PrintFinished()
{
    bool showsBusy = false;
    if (m_job) {
        // The finished call is posted from the job's own thread, which may still be on its way
        // out. Stop comes before the marker is read and the job deleted, so the thread can no
        // longer change either.
        m_job->Stop();
        showsBusy = m_job->ShowsBusy();
        m_job.reset();
    }
    m_busy = Idle;
    SetSystemValue(PrintingValue, "0");
    // Balances the acquire in the job's ShowBusy; a job that ended before its first page never
    // acquired the animation.
    if (showsBusy) {
        Rnd::LoadingAnimation::Release();
    }
}

void PrinterCE::RunButtonCommand(CGUIObject* button)
{
    // A button of another type gives null, and the list is then opened without an owner.
    auto* object = dynamic_cast<ScreenObjectBaseWithTagRef*>(button);
    OpenPrinterList(object != nullptr ? &object->Common() : nullptr);
}

void PrinterCE::SetText(const std::string& text)
{
    // The name chosen in the printer selection list (written into the selected value): that
    // printer is loaded; the name shown already changes nothing.
    if (!text.empty() && text != "----" && Upper(text) != m_selected) {
        LoadPrinter(text);
    }
}

void PrinterCE::OpenPrinterList(ScreenObjectCommon* owner)
{
    // The dialog gets the selected value itself, so a choice written there comes back through the
    // observer. The list source refers to this manager for its names.
    OpenListDialog(false, kValueListDialog, owner, m_selectedValue.get(), std::make_unique<PrinterListSource>(*this),
                   ListKind::kPrinters, 0);
}

} // namespace KTN::Print
