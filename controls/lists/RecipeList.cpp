/*
 * Shows the entries of one recipe and carries out the operations on them. The constructor reads
 * the record, gets access to the recipe and builds the row source; the operations then work on
 * that access, pass the core's selection on to the tag and the recipe, repaint, and mark the
 * recipe's other lists where its data changed. Typed names and searches take a longer way: a
 * Prepare method stores the pending operation in m_input and opens the keyboard, and OnInputDone
 * later hands the accepted text to the recipe manager. A list without a recipe stays usable but
 * empty, because the methods test m_recipe or m_index before they use them.
 */
#include "controls/lists/RecipeList.h"

#include "controls/lists/ListPainting.h"
#include "gui/ScreenCommands.h"
#include "objects/periphery/RecipeEntryTextSource.h"
#include "objects/text/TextObject.h"
#include "project/ProjectRoot.h"
#include "project/RecipeManagerAbs.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tags/UserLoggerAbs.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <cstring>
#include <string>

using ListPainting::kOne;

namespace {

constexpr int32_t kNoRecipeListTag = -1;
// Bits of the record's column byte. With 0x05 the mark and the name are shown and the number is
// left out; without kNameToEdge the name column gets width 0.
constexpr uint8_t kMarkColumn = 0x01;
constexpr uint8_t kNumberColumn = 0x02;
constexpr uint8_t kNameToEdge = 0x04;
constexpr int32_t kColumnGap = 2 * kOne;

// Reads four bytes, lowest first. The value is put together unsigned, so that the top byte can be
// shifted into the sign bit; four bytes of 0xFF give -1, the mark for "no tag". The caller must
// keep at + 3 inside the record.
int32_t RecordS32(const RecipeListRecord& record, std::size_t at)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(record.raw[at + i]) << (8 * i);
    }
    return static_cast<int32_t>(value);
}

uint16_t RecordU16(const RecipeListRecord& record, std::size_t at)
{
    return static_cast<uint16_t>(record.raw[at] | (record.raw[at + 1] << 8));
}

// Runs while the base class is still being built, so it works from the record and the font lookup
// alone and touches no member of the list. Without a lookup of its own it falls back to
// LookUpRunnerFont.
TextStyle RecipeListStyle(const RecipeListRecord& record, const TextFontLookup& fonts)
{
    std::uint8_t bytes[TextStyleRecord::kSize];
    std::memcpy(bytes, record.raw.data() + 20, sizeof bytes);
    TextStyle style;
    CompositeRecord::Decode(style, TextStyleRecord::Decode(bytes),
                            fonts ? fonts : TextFontLookup(LookUpRunnerFont));
    return style;
}

// The entries' texts as the list's item source: mark, number and name of each entry.
class RecipeEntrySource final : public ListItemSource {
public:
    // The number of entries and the two colours are taken once, here. The owner's style must
    // therefore exist already, and the list's range checks go by this count as long as the source
    // is in use.
    RecipeEntrySource(ListControl& owner, const RecipeEntryListAbs& list, int entries)
        : ListItemSource(&owner, RecipeEntryTextSource::kColumns, entries),
          m_texts(list, owner.Style().textColour, owner.Style().backgroundColour)
    {
    }
    std::string ItemText(int index, int column) const override { return m_texts.GetCellText(index, column); }
    std::uint32_t TextColour(int index) const override { return m_texts.GetTextColour(index); }
    std::uint32_t BackgroundColour(int index) const override { return m_texts.GetBackgroundColour(index); }

private:
    // The source keeps the last cell text it made.
    mutable RecipeEntryTextSource m_texts;
};

