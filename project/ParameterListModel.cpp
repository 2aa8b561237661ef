/*
 * Keeps a row list for each registered control and builds, sorts, filters and exports it. A row
 * refers to one of the shared definitions by index and carries flags for shown and filtered out.
 * RegisterControl comes first, because the other calls look the entry up and have no rows to work
 * on without it. A build runs in a fixed order: sort the matching definitions, apply the stored
 * filter text, work out visibility, tell the view. Sort flags and filter text live in the entry
 * and outlast a rebuild; indicators are values, made on demand, that show the sort and filter
 * state.
 */
#include "project/ParameterListModel.h"

#include "tags/RunnerTextsAbs.h"
#include "tags/StandAloneValues.h"
#include "tags/TagValue.h"
#include "utility/AtomicFile.h"
#include "utility/Exceptions.h"
#include "utility/StringUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>

bool ParameterCondition::IsMet() const
{
    // A condition without a tag is never met. Any nonzero triggerState counts as true; with 0 the
    // condition is met while the tag reads false.
    return tag != nullptr && tag->AsBool() == (triggerState != 0);
}

namespace {

bool UsesData(const std::vector<ParameterCondition>& conditions, const DataModel::DataAbs* data)
{
    // The data objects are compared by address, and a condition without a tag matches nothing.
    return std::any_of(conditions.begin(), conditions.end(), [data](const ParameterCondition& condition) {
        return condition.tag != nullptr && condition.tag->GetData() == data;
    });
}

bool IsPlainNumber(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // strtod has to use up the whole text. It skips leading white space by itself, hence the extra
    // test of the first character: "-5" passes, " 5" and "5 bar" do not.
    return end == text.c_str() + text.size() && !std::isspace(static_cast<unsigned char>(text.front()));
}

// Indexed by the value of ParameterIndicator, so the order here must match that enum. Filter has
// no sort bit and has to be dealt with before indexing.
constexpr uint8_t kIndicatorBits[3] = {ParameterListEntry::kSortById, ParameterListEntry::kSortByDescription,
                                       ParameterListEntry::kDescending};

} // namespace

bool ParameterDefinition::IsVisible() const
{
    // One met condition is enough to hide the parameter; without conditions it is visible.
    return std::none_of(hideConditions.begin(), hideConditions.end(),
                        [](const ParameterCondition& condition) { return condition.IsMet(); });
}

bool ParameterDefinition::IsLocked() const
{
    return std::any_of(lockConditions.begin(), lockConditions.end(),
                       [](const ParameterCondition& condition) { return condition.IsMet(); });
}

std::string ParameterDefinition::ValueText(bool withUnit) const
{
    if (value == nullptr) {
        return {};
    }
    std::string text = value->GetText();
    // An empty value text gets no unit, so a unit does not stand alone. "12.5" with the unit "bar"
    // gives "12.5 bar".
    if (withUnit && !text.empty()) {
        const std::string unit = value->GetFormatText();
        if (!unit.empty()) {
            text += " " + unit;
        }
    }
    return text;
}

std::string ParameterDefinition::Description() const
{
    if (descriptionTextId == NoDescription) {
        return {};
    }
    // Fetched at each call and not kept here, so a sort or filter works with the texts in force
    // when it runs.
    return RunnerTextsSlot::Get().GetText(static_cast<int32_t>(descriptionTextId));
}

bool ParameterDefinition::UsesValueData(const DataModel::DataAbs* data) const
{
    // A parameter without a value, or whose GetValue is null, matches nothing, not even null data.
    return value != nullptr && value->GetValue() != nullptr && value->GetValue()->GetData() == data;
}

bool ParameterDefinition::UsesLockData(const DataModel::DataAbs* data) const
{
    return UsesData(lockConditions, data);
}

bool ParameterDefinition::UsesHideData(const DataModel::DataAbs* data) const
{
    return UsesData(hideConditions, data);
}

void ParameterListModel::RegisterControl(uint32_t controlId)
{
    // try_emplace leaves an existing entry alone, so registering a control again keeps its rows,
    // sort flags and filter. The entry must exist before the pending bindings run, because
    // GetIndicator gives null without one.
    m_entries.try_emplace(controlId);
    ResolvePending(controlId);
}

