/*
 * Runs an alarm list on screen: entries come in, pass the filters, land in the entry store and are
 * painted as rows by the list engine. Current alarms arrive through AppendEntry, InsertEntry and
 * the remove calls, closed by EndUpdate, while a history view is copied from the service in one
 * pass by AppendHistory. Rebuild empties the store and picks between these two sources, so a
 * change of view or order has to set its flags first and rebuild afterwards. Operator steps and
 * touches move the engine's selection, and SelectionChanged then publishes it to the tags. The
 * auto scroll flag decides whether the selection goes to the newest entry or stays with a
 * remembered alarm.
 */
#include "controls/lists/AlarmList.h"

#include "controls/lists/AlarmRowSource.h"
#include "controls/lists/ListPainting.h"
#include "objects/core/ScreenServices.h"
#include "objects/reading/CompositeRecord.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "project/AlarmServiceAbs.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "tags/StringEncoding.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tags/UserLoggerAbs.h"
#include "utility/Logging.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <regex>

using ListPainting::kOne;

namespace {

constexpr const char* kAlarmListLog = "SerializedItems";

// A rectangle smaller than twice the inset comes out with x2 below x1 or y2 below y1; the
// constructor therefore cuts the inner width and height off at 0.
CGUIRect ShrunkBy(const CGUIRect& rect, int32_t by) { return CGUIRect(rect.x1 + by, rect.y1 + by, rect.x2 - by, rect.y2 - by); }

// A parameter of the view switches: -1 toggles, 0 off, anything else on.
bool SwitchedState(int16_t parameter, bool current) { return parameter == -1 ? !current : parameter != 0; }

// A state the context does not provide comes as null and is skipped, so callers need no check of
// their own.
void SetStateValue(TagValue* value, bool on)
{
    if (value != nullptr) {
        value->SetFromBool(on);
    }
}

// The id 0xFFFFFFFF stands for no tag. Tags found here are looked up and not bound, which is why
// the destructor unbinds neither the number tag nor the help tag.
TagValue* FindAlarmListTag(uint32_t id) { return id == 0xFFFFFFFFu ? nullptr : TagRegistry::Instance().Find(id); }

// The largest whole-pixel value of the text in the fonts (widths, or heights with `height`).
int32_t LargestExtent(const std::array<TextStyle, 4>& styles, const std::string& text, bool height)
{
    int32_t largest = 0;
    // Without a renderer nothing can be measured, and the extent is 0.
    if (Rnd::GetRendererModel() == nullptr) {
        return 0;
    }
    for (const TextStyle& style : styles) {
        int32_t w = 0;
        int32_t h = 0;
        Rnd::DrawRenderer().MeasureText(ToEcString(text), w, h, style.fontId);
        const int32_t value = height ? h : w;
        // Sizes are 16.16 fixed point and compared by whole pixels: after 0x000A4000 (10.25 px), a
        // value of 0x000AC000 (10.75 px) does not replace it, while 0x000B0000 (11 px) does.
        if ((value >> 16) > (largest >> 16)) {
            largest = value;
        }
    }
    return largest;
}

} // namespace

