/*
 * Keeps one recipe's entry list in memory and moves rows between the table file, the table's
 * columns and the PLC tags. The constructor fills the list from the file; later operations load
 * the text, read one row into m_table, change it there and write it back, so m_table holds only
 * the row handled last. Names and protection flags live in both the list and the table, and a save
 * copies them from the list into the columns before the row is written. SetEntryName leaves the
 * old name in m_rememberedName, which ValidateEntryName puts back when a save refuses the new one.
 * Operations answer false on failure, many after recording an error at the manager.
 */
#include "recipes/RecipeText.h"
#include "recipes/Recipe.h"

#include "recipes/RecipeDefinition.h"
#include "recipes/RecipeManager.h"
#include "platform/kit/CGUI.h"
#include "platform/kit/CGUIEventHandler.h"
#include "rendering/LoadingAnimation.h"
#include "shell/ConfigAbs.h"
#include "utility/Logging.h"
#include "utility/SystemMessagePosters.h"
#include "utility/Utf8Text.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace Recipes {

namespace {

// GetEntryName returns a reference, so its out-of-range answer has to be a string that outlives
// the call.
const std::string kEmpty;



// The loading animation while a transfer runs, when "General.ShowProgressAnimationAtRecipe" asks;
// the button that started the transfer is released afterwards (its release may have come while
// the GUI thread was busy with the transfer).
class AnimationGuard {
public:
    explicit AnimationGuard(bool show) : m_show(show)
    {
        if (m_show) {
            if (CGUI* kit = CGUI::GetInstance()) {
                kit->SetPressReleaseFlag(true);
            }
            Rnd::LoadingAnimation::Acquire();
        }
    }
    // Runs on every return path of a transfer, so an early return on an error also ends the
    // animation. The pressed object is cleared while the press-release flag is still set; the flag
    // falls last.
    ~AnimationGuard()
    {
        if (m_show) {
            Rnd::LoadingAnimation::Release();
            CGUIEventHandler::GetInstance().ClearPressedObject();
            if (CGUI* kit = CGUI::GetInstance()) {
                kit->SetPressReleaseFlag(false);
            }
        }
    }
    // A copy would release the animation a second time for one Acquire.
    AnimationGuard(const AnimationGuard&) = delete;
    AnimationGuard& operator=(const AnimationGuard&) = delete;

private:
    bool m_show;
};

// The PLC part of a transfer. With the busy indication shown it runs on a thread of its own, so
// that the GUI thread keeps the indication moving while it waits; it touches only the recipe's
// tags and its table's value copies, which nothing on the GUI thread uses meanwhile.
bool TransferShowingBusy(const std::function<bool()>& transfer)
{
    return Rnd::LoadingAnimation::RunWhileShown(transfer);
}

// The transfers write a start line before their first step that can fail and the stop line only on
// success, so a start without its stop in the test log marks a failed transfer.
void Probe(const char* what, const std::string& name)
{
    if (IsLogLineEnabled(lq::Logger::Log::Test, "RecipeData")) {
        LogLine(lq::Logger::Log::Test, "RecipeData") << what << name << "\n";
    }
}

} // namespace

// Can end early in two states. Without a definition, or with places that are refused, m_definition
// stays null; with an unreadable reference file or an unreadable or empty table, the definition
// stays but the entry list is empty. IsLoaded is false in both.
Recipe::Recipe(RecipeManager& manager, std::uint16_t index)
    : m_manager(manager), m_definition(manager.GetDefinition(index)), m_index(index)
{
    // The configuration is a function that may be unset or may return null; in either case the
    // animation stays off.
    if (const auto& config = manager.Environment().configuration; config && config() != nullptr) {
        m_showAnimation = config()->GetShowProgressAnimationAtRecipe() != 0;
    }
    if (m_definition == nullptr) {
        SystemMessage::PostRecipeNotFound(index, SystemMessage::Action::None);
        return;
    }
    if (!manager.PlacesAreSafe(*m_definition)) {
        m_definition = nullptr; // no files: every entry operation is refused
        return;
    }
    if (!m_table.ReadReference(manager.ReferenceFilePath(m_definition->GetName()), 2)) {
        return;
    }
    // Null means the file could not be read and is reported; an empty text is no error and just
    // leaves the recipe without entries.
    const std::u16string* text = m_file.Load(TablePath());
    if (text == nullptr) {
        SystemMessage::PostFileNotReadable(TablePath(), SystemMessage::Action::None);
        return;
    }
    if (text->empty()) {
        return;
    }
    m_table.BuildColumns(true);
    // One pass over the lines: looking each row up from the top made a long table slow to open.
    std::size_t start = RecipeTable::FirstRowStart(*text);
    // The index i is both the position in m_entries and the row number in the file, and later
    // reads and writes rely on the two being equal.
    for (std::int32_t i = 0; start != std::u16string::npos; ++i) {
        std::string problem;
        std::size_t next = 0;
        if (!m_table.ReadRowFrom(*text, start, next, 2, &problem)) {
            break;
        }
        start = next;
        // A damaged row is reported but still gets its entry; leaving it out would shift the index
        // of all rows after it.
        if (!problem.empty()) {
            ReportDamagedRow(i, problem);
        }
        m_entries.push_back(RecipeEntry{m_table.IsProtected(), i, TrimBlanks(m_table.GetEntryName(false))});
    }
    m_loaded = true;
}

