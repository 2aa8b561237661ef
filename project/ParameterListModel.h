#pragma once
// The parameter lists' model as the project file defines it: one definition per parameter (the
// value with its number format, display format and keyboard, the parameter's id, key,
// description and picture, and the tags that hide or lock it). The project root owns it for the
// whole run; the parameter-list controls build their rows from these definitions and the
// parameter-list functions sort, filter and export through them.
//
// Per control id the model keeps an entry that outlives one screen: the rows in display order,
// the sort flags of the control's record, how many live controls use it and four indicator
// values that buttons show. The rows carry their own filtered-out flag, so a filter on one list
// never hides the rows of another list. GUI thread only.

#include "utility/OperatorFileName.h"
#include "tags/DisplayableValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TagValue;
namespace DataModel {
class DataAbs;
}

// Met while the tag's value, taken as a truth value, equals the trigger state.
struct ParameterCondition {
    TagValue* tag = nullptr;
    uint8_t triggerState = 0;

    bool IsMet() const;
};

struct ParameterDefinition {
    static constexpr uint32_t NoDescription = 0xFFFF;
    static constexpr std::size_t MaxConditions = 4;

    uint16_t keyboardNumber = 0;
    uint8_t numberFormatKind = 0;
    uint32_t valueTagId = 0;
    uint16_t formatIndex = 0;
    uint32_t parameterId = 0;
    uint32_t descriptionTextId = NoDescription;
    uint16_t parameterKey = 0;
    uint16_t pictureNumber = 0;
    // Options 3 and 4 of the parameter's keyboard: how the value is typed in.
    uint8_t keyboardOption3 = 0;
    uint8_t keyboardOption4 = 0;
    // Conditions in record order; one whose tag the project does not have is left out.
    std::vector<ParameterCondition> lockConditions;
    std::vector<ParameterCondition> hideConditions;
    // Without a tag of its id the value has no value to show.
    std::unique_ptr<DisplayableValue> value;

    // No hide condition met (a row also needs its own filter to let it through).
    bool IsVisible() const;
    bool IsLocked() const;
    // The description in the current language; empty without one.
    std::string Description() const;
    // The value's text, with a blank and its unit when asked and it has one. The value's own
    // label layout stays as it is: the keyboard that edits it sees the plain number.
    std::string ValueText(bool withUnit) const;
    bool UsesValueData(const DataModel::DataAbs* data) const;
    bool UsesLockData(const DataModel::DataAbs* data) const;
    bool UsesHideData(const DataModel::DataAbs* data) const;
};

struct ParameterRow {
    uint16_t definition = 0;
    uint8_t shown = 1;
    // Set by this list's filter when the description does not hold the filter text.
    uint8_t filteredOut = 0;
};

enum class ParameterIndicator : uint8_t { SortById = 0, SortByDescription = 1, Descending = 2, Filter = 3 };

struct ParameterListEntry {
    static constexpr uint8_t kSortById = 0x20;
    static constexpr uint8_t kSortByDescription = 0x40;
    static constexpr uint8_t kDescending = 0x80;

    uint16_t visibleCount = 0;
    int16_t users = 0;
    std::vector<ParameterRow> rows;
    uint8_t sortFlags = 0;
    // The text of the last filter; rows built anew are filtered by it again, so a sort or a
    // return to the screen keeps what the filter indicator says.
    std::string filterText;
    std::array<std::unique_ptr<TagValue>, 4> indicators;
    // The definition of the row a control had selected when it went; a control that restores its
    // selection selects that parameter again, wherever rows built anew (another language's
    // descriptions sort differently) have put it. -1: none.
    int selectedDefinition = -1;
};

// What the model asks of a parameter-list control: its id and keys, its search and filter-state
// tags, and to show the rows anew after they changed.
class ParameterListViewAbs {
public:
    virtual ~ParameterListViewAbs() = default;
    virtual uint32_t ControlId() const = 0;
    // The keys of the parameters the control lists, in record order.
    virtual const std::vector<uint16_t>& ParameterKeys() const = 0;
    // Null when the control has none.
    virtual TagValue* SearchTextTag() const = 0;
    virtual TagValue* FilterStateTag() const = 0;
    // The rows were built or filtered anew: select the visible row `position` (-1: the first),
    // refresh its value and repaint.
    virtual void RowsChanged(int position) = 0;
    // The selected position among the visible rows; -1 when none.
    virtual int SelectedPosition() const = 0;
};

// The columns and rows a CSV export writes.
struct ParameterCsvOptions {
    char separator = ';';
    bool withId = true;
    bool withDescription = true;
    bool withValue = true;
    bool withHeader = true;
    bool includeHidden = false;
};