ParameterListEntry* ParameterListModel::FindEntry(uint32_t controlId)
{
    const auto it = m_entries.find(controlId);
    return it != m_entries.end() ? &it->second : nullptr;
}

const ParameterListEntry* ParameterListModel::FindEntry(uint32_t controlId) const
{
    const auto it = m_entries.find(controlId);
    return it != m_entries.end() ? &it->second : nullptr;
}

void ParameterListModel::AcquireEntry(uint32_t controlId)
{
    if (ParameterListEntry* entry = FindEntry(controlId)) {
        ++entry->users;
    }
}

int ParameterListModel::ReleaseEntry(uint32_t controlId)
{
    ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr) {
        return 0;
    }
    // This just counts down and reports what is left. The rows go when ClearRows is called, which
    // without force acts at a count of 0 or less.
    --entry->users;
    return entry->users;
}

void ParameterListModel::ClearRows(uint32_t controlId, bool force)
{
    ParameterListEntry* entry = FindEntry(controlId);
    if (entry != nullptr && (force || entry->users <= 0)) {
        // Sort flags, filter text and indicators stay, so the next build brings back the same
        // order and filter.
        entry->rows.clear();
        entry->visibleCount = 0;
    }
}

void ParameterListModel::SetSortFlags(uint32_t controlId, uint8_t flags)
{
    ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr) {
        return;
    }
    // Stores the flags and brings existing indicators in line, but does not reorder rows already
    // built; that takes a forced build.
    entry->sortFlags = flags;
    for (const ParameterIndicator which :
         {ParameterIndicator::SortById, ParameterIndicator::SortByDescription, ParameterIndicator::Descending}) {
        SetIndicator(*entry, which, (flags & kIndicatorBits[static_cast<std::size_t>(which)]) != 0 ? 1 : 0);
    }
}

const ParameterDefinition* ParameterListModel::RowDefinition(const ParameterRow& row) const
{
    return GetDefinition(row.definition);
}

std::vector<ParameterRow> ParameterListModel::SortedRows(const std::vector<uint16_t>& keys, uint8_t flags) const
{
    // The rows in insertion order (definitions in file order, each once per listing key).
    std::vector<ParameterRow> rows;
    // A row keeps its definition as a 16-bit index, so the loop ends after index 65535.
    for (std::size_t h = 0; h < m_definitions.size() && h <= 0xFFFF; ++h) {
        // A key that the view lists twice gives each of its parameters two rows.
        const auto listed = std::count(keys.begin(), keys.end(), m_definitions[h].parameterKey);
        for (std::ptrdiff_t n = 0; n < listed; ++n) {
            rows.push_back(ParameterRow{static_cast<uint16_t>(h), 1, 0});
        }
    }
    const bool descending = (flags & ParameterListEntry::kDescending) != 0;
    // The id bit wins when both sort bits are set.
    if ((flags & ParameterListEntry::kSortById) != 0) {
        // Each new row goes in front of the equal ids ascending and behind them descending: a
        // stable sort of the reversed insertion order, or of the order itself.
        if (!descending) {
            // Take A with id 2, B with id 1 and C with id 2. Ascending, the reversed order C, B, A
            // sorts to B, C, A; descending, the untouched order A, B, C sorts to A, C, B.
            std::reverse(rows.begin(), rows.end());
        }
        std::stable_sort(rows.begin(), rows.end(), [this, descending](const ParameterRow& a, const ParameterRow& b) {
            const uint32_t x = m_definitions[a.definition].parameterId;
            const uint32_t y = m_definitions[b.definition].parameterId;
            return descending ? x > y : x < y;
        });
    } else if ((flags & ParameterListEntry::kSortByDescription) != 0) {
        // Equal texts keep their insertion order either way; each text is fetched once.
        std::vector<std::pair<std::string, ParameterRow>> texts;
        texts.reserve(rows.size());
        for (const ParameterRow& row : rows) {
            texts.emplace_back(m_definitions[row.definition].Description(), row);
        }
        // std::string compares by byte values, so case counts: in ASCII "Z" comes before "a". No
        // language rules are applied.
        std::stable_sort(texts.begin(), texts.end(), [descending](const auto& a, const auto& b) {
            return descending ? a.first > b.first : a.first < b.first;
        });
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i] = texts[i].second;
        }
    }
    // Without a sort bit the rows keep the definitions' order.
    return rows;
}