Recipe::~Recipe() = default;

// Empty without a definition, so that error paths such as the one in Reload can call it
// unconditionally.
std::string Recipe::TablePath() const
{
    return m_definition != nullptr ? m_manager.TableFilePath(m_definition->GetName()) : std::string();
}

void Recipe::ReportDamagedRow(std::int32_t row, const std::string& problem) const
{
    SystemMessage::PostError("Recipe " + (m_definition ? m_definition->GetName() : std::string()) + ": entry " +
                                 std::to_string(row) + " of '" + TablePath() + "' is damaged (" + problem + ")",
                             SystemMessage::Action::None);
}

// An index of -1 stands for "no entry" and is refused silently; other bad indexes record error 7.
// With 10 entries, 0 to 9 pass, 10 and -2 raise the error, and -1 only answers false.
bool Recipe::CheckEntryExists(std::int32_t i)
{
    if (i == -1) {
        return false;
    }
    if (i >= 0 && static_cast<std::size_t>(i) < m_entries.size()) {
        return true;
    }
    m_manager.RaiseError(7, i, "Recipe entry not found or recipe not exist");
    return false;
}

const std::string& Recipe::GetEntryName(std::int32_t i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < m_entries.size() ? m_entries[static_cast<std::size_t>(i)].name : kEmpty;
}

std::string Recipe::GetCurrentEntryName() const
{
    if (m_definition == nullptr) {
        return "---";
    }
    return GetEntryName(static_cast<std::int32_t>(m_definition->GetCurrentEntry()));
}

// Leaves the record untouched when the index is out of range and, unlike CheckEntryExists, records
// no error.
bool Recipe::GetEntryRecord(std::int32_t i, RecipeEntry& record) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_entries.size()) {
        return false;
    }
    record = m_entries[static_cast<std::size_t>(i)];
    return true;
}

// A missing entry counts as protected, so a caller that asks before writing is held back there
// too.
bool Recipe::IsEntryProtected(std::int32_t i)
{
    return !CheckEntryExists(i) || m_entries[static_cast<std::size_t>(i)].isProtected;
}

// True means the operation is refused, because the entry is missing or write-protected; false
// means it may go ahead.
bool Recipe::CheckNotProtected(std::int32_t i, const std::string& operation)
{
    if (!CheckEntryExists(i)) {
        return true;
    }
    if (m_entries[static_cast<std::size_t>(i)].isProtected) {
        m_manager.RaiseError(6, operation, OperationText(8));
        return true;
    }
    return false;
}

// Answers in the same sense as CheckNotProtected: true refuses. The function id only selects the
// operation's name for the error; an id not listed is reported as a save.
bool Recipe::CheckEntryOperation(std::int32_t i, std::uint16_t functionId)
{
    switch (functionId) {
    case 2052: return CheckNotProtected(i, "'Paste Recipe Entry'");
    case 2053: return CheckNotProtected(i, "'Restore Default Values'");
    case 2054: return CheckNotProtected(i, "'Clear Recipe Entry'");
    case 2055: return CheckNotProtected(i, "'Change Recipe Name Entry'");
    default: return CheckNotProtected(i, "'Save Recipe Entry'");
    }
}

std::string Recipe::OperationText(int operation)
{
    switch (operation) {
    case 1: return "'Save Recipe Entry'";
    case 2: return "'Paste Recipe Entry'";
    case 3: return "'Clear Recipe Entry'";
    case 4: return "'Restore Default Values'";
    case 5: return "'Save As to next'";
    case 8: return "Write protection";
    case 9: return "'New to next'";
    case 10: return "'Save to next'";
    case 253: return "'Copy to next'";
    default: return "Unknown recipe action";
    }
}

