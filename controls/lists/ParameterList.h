#pragma once
// The parameter list of a screen (type 1014): the project's parameters of the record's keys as a
// table of picture, id, description and value. The rows, their order, filter and sort mode live
// in the project's ParameterListModel under the control's object id, so that they outlive the
// screen; the control paints them, selects them, opens a row's keyboard on the second touch of
// the selected row and follows every tag that can change what it shows. Tag changes only post
// refresh requests (at most one of each kind pending); the refresh runs in the GUI loop. GUI
// thread only.

#include "controls/lists/ListBoxCore.h"
#include "controls/lists/ListComposite.h"
#include "controls/lists/ListRecords.h"
#include "gui/GuiRequestHandlers.h"
#include "objects/actions/ActionScreens.h"
#include "objects/reading/CompositeRecord.h"
#include "objects/text/TextStyle.h"
#include "project/ControlDefaults.h"
#include "project/ParameterListModel.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GuiRequestQueue;
class KeyboardTable;

class ParameterList final : public ListComposite, public ParameterListViewAbs, public GuiRequestTarget {
public:
    static constexpr uint16_t kTypeId = 1014;
    enum Column : std::size_t { Picture = 0, Id = 1, Description = 2, Value = 3 };

    // What the list reaches beyond its model; each may be null (then the feature is off).
    struct Services {
        ActionScreensAbs* screens = nullptr;
        // The screen of keyboard n (0xFFFF: none) and how it opens.
        std::function<uint16_t(uint16_t n, KeyboardOptions& options)> keyboard;
        GuiRequestQueue* requests = nullptr;
        // The styles' fonts; empty: the GUI runner's.
        TextFontLookup fonts;
    };
    // The look-up of the project's keyboard table.
    static std::function<uint16_t(uint16_t, KeyboardOptions&)> KeyboardsOf(const KeyboardTable& table);

    ParameterList(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect, uint32_t controlId,
                  uint8_t frameKind, const ControlDefaults& frameStyle, const ParameterListRecord& record,
                  ParameterListModel& model, const Services& services);
    ~ParameterList() override;

    // --- model side ---
    uint32_t ControlId() const override { return m_id; }
    const std::vector<uint16_t>& ParameterKeys() const override { return m_keys; }
    TagValue* SearchTextTag() const override { return m_searchTag; }
    TagValue* FilterStateTag() const override { return m_filterTag; }
    void RowsChanged(int position) override;
    int SelectedPosition() const override { return m_core->Selected(); }

    // The touch mode of the object header (low four bits of its touch byte): 2 edits only after
    // a long press, 3 only after a double click.
    void SetTouchMode(uint8_t mode);
    // Binds the tags of every row (value, lock and hide conditions) to the control.
    void BindRows();
    // Automatic row height: the tallest description's lines.
    void FitRowHeight();
    // The selected row's value to its parameter tag; with editing, a touch on the row already
    // selected opens its keyboard (unless locked or without keyboard). False without a row.
    bool UpdateSelectedValue(bool editing);
    // The row of the selected position; null when none.
    ParameterDefinition* SelectedDefinition();
    bool IsColumnShown(Column column) const { return m_columns[column].shown; }

    ParameterListModel& Model() { return m_model; }
    ListBoxCore& Core() { return *m_core; }
    int32_t RowHeight() const { return m_rowHeight; }
    int32_t LineHeight(bool locked) const { return m_lineHeight[locked ? 1 : 0]; }
    const TextStyle& Style(bool locked) const { return m_styles[locked ? 1 : 0]; }
    bool Locked(const ParameterDefinition& definition) const;
    // Whether the row of the value is locked now (a value of no row is not).
    bool IsValueLocked(const DisplayableValue& value) const;
    // The column's start and end x (16.16, from the client's left edge).
    std::pair<int32_t, int32_t> ColumnSpan(Column column) const
    {
        return {m_columns[column].start, m_columns[column].end};
    }
    int32_t ClientWidth() const { return m_client.x2 - m_client.x1; }
    const std::string& IdMask() const { return m_idMask; }
    uint8_t Marking() const { return m_marking; }
    bool ValueWithLabel() const { return (m_options & 0x10) != 0; }
    bool VisibilityRequested() const { return m_visibilityPosted; }
    bool RowRequested() const { return m_rowPosted; }

    // --- refresh requests ---
    void RefreshTable(bool full, int32_t value) override;
    void SubScreenScrollEnd() override {}
    void ShowNativeControls(int32_t) override {}
    void ShowPage(bool) override {}
    void OpenVideo() override {}

    // --- kit ---
    bool DoClick(int32_t x, int32_t y) override;
    // The two touches that may have to come before a click edits (touch modes 2 and 3).
    bool OnLongClick(int32_t x, int32_t y) override;
    bool OnDoubleClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t x, int32_t y) override;
    bool DoDraw() override;
    bool DoPostDraw() override;
    void DoAnimate() override;
    void OnTagChanged(DataModel::DataAbs* changed) override;
    void RestoreListState() override;
    void SaveListState() override;

private:
    struct ColumnSpec {
        bool shown = false;
        int32_t start = 0;
        int32_t end = 0;
    };

    void LayOutColumns(const ParameterListRecord& record);
    void Post(int32_t kind, bool& posted);
    void CancelRequests();
    // The selection stays inside the visible rows.
    void ClampSelection();
    // The parameter selected now, kept in the model's entry for the next control of the id.
    void RememberSelectedParameter();

    ParameterListModel& m_model;
    Services m_services;
    uint32_t m_id;
    std::vector<uint16_t> m_keys;
    std::string m_idMask;
    uint8_t m_marking;
    uint8_t m_options;
    uint8_t m_flags;
    uint32_t m_background;
    std::array<TextStyle, 2> m_styles{};
    std::array<int32_t, 2> m_lineHeight{};
    std::array<ColumnSpec, 4> m_columns{};
    int32_t m_inset = 0;
    int32_t m_rowHeight = 0;
    bool m_autoRowHeight;
    CGUIRect m_client;
    std::unique_ptr<ListBoxCore> m_core;
    TagValue* m_selectedTag = nullptr;
    TagValue* m_searchTag = nullptr;
    TagValue* m_filterTag = nullptr;
    bool m_visibilityPosted = false;
    bool m_rowPosted = false;
    bool m_hideChanged = false;
    bool m_bound = false;
    bool m_longClickMode = false;
    bool m_doubleClickMode = false;
};