// Makes the rows of the view's control. It returns false just for a control that is not
// registered; a control whose keys match no definition gets an empty list and true.
bool ParameterListModel::BuildForControl(ParameterListViewAbs& view, bool force)
{
    const uint32_t id = view.ControlId();
    ParameterListEntry* entry = FindEntry(id);
    if (entry == nullptr) {
        return false;
    }
    if (force) {
        ClearRows(id, true);
    } else if (!entry->rows.empty()) {
        // Existing rows are reused as they stand, and the view is not told.
        return true;
    }
    entry->rows = SortedRows(view.ParameterKeys(), entry->sortFlags);
    // New rows carry no filter result, so the stored text has to be applied again before the
    // visible rows are counted.
    if (!entry->filterText.empty()) {
        FilterRows(id, entry->filterText);
    }
    RefreshVisibility(id);
    // -1 is also what ShowFiltered passes when it keeps no selected position.
    view.RowsChanged(-1);
    return true;
}

// Joins the two reasons for hiding a row: the filter and the hide conditions. FilterRows sets the
// filter flag alone, so this must run after it. The shown flags and the count are a snapshot; a
// hide tag that changes later has no effect on them until the next call.
void ParameterListModel::RefreshVisibility(uint32_t controlId)
{
    ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr) {
        return;
    }
    uint16_t visible = 0;
    for (ParameterRow& row : entry->rows) {
        const ParameterDefinition* definition = RowDefinition(row);
        if (definition == nullptr) {
            continue;
        }
        row.shown = row.filteredOut == 0 && definition->IsVisible() ? 1 : 0;
        visible = static_cast<uint16_t>(visible + row.shown);
    }
    entry->visibleCount = visible;
}

uint16_t ParameterListModel::GetRowCount(uint32_t controlId) const
{
    const ParameterListEntry* entry = FindEntry(controlId);
    // Capped at 65535, since a plain cast would wrap 65536 to 0.
    return entry != nullptr ? static_cast<uint16_t>(std::min<std::size_t>(entry->rows.size(), 0xFFFF)) : 0;
}

uint16_t ParameterListModel::GetVisibleCount(uint32_t controlId) const
{
    const ParameterListEntry* entry = FindEntry(controlId);
    return entry != nullptr ? entry->visibleCount : 0;
}

const ParameterDefinition* ParameterListModel::GetRowDefinition(uint32_t controlId, std::size_t row) const
{
    const ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr || row >= entry->rows.size()) {
        return nullptr;
    }
    return RowDefinition(entry->rows[row]);
}

// From row 0 this finds the row at the given visible position. From a later row it ignores the
// position's size and finds the first visible row at or after that row.
int ParameterListModel::FindVisibleRow(uint32_t controlId, int from, int position) const
{
    const ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr || from < 0 || position < 0) {
        return -1;
    }
    // With shown flags 1, 0, 1, 1, from 0 and position 1 give row 2. For from 1 and position 5 the
    // count starts at 5, so the first visible row, again row 2, matches at once.
    int seen = from == 0 ? 0 : position;
    for (std::size_t i = static_cast<std::size_t>(from); i < entry->rows.size(); ++i) {
        const ParameterRow& row = entry->rows[i];
        if (row.shown == 0 || RowDefinition(row) == nullptr) {
            continue;
        }
        if (seen == position) {
            return static_cast<int>(i);
        }
        ++seen;
    }
    return -1;
}

// The reverse lookup: the position among visible rows of a definition index. A definition listed
// twice gives its first position; a hidden or absent one gives -1.
int ParameterListModel::VisiblePositionOf(uint32_t controlId, int definition) const
{
    const ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr || definition < 0) {
        return -1;
    }
    int position = 0;
    for (const ParameterRow& row : entry->rows) {
        if (row.shown == 0 || RowDefinition(row) == nullptr) {
            continue;
        }
        if (row.definition == definition) {
            return position;
        }
        ++position;
    }
    return -1;
}