std::int32_t Recipe::FindFreeEntry(int operation, std::int32_t from)
{
    const std::int32_t free = FindFreeEntryFrom(from);
    if (free < 0) {
        m_manager.RaiseError(6, OperationText(operation), "No empty Recipe Entry");
    }
    return free;
}

// Free means an empty name and no protection. A negative start searches from entry 0, and a start
// past the end finds nothing.
std::int32_t Recipe::FindFreeEntryFrom(std::int32_t from) const
{
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < m_entries.size(); ++i) {
        if (m_entries[i].name.empty() && !m_entries[i].isProtected) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Entry i itself is skipped, so saving an entry under its unchanged name is no duplicate. Case is
// folded first: "Mix A" and "MIX a" clash.
bool Recipe::NameExistsElsewhere(const std::string& name, std::int32_t i) const
{
    const std::string lower = LowerAscii(name);
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        if (static_cast<std::int32_t>(e) != i && LowerAscii(m_entries[e].name) == lower) {
            return true;
        }
    }
    return false;
}

// Clears the manager's error record before judging, so an earlier error is gone even when the name
// is fine. With quiet set, a refusal records no new error, but the clearing still happens.
bool Recipe::CheckNewName(std::int32_t i, const std::string& name, bool quiet)
{
    m_manager.ClearError();
    if (m_definition == nullptr) {
        return false;
    }
    // Judged as it will be stored: a name of control characters alone is empty.
    const std::string trimmed = TrimBlanks(WithoutControlCharacters(name));
    if (m_definition->NameRequired() && trimmed.empty()) {
        if (!quiet) {
            m_manager.RaiseError(4);
        }
        return false;
    }
    if (m_definition->UniqueNames() && NameExistsElsewhere(trimmed, i)) {
        if (!quiet) {
            m_manager.RaiseError(5, trimmed);
        }
        return false;
    }
    return true;
}

// With restore set, a refused name is replaced by m_rememberedName. That is one slot shared by all
// entries, so the last SetEntryName or RememberEntryName must have been for this same entry.
bool Recipe::ValidateEntryName(std::int32_t i, bool restore, bool quiet)
{
    if (m_definition == nullptr || !CheckEntryExists(i)) {
        return false;
    }
    RecipeEntry& entry = m_entries[static_cast<std::size_t>(i)];
    if (CheckNewName(i, entry.name, quiet)) {
        return true;
    }
    if (restore) {
        entry.name = m_rememberedName;
    }
    return false;
}

// Changes the list only; the file follows when the row is written. The old name is remembered
// first, for ValidateEntryName. The new one is stored cleaned and cut to the table's name width:
// with a width of 8, "Recipe 100" is kept as "Recipe 1".
bool Recipe::SetEntryName(std::int32_t i, const std::string& name)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_entries.size()) {
        return false;
    }
    RecipeEntry& entry = m_entries[static_cast<std::size_t>(i)];
    m_rememberedName = entry.name;
    entry.name = CutToUtf16Units(WithoutControlCharacters(name), m_table.GetNameWidth());
    return true;
}

// The check comes first, so a refused name changes neither the entry nor the remembered name.
bool Recipe::SetEntryNameChecked(std::int32_t i, const std::string& name)
{
    return CheckNewName(i, name, false) && SetEntryName(i, name);
}

void Recipe::RememberEntryName(std::int32_t i)
{
    if (CheckEntryExists(i)) {
        m_rememberedName = m_entries[static_cast<std::size_t>(i)].name;
    }
}

// Does not touch the definition's current entry. While a search is active it moves the search
// position, so after entry 4 SearchNextMatch goes on at 5.
void Recipe::SetCurrentEntry(std::int32_t i)
{
    if (!m_searchText.empty()) {
        m_searchPosition = i;
    }
    RememberEntryName(i);
}

// Mode 0 toggles, mode 2 protects and other modes unprotect. Only the list changes here; the flag
// reaches the file with a later save, whereas ToggleEntryProtection saves at once.
bool Recipe::SetEntryProtection(std::int32_t i, int mode)
{
    if (!ValidateEntryName(i, false, true)) {
        return false;
    }
    RecipeEntry& entry = m_entries[static_cast<std::size_t>(i)];
    const bool wanted = mode == 0 ? !entry.isProtected : mode == 2;
    if (m_definition == nullptr || !m_definition->MayChangeProtection(i, wanted)) {
        return false;
    }
    entry.isProtected = wanted;
    return true;
}