// A column's text from x on, `width` wide (nothing drawn for 0); the row's width less both is
// taken off as margins, which the text object counts in whole pixels.
std::unique_ptr<TextInterface> RecipeRowText(CGUIObject* row, int32_t x, int32_t width, int horizontal)
{
    auto object = std::make_unique<TextObject>(row, std::string(), nullptr, 0, 0, 0);
    object->SetSingleLine(true);
    // The left margin is rounded down and the right one up. For a row of 200 pixels, x = 10.5 and
    // a width of 50, the right rest is 139.5, so the margins are 10 and 140 and 50 pixels remain.
    // A column that reaches past the row gets a right margin of 0 instead of a negative one.
    const int32_t right = std::max(0, row->Width - x - width);
    object->SetMargins(0, 0, x / kOne, (right + kOne - 1) / kOne);
    object->SetAlignment(1, horizontal);
    return object;
}

} // namespace

// The base starts with an empty text source, because RecipeEntrySource takes its colours from the
// finished base and its count from the recipe; the real source replaces it further down.
RecipeList::RecipeList(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect, uint32_t objectId,
                       uint8_t frameKind, const ControlDefaults& frameStyle, const RecipeListRecord& record,
                       RecipeManagerAbs& manager, const Services& services)
    : ListControl(parent, tagBinder, rect, std::make_unique<TextListSource>(std::vector<std::string>{}),
                  RecipeListStyle(record, services.fonts), frameKind, frameStyle, record.raw[16]),
      m_manager(manager), m_services(services), m_recipeId(RecordU16(record, 0))
{
    Common().SetHeaderValues(true, kTypeId, static_cast<int32_t>(objectId));
    m_columns = record.raw[3];
    m_drag = (record.raw[2] & 0x01) != 0;
    m_index = m_manager.FindRecipeIndex(m_recipeId);
    // An unknown recipe leaves m_recipe null, and the rest of the constructor still runs, so that
    // the screen gets a complete list with no entries.
    if (m_index != RecipeManagerAbs::kNoRecipe) {
        m_recipe = m_manager.AcquireRecipeAccess(static_cast<uint16_t>(m_index));
    }
    const int32_t tagId = RecordS32(record, 4);
    if (tagId != kNoRecipeListTag) {
        m_selectedTag = TagRegistry::Instance().Find(static_cast<uint32_t>(tagId));
        // A missing tag is reported but does not stop the list: PublishSelection skips a null tag
        // and GetIndexOperand answers 0.
        if (m_selectedTag == nullptr) {
            SystemMessage::PostError("Recipe System string tag creation failed", SystemMessage::Action::None);
        }
    }
    // The keyboards edit the name at most as long as the table keeps it.
    const uint16_t nameWidth = m_recipe != nullptr ? std::max<uint16_t>(1, m_recipe->GetNameWidth()) : uint16_t{1};
    // The value is made even without a recipe, then one character wide, because SyncNameValue,
    // GetNameText and OnInputDone use it without a null test.
    m_nameValue = std::make_unique<DisplayableValue>(CreateLocalStringValue(nameWidth, DataModel::StrEncoding::Utf8),
                                                     false, 0);
    // The core has to be made before the calls through Core() below.
    MakeCore(std::make_unique<ListSelectionSource>(*this, record.raw[17]));
    // A recipe that was found but is not loaded is treated like a missing one here: no rows, and
    // the not-found message is posted.
    const bool read = m_recipe != nullptr && m_recipe->IsLoaded();
    ReplaceSource(std::make_unique<RecipeEntrySource>(*this, *this, read ? m_recipe->GetEntryCount() : 0));
    if (read) {
        m_nameValue->SetFromText(m_recipe->GetCurrentEntryName());
    } else {
        SystemMessage::PostRecipeNotFound(m_recipeId, SystemMessage::Action::None);
    }
    Core().BindScrollTags(RecordS32(record, 8), RecordS32(record, 12));
    Core().SetHideIndicator((record.raw[2] & 0x02) != 0);
    // Views know the list by its recipe index, so a list without a recipe is not registered. The
    // pointer handed over is taken back in the destructor.
    if (m_services.views != nullptr && m_index >= 0) {
        m_services.views->Register(this, static_cast<uint16_t>(m_index));
    }
}