bool ParameterListModel::RowsUseHideData(uint32_t controlId, const DataModel::DataAbs* data) const
{
    const ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr) {
        return false;
    }
    for (const ParameterRow& row : entry->rows) {
        const ParameterDefinition* definition = RowDefinition(row);
        if (definition == nullptr) {
            return false;
        }
        if (definition->UsesHideData(data)) {
            return true;
        }
    }
    return false;
}

void ParameterListModel::SetIndicator(ParameterListEntry& entry, ParameterIndicator which, uint8_t value)
{
    // An indicator that was not asked for yet does not exist and is skipped. GetIndicator later
    // makes the sort indicators from the current flags, so they miss nothing.
    if (TagValue* indicator = entry.indicators[static_cast<std::size_t>(which)].get()) {
        if (which == ParameterIndicator::Filter) {
            indicator->SetFromBool(value != 0);
        } else {
            indicator->SetFromUInt8(value);
        }
    }
}

void ParameterListModel::SortById(ParameterListViewAbs& view)
{
    ParameterListEntry* entry = FindEntry(view.ControlId());
    if (entry == nullptr) {
        return;
    }
    // The id and description bits exclude each other here, while the descending bit keeps its
    // state.
    entry->sortFlags = static_cast<uint8_t>((entry->sortFlags & ~ParameterListEntry::kSortByDescription) |
                                            ParameterListEntry::kSortById);
    SetIndicator(*entry, ParameterIndicator::SortByDescription, 0);
    SetIndicator(*entry, ParameterIndicator::SortById, 1);
    BuildForControl(view, true);
}

void ParameterListModel::SortByDescription(ParameterListViewAbs& view)
{
    ParameterListEntry* entry = FindEntry(view.ControlId());
    if (entry == nullptr) {
        return;
    }
    // The mirror image of SortById: the id bit goes off, the direction stays.
    entry->sortFlags = static_cast<uint8_t>((entry->sortFlags & ~ParameterListEntry::kSortById) |
                                            ParameterListEntry::kSortByDescription);
    SetIndicator(*entry, ParameterIndicator::SortByDescription, 1);
    SetIndicator(*entry, ParameterIndicator::SortById, 0);
    BuildForControl(view, true);
}

void ParameterListModel::SortDescending(ParameterListViewAbs& view, int mode)
{
    ParameterListEntry* entry = FindEntry(view.ControlId());
    if (entry == nullptr) {
        return;
    }
    const bool was = (entry->sortFlags & ParameterListEntry::kDescending) != 0;
    // Mode -1 flips the direction, 0 means ascending and other values mean descending.
    const bool now = mode == -1 ? !was : mode != 0;
    // Without a change nothing is rebuilt, so the view is not told to drop its selection.
    if (now == was) {
        return;
    }
    entry->sortFlags = static_cast<uint8_t>(now ? entry->sortFlags | ParameterListEntry::kDescending
                                                : entry->sortFlags & ~ParameterListEntry::kDescending);
    SetIndicator(*entry, ParameterIndicator::Descending, now ? 1 : 0);
    BuildForControl(view, true);
}

bool ParameterListModel::IsFilterActive(uint32_t controlId) const
{
    const ParameterListEntry* entry = FindEntry(controlId);
    const TagValue* indicator =
        entry != nullptr ? entry->indicators[static_cast<std::size_t>(ParameterIndicator::Filter)].get() : nullptr;
    // The indicator itself holds the state, so a filter whose indicator was not made yet counts as
    // off.
    return indicator != nullptr && indicator->AsBool();
}