void Recipe::MarkEntryCopied(std::int32_t i, bool log)
{
    if (log) {
        m_manager.Log(RecipeLogEvent::CopyEntry, GetEntryName(i));
    }
    m_copySource = i;
}

bool Recipe::GetRangeColour(std::int32_t i, std::uint32_t& colour) const
{
    return m_definition != nullptr && m_definition->GetRangeColour(i, colour);
}

void Recipe::WriteCurrentNameToTag()
{
    if (m_definition != nullptr) {
        const auto current = static_cast<std::int32_t>(m_definition->GetCurrentEntry());
        m_definition->WriteEntryNameTag(m_definition->GetCurrentEntry(), GetEntryName(current));
    }
}

// Replaces whatever row the columns held before. Damage is reported on its own, whether or not the
// read counts as successful.
bool Recipe::ReadRowIntoTable(std::int32_t i)
{
    if (m_definition == nullptr) {
        return false;
    }
    if (m_file.Load(TablePath()) == nullptr) {
        return false;
    }
    m_table.BuildColumns(true);
    std::string problem;
    const bool read = m_table.ReadRow(m_file, i, RecipeTable::kAllColumns, &problem);
    if (!problem.empty()) {
        ReportDamagedRow(i, problem);
    }
    return read;
}

// Writes the columns as they stand to row i, which need not be the row they were read from;
// CopyEntry depends on that. The modification file is touched only after the save succeeded.
bool Recipe::WriteRowToFile(std::int32_t i)
{
    if (m_definition == nullptr) {
        return false;
    }
    if (m_file.Load(TablePath()) == nullptr || !m_table.ReplaceRow(m_file, i) || !m_file.Save(TablePath())) {
        m_manager.RaiseError(1, TablePath());
        return false;
    }
    m_manager.TouchModificationFile(m_definition->GetName());
    return true;
}

bool Recipe::Reload(std::int32_t i)
{
    m_manager.ClearError();
    (void)i;
    if (m_definition == nullptr || m_file.Load(TablePath()) == nullptr) {
        m_manager.RaiseError(2, TablePath());
        return false;
    }
    m_table.BuildColumns(true);
    // Ends at the first row that cannot be read. Rows beyond the known entries change nothing,
    // since SetEntryName refuses their index.
    for (std::int32_t row = 0; m_table.ReadRow(m_file, row, 2); ++row) {
        SetEntryName(row, TrimBlanks(m_table.GetEntryName(false)));
    }
    return true;
}

// Reads the stored row first and then replaces only what the mode asks for, so kNameOnly writes
// the old values back unchanged. All refusals come before ReplaceRow, so a refused save leaves the
// file as it was.
bool Recipe::SaveRecipeData(std::int32_t i, int mode)
{
    m_manager.ClearError();
    if (!CheckEntryExists(i)) {
        return false;
    }
    // The definition needs no null check here: entries exist only when the constructor found one,
    // and it is not reset afterwards.
    const std::string name = m_definition->GetName();
    const AnimationGuard animation(m_showAnimation);
    Probe("[MTSTART]: Recipe_SaveRecipeData_", name);
    if (m_file.Load(TablePath()) == nullptr) {
        m_manager.RaiseError(1, TablePath());
        return false;
    }
    m_table.BuildColumns(true);
    if (!m_table.ReadRow(m_file, i, RecipeTable::kAllColumns)) {
        // A row the file lacks cannot be replaced in it.
        m_manager.RaiseError(1, TablePath());
        return false;
    }
    if (mode == kPlcValues && !TransferShowingBusy([this] { return m_table.ReadTagsFromPlc(); })) {
        // Saving the tags' old values as if they came from the PLC would store stale data.
        m_manager.RaiseError(6, OperationText(1), "PLC read failed");
        return false;
    }
    // Judged by the flag in the file's row, not by the list. ToggleEntryProtection changes the
    // list first and saves with kNameOnly, so that mode has to pass or a protected entry could not
    // be unprotected.
    if (m_table.IsProtected() && mode != kNameOnly) {
        m_manager.RaiseError(6, OperationText(1), OperationText(8));
        return false;
    }
    RecipeEntry& entry = m_entries[static_cast<std::size_t>(i)];
    // Clearing skips the name check: an empty name would be refused where names are required, and
    // also where they must be unique and another entry is already empty.
    if (mode == kClear) {
        SetEntryName(i, {});
    } else if (!ValidateEntryName(i, true, false)) {
        return false;
    }
    // From here the list decides: its flag and its cleaned, cut name replace those read from the
    // file.
    m_table.SetProtected(entry.isProtected);
    m_table.SetEntryName(entry.name);
    if (mode == kPlcValues) {
        m_table.LoadValuesFromTags();
    } else if (mode == kDefaults || mode == kClear) {
        m_table.ResetValues();
    }
    if (!m_table.ReplaceRow(m_file, i) || !m_file.Save(TablePath())) {
        m_manager.RaiseError(1, TablePath());
        return false;
    }
    m_manager.TouchModificationFile(name);
    Probe("[MTSTOP]: Recipe_SaveRecipeData_", name);
    return true;
}