RecipeList::~RecipeList()
{
    // Another list may have become the active one since, so the root is cleared only if it still
    // points to this list; otherwise it would keep a pointer to a destroyed object.
    if (m_services.root != nullptr && m_services.root->GetActiveRecipeList() == this) {
        m_services.root->SetActiveRecipeList(nullptr);
    }
    if (m_services.views != nullptr) {
        m_services.views->Unregister(this);
    }
}

void RecipeList::LayoutRows()
{
    // Builds the text objects of the row objects from scratch, so it can run again whenever the
    // layout changes. All positions are measured from the row's left edge.
    RowTexts().clear();
    const int32_t inset = FrameInset();
    const int32_t clientWidth = ClientRect().x2 - ClientRect().x1;
    const int32_t star = ListPainting::TextWidth(Style().fontId, "*");
    const int entries = std::max(1, Source().ItemCount());
    // The number column is as wide as the entry count has digits, measured with the digit 2: 120
    // entries are measured as "222". The lower limit of 1 above gives an empty list room for one
    // digit.
    const int32_t digits = ListPainting::TextWidth(Style().fontId, std::string(std::to_string(entries).size(), '2'));
    const bool mark = (m_columns & kMarkColumn) != 0;
    const bool number = (m_columns & kNumberColumn) != 0;
    // In pixels, with an inset of 1, a star of 6 and digits of 14, the mark starts at 3, the
    // number at 3 + 1 + 6 + 6 = 16 and the name at 16 + 1 + 6 + 14 = 37. Without the mark column
    // the number moves to 3 and the name to 24.
    const int32_t markX = inset + kColumnGap;
    const int32_t markWidth = mark ? star + kColumnGap : 0;
    const int32_t numberX = markX + (mark ? inset + 3 * kColumnGap + star : 0);
    const int32_t numberWidth = number ? digits + kColumnGap : 0;
    const int32_t nameX = numberX + (number ? inset + 3 * kColumnGap + digits : 0);
    const int32_t nameWidth = (m_columns & kNameToEdge) != 0 ? std::max(0, clientWidth - nameX) : 0;
    for (int k = 0; k < Core().RowObjectCount(); ++k) {
        ListRowEntry* entry = Core().RowEntry(Core().First() + k);
        if (entry == nullptr) {
            break;
        }
        std::deque<std::unique_ptr<TextInterface>> columns;
        // Hidden columns are added too, with width 0, so that mark, number and name keep the
        // places 0, 1 and 2 that the source's column numbers refer to.
        columns.push_back(RecipeRowText(entry->row, markX, markWidth, 1));
        columns.push_back(RecipeRowText(entry->row, numberX, numberWidth, 2));
        columns.push_back(RecipeRowText(entry->row, nameX, nameWidth, 0));
        RowTexts().push_back(std::move(columns));
    }
}

// ---------------------------------------------------------------- helpers

void RecipeList::PublishSelection()
{
    // The selection is read back from the core instead of being passed in, so the tag and the
    // recipe get the row the core really holds. Callers must change the core first.
    const int32_t selected = Core().Selected();
    if (m_selectedTag != nullptr) {
        m_selectedTag->SetFromInt32(selected);
    }
    if (m_recipe != nullptr) {
        m_recipe->SetCurrentEntry(selected);
    }
}

void RecipeList::Repaint()
{
    Invalidate();
}

void RecipeList::MarkOthers()
{
    if (m_services.views != nullptr && m_index >= 0) {
        m_services.views->MarkOthersDirty(this, static_cast<uint16_t>(m_index));
    }
}

void RecipeList::ForgetCopySource()
{
    // Recipe and core each keep the copy source, and both are cleared together: RestoreListState
    // copies the recipe's one back into the core, so a value left there would bring the mark back.
    if (m_recipe != nullptr) {
        m_recipe->SetCopySource(-1);
    }
    Core().SetMarked(-1);
}

// ---------------------------------------------------------------- operations

void RecipeList::SelectIndex(int32_t row)
{
    Core().SelectIndex(row);
    PublishSelection();
    Invalidate();
}