bool ParameterListModel::ApplyFilter(ParameterListViewAbs& view, int mode)
{
    const uint32_t id = view.ControlId();
    const bool previous = IsFilterActive(id);
    // Mode 1 switches the filter on, 2 keeps the present state and, if it is on, reads the search
    // text again; other values switch it off.
    const bool on = mode == 2 ? previous : mode == 1;
    if (!on && !previous) {
        return true;
    }
    // The text stays empty when the filter goes off or the view has no search tag, and FilterRows
    // takes an empty text as the order to let rows through again.
    std::string text;
    if (on && view.SearchTextTag() != nullptr) {
        text = view.SearchTextTag()->ToString();
    }
    if (TagValue* state = view.FilterStateTag()) {
        state->SetFromBool(on);
    }
    const int position = view.SelectedPosition();
    FilterRows(id, text);
    // The filter state lives in the indicator, so it is made when the filter is first used.
    GetIndicator(id, ParameterIndicator::Filter);
    if (ParameterListEntry* entry = FindEntry(id)) {
        SetIndicator(*entry, ParameterIndicator::Filter, on ? 1 : 0);
    }
    // FilterRows leaves the shown flags as they were; ShowFiltered works them out and tells the
    // view.
    ShowFiltered(view, position);
    return on;
}

int ParameterListModel::FilterRows(uint32_t controlId, const std::string& text)
{
    ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr) {
        return 0;
    }
    // Kept in the entry so that BuildForControl can filter new rows the same way.
    entry->filterText = text;
    // Counts rows rejected by the text; rows hidden by their conditions alone are not included.
    int hidden = 0;
    for (ParameterRow& row : entry->rows) {
        const ParameterDefinition* definition = RowDefinition(row);
        if (definition == nullptr) {
            continue;
        }
        if (text.empty()) {
            row.filteredOut = 0;
            continue;
        }
        const std::string description = definition->Description();
        // Upper and lower case are alike here. A parameter without a description cannot match, so
        // any non-empty text filters it out.
        const bool match = !description.empty() && KTN::Utility::ContainsIgnoreCase(description, text);
        row.filteredOut = match ? 0 : 1;
        hidden += match ? 0 : 1;
    }
    return hidden;
}

void ParameterListModel::ShowFiltered(ParameterListViewAbs& view, int previous)
{
    RefreshVisibility(view.ControlId());
    // The row that was selected stays selected when it is still shown.
    const ParameterListEntry* entry = FindEntry(view.ControlId());
    int keep = -1;
    if (entry != nullptr && previous >= 0) {
        int position = 0;
        for (const ParameterRow& row : entry->rows) {
            if (row.shown == 0) {
                continue;
            }
            if (position == previous) {
                keep = position;
                break;
            }
            ++position;
        }
    }
    view.RowsChanged(keep);
}

TagValue* ParameterListModel::GetIndicator(uint32_t controlId, ParameterIndicator which)
{
    ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr) {
        return nullptr;
    }
    auto& slot = entry->indicators[static_cast<std::size_t>(which)];
    // Made on the first request and then kept in the entry, so later callers get the same object.
    // A sort indicator starts from the present flags: with the descending bit set, its indicator
    // begins at 1.
    if (slot == nullptr) {
        if (which == ParameterIndicator::Filter) {
            slot = MakeNumericValueBool(false);
        } else {
            const uint8_t bit = kIndicatorBits[static_cast<std::size_t>(which)];
            slot = MakeNumericValueU8((entry->sortFlags & bit) != 0 ? 1 : 0);
        }
    }
    return slot.get();
}

// Lets a caller bind to an indicator before the list's control exists. For a registered control
// the binding runs during this call; otherwise it waits under a ticket until RegisterControl
// resolves it or ForgetPending removes it.
ParameterListModel::PendingTicket ParameterListModel::BindIndicator(uint32_t controlId, ParameterIndicator which,
                                                                    IndicatorBinding binding)
{
    if (TagValue* indicator = GetIndicator(controlId, which)) {
        binding(*indicator);
        return kBoundAtOnce;
    }
    const PendingTicket ticket = m_nextTicket++;
    m_pending.emplace(ticket, PendingBinding{controlId, which, std::move(binding)});
    return ticket;
}

void ParameterListModel::ForgetPending(PendingTicket ticket)
{
    m_pending.erase(ticket);
}