// Loads a row from the file into the tags and, once the PLC has taken the values, updates the
// number and name tags, the list and the loaded state. The entry becomes the definition's current
// one only with select set; the number tag is written either way.
bool Recipe::ReadRecipeData(std::int32_t i, bool select)
{
    const RecipeEnvironment& env = m_manager.Environment();
    if (!m_completion && env.loadStatus) {
        env.loadStatus(true);
    }
    bool result = false;
    if (m_definition != nullptr) {
        // The index 0xFFFF asks for the definition's current entry.
        if (i == 0xFFFF) {
            i = static_cast<std::int32_t>(m_definition->GetCurrentEntry());
        }
        if (CheckEntryExists(i)) {
            const std::string recipeName = m_definition->GetName();
            const AnimationGuard animation(m_showAnimation);
            Probe("[MTSTART]: Recipe_ReadRecipeData_", recipeName);
            if (ReadRowIntoTable(i)) {
                const std::string name = TrimBlanks(m_table.GetEntryName(false));
                m_manager.Log(RecipeLogEvent::LoadStart, name);
                if (TransferShowingBusy([this] { return m_table.WriteValuesToTags(); })) {
                    m_definition->WriteEntryNumberTag(static_cast<std::uint16_t>(i));
                    if (select) {
                        m_definition->SetCurrentEntry(static_cast<std::uint16_t>(i));
                    }
                    m_definition->WriteEntryNameTag(static_cast<std::uint32_t>(i), name);
                    SetEntryName(i, name);
                    m_definition->SetLoaded(true);
                    if (env.raiseEvent) {
                        env.raiseEvent(7, m_index);
                    }
                    if (m_completion) {
                        // The member is emptied before the call, so the callback runs once and may
                        // set a new completion without having it erased.
                        std::exchange(m_completion, {})();
                    }
                    Probe("[MTSTOP]: Recipe_ReadRecipeData_", recipeName);
                    m_manager.Log(RecipeLogEvent::LoadEnd, name);
                    result = true;
                }
                // Otherwise the PLC did not take the values: nothing became current, the audit
                // trail gets no end of a load that did not happen, and the caller reports the
                // failed load.
            }
        }
    }
    if (!m_completion && env.loadStatus) {
        env.loadStatus(false);
    }
    return result;
}

bool Recipe::RenameEntry(std::int32_t i, const std::string& name)
{
    if (!CheckEntryExists(i) || !ReadRowIntoTable(i) || !CheckNewName(i, name, false)) {
        return false;
    }
    // Taken from the file's row for the log, before the new name overwrites it in the columns.
    const std::string oldName = TrimBlanks(m_table.GetEntryName(false));
    SetEntryName(i, name);
    // Uses the name from the list rather than the argument, so the file gets the cleaned and cut
    // form.
    m_table.SetEntryName(m_entries[static_cast<std::size_t>(i)].name);
    if (!WriteRowToFile(i)) {
        return false;
    }
    m_definition->WriteEntryNameTag(static_cast<std::uint32_t>(i), name);
    m_manager.Log(RecipeLogEvent::Rename, oldName, m_entries[static_cast<std::size_t>(i)].name);
    return true;
}