// The selection and m_loadedEntry change only after a successful read, while the copy mark
// disappears and the list is repainted in either case.
bool RecipeList::LoadEntry(int32_t entry, bool select)
{
    bool done = false;
    if (m_recipe != nullptr) {
        done = m_recipe->ReadRecipeData(entry, true);
        if (done) {
            m_loadedEntry = entry;
            if (select) {
                SelectIndex(entry);
            }
        }
    }
    Core().SetMarked(-1);
    Invalidate();
    return done;
}

// Leaves the selection alone, and drops the copy source even when the save fails. The other lists
// are not marked here; for a typed name OnInputDone does that.
bool RecipeList::SaveEntryAsNamed(int32_t entry, const std::string& name)
{
    const bool done = m_recipe != nullptr && m_recipe->SaveEntryNamed(1, entry, name);
    ForgetCopySource();
    Repaint();
    return done;
}

bool RecipeList::SaveEntryAs(const std::string& name, int32_t entry)
{
    // A failed save returns before anything in the list changes, so the selection and the copy
    // source survive it.
    if (m_recipe == nullptr || !m_recipe->SaveEntryNamed(10, entry, name)) {
        return false;
    }
    SelectIndex(entry);
    ForgetCopySource();
    Repaint();
    MarkOthers();
    return true;
}

bool RecipeList::SaveEntryAsMode2(int32_t entry, const std::string& name)
{
    if (m_recipe == nullptr || !m_recipe->SaveEntryNamedMode2(9, entry, name)) {
        return false;
    }
    SelectIndex(entry);
    ForgetCopySource();
    Repaint();
    MarkOthers();
    return true;
}

// The copy source is dropped and all lists are refreshed even if the rename fails; only the result
// tells the caller.
bool RecipeList::RenameEntry(int32_t entry, const std::string& name)
{
    const bool done = m_recipe != nullptr && m_recipe->RenameEntry(entry, name);
    ForgetCopySource();
    Repaint();
    MarkOthers();
    return done;
}

// Works on the two entries it is given and ignores the marked row. The copy source stays set, and
// targetName is written only on success, with the name the target has after the copy.
bool RecipeList::CopyEntryTo(int32_t source, int32_t target, std::string& targetName)
{
    if (m_recipe == nullptr || !m_recipe->CopyEntry(source, target)) {
        return false;
    }
    targetName = m_recipe->GetEntryName(target);
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->LogRecipeCopyToNext(targetName);
    }
    Repaint();
    MarkOthers();
    return true;
}

// Sets the copy source in the recipe and in the core, the counterpart of ForgetCopySource;
// PasteEntry takes its source from the core's mark.
void RecipeList::MarkEntryCopied(int32_t entry, bool log)
{
    if (m_recipe != nullptr) {
        m_recipe->MarkEntryCopied(entry, log);
    }
    Core().SetMarked(entry);
    Invalidate();
}

bool RecipeList::PasteEntry(int32_t target)
{
    // The source is the marked row, which is -1 when nothing is marked. The mark is kept
    // afterwards, so one entry can be pasted several times.
    const bool done = m_recipe != nullptr && m_recipe->CopyEntry(Core().Marked(), target);
    // Read after the copy, so the log gets the target's name as it is then. The paste itself is
    // logged even if it failed; the copy message is added only on success.
    const std::string name = m_recipe != nullptr ? m_recipe->GetEntryName(target) : std::string();
    UserLoggerAbs* log = UserLoggerAbs::Instance();
    if (done) {
        if (log != nullptr) {
            log->LogRecipeCopyToNext(name);
        }
        Repaint();
        MarkOthers();
    }
    if (log != nullptr) {
        log->LogPasteRecipeEntry(name);
    }
    return done;
}

// Shared by ClearEntry and DefaultEntry. True means that the save succeeded; the result of the
// reload is not looked at. It also means that m_recipe is set, which is why both callers use it
// for the log without another test.
bool RecipeList::RewriteEntry(int32_t entry, int mode)
{
    if (m_recipe == nullptr || !m_recipe->SaveRecipeData(entry, mode)) {
        return false;
    }
    // The PLC keeps the values of the selected entry while it is the loaded one.
    if (m_recipe->GetLoadedEntry() == Core().Selected()) {
        m_recipe->ReadRecipeData(Core().Selected(), true);
    }
    ForgetCopySource();
    Repaint();
    MarkOthers();
    return true;
}