// The initialisers lean on the declaration order in the class: m_context comes first, so the
// service, the store's capacity and the date format can be read through it. Moving m_context
// behind them would read an empty pointer.
AlarmList::AlarmList(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect, uint8_t frameKind,
                     const ControlDefaults& frameStyle, const AlarmListRecord& record,
                     std::unique_ptr<AlarmListContextAbs> context)
    : ListComposite(parent, tagBinder, rect), m_context(std::move(context)), m_service(m_context->Service()),
      m_numberBitmap(record.numberBitmap), m_store(m_context->HistoryCapacity()),
      m_dateFormat(m_context->NameText(record.dateFormatId)), m_numberMask(record.numberMask),
      m_groupOfSeverity{record.groupOfErrors, record.groupOfWarnings, record.groupOfMessages},
      m_newestFirst((record.options & AlarmListRecord::kNewestFirst) != 0),
      m_dragScrolling((record.options & AlarmListRecord::kDragScrolling) != 0),
      m_allAlarms((record.options & AlarmListRecord::kAllAlarms) != 0),
      m_clearNumberTag((record.moreOptions & AlarmListRecord::kClearNumberTag) != 0)
{
    Common().SetHeaderValues(true, kTypeId, -1);
    m_layout.columnOn = {(record.options & AlarmListRecord::kDateTimeColumn) != 0,
                         (record.options & AlarmListRecord::kStateColumn) != 0,
                         (record.options & AlarmListRecord::kNumberColumn) != 0,
                         (record.options & AlarmListRecord::kTextColumn) != 0};
    m_layout.order = record.columnOrder;
    m_layout.rowLineHeight = record.rowLineHeight;
    m_layout.linesPerRow = record.linesPerRow;
    if (m_layout.linesPerRow == 0) {
        // Rows of no line would have no height.
        if (IsLogLineEnabled(lq::Logger::Log::Error, kAlarmListLog)) {
            LogLine(lq::Logger::Log::Error, kAlarmListLog) << "Alarm list: 0 lines per row taken as 1\n";
        }
        m_layout.linesPerRow = 1;
    }
    for (std::size_t i = 0; i < m_styles.size(); ++i) {
        CompositeRecord::Decode(m_styles[i], record.styles[i], LookUpRunnerFont);
    }
    const Rgba& b = record.background;
    // An alpha of 0 in the record makes the background colour 0. With any other alpha the object's
    // own alpha takes its place: red 16, green 32, blue 48 on an object of alpha 255 gives
    // 0xFF102030.
    m_background = b.a == 0 ? 0u
                            : (uint32_t{Common().GetAlpha()} << 24) | (uint32_t{b.r} << 16) | (uint32_t{b.g} << 8) | b.b;

    m_filterTextTag = Common().BindTagById(static_cast<int32_t>(record.filterTextTag));
    m_filterActiveTag = Common().BindTagById(static_cast<int32_t>(record.filterActiveTag));
    m_filterActiveState = m_context->FilterActiveState();
    if (m_filterActiveState != nullptr) {
        Common().BindTag(m_filterActiveState);
    }
    // Needs the filter tags and the filter state set above, as it reads the text from one and
    // writes the active flag to the others.
    ApplyFilter();
    m_numberTag = FindAlarmListTag(record.selectedNumberTag);
    m_helpTag = FindAlarmListTag(record.helpAvailableTag);

    Disabled = false;
    auto painter = FrameStyleFactory::Create(&Common(), frameStyle, frameKind, true);
    // The border width is read before the painter is moved into Common(); afterwards the local
    // pointer is empty. The layout below depends on this width.
    m_border = painter->GetBorderWidth();
    Common().SetFramePainter(std::move(painter));
    m_gridWidth = frameKind == 2 ? 0 : frameKind == 3 ? 2 : 1;

    // The order is fixed: measuring needs the decoded styles, fitting needs the measured widths
    // and the border, and the row height is taken from the finished layout.
    MeasureColumns(true);
    FitAndLayout();
    // Held between one pixel and the engine's largest side, so a line height of 0, as measured
    // without a renderer, still gives a usable row height.
    const int32_t rowHeight = std::clamp(m_layout.RowHeight(m_gridWidth), kOne, ListBoxCore::kMaxSidePx * kOne);
    const CGUIRect inner = ShrunkBy(CGUIRect(0, 0, Width, Height), m_border);
    // Half the error font's metric in whole pixels, turned into fixed point where it is passed on:
    // a metric of 17 gives 8 px, or -8 px when the context reverses the offset.
    const int32_t offsetPx = Rnd::GetRendererModel() == nullptr ? 0 : Rnd::DrawRenderer().GetFontMetric(m_styles[kErrorStyle].fontId) / 2;
    auto source = std::make_unique<AlarmRowSource>(*this, record.selectionDisplay,
                                                   (record.moreOptions & AlarmListRecord::kSelectedTextScrolls) != 0,
                                                   (m_context->TextOffsetReversed() ? -offsetPx : offsetPx) * kOne);
    // The engine owns the row source, and both keep working on this list, so the engine must not
    // outlive it.
    m_core = std::make_unique<ListBoxCore>(Common(), *this, m_border, std::max(0, inner.x2 - inner.x1),
                                           std::max(0, inner.y2 - inner.y1), rowHeight, std::move(source), false);
    m_core->BindScrollTags(static_cast<int32_t>(record.scrollRangeTag), static_cast<int32_t>(record.scrollPositionTag));
    m_core->SetHideIndicator((record.moreOptions & AlarmListRecord::kHideScrollIndicator) != 0);
    m_clockTag = Common().BindTagById(static_cast<int32_t>(kClockFormatTag));
}

