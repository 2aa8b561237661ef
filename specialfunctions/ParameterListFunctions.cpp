/*
 * Operates the parameter list that a call names by control id: selection, sorting, filter and CSV
 * export. Each call looks the list up through the screen operations and then works on its core or
 * its model, so no list pointer outlives the call. The export is the longest path: it collects the
 * shown columns, gets the file name from the call or from a PLC tag, turns it into a permitted
 * path and lets the model write the file.
 */
#include "specialfunctions/ParameterListFunctions.h"

#include "communication/CommunicationDirectory.h"
#include "platform/os/PathMapping.h"
#include "controls/lists/ParameterList.h"
#include "project/ProjectRoot.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/OperatorFileName.h"
#include "utility/Path.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <filesystem>

namespace SF {

namespace {

ParameterList* FindParameterListOf(ScreenOperations* screens, const Call& call)
{
    return screens != nullptr ? screens->FindParameterList(call.first.Value()) : nullptr;
}

// Trailing separators, dots and blanks go; ".csv" is added unless the name ends with it in any
// case. False when nothing is left.
bool WithCsvExtension(std::string& name)
{
    // "log.CSV. " has its last kept character at position 6, so "log.CSV" remains and gets no
    // second extension. A name such as "../" consists of trimmed characters alone and is refused.
    const std::size_t keep = name.find_last_not_of("\\/. ");
    if (keep == std::string::npos) {
        return false;
    }
    name.erase(keep + 1);
    const std::string lower = KTN::Utility::StringToLower(name);
    // The length test comes first because size() - 4 would wrap round for a shorter name.
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".csv") != 0) {
        name += ".csv";
    }
    return true;
}

} // namespace

std::int32_t ParameterListScroll::operator()(const Call& call) const
{
    ParameterList* list = FindParameterListOf(m_screens, call);
    if (list == nullptr) {
        return 0;
    }
    ListBoxCore& core = list->Core();
    switch (call.id) {
    case 0x0E00: core.SelectPrevious(); break;
    case 0x0E01: core.SelectNext(); break;
    case 0x0E02: core.PageUp(); break;
    case 0x0E03: core.PageDown(); break;
    case 0x0E04: core.SelectFirst(); break;
    case 0x0E05: core.SelectLast(); break;
    // An unknown id leaves here, before the selected value is updated.
    default: return 0;
    }
    list->UpdateSelectedValue(false);
    return 1;
}

std::int32_t ParameterListHelp::operator()(const Call& call) const
{
    // The tags carry no help entry yet, so the selected row has no help to show.
    (void)FindParameterListOf(m_screens, call);
    return 1;
}

std::int32_t ParameterListSort::operator()(const Call& call) const
{
    ParameterList* list = FindParameterListOf(m_screens, call);
    if (list == nullptr) {
        return 1;
    }
    ParameterListModel& model = list->Model();
    switch (call.id) {
    case 0x0E07: model.SortById(*list); break;
    case 0x0E08: model.SortByDescription(*list); break;
    case 0x0E09: model.SortDescending(*list, call.parameter); break;
    default: break;
    }
    return 1;
}

std::int32_t ParameterListToggleFilter::operator()(const Call& call) const
{
    ParameterList* list = FindParameterListOf(m_screens, call);
    if (list == nullptr) {
        SystemMessage::PostError(kInvalidControl, SystemMessage::Action::None);
        return 0;
    }
    ParameterListModel& model = list->Model();
    // The toggle starts from the state the model holds for this control: with the filter on, -1
    // gives 0. A parameter of 5 also gives 0, since 1 alone switches on.
    const bool on = call.parameter == -1 ? !model.IsFilterActive(list->ControlId()) : call.parameter == 1;
    model.ApplyFilter(*list, on ? 1 : 0);
    return 1;
}

bool ParameterListSaveToCsv::IsForbidden(const KTN::Utility::PlacedFile& path) const
{
    // The boot medium is named by its device path. The runtime's own files are refused when the
    // file is opened.
    const std::string plain = path.Shown();
    // Without a project root no path is forbidden here. A path that has no device form is checked
    // as it stands.
    return m_root != nullptr && m_root->IsProtectedPath(Os::LinuxToDevicePath(plain).value_or(plain));
}

std::optional<KTN::Utility::PlacedFile> ParameterListSaveToCsv::ResolvePath(const std::string& name) const
{
    std::string file = name;
    // The extension is settled before the name is placed, so the protection check sees the very
    // path that will be written.
    if (!WithCsvExtension(file)) {
        return std::nullopt;
    }
    std::optional<KTN::Utility::PlacedFile> path = KTN::Utility::PlaceOperatorFileName(m_dataFolder, file);
    // The empty result must be tested first, as IsForbidden needs a placed path.
    if (!path || IsForbidden(*path)) {
        return std::nullopt;
    }
    return path;
}

std::int32_t ParameterListSaveToCsv::operator()(const Call& call) const
{
    ParameterList* list = FindParameterListOf(m_screens, call);
    if (list == nullptr) {
        SystemMessage::PostError(ParameterListToggleFilter::kInvalidControl, SystemMessage::Action::None);
        return 0;
    }
    ParameterCsvOptions options;
    options.withId = list->IsColumnShown(ParameterList::Id);
    options.withDescription = list->IsColumnShown(ParameterList::Description);
    options.withValue = list->IsColumnShown(ParameterList::Value);
    // Checked before the name is fetched, so an export without columns costs no PLC read.
    if (!options.withId && !options.withDescription && !options.withValue) {
        SystemMessage::PostError(kAllHidden, SystemMessage::Action::None);
        return 0;
    }
    std::string name;
    if (call.id == 0x0E0B) {
        TagValue* tag = TagRegistry::Instance().Find(call.second.Value());
        // A missing tag and a tag that is not a string end with the same message as a bad name.
        if (tag == nullptr || !tag->IsString()) {
            SystemMessage::PostFileNotWritable(kInvalidName, SystemMessage::Action::None);
            return 0;
        }
        // The name the PLC holds now, not the one last polled.
        CommunicationDirectory::Instance().ReadTagSync(tag);
        name = tag->ToString();
    } else {
        name = call.second.Text();
    }
    const std::optional<KTN::Utility::PlacedFile> path = ResolvePath(name);
    if (!path) {
        SystemMessage::PostFileNotWritable(kInvalidName, SystemMessage::Action::None);
        return 0;
    }
    // Passed to ExportCsv for the reason of a failure, which then goes into the message beside the
    // file name.
    std::uint32_t failure = 0;
    if (!list->Model().ExportCsv(list->ControlId(), *path, options, &failure)) {
        SystemMessage::PostFileNotWritable(KTN::Utility::FileNameForMessage(*path, failure),
                                           SystemMessage::Action::None);
        return 0;
    }
    return 1;
}

} // namespace SF