bool RecipeList::ClearEntry(int32_t entry)
{
    if (!RewriteEntry(entry, RecipeAccessAbs::kClear)) {
        return false;
    }
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->LogClearRecipe(m_recipe->GetEntryName(entry));
    }
    return true;
}

bool RecipeList::DefaultEntry(int32_t entry)
{
    if (!RewriteEntry(entry, RecipeAccessAbs::kDefaults)) {
        return false;
    }
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->LogRestoreRecipe(m_recipe->GetEntryName(entry));
    }
    return true;
}

bool RecipeList::ToggleProtection(int32_t entry)
{
    if (m_recipe == nullptr || !m_recipe->ToggleEntryProtection(entry)) {
        return false;
    }
    ForgetCopySource();
    Repaint();
    MarkOthers();
    return true;
}

// The result is also kept for FreeEntryValue, including the -1 for no recipe.
int32_t RecipeList::FindFreeEntry()
{
    m_freeEntry = m_recipe != nullptr ? m_recipe->FindFreeEntry(10) : -1;
    return m_freeEntry;
}

bool RecipeList::Search(const std::string& text, bool prefix)
{
    if (m_recipe == nullptr || !m_recipe->SearchFirstMatch(text, prefix)) {
        return false;
    }
    // The recipe keeps the position of the match, so it is read from there after a hit. Without a
    // hit the selection stays where it is.
    SelectIndex(m_recipe->GetSearchPosition());
    return true;
}

bool RecipeList::SearchNext(bool prefix)
{
    // No text is passed on: the recipe has to go on with what it kept itself.
    if (m_recipe == nullptr || !m_recipe->SearchNextMatch(prefix)) {
        return false;
    }
    SelectIndex(m_recipe->GetSearchPosition());
    return true;
}

bool RecipeList::SelectCurrentEntry()
{
    // Without a recipe -1 is passed to the core, and the method still returns true.
    SelectIndex(m_recipe != nullptr ? m_recipe->GetLoadedEntry() : -1);
    ForgetCopySource();
    return true;
}

void RecipeList::ScrollSelection(Scroll step)
{
    switch (step) {
    case Scroll::Previous: Core().SelectPrevious(); break;
    case Scroll::Next: Core().SelectNext(); break;
    case Scroll::PageUp: Core().PageUp(); break;
    case Scroll::PageDown: Core().PageDown(); break;
    case Scroll::First: Core().SelectFirst(); break;
    case Scroll::Last: Core().SelectLast(); break;
    }
    // Published once for all steps, after the core has moved, so the tag and the recipe follow
    // keyboard and button scrolling as they follow a click.
    PublishSelection();
    Invalidate();
}

void RecipeList::RefreshAll()
{
    ForgetCopySource();
    Repaint();
    MarkOthers();
}

// Unlike RefreshAll this keeps the copy source, so an entry marked for copying can still be pasted
// afterwards.
void RecipeList::RefreshAfterPlc()
{
    Repaint();
    MarkOthers();
}

void RecipeList::MarkNeedsRefresh()
{
    // Takes the list off the dirty ones and repaints it at once, as RestoreListState does for a
    // dirty list that is shown again.
    if (m_services.views != nullptr) {
        m_services.views->ClearDirty(this);
    }
    Repaint();
}

void RecipeList::NotifyOwner()
{
    if (m_services.root != nullptr) {
        m_services.root->SetActiveRecipeList(this);
    }
}

// ---------------------------------------------------------------- name and search input

void RecipeList::SyncNameValue()
{
    // With no valid selection the name is empty, so the value is emptied too. It is written only
    // when the text differs.
    const std::string name = GetEntryName(Core().Selected());
    if (m_nameValue->GetText() != name) {
        m_nameValue->SetFromText(name);
    }
}