AlarmList::~AlarmList()
{
    // The service was given this pointer in Attach and has to let go of it before the members it
    // calls into are destroyed.
    Detach();
    // Destroyed by hand because the members declared after it, such as m_layout, m_columns and
    // m_styles, would otherwise be gone before the engine whose row source refers to this list.
    m_core.reset();
    Common().UnbindTag(m_filterTextTag);
    Common().UnbindTag(m_filterActiveTag);
    Common().UnbindTag(m_clockTag);
    Common().UnbindTag(m_filterActiveState);
}

void AlarmList::SetObjectId(int32_t id) { Common().SetHeaderValues(true, kTypeId, id); }

// --- measuring ---

void AlarmList::MeasureColumns(bool allFonts)
{
    ++m_cellTextSerial;
    // Line height, state width and number width depend on the fonts and the number mask alone, so
    // a clock format switch leaves them as they are and measures just the date and time.
    if (allFonts) {
        m_layout.lineHeight = LargestExtent(m_styles, "0", true);
        if (m_layout.columnOn[AlarmColumn::State]) {
            m_layout.stateWidth = LargestExtent(m_styles, "0", false);
        }
        if (m_layout.columnOn[AlarmColumn::Number]) {
            m_layout.numberWidth = LargestExtent(m_styles, FormatDigitMask(0, m_numberMask), false);
        }
    }
    if (m_layout.columnOn[AlarmColumn::DateTime]) {
        KTN::Utility::DateTime now = m_context->Now();
        now.SetUsFormat(m_clockTag != nullptr && m_clockTag->AsBool());
        std::string sample;
        if (!m_dateFormat.empty()) {
            now.FormatByPattern(sample, m_dateFormat, false);
        }
        // Every digit at its widest covers every time of the format.
        static const std::regex kDigit("[0-9]");
        // For example, a sample of 07:15:42 is measured as 88:88:88, so the column does not change
        // its width with the time.
        m_layout.dateTimeWidth = LargestExtent(m_styles, std::regex_replace(sample, kDigit, "8"), false);
    }
}

void AlarmList::FitAndLayout()
{
    const CGUIRect inner = ShrunkBy(CGUIRect(0, 0, Width, Height), m_border);
    // Too little room for the text column is reported but does not stop the layout; the columns
    // are still placed.
    if (!m_layout.FitTextColumn(inner.x2 - inner.x1)) {
        SystemMessage::PostError(kNoTextSpace, SystemMessage::Action::None);
    }
    m_columns = m_layout.LayoutColumns();
}

// --- cell texts ---

std::string AlarmList::DateTimeText(const Alarm::HistoryEntry& entry) const
{
    std::string text;
    if (!m_dateFormat.empty()) {
        KTN::Utility::DateTime time = KTN::Utility::DateTime::ConstructFromSeconds(entry.GetTime());
        time.SetUsFormat(m_clockTag != nullptr && m_clockTag->AsBool());
        time.FormatByPattern(text, m_dateFormat, false);
    }
    return text;
}

std::string AlarmList::NumberText(const Alarm::HistoryEntry& entry) const
{
    return FormatDigitMask(entry.GetNumber(), m_numberMask);
}

std::string AlarmList::EntryText(const Alarm::HistoryEntry& entry) const
{
    // System entries take their text from the runtime's system messages, alarms from the service;
    // an alarm without a service has an empty text.
    if (entry.IsSystemEntry()) {
        return SystemMessage::GetText(entry.GetTextId());
    }
    return m_service != nullptr ? m_service->GetText(entry) : std::string();
}