// Runs the waiting bindings of one control, indicator by indicator in the order listed, and leaves
// those of other controls in place.
void ParameterListModel::ResolvePending(uint32_t controlId)
{
    for (const ParameterIndicator which : {ParameterIndicator::SortById, ParameterIndicator::SortByDescription,
                                           ParameterIndicator::Descending, ParameterIndicator::Filter}) {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->second.controlId != controlId || it->second.which != which) {
                ++it;
                continue;
            }
            // Taken out first: the binding may make the button forget its ticket.
            IndicatorBinding binding = std::move(it->second.binding);
            // erase returns the next element, so the loop does not advance on this path.
            it = m_pending.erase(it);
            if (TagValue* indicator = GetIndicator(controlId, which)) {
                binding(*indicator);
            }
        }
    }
}

// Returns the text unchanged when it needs no care. Otherwise it goes in quotes with inner quotes
// doubled, so a"b becomes "a""b".
std::string CsvField(const std::string& text, char separator)
{
    // A spreadsheet may take a text with such a first character for a formula. It gets an
    // apostrophe in front, so =A1 becomes "'=A1", while a plain number such as -5 stays a number.
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos &&
                         !IsPlainNumber(text);
    // These characters would end the field or the line early if the text stood without quotes.
    const bool special = text.find_first_of(std::string{separator, '"', '\n', '\r'}) != std::string::npos;
    if (!formula && !special) {
        return text;
    }
    std::string field = "\"";
    if (formula) {
        field += '\'';
    }
    for (const char c : text) {
        field += c;
        if (c == '"') {
            field += '"';
        }
    }
    field += '"';
    return field;
}

std::string ParameterListModel::CsvText(uint32_t controlId, const ParameterCsvOptions& options) const
{
    std::string out;
    // Puts separators between fields only and ends each line, the last one too, with a line feed.
    // It adds the fields as they come, so callers must have quoted them.
    const auto line = [&out, &options](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                out += options.separator;
            }
            out += fields[i];
        }
        out += '\n';
    };
    if (options.withHeader) {
        std::vector<std::string> header;
        if (options.withId) {
            header.emplace_back("ID");
        }
        if (options.withDescription) {
            header.emplace_back("Description");
        }
        if (options.withValue) {
            header.emplace_back("Value");
        }
        line(header);
    }
    const ParameterListEntry* entry = FindEntry(controlId);
    if (entry == nullptr) {
        // A control that is not registered gives the header line alone, or an empty text when no
        // header is wanted.
        return out;
    }
    std::vector<std::string> fields;
    for (const ParameterRow& row : entry->rows) {
        const ParameterDefinition* definition = RowDefinition(row);
        // The hide conditions are asked again here instead of using the shown flag, so the export
        // follows the tags as they are now. The filter result is the one stored in the row.
        if (definition == nullptr || (!options.includeHidden && (row.filteredOut != 0 || !definition->IsVisible()))) {
            continue;
        }
        // The vector is reused from row to row and must be emptied, or each line would repeat the
        // fields before it.
        fields.clear();
        if (options.withId) {
            fields.push_back(std::to_string(definition->parameterId));
        }
        if (options.withDescription) {
            fields.push_back(CsvField(KTN::Utility::RemoveControlCharacters(definition->Description()),
                                      options.separator));
        }
        if (options.withValue) {
            // The value's display text alone, also from a list that shows units beside it: the
            // file holds numbers a reader can take as they are.
            fields.push_back(CsvField(KTN::Utility::RemoveControlCharacters(definition->ValueText(false)),
                                      options.separator));
        }
        line(fields);
    }
    return out;
}

bool ParameterListModel::ExportCsv(uint32_t controlId, const KTN::Utility::FileDestination& path,
                                   const ParameterCsvOptions& options, uint32_t* failure) const
{
    uint32_t code = 0;
    try {
        // The text is built inside the try block, so an exception while making it also ends in
        // false and not in the caller.
        KTN::Utility::WriteDeviceFileAtomically(path, CsvText(controlId, options));
        return true;
    } catch (const KTN::Utility::SystemError& error) {
        // Just a SystemError brings an error code; for other exceptions the reported code stays 0.
        code = error.errorCode;
    } catch (const std::exception&) {
    }
    // The pointer may be null. It is written on failure alone, so after a success the caller's
    // variable still has its old value.
    if (failure != nullptr) {
        *failure = code;
    }
    return false;
}