void RecipeList::PrepareNameInput(const NameInput& input)
{
    SyncNameValue();
    // The operation has to be stored before the keyboard opens, because OnInputDone learns only
    // from m_input what the accepted text is for.
    m_input = input;
    OpenNameKeyboard(input.useTable, input.keyboard);
}

void RecipeList::PrepareSearchInput(bool useTable, uint16_t keyboard, int operation)
{
    SyncNameValue();
    m_nameValue->SetFromText(std::string());
    // A search starts from an empty text and has no target entry, hence the -1. It also carries no
    // mustWait function.
    m_input = NameInput{-1, keyboard, useTable, operation, {}};
    OpenNameKeyboard(useTable, keyboard);
}

void RecipeList::OpenNameKeyboard(bool useTable, uint16_t keyboard)
{
    // The keyboard's recipe keys show this list's texts while it is open.
    NotifyOwner();
    KeyboardCommandRequest request;
    request.target = this;
    request.requester = this;
    request.value = m_nameValue.get();
    request.number = keyboard;
    request.useTable = useTable;
    // Accepting the text calls Accepted on this list and so runs OnInputDone; Cancelled does
    // nothing, so the operation then stays pending until another input replaces it.
    request.completion = this;
    request.owner = m_life;
    request.hasOwner = true;
    if (m_services.openKeyboard) {
        m_services.openKeyboard(request);
    } else {
        OpenKeyboardCommand::Post(request);
    }
}

std::string RecipeList::GetNameText() const { return m_nameValue->GetText(); }

int32_t RecipeList::FreeEntryFor(int operation)
{
    m_freeEntry = m_recipe != nullptr ? m_recipe->FindFreeEntry(operation) : -1;
    return m_freeEntry;
}

// The save-to-next function chose (and checked) the free entry before it opened the keyboard;
// while that entry is still free the name goes there, else to the first free one.
int32_t RecipeList::ChosenOrFreeEntry()
{
    bool isProtected = true;
    std::int32_t number = 0;
    std::string name;
    // An entry counts as free if its record can be read, it is not protected and its name is
    // empty. If entry 7 was chosen but has been given a name in the meantime, the search below
    // picks another one.
    if (m_recipe != nullptr && m_input.entry >= 0 && m_recipe->GetEntryRecord(m_input.entry, isProtected, number, name) && !isProtected && name.empty()) {
        m_freeEntry = m_input.entry;
        return m_freeEntry;
    }
    return FreeEntryFor(kSaveAsNext);
}

void RecipeList::OnInputDone()
{
    const int operation = m_input.operation;
    const std::string text = m_nameValue->GetText();
    const bool search = operation == kSearch || operation == kSearchFromStart;
    // Returns before the reset at the end, so the search stays pending and no row changes.
    if (search && text.empty()) {
        return;
    }
    const bool confirmed = operation == kSaveAs || operation == kSaveAsAndLoad || operation == kRename ||
                           operation == kNewNext || operation == kSaveAsNext;
    // Only operations that write ask mustWait, and only if there is a recipe and a function to
    // ask. When it answers true nothing runs here, but the pending input is still cleared below.
    const bool run = m_index >= 0 && !(confirmed && m_input.mustWait && m_input.mustWait());
    if (run) {
        const auto index = static_cast<uint16_t>(m_index);
        // A negative entry stands for the current one and is replaced before the cast, which would
        // otherwise turn -1 into 65535.
        const auto entry = static_cast<uint16_t>(m_input.entry < 0 ? RecipeManagerAbs::kCurrentEntry : m_input.entry);
        switch (operation) {
        case kSaveAs:
            m_manager.SaveAsEntry(index, entry, text);
            MarkOthers();
            break;
        case kSaveAsAndLoad:
            m_manager.SaveAsAndLoad(index, entry, text);
            MarkOthers();
            break;
        case kRename:
            m_manager.RenameEntry(index, entry, text);
            MarkOthers();
            break;
        case kNewNext:
        case kSaveAsNext: {
            const int32_t free = operation == kSaveAsNext ? ChosenOrFreeEntry() : FreeEntryFor(operation);
            // With no free entry (-1) nothing is saved and the selection stays. The test also
            // keeps a negative number out of the cast.
            const bool saved = free >= 0 && (operation == kNewNext
                                                 ? m_manager.SaveAsNewEntry(index, static_cast<uint16_t>(free), text)
                                                 : m_manager.SaveAsNextEntry(index, static_cast<uint16_t>(free), text));
            if (saved) {
                Core().SelectIndex(free);
                MarkOthers();
                ScrollNotify();
            }
            break;
        }
        case kSearch:
        case kSearchFromStart:
            if (m_manager.Search(index, text, operation == kSearchFromStart) && m_recipe != nullptr) {
                // The manager does the searching, but the position is read through the list's own
                // access to the recipe, hence the extra null test.
                Core().SelectIndex(m_recipe->GetSearchPosition());
                ScrollNotify();
            }
            break;
        default: break;
        }
    }
    // Clearing the operation makes a second acceptance harmless: kNoInput matches no case above,
    // so only the repaint below is left.
    if (operation != kNoInput) {
        Repaint();
        m_input = NameInput{-1, 0xFFFF, false, kNoInput, {}};
    }
    Invalidate();
}