// --- entry store ---

bool AlarmList::Grouped() const
{
    // Read anew at each call and handed to the store, whose group bounds hold for one setting
    // only. ShowHistory and SetPriorityOrder therefore rebuild the store right after they change
    // an input of this condition.
    TagValue* order = m_context->PriorityOrderState();
    return order != nullptr && order->AsBool() && !m_historyShown && !m_systemHistoryShown;
}

bool AlarmList::HistoryAvailable() const { return m_service != nullptr && m_service->Begin() != nullptr; }

bool AlarmList::PassesTextFilter(const Alarm::HistoryEntry& entry) const
{
    return m_service == nullptr || Alarm::HistoryEntry::MatchesTextFilter(entry, *m_service);
}

void AlarmList::AssignPriorityGroup(Alarm::HistoryEntry& entry)
{
    // The severity is an index into the project's groups: 0 errors, 1 warnings, 2 messages. A
    // severity beyond the table leaves the entry's kind untouched. The kind must be set before the
    // entry goes into a grouped store, which places it by that kind.
    const uint8_t severity = entry.GetSeverity();
    if (severity < m_groupOfSeverity.size()) {
        entry.SetKind(m_groupOfSeverity[severity]);
    }
}

bool AlarmList::IsNumberShown(uint32_t number)
{
    if (m_allAlarms) {
        return true;
    }
    // One bit per alarm number, lowest bit first: number 70 is bit 6 of word 2. A number past the
    // end of the bitmap counts as not shown.
    const std::size_t word = number / 32;
    return word < m_numberBitmap.size() && ((m_numberBitmap[word] >> (number % 32)) & 1u) != 0;
}

bool AlarmList::PassesNumberFilter(const Alarm::HistoryEntry& entry)
{
    // System entries and alarms never share a view: the first belong to the system history, the
    // second to the current alarms and the alarm history.
    if (entry.IsSystemEntry()) {
        return m_systemHistoryShown;
    }
    return !m_systemHistoryShown && IsNumberShown(entry.GetSystemNumber());
}

bool AlarmList::AppendEntry(const Alarm::HistoryEntry& entry)
{
    // False means either that the text filter held the entry back or that the store could not take
    // it. The selection is left alone here; EndUpdate moves it once for a whole run of appended
    // entries.
    return PassesTextFilter(entry) && m_store.Append(entry, Grouped());
}

bool AlarmList::InsertEntry(const Alarm::HistoryEntry& entry)
{
    const bool inserted = PassesTextFilter(entry) && m_store.Insert(entry, Grouped());
    // Runs even when the entry was rejected. An insert can shift the rows, so the selection is
    // placed again at once, without replacing the remembered alarm.
    FollowNewest(false);
    return inserted;
}

void AlarmList::RemoveEntryInGroup(const Alarm::HistoryEntry& entry)
{
    if (!m_store.Empty()) {
        m_store.RemoveInGroup(entry, Grouped());
    }
}

void AlarmList::RemoveLastEntryOfAlarm(const Alarm::HistoryEntry& entry, bool gone)
{
    // Takes a copy of the entry, since the help is shown after it has left the store. Help appears
    // only for an alarm that is gone and only if the context has that option on.
    Alarm::HistoryEntry removed;
    if (m_store.RemoveLastOf(entry, Grouped(), &removed) && gone && m_context->GoneAlarmHelp() != 0) {
        m_context->ShowHelp(m_context->HelpIdOf(removed), removed);
    }
}

void AlarmList::ClearEntries()
{
    if (m_core != nullptr) {
        // Called on the engine directly and before the store is emptied, so the row still exists.
        // Going around Step also keeps the tags and the remembered alarm unchanged during a
        // rebuild.
        m_core->SelectFirst();
    }
    m_store.Clear();
    UpdateScrollTags();
}

void AlarmList::EndUpdate(bool changed)
{
    if (changed) {
        // Makes the next DoDraw check the selection against the new entries once, through
        // FirstPaintSelection.
        m_refreshed = true;
        FollowNewest(true);
        Invalidate();
    }
}

