#pragma once
// The alarm list control of a screen (type 1009): the alarm window of the runtime while its
// screen shows. It attaches itself to the alarm service, which then pushes the current alarms
// into its entry store (or it reads the alarm or system history itself), orders them in priority
// groups, filters them by alarm number and by the service's text filter, shows them as rows of
// date and time, state letter, number and text through the list engine, and publishes the
// selected alarm's number and whether it has a help to two tags. The alarm special functions
// scroll, acknowledge and switch its views. GUI thread only.

#include "controls/lists/AlarmEntryStore.h"
#include "controls/lists/AlarmListContext.h"
#include "controls/lists/AlarmListLayout.h"
#include "controls/lists/ListBoxCore.h"
#include "controls/lists/ListComposite.h"
#include "controls/lists/ListRecords.h"
#include "objects/text/TextStyle.h"
#include "project/AlarmWindowAbs.h"
#include "project/ControlDefaults.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TagValue;

class AlarmList final : public ListComposite, public Alarm::WindowAbs {
public:
    static constexpr uint16_t kTypeId = 1009;
    static constexpr const char* kNoTextSpace = "No space for error text column available";
    static constexpr uint32_t kClockFormatTag = 0x1000011;
    enum Style : std::size_t { kErrorStyle, kAcknowledgedStyle, kMessageStyle, kWarningStyle };

    AlarmList(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect, uint8_t frameKind,
              const ControlDefaults& frameStyle, const AlarmListRecord& record,
              std::unique_ptr<AlarmListContextAbs> context);
    ~AlarmList() override;

    // --- Alarm::WindowAbs: the operator's operations ---
    void SelectFirst() override;
    void SelectLast() override;
    void SelectPreviousLine() override;
    void SelectNextLine() override;
    void SelectPreviousPage() override;
    void SelectNextPage() override;
    void AcknowledgeAll(int32_t argument) override;
    void AcknowledgeSelected() override;
    void SetPriorityOrder(int16_t parameter) override;
    void ShowHistory(bool system, int16_t parameter) override;
    void SetAutoScrollOff(bool on) override;
    void ClearHistoryInMask() override;
    void ShowAlarmHelp() override;
    void ShowExtension(uint16_t screenId) override;
    void Attach() override;
    void Detach() override;
    Alarm::ServiceAbs* GetService() override { return m_service; }
    Alarm::ServiceAbs* GetServiceOfList() override { return m_service; }

    // --- Alarm::WindowAbs: the service's side ---
    void AssignPriorityGroup(Alarm::HistoryEntry& entry) override;
    bool PassesNumberFilter(const Alarm::HistoryEntry& entry) override;
    bool IsAnyHistoryShown() override { return m_historyShown || m_systemHistoryShown; }
    void RemoveEntryInGroup(const Alarm::HistoryEntry& entry) override;
    void RemoveLastEntryOfAlarm(const Alarm::HistoryEntry& entry, bool gone) override;
    bool IsHistoryShown() override { return m_historyShown; }
    bool IsSystemHistoryShown() override { return m_systemHistoryShown; }
    void EndUpdate(bool changed) override;
    void ClearEntries() override;
    bool IsNumberShown(uint32_t number) override;
    bool AppendEntry(const Alarm::HistoryEntry& entry) override;
    bool InsertEntry(const Alarm::HistoryEntry& entry) override;
    void Invalidate() override { CompositeScreenObjectBase::Invalidate(); }
    void RestoreSelection() override;
    void SaveSelection() override;
    void UpdateScrollTags() override;
    void RebuildIfHistoryShown() override;
    std::string GetFilterText() override;

    // --- screen machinery ---
    void RestoreListState() override;
    void SaveListState() override;
    void OnTagChanged(DataModel::DataAbs* changed) override;
    void SetObjectId(int32_t id);

    // --- kit ---
    bool DoDraw() override;
    bool DoPostDraw() override;
    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y) override;
    void DoAnimate() override;

    // --- for the row source and tests ---
    // The entry row r shows (newest first reverses the store); null beyond the entries.
    const Alarm::HistoryEntry* EntryAtRow(int row) const;
    const Alarm::HistoryEntry* SelectedEntry() const;
    int EntryCount() const { return static_cast<int>(m_store.Size()); }
    const AlarmEntryStore& Store() const { return m_store; }
    ListBoxCore& Core() { return *m_core; }
    const AlarmListLayout& Layout() const { return m_layout; }
    const std::vector<AlarmColumn>& Columns() const { return m_columns; }
    const TextStyle& RowStyle(Style style) const { return m_styles[style]; }
    uint32_t Background() const { return m_background; }
    uint8_t GridWidth() const { return m_gridWidth; }
    int32_t Border() const { return m_border; }
    bool AutoScrollOff() const { return m_autoScrollOff; }
    // The texts of a row's cells.
    std::string DateTimeText(const Alarm::HistoryEntry& entry) const;
    // Changes whenever the date and time texts are measured again (a clock format switch), so
    // that texts kept for painting are made anew.
    unsigned CellTextSerial() const { return m_cellTextSerial; }
    std::string NumberText(const Alarm::HistoryEntry& entry) const;
    std::string EntryText(const Alarm::HistoryEntry& entry) const;

private:
    bool Grouped() const;
    bool HistoryAvailable() const;
    bool PassesTextFilter(const Alarm::HistoryEntry& entry) const;
    void Rebuild();
    // The entries of the history view shown, appended to the store.
    void AppendHistory();
    void Step(bool (ListBoxCore::*step)());
    // A click or a release at y: the row there is selected unless the touch dragged.
    bool Touched(int32_t y);
    void SelectionChanged(bool remember);
    void FollowNewest(bool remember);
    void ReselectRemembered();
    void FirstPaintSelection();
    void SelectRow(int row);
    void PublishViewStates();
    void ApplyFilter();
    // Measures the cells' widths; without all fonts only the date and time.
    void MeasureColumns(bool allFonts);
    void FitAndLayout();

    std::unique_ptr<AlarmListContextAbs> m_context;
    Alarm::ServiceAbs* m_service;
    TagValue* m_numberTag = nullptr;
    TagValue* m_helpTag = nullptr;
    TagValue* m_clockTag = nullptr;
    TagValue* m_filterTextTag = nullptr;
    TagValue* m_filterActiveTag = nullptr;
    TagValue* m_filterActiveState = nullptr;
    std::vector<uint32_t> m_numberBitmap;
    AlarmEntryStore m_store;
    std::unique_ptr<ListBoxCore> m_core;
    std::string m_dateFormat;
    std::string m_numberMask;
    unsigned m_cellTextSerial = 0;
    AlarmListLayout m_layout;
    std::vector<AlarmColumn> m_columns;
    std::array<TextStyle, 4> m_styles{};
    std::array<uint8_t, 3> m_groupOfSeverity{};
    uint32_t m_background = 0;
    int32_t m_border = 0;
    uint8_t m_gridWidth = 1;
    bool m_newestFirst;
    bool m_dragScrolling;
    bool m_allAlarms;
    bool m_clearNumberTag;
    bool m_historyShown = false;
    bool m_systemHistoryShown = false;
    bool m_autoScrollOff = false;
    bool m_refreshed = false;
    uint32_t m_rememberedTime = 0;
    uint16_t m_rememberedNumber = 0;
    uint8_t m_rememberedState = 0;
};