// Setting the name before the save makes the previous one the remembered name, which
// SaveRecipeData restores if it refuses the new one. The kind only selects the log event: 1 and 5
// log the same, and an unlisted kind logs nothing.
bool Recipe::SaveEntryNamedCore(std::int32_t i, const std::string& name, int mode, int logKind)
{
    if (!CheckEntryExists(i)) {
        return false;
    }
    SetEntryName(i, name);
    if (!SaveRecipeData(i, mode)) {
        return false;
    }
    const std::string& saved = m_entries[static_cast<std::size_t>(i)].name;
    switch (logKind) {
    case 1:
    case 5: m_manager.Log(RecipeLogEvent::Save, saved); break;
    case 6: m_manager.Log(RecipeLogEvent::SaveAndLoad, saved); break;
    case 9: m_manager.Log(RecipeLogEvent::NewToNext, saved); break;
    case 10: m_manager.Log(RecipeLogEvent::SaveToNext, saved); break;
    default: break;
    }
    return true;
}

// Reads row a into the columns, adapts the name if names must be unique, and writes the columns
// out as row b.
bool Recipe::CopyEntry(std::int32_t a, std::int32_t b)
{
    if (!CheckEntryExists(a) || !CheckEntryExists(b) || !ReadRowIntoTable(a)) {
        return false;
    }
    if (m_definition->UniqueNames()) {
        std::size_t digits = 1;
        // Counts the digits of the highest entry index, so the numbers get equal length: 120
        // entries give 119 and so 3 digits. The test for zero keeps the unsigned subtraction from
        // wrapping.
        for (unsigned n = m_table.GetEntryCount() > 0 ? m_table.GetEntryCount() - 1u : 0u; n >= 10; n /= 10) {
            ++digits;
        }
        const std::string t = TrimBlanks(m_table.GetEntryName(false));
        std::string number = std::to_string(b);
        if (number.size() < digits) {
            number.insert(0, digits - number.size(), '0');
        }
        const std::size_t width = m_table.GetNameWidth();
        // With 3 digits, copying "Mix" to entry 7 gives "007_Mix", which needs a width of 7. A
        // width of 5 leaves "007", and a width of 2 leaves the name empty.
        if (width >= digits + t.size() + 1) {
            m_table.SetEntryName(number + "_" + t);
        } else if (width >= digits) {
            m_table.SetEntryName(number);
        } else {
            m_table.SetEntryName({});
        }
    }
    if (!WriteRowToFile(b)) {
        return false;
    }
    // The list follows only after the file was written. The source's protection comes along, so a
    // copy of a protected entry is protected as well.
    RecipeEntry& target = m_entries[static_cast<std::size_t>(b)];
    target.name = TrimBlanks(m_table.GetEntryName(false));
    target.isProtected = m_table.IsProtected();
    // Copying an entry onto itself also loads it to the PLC and makes it the current entry.
    return a == b ? ReadRecipeData(a, true) : true;
}

bool Recipe::ToggleEntryProtection(std::int32_t i)
{
    if (!ValidateEntryName(i, false, false)) {
        return false;
    }
    RecipeEntry& entry = m_entries[static_cast<std::size_t>(i)];
    const bool wanted = !entry.isProtected;
    if (!m_definition->MayChangeProtection(i, wanted)) {
        return false;
    }
    entry.isProtected = wanted;
    if (!SaveRecipeData(i, kNameOnly)) {
        // The save failed, so the flag is turned back; otherwise the list would show a protection
        // the file does not hold.
        entry.isProtected = !wanted;
        return false;
    }
    m_manager.Log(RecipeLogEvent::Protect, entry.name);
    return true;
}

// Compares case-sensitively, unlike the duplicate check. A name shorter than the search text is no
// prefix match, and an empty text matches every name.
bool Recipe::Matches(const std::string& name, bool prefix) const
{
    return prefix ? name.compare(0, m_searchText.size(), m_searchText) == 0 : name.find(m_searchText) != std::string::npos;
}

// Without a hit the text is cleared as well, so a following SearchNextMatch answers false at once.
bool Recipe::SearchFirstMatch(const std::string& text, bool prefix)
{
    m_searchText = text;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (Matches(m_entries[i].name, prefix)) {
            m_searchPosition = static_cast<std::int32_t>(i);
            return true;
        }
    }
    m_searchPosition = -1;
    m_searchText.clear();
    return false;
}

bool Recipe::SearchNextMatch(bool prefix)
{
    ++m_searchPosition;
    if (m_searchText.empty()) {
        return false;
    }
    // Starts behind the last hit and does not wrap round to the top.
    for (std::size_t i = static_cast<std::size_t>(std::max(m_searchPosition, 0)); i < m_entries.size(); ++i) {
        if (Matches(m_entries[i].name, prefix)) {
            m_searchPosition = static_cast<std::int32_t>(i);
            return true;
        }
    }
    return false;
}

} // namespace Recipes