void AlarmList::Rebuild()
{
    ClearEntries();
    if (!HistoryAvailable()) {
        return;
    }
    if (IsAnyHistoryShown()) {
        AppendHistory();
        FollowNewest(false);
    } else {
        // Current alarms are not read here: the service is asked to push them, and they come back
        // through this window's own callbacks.
        m_service->RefreshWindow();
    }
    m_refreshed = true;
    Invalidate();
}

void AlarmList::AppendHistory()
{
    // The text filter is the same for every entry (and a history view is never grouped): it is
    // asked once, so that an unfiltered view costs little more per entry than the copy.
    const bool textFiltered = m_service->IsTextFilterOn() && !m_service->GetFilterText().empty();
    for (const Alarm::HistoryEntry* it = m_service->Begin(); it != m_service->End(); ++it) {
        const Alarm::HistoryEntry& entry = *it;
        const bool shown = m_systemHistoryShown ? entry.IsSystemEntry()
                                                : !entry.IsSystemEntry() &&
                                                      Alarm::HistoryEntry::IsShownInView(entry, true, false) &&
                                                      PassesNumberFilter(entry);
        // A store that cannot grow has said so and stopped the runtime: one message is enough.
        if (shown && (!textFiltered || PassesTextFilter(entry)) && !m_store.AppendUngrouped(entry)) {
            return;
        }
    }
}

void AlarmList::RebuildIfHistoryShown()
{
    // A history view is a copy made when it was built, so it has to be read again to show later
    // changes. The current alarms are kept up to date by the service's pushes and need no rebuild.
    if (IsAnyHistoryShown()) {
        Rebuild();
    }
}

// --- selection ---

const Alarm::HistoryEntry* AlarmList::EntryAtRow(int row) const
{
    const int count = EntryCount();
    if (row < 0 || row >= count) {
        return nullptr;
    }
    // With 5 entries and the newest first, row 0 shows index 4 and row 4 shows index 0. The
    // pointer leads into the store's vector and is valid only until the store changes.
    return &m_store.At(static_cast<std::size_t>(m_newestFirst ? count - 1 - row : row));
}

const Alarm::HistoryEntry* AlarmList::SelectedEntry() const
{
    return m_core != nullptr ? EntryAtRow(m_core->Selected()) : nullptr;
}

void AlarmList::SelectionChanged(bool remember)
{
    const Alarm::HistoryEntry* entry = SelectedEntry();
    if (m_numberTag != nullptr) {
        // With nothing selected the number tag keeps its last value, unless the record asks for
        // clearing; then it becomes -1.
        if (entry != nullptr) {
            m_numberTag->SetFromUInt32(entry->GetNumber());
        } else if (m_clearNumberTag) {
            m_numberTag->SetFromInt32(-1);
        }
    }
    if (m_helpTag != nullptr) {
        // An invisible list reports no help, whatever is selected.
        m_helpTag->SetFromBool(entry != nullptr && !Invisible &&
                               m_context->HelpIdOf(*entry) != AlarmListContextAbs::kNoHelp);
    }
    // An empty store is skipped so that clearing and refilling the list does not lose the
    // remembered alarm. If there are entries but none is selected, the zeros stay, and a time of 0
    // means that nothing is remembered.
    if (remember && m_autoScrollOff && !m_store.Empty()) {
        m_rememberedTime = 0;
        m_rememberedNumber = 0;
        m_rememberedState = 0;
        if (entry != nullptr) {
            m_rememberedTime = entry->GetTime();
            m_rememberedNumber = entry->GetSystemNumber();
            m_rememberedState = entry->GetStateFlags();
        }
    }
}

void AlarmList::SelectRow(int row)
{
    // The engine is null until the end of the constructor and again once the destructor has
    // released it, so calls arriving in those phases have to be harmless.
    if (m_core != nullptr) {
        m_core->SelectIndex(row);
    }
}

void AlarmList::FollowNewest(bool remember)
{
    // With auto scrolling off, new entries must not pull the selection away from the alarm the
    // operator chose.
    if (m_autoScrollOff) {
        ReselectRemembered();
        return;
    }
    // With 5 entries this is row 0 when the newest come first and row 4 otherwise. An empty list
    // with the newest last asks the engine for row -1.
    SelectRow(m_newestFirst ? 0 : EntryCount() - 1);
    SelectionChanged(remember);
}