class ParameterListModel {
public:
    using IndicatorBinding = std::function<void(TagValue& indicator)>;
    using PendingTicket = uint64_t;
    static constexpr PendingTicket kBoundAtOnce = 0;

    // The definitions in file order; a row names its definition by this index.
    std::vector<ParameterDefinition>& GetDefinitions() { return m_definitions; }
    const std::vector<ParameterDefinition>& GetDefinitions() const { return m_definitions; }
    // Null for an index beyond the definitions.
    const ParameterDefinition* GetDefinition(std::size_t index) const
    {
        return index < m_definitions.size() ? &m_definitions[index] : nullptr;
    }

    // --- entries ---
    // Makes the entry of the id when there is none and binds the buttons waiting for it.
    void RegisterControl(uint32_t controlId);
    ParameterListEntry* FindEntry(uint32_t controlId);
    const ParameterListEntry* FindEntry(uint32_t controlId) const;
    void AcquireEntry(uint32_t controlId);
    // The users left.
    int ReleaseEntry(uint32_t controlId);
    void ClearRows(uint32_t controlId, bool force);
    // The indicators made so far follow the new flags.
    void SetSortFlags(uint32_t controlId, uint8_t flags);
    // False without entry; without force, rows already built stay.
    bool BuildForControl(ParameterListViewAbs& view, bool force);
    void RefreshVisibility(uint32_t controlId);
    uint16_t GetRowCount(uint32_t controlId) const;
    uint16_t GetVisibleCount(uint32_t controlId) const;
    const ParameterDefinition* GetRowDefinition(uint32_t controlId, std::size_t row) const;
    // The row of the visible position counted from row `from` (-1 when none).
    int FindVisibleRow(uint32_t controlId, int from, int position) const;
    // The visible position of the first shown row of the definition (-1 when none).
    int VisiblePositionOf(uint32_t controlId, int definition) const;
    bool RowsUseHideData(uint32_t controlId, const DataModel::DataAbs* data) const;

    // --- sorting and filtering ---
    void SortById(ParameterListViewAbs& view);
    void SortByDescription(ParameterListViewAbs& view);
    // -1 toggles, 0 ascending, else descending.
    void SortDescending(ParameterListViewAbs& view, int mode);
    // 0 off, 1 on, 2 as it is (a new search text); answers whether the filter is on.
    bool ApplyFilter(ParameterListViewAbs& view, int mode);
    bool IsFilterActive(uint32_t controlId) const;
    // The rows the text hides.
    int FilterRows(uint32_t controlId, const std::string& text);

    // --- indicators ---
    // Null without entry; made on first request.
    TagValue* GetIndicator(uint32_t controlId, ParameterIndicator which);
    // Binds at once when the list's entry exists (kBoundAtOnce), else remembers the binding until
    // the list registers; a button that goes before that forgets its ticket.
    PendingTicket BindIndicator(uint32_t controlId, ParameterIndicator which, IndicatorBinding binding);
    void ForgetPending(PendingTicket ticket);
    std::size_t PendingCount() const { return m_pending.size(); }

    // --- output ---
    // The rows as separated text, written aside and renamed into place; false when it could not
    // be written (the old file then stays), with the system's error code in `failure` when given
    // (0 when the failure had none), so that the message can say what refused the file.
    bool ExportCsv(uint32_t controlId, const KTN::Utility::FileDestination& path, const ParameterCsvOptions& options,
                   uint32_t* failure = nullptr) const;
    // The bytes ExportCsv writes.
    std::string CsvText(uint32_t controlId, const ParameterCsvOptions& options) const;

private:
    struct PendingBinding {
        uint32_t controlId = 0;
        ParameterIndicator which = ParameterIndicator::SortById;
        IndicatorBinding binding;
    };

    const ParameterDefinition* RowDefinition(const ParameterRow& row) const;
    std::vector<ParameterRow> SortedRows(const std::vector<uint16_t>& keys, uint8_t flags) const;
    void SetIndicator(ParameterListEntry& entry, ParameterIndicator which, uint8_t value);
    void ResolvePending(uint32_t controlId);
    void ShowFiltered(ParameterListViewAbs& view, int previous);

    std::vector<ParameterDefinition> m_definitions;
    std::map<uint32_t, ParameterListEntry> m_entries;
    std::map<PendingTicket, PendingBinding> m_pending;
    PendingTicket m_nextTicket = 1;
};

// One CSV field: quoted as RFC 4180 says when it holds the separator, a quote or a line break;
// a text that a spreadsheet would take for a formula gets a leading apostrophe inside quotes.
std::string CsvField(const std::string& text, char separator);