// ---------------------------------------------------------------- texts

bool RecipeList::GetEntryRecord(int32_t row, RecipeEntryRecord& record) const
{
    // The tests run from left to right, so the recipe is asked only for rows the source knows.
    return m_recipe != nullptr && row >= 0 && row < Source().ItemCount() &&
           m_recipe->GetEntryRecord(row, record.isProtected, record.value, record.name);
}

bool RecipeList::GetRowColour(int32_t row, uint32_t& colour) const
{
    return m_recipe != nullptr && m_recipe->GetRangeColour(row, colour);
}

int32_t RecipeList::GetIndexOperand() const
{
    return m_selectedTag != nullptr ? m_selectedTag->AsInt32() : 0;
}

std::string RecipeList::GetEntryName(int32_t index) const
{
    // Callers pass the core's selection straight in, so -1 and rows past the end have to give an
    // empty name.
    return m_recipe != nullptr && index >= 0 && index < Source().ItemCount() ? m_recipe->GetEntryName(index)
                                                                             : std::string();
}

std::string RecipeList::GetCurrentEntryName() const
{
    return m_recipe != nullptr ? m_recipe->GetCurrentEntryName() : std::string();
}

// ---------------------------------------------------------------- kit and screen

bool RecipeList::DoClick(int32_t x, int32_t y)
{
    // The base handles the click first, and the selection is published whatever it returns.
    const bool result = ListControl::DoClick(x, y);
    PublishSelection();
    return result;
}

bool RecipeList::DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y)
{
    // With dragging switched off in the record the base is not called, and the drag counts as not
    // handled.
    return m_drag && ListControl::DoDrag(dx, dy, x, y);
}

void RecipeList::OnTagChanged(DataModel::DataAbs* changed)
{
    if (Core().OnScrollTagChanged(changed)) {
        Invalidate();
    }
}

void RecipeList::RestoreListState()
{
    m_shown = true;
    // Mark and selection have to be restored before PublishSelection, which would otherwise write
    // the core's old row to the tag and make it the recipe's current entry.
    if (m_recipe != nullptr) {
        Core().SetMarked(m_recipe->GetCopySource());
        Core().RestoreSelection(m_recipe->GetLoadedEntry());
    }
    PublishSelection();
    if (m_services.views != nullptr && m_services.views->IsDirty(this)) {
        m_services.views->ClearDirty(this);
        Repaint();
    }
    Core().UpdateScrollTags();
    Invalidate();
}

void RecipeList::SaveListState()
{
    // From here on IsOnTopScreen answers false. The selection saved by the core is the counterpart
    // of RestoreSelection in RestoreListState.
    m_shown = false;
    Core().SaveSelection();
}