void AlarmList::ReselectRemembered()
{
    if (!m_autoScrollOff || m_store.Empty() || m_rememberedTime == 0) {
        return;
    }
    for (int row = 0; row < EntryCount(); ++row) {
        const Alarm::HistoryEntry* entry = EntryAtRow(row);
        // Rows shift as entries come and go, so the alarm is found again by time, number and state
        // together. If several entries agree in all three, the topmost row wins.
        if (entry->GetTime() == m_rememberedTime && entry->GetSystemNumber() == m_rememberedNumber &&
            entry->GetStateFlags() == m_rememberedState) {
            SelectRow(row);
            return;
        }
    }
    SelectRow(EntryCount() - 1);
    // The remembered alarm is no longer in the list. Passing false keeps it remembered, so it is
    // selected again should it return with a later refill.
    SelectionChanged(false);
}

void AlarmList::FirstPaintSelection()
{
    // Cleared at once, so this correction runs a single time per refresh and not with every paint.
    m_refreshed = false;
    if (m_autoScrollOff) {
        ReselectRemembered();
    } else if (m_core->Selected() >= EntryCount()) {
        SelectLast();
    } else if (!Invisible) {
        SelectRow(m_core->Selected());
        SelectionChanged(true);
    }
}

void AlarmList::Step(bool (ListBoxCore::*step)())
{
    if (Invisible || m_core == nullptr) {
        return;
    }
    (m_core.get()->*step)();
    // Published and remembered after each step, without regard to the engine's result, so the tags
    // are written again even at the ends of the list.
    SelectionChanged(true);
}

void AlarmList::SelectFirst() { Step(&ListBoxCore::SelectFirst); }
void AlarmList::SelectLast() { Step(&ListBoxCore::SelectLast); }
void AlarmList::SelectPreviousLine() { Step(&ListBoxCore::SelectPrevious); }
void AlarmList::SelectNextLine() { Step(&ListBoxCore::SelectNext); }
void AlarmList::SelectPreviousPage() { Step(&ListBoxCore::PageUp); }
void AlarmList::SelectNextPage() { Step(&ListBoxCore::PageDown); }

void AlarmList::RestoreSelection()
{
    if (m_core != nullptr) {
        m_core->RestoreSelection(-1);
    }
}

void AlarmList::SaveSelection()
{
    if (m_core != nullptr) {
        m_core->SaveSelection();
    }
}

void AlarmList::UpdateScrollTags()
{
    if (m_core != nullptr) {
        m_core->UpdateScrollTags();
    }
}

// --- operations on the selected entry ---

void AlarmList::AcknowledgeSelected()
{
    // Acknowledging works on current alarms only; entries of a history view are records of the
    // past.
    if (IsAnyHistoryShown() || m_store.Empty() || m_service == nullptr) {
        return;
    }
    const Alarm::HistoryEntry* entry = SelectedEntry();
    if (entry != nullptr && m_service->IsAcknowledgeable(*entry)) {
        // The entry lies in the store's vector, and the service can insert into or remove from
        // that store through this window while it handles the call. The copy stays valid
        // throughout.
        const Alarm::HistoryEntry copy = *entry;
        m_service->AppendBuiltEntry(copy);
    }
}

void AlarmList::AcknowledgeAll(int32_t argument)
{
    if (m_service != nullptr) {
        m_service->AcknowledgeAll(argument != 0);
    }
    FollowNewest(true);
}

void AlarmList::ShowAlarmHelp()
{
    const Alarm::HistoryEntry* entry = SelectedEntry();
    if (entry == nullptr || Invisible) {
        return;
    }
    const uint16_t help = m_context->HelpIdOf(*entry);
    if (help != AlarmListContextAbs::kNoHelp) {
        m_context->ShowHelp(help, *entry);
    }
}

void AlarmList::ShowExtension(uint16_t screenId)
{
    const Alarm::HistoryEntry* entry = SelectedEntry();
    // The value for no help also serves as the value for no screen here.
    if (entry != nullptr && screenId != AlarmListContextAbs::kNoHelp) {
        m_context->ShowScreenFor(screenId, *entry);
    }
}

void AlarmList::ClearHistoryInMask()
{
    if (!HistoryAvailable()) {
        return;
    }
    std::vector<uint8_t> mask;
    // When the list shows all alarms the mask stays empty on purpose, which makes the service
    // clear the whole history.
    if (!m_allAlarms) {
        // At least one byte: an empty mask would clear every alarm.
        const uint32_t count = m_context->AlarmCount();
        mask.assign(std::max<std::size_t>(1, (count + 7) / 8), 0);
        for (uint32_t n = 0; n < count; ++n) {
            if (IsNumberShown(n)) {
                // The service's mask counts in bytes, lowest bit first: 20 alarms need (20 + 7) /
                // 8 = 3 bytes, and number 10 is bit 2 of byte 1.
                mask[n / 8] = static_cast<uint8_t>(mask[n / 8] | (1u << (n % 8)));
            }
        }
    }
    m_service->ClearHistoryByMask(mask);
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->LogClearHistoryInMask();
    }
    m_service->ReloadHistory(true);
    m_service->RefreshWindow();
}

// --- views ---

void AlarmList::PublishViewStates()
{
    SetStateValue(m_context->HistoryShownState(), m_historyShown);
    SetStateValue(m_context->SystemHistoryShownState(), m_systemHistoryShown);
}

void AlarmList::ShowHistory(bool system, int16_t parameter)
{
    bool& shown = system ? m_systemHistoryShown : m_historyShown;
    bool& other = system ? m_historyShown : m_systemHistoryShown;
    const bool next = SwitchedState(parameter, shown);
    // Asking for the state already in force ends here and spares a rebuild.
    if (next == shown) {
        return;
    }
    // The two history views exclude each other: toggling the system history while the alarm
    // history shows turns the latter off. Both flags must be final before Rebuild, which chooses
    // its source and filters by them.
    other = false;
    shown = next;
    PublishViewStates();
    Rebuild();
}

void AlarmList::SetPriorityOrder(int16_t parameter)
{
    TagValue* order = m_context->PriorityOrderState();
    if (order == nullptr) {
        return;
    }
    const bool next = SwitchedState(parameter, order->AsBool());
    if (next == order->AsBool()) {
        return;
    }
    m_context->StorePriorityOrder(next);
    // Has to be set before Rebuild, because Grouped reads this state while the store is filled
    // again.
    order->SetFromBool(next);
    Rebuild();
}

void AlarmList::SetAutoScrollOff(bool on)
{
    // The alarm to hold on to is not taken here; the next SelectionChanged that remembers records
    // it.
    m_autoScrollOff = on;
    SetStateValue(m_context->AutoScrollOffState(), on);
}

void AlarmList::Attach()
{
    // The list is filled only if the service accepts it as its window. The states are written from
    // this list's own flags first, so they agree with the view that Rebuild then produces.
    if (m_service != nullptr && m_service->AttachWindow(this)) {
        PublishViewStates();
        SetStateValue(m_context->AutoScrollOffState(), m_autoScrollOff);
        Rebuild();
    }
}

void AlarmList::Detach()
{
    if (m_service != nullptr) {
        m_service->DetachWindow(this);
    }
}

// --- filter ---

std::string AlarmList::GetFilterText() { return m_filterTextTag != nullptr ? m_filterTextTag->ToString() : std::string(); }

void AlarmList::ApplyFilter()
{
    if (m_service == nullptr) {
        return;
    }
    const std::string text = GetFilterText();
    const bool active = m_service->IsTextFilterOn();
    SetStateValue(m_filterActiveState, active);
    SetStateValue(m_filterActiveTag, active);
    // Without its tag the list pushes no text: the service keeps the one it has.
    if (m_filterTextTag != nullptr && m_service->GetFilterText() != text) {
        m_service->SetTextFilter(active, text);
    }
}

// --- screen machinery ---

void AlarmList::RestoreListState()
{
    // Attaching comes first because it fills the store; the calls after it need rows to select.
    Attach();
    RestoreSelection();
    FollowNewest(true);
    UpdateScrollTags();
}

void AlarmList::SaveListState()
{
    Detach();
    SaveSelection();
}

void AlarmList::OnTagChanged(DataModel::DataAbs* changed)
{
    if (changed == nullptr) {
        return;
    }
    if (m_core != nullptr) {
        // Handled apart from the chain below, since the engine decides for itself whether the tag
        // is one of its scroll tags.
        m_core->OnScrollTagChanged(changed);
    }
    // Another clock format changes the length of the date and time texts, so that column is
    // measured again and the text column gets what is left.
    if (m_clockTag != nullptr && m_clockTag->GetData() == changed) {
        MeasureColumns(false);
        FitAndLayout();
        CompositeScreenObjectBase::Invalidate();
    } else if (m_filterTextTag != nullptr && m_filterTextTag->GetData() == changed) {
        ApplyFilter();
    } else if (m_filterActiveTag != nullptr && m_filterActiveState != nullptr &&
               m_filterActiveState->GetData() == changed) {
        // Copies the shared filter state to the project's own tag, so a switch made elsewhere
        // shows there too.
        m_filterActiveTag->SetFromBool(m_filterActiveState->AsBool());
    }
}

// --- kit ---

bool AlarmList::DoDraw()
{
    if (m_core == nullptr || !ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    const CGUIRect abs = GetAbsRect();
    uint32_t colour = m_background;
    if (Disabled && Common().IsStateKind1()) {
        colour = static_cast<uint32_t>(Common().CurrentStateValue());
    }
    ListPainting::Fill(abs, Common().ResolveColour(colour));
    {
        // The clip keeps the rows off the border and ends with this block, so the painters below
        // can draw over the full area, frame included.
        const ListPainting::ClipScope clip(ShrunkBy(abs, m_border));
        m_core->Paint();
    }
    if (m_refreshed) {
        FirstPaintSelection();
    }
    DrawPainters();
    return true;
}

bool AlarmList::DoPostDraw()
{
    FrameStylePainter* painter = Common().GetFrameStyle();
    // Separators are drawn for rows of a single line and need at least two columns.
    if (painter == nullptr || m_layout.linesPerRow > 1 || m_columns.size() < 2) {
        return false;
    }
    const CGUIRect abs = GetAbsRect();
    KitCanvas canvas;
    // The last column has no line behind it: 4 columns get 3 separators.
    for (std::size_t i = 0; i + 1 < m_columns.size(); ++i) {
        const int32_t x = abs.x1 + m_border + m_columns[i].cell.x2 + AlarmListLayout::kCellMargin;
        painter->DrawVerticalSeparator(canvas, x, abs.y1 + m_border, abs.y2 - m_border);
    }
    return true;
}

bool AlarmList::Touched(int32_t y)
{
    if (m_core == nullptr) {
        return false;
    }
    // The kit's click tolerance is smaller than the list's drag threshold: a release that moved
    // less than the threshold still selects, one after a drag only ends it.
    const unsigned before = m_core->SelectionSerial();
    m_core->OnClick(y);
    m_core->OnRelease();
    if (m_core->SelectionSerial() != before) {
        SelectionChanged(true);
    }
    return true;
}

bool AlarmList::DoClick(int32_t, int32_t y) { return Touched(y); }

bool AlarmList::OnButtonUp(int32_t, int32_t y) { return Touched(y); }

bool AlarmList::OnButtonDown(int32_t, int32_t y)
{
    if (m_core == nullptr) {
        return false;
    }
    // Only starts the gesture; Touched ends it, on a click as well as on a release.
    m_core->OnPress(y);
    return true;
}

bool AlarmList::DoDrag(int32_t, int32_t dy, int32_t, int32_t y)
{
    // Without the project's option the drag is reported as not handled, and the engine never
    // learns of it.
    if (m_core == nullptr || !m_dragScrolling) {
        return false;
    }
    m_core->OnDrag(dy, y);
    return true;
}

void AlarmList::DoAnimate()
{
    if (m_core != nullptr) {
        m_core->OnTimer();
    }
}
