/*
 * Shows the model's parameter rows as a table and carries touches and tag changes back to the
 * model, the core and the keyboard screens. The constructor lays out columns and row height, makes
 * the core, and only then builds and binds the rows. A tag change marks what is affected and posts
 * a request; RefreshTable later updates visibility and selection and asks for a repaint, which
 * reaches the core through DoDraw. The core counts positions among the shown rows, while the model
 * indexes all rows, so every use of a selection as a row passes through a translation in the
 * model.
 */
#include "controls/lists/ParameterList.h"

#include "controls/lists/ListPainting.h"
#include "controls/lists/ParameterRowSource.h"
#include "gui/GuiRequestQueue.h"
#include "objects/core/ScreenServices.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "project/KeyboardTable.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <algorithm>

using ListPainting::kOne;

namespace {

constexpr uint32_t kNoTag = 0xFFFFFFFFu;
constexpr uint16_t kNoKeyboard = 0xFFFF;

// Moves each edge inwards by the frame's border: 0 to 100 with a border of 3 becomes 3 to 97. A
// rectangle narrower than two borders comes out with a negative width, which is why the sizes
// given to the core are held at 0 or more.
CGUIRect ParameterClient(const CGUIRect& rect, int32_t by)
{
    return CGUIRect(rect.x1 + by, rect.y1 + by, rect.x2 - by, rect.y2 - by);
}

// Looks the tag up without binding the control to it, unlike the search tag, which the constructor
// binds. An absent id gives null, so the users of the result test the pointer only.
TagValue* ParameterTag(uint32_t id)
{
    return id == kNoTag ? nullptr : TagRegistry::Instance().Find(id);
}

} // namespace

ParameterList::ParameterList(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                             uint32_t controlId, uint8_t frameKind, const ControlDefaults& frameStyle,
                             const ParameterListRecord& record, ParameterListModel& model, const Services& services)
    : ListComposite(parent, tagBinder, rect), m_model(model), m_services(services), m_id(controlId),
      m_keys(record.parameterKeys), m_idMask(record.idMask), m_marking(record.selectionMarking), m_options(record.options),
      m_flags(record.moreOptions), m_background(record.background),
      m_autoRowHeight(record.rowHeight == 0 || record.rowHeight == 255)
{
    Common().SetHeaderValues(true, kTypeId, static_cast<int32_t>(controlId));
    auto painter = FrameStyleFactory::Create(&Common(), frameStyle, frameKind, true);
    // The width has to be read before the painter is moved into the common part on the next line.
    m_inset = painter->GetBorderWidth();
    Common().SetFramePainter(std::move(painter));
    // Measured from the control's own corner for now; DoDraw replaces it with screen coordinates.
    // Code that runs in either state may use only the differences x2 - x1 and y2 - y1.
    m_client = ParameterClient(CGUIRect(0, 0, Width, Height), m_inset);
    for (std::size_t i = 0; i < m_styles.size(); ++i) {
        CompositeRecord::Decode(m_styles[i], record.styles[i],
                                services.fonts ? services.fonts : TextFontLookup(LookUpRunnerFont));
        m_lineHeight[i] = ListPainting::LineHeightPx(m_styles[i].fontId) * kOne;
    }
    LayOutColumns(record);
    // Starts with one line of the taller style plus 2 pixels, so line heights of 20 and 24 give
    // 26. FitRowHeight raises this once the descriptions are known.
    m_rowHeight = m_autoRowHeight ? std::max(m_lineHeight[0], m_lineHeight[1]) + 2 * kOne : record.rowHeight * kOne;
    m_selectedTag = ParameterTag(record.selectedParameterTag);
    m_core = std::make_unique<ListBoxCore>(Common(), *this, m_inset, std::max(0, m_client.x2 - m_client.x1),
                                           std::max(0, m_client.y2 - m_client.y1), std::max(m_rowHeight, kOne),
                                           std::make_unique<ParameterRowSource>(*this, m_marking), false);
    // The entry acquired here is given back in the destructor, where the result of ReleaseEntry
    // decides whether the rows are cleared.
    m_model.RegisterControl(m_id);
    m_model.AcquireEntry(m_id);
    m_core->BindScrollTags(static_cast<int32_t>(record.scrollRangeTag), static_cast<int32_t>(record.scrollPositionTag));
    m_core->SetHideIndicator((m_flags & 0x02) != 0);
    if (record.searchTextTag != kNoTag) {
        m_searchTag = Common().BindTagById(static_cast<int32_t>(record.searchTextTag));
    }
    m_filterTag = ParameterTag(record.filterStateTag);
    // The record's sort order applies when the rows are built; rows another control of the id
    // still shows (the screen being left) keep the order they have and the flags that made it.
    if (m_model.GetRowCount(m_id) == 0) {
        m_model.SetSortFlags(m_id, m_options);
    }
    // The model receives this list as its view, whose SelectedPosition() dereferences m_core, so
    // the core must exist by now.
    m_model.BuildForControl(*this, false);
    // A row that locks while its keyboard is open takes no Enter.
    Common().SetEntryAccess([this](const DisplayableValue& value) { return !IsValueLocked(value); });
    // The order matters from here on: RefreshVisibility settles which rows are shown, FitRowHeight
    // measures only those, and ClampSelection needs their count.
    BindRows();
    m_model.RefreshVisibility(m_id);
    FitRowHeight();
    ClampSelection();
}

ParameterList::~ParameterList()
{
    Common().UnbindTag(m_searchTag);
    // Pending requests hold a pointer to this object and must be gone before it is.
    CancelRequests();
    if (m_bound) {
        // Undoes BindRows binding for binding. It needs the model's rows, so it has to come before
        // ClearRows below.
        for (std::size_t i = 0; i < m_model.GetRowCount(m_id); ++i) {
            const ParameterDefinition* definition = m_model.GetRowDefinition(m_id, i);
            if (definition == nullptr) {
                continue;
            }
            if (definition->value && definition->value->GetValue()) {
                Common().UnbindTag(definition->value->GetValue());
            }
            for (const auto* conditions : {&definition->lockConditions, &definition->hideConditions}) {
                for (const ParameterCondition& condition : *conditions) {
                    Common().UnbindTag(condition.tag);
                }
            }
        }
    }
    // Reads both the core's selection and the entry's rows, so it must precede the clearing of the
    // rows and the end of the core.
    RememberSelectedParameter();
    // A change that keeps the lists' rows leaves the entry's users and rows as they are.
    if (!ScreenServicesSlot::Get().IsScreenChangeKeep() && m_model.ReleaseEntry(m_id) <= 0) {
        m_model.ClearRows(m_id, false);
    }
    m_core->SaveSelection();
    // The core was made with references to this list, so it is destroyed while the list's other
    // members are still alive.
    m_core.reset();
}

// Places the shown columns side by side from x 0; a hidden one takes no room and keeps its empty
// span. With columns 0, 1 and 3 shown and widths of 40, 60 and 50 pixels, they start at 0, 40 and
// 100, and column 3 then runs to the client's right edge whatever its own width.
void ParameterList::LayOutColumns(const ParameterListRecord& record)
{
    int32_t x = 0;
    int last = -1;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if ((record.options & (1u << c)) == 0) {
            continue;
        }
        // Clamping comes before scaling to 16.16: it turns a negative width into 0 and bounds the
        // product, since 65535 pixels times 65536 would not fit an int32_t.
        const int32_t width = std::clamp(record.columnWidths[c], 0, ListBoxCore::kMaxSidePx) * kOne;
        m_columns[c] = {true, x, x + width};
        x += width;
        last = static_cast<int>(c);
    }
    // The last shown column reaches the right edge.
    if (last >= 0) {
        // If the earlier columns already pass the right edge, the last one becomes empty instead
        // of ending before it starts.
        m_columns[static_cast<std::size_t>(last)].end = std::max(m_columns[static_cast<std::size_t>(last)].start,
                                                                 m_client.x2 - m_client.x1);
    }
}

void ParameterList::BindRows()
{
    // A second call must not bind the tags again, as the destructor unbinds each row once.
    if (m_bound) {
        return;
    }
    m_bound = true;
    // Runs over hidden rows too: their hide conditions must stay bound, or a change that should
    // show the row again would go unnoticed.
    for (std::size_t i = 0; i < m_model.GetRowCount(m_id); ++i) {
        const ParameterDefinition* definition = m_model.GetRowDefinition(m_id, i);
        if (definition == nullptr) {
            continue;
        }
        if (definition->value && definition->value->GetValue()) {
            Common().BindTag(definition->value->GetValue());
        }
        for (const auto* conditions : {&definition->lockConditions, &definition->hideConditions}) {
            for (const ParameterCondition& condition : *conditions) {
                Common().BindTag(condition.tag);
            }
        }
    }
}

std::function<uint16_t(uint16_t, KeyboardOptions&)> ParameterList::KeyboardsOf(const KeyboardTable& table)
{
    // The function keeps a reference to the table, so the table must outlive every copy of it,
    // including the one in a list's services.
    return [&table](uint16_t n, KeyboardOptions& options) {
        options.placement = table.GetPlacement(n);
        options.option0 = table.GetOption0(n);
        options.option1 = table.GetOption1(n);
        options.option2 = table.GetOption2(n);
        options.option4 = table.GetOption4(n);
        options.option5 = table.GetOption5(n);
        return table.GetScreenId(n);
    };
}

bool ParameterList::Locked(const ParameterDefinition& definition) const
{
    if (definition.IsLocked()) {
        return true;
    }
    // A row that nothing can edit counts as locked too: there is no keyboard look-up, or its
    // keyboard number has no screen. The options are filled only because the look-up demands them.
    KeyboardOptions options;
    return !m_services.keyboard || m_services.keyboard(definition.keyboardNumber, options) == kNoKeyboard;
}

bool ParameterList::IsValueLocked(const DisplayableValue& value) const
{
    for (std::size_t i = 0; i < m_model.GetRowCount(m_id); ++i) {
        const ParameterDefinition* definition = m_model.GetRowDefinition(m_id, i);
        // Compares addresses, not contents, because two parameters may hold equal values. The
        // entry access check set in the constructor relies on this to find the row being edited.
        if (definition != nullptr && definition->value.get() == &value) {
            return Locked(*definition);
        }
    }
    return false;
}

void ParameterList::FitRowHeight()
{
    if (!m_autoRowHeight || m_core == nullptr) {
        return;
    }
    long lines = 0;
    for (std::size_t i = 0; i < m_model.GetRowCount(m_id); ++i) {
        const ParameterDefinition* definition = m_model.GetRowDefinition(m_id, i);
        if (definition != nullptr && m_model.FindEntry(m_id)->rows[i].shown != 0) {
            const std::string text = definition->Description();
            // Counts line breaks, one fewer than the lines. All rows share one height, so the
            // longest shown description decides: 2 breaks with a line height of 24 pixels give 3 *
            // 24 + 2 = 74.
            lines = std::max<long>(lines, std::count(text.begin(), text.end(), '\n'));
        }
    }
    const int32_t base = std::max(m_lineHeight[0], m_lineHeight[1]);
    // The limit of 100 lines bounds the multiplication; the result is limited again to the core's
    // largest side before it is used.
    const int32_t height = base * static_cast<int32_t>(std::min<long>(lines + 1, 100)) + 2 * kOne;
    if (height != m_rowHeight) {
        m_rowHeight = std::min(height, ListBoxCore::kMaxSidePx * kOne);
        m_core->SetRowHeight(m_rowHeight);
    }
}

ParameterDefinition* ParameterList::SelectedDefinition()
{
    const int row = m_model.FindVisibleRow(m_id, 0, m_core->Selected());
    if (row < 0) {
        return nullptr;
    }
    return const_cast<ParameterDefinition*>(m_model.GetRowDefinition(m_id, static_cast<std::size_t>(row)));
}

bool ParameterList::UpdateSelectedValue(bool editing)
{
    ParameterDefinition* definition = SelectedDefinition();
    if (definition == nullptr) {
        return false;
    }
    const int position = m_core->Selected();
    // The keyboard opens only if the touch hit the row that was selected before it; a first touch
    // on another row just selects. Locked() also guarantees that the keyboard function is set, so
    // the call below cannot hit an empty one.
    if (editing && !Locked(*definition) && position == m_core->Previous() && m_services.screens != nullptr &&
        definition->value) {
        KeyboardOptions options;
        const uint16_t screen = m_services.keyboard(definition->keyboardNumber, options);
        m_services.screens->OpenKeyboardWithOptions(screen, options, Common(), definition->value.get());
    }
    if (m_selectedTag != nullptr) {
        // The tag receives the parameter's id, not its value, and does so for locked rows as well.
        m_selectedTag->SetFromUInt32(definition->parameterId);
    }
    return true;
}

void ParameterList::RememberSelectedParameter()
{
    ParameterListEntry* entry = m_model.FindEntry(m_id);
    const int row = m_model.FindVisibleRow(m_id, 0, m_core->Selected());
    // Stores the definition rather than the position, because sorting or filtering moves rows.
    // Without a selected row the parameter remembered earlier stays.
    if (entry != nullptr && row >= 0) {
        entry->selectedDefinition = entry->rows[static_cast<std::size_t>(row)].definition;
    }
}

void ParameterList::ClampSelection()
{
    // With 5 shown rows a selection of 7 moves to the last row and -1 to the first. An empty list
    // leaves the selection untouched.
    const int count = m_model.GetVisibleCount(m_id);
    if (count == 0) {
        return;
    }
    if (m_core->Selected() >= count) {
        m_core->SelectLast();
    } else if (m_core->Selected() < 0) {
        m_core->SelectFirst();
    }
}

void ParameterList::RowsChanged(int position)
{
    // m_core is null until the constructor has made it and again once the destructor has reset it.
    if (m_core == nullptr) {
        return;
    }
    // The size is the same as before; the core is resized because the number of rows behind it may
    // have changed.
    m_core->Resize(CGUIRect(0, 0, std::max(0, m_client.x2 - m_client.x1), std::max(0, m_client.y2 - m_client.y1)));
    if (position < 0) {
        m_core->SelectFirst();
    } else {
        m_core->SelectIndex(position);
    }
    UpdateSelectedValue(false);
    Invalidate();
}

void ParameterList::Post(int32_t kind, bool& posted)
{
    // The flag belongs to one kind of request and stays set until RefreshTable runs or the request
    // is cancelled, so a burst of tag changes leads to one refresh. Without a queue it is never
    // set.
    if (posted) {
        return;
    }
    if (m_services.requests == nullptr) {
        // Without a GUI loop the refresh runs at once.
        RefreshTable(kind == GuiRequest::RefreshTableFull, 0);
        return;
    }
    posted = true;
    m_services.requests->Post(kind, 1, static_cast<GuiRequestTarget&>(*this), 0);
}

void ParameterList::CancelRequests()
{
    if (m_services.requests == nullptr) {
        return;
    }
    // The list has several bases, so its GuiRequestTarget part can have an address of its own.
    // Converting this straight to void* could yield a pointer that matches no posted request.
    void* target = static_cast<GuiRequestTarget*>(this);
    if (m_visibilityPosted) {
        m_services.requests->Cancel(GuiRequest::RefreshTableFull, target, 0);
    }
    if (m_rowPosted) {
        m_services.requests->Cancel(GuiRequest::RefreshTable, target, 0);
    }
    m_visibilityPosted = false;
    m_rowPosted = false;
}

void ParameterList::RefreshTable(bool full, int32_t)
{
    if (full) {
        // Cleared before the work starts, so that a tag change during the refresh can post a new
        // request.
        m_visibilityPosted = false;
        m_hideChanged = false;
        m_model.RefreshVisibility(m_id);
        // Taken before Resize, so the position held before the update is the one put back. If it
        // was 4 and only 3 rows remain, index 2 is selected; with no rows the index is 0.
        const int selected = m_core->Selected();
        m_core->Resize(CGUIRect(0, 0, std::max(0, m_client.x2 - m_client.x1), std::max(0, m_client.y2 - m_client.y1)));
        const int count = m_model.GetVisibleCount(m_id);
        // A selected row hidden past the end hands the selection to the last row shown.
        m_core->SelectIndex(std::min(std::max(selected, 0), std::max(count - 1, 0)));
    } else {
        m_rowPosted = false;
    }
    UpdateSelectedValue(false);
    Invalidate();
}

void ParameterList::OnTagChanged(DataModel::DataAbs* changed)
{
    if (m_searchTag != nullptr && m_searchTag->GetData() == changed) {
        m_model.ApplyFilter(*this, 2);
    }
    bool rowHit = false;
    // Rows scrolled out of view need no repaint, so only those between the first and the last
    // visible index are tested. An empty range skips the walk.
    if (const ParameterListEntry* entry = m_model.FindEntry(m_id); entry != nullptr && m_core->LastVisibleIndex() >= m_core->First()) {
        int position = 0;
        for (const ParameterRow& row : entry->rows) {
            if (row.shown == 0) {
                // Hidden rows do not advance position, which keeps it comparable with the core's
                // indices: with rows shown, hidden, shown, the third row has position 1.
                continue;
            }
            if (position > m_core->LastVisibleIndex()) {
                break;
            }
            const ParameterDefinition* definition = m_model.GetDefinition(row.definition);
            if (position >= m_core->First() && definition != nullptr &&
                (definition->UsesValueData(changed) || definition->UsesLockData(changed))) {
                rowHit = true;
                break;
            }
            ++position;
        }
    }
    // Hide conditions are checked for the model's rows in general, as a row out of sight may
    // appear. The mark stays set until a full refresh clears it.
    m_hideChanged = m_hideChanged || m_model.RowsUseHideData(m_id, changed);
    if (m_hideChanged) {
        Post(GuiRequest::RefreshTableFull, m_visibilityPosted);
    }
    if (rowHit) {
        Post(GuiRequest::RefreshTable, m_rowPosted);
    }
    m_core->OnScrollTagChanged(changed);
}

void ParameterList::SetTouchMode(uint8_t mode)
{
    // The upper four bits are ignored, so 0x12 counts as mode 2. Values other than 2 and 3 leave
    // both flags off, and a plain click edits.
    m_longClickMode = (mode & 0x0F) == 2;
    m_doubleClickMode = (mode & 0x0F) == 3;
}

bool ParameterList::DoClick(int32_t, int32_t y)
{
    const int clicked = m_core->OnClick(y);
    m_core->OnRelease();
    if (clicked == 0) {
        // The click only ended a drag.
        return true;
    }
    ScreenObjectCommon& common = Common();
    // In modes 2 and 3 a click counts only after OnLongClick or OnDoubleClick has set its flag;
    // until then neither the keyboard nor the parameter tag is reached. The flags are cleared
    // below, so one such gesture permits one edit.
    if ((m_doubleClickMode && !common.IsDoubleClickActive()) || (m_longClickMode && !common.IsLongClickActive())) {
        return false;
    }
    common.SetLongClickActive(false);
    common.SetDoubleClickActive(false);
    return UpdateSelectedValue(true);
}

bool ParameterList::OnLongClick(int32_t, int32_t)
{
    if (!m_longClickMode) {
        return false;
    }
    Common().SetLongClickActive(true);
    return true;
}

bool ParameterList::OnDoubleClick(int32_t, int32_t)
{
    // Refused only in long-press mode; elsewhere the flag is set and the next accepted click
    // clears it.
    if (m_longClickMode) {
        return false;
    }
    Common().SetDoubleClickActive(true);
    return true;
}

bool ParameterList::OnButtonDown(int32_t, int32_t y)
{
    m_core->OnPress(y);
    return true;
}

bool ParameterList::DoDrag(int32_t, int32_t dy, int32_t, int32_t y)
{
    // Without the drag option the movement is reported as not handled.
    if ((m_flags & 0x01) == 0) {
        return false;
    }
    m_core->OnDrag(dy, y);
    return true;
}

void ParameterList::DoAnimate()
{
    m_core->OnTimer();
    Invalidate();
}

bool ParameterList::DoDraw()
{
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    const CGUIRect abs = GetAbsRect();
    m_client = ParameterClient(abs, m_inset);
    ListPainting::Fill(abs, Common().ResolveColour(m_background));
    {
        // The clip ends with this block, before DrawPainters, because the frame lies outside the
        // client area and would otherwise be cut off.
        const ListPainting::ClipScope clip(m_client);
        m_core->Paint();
    }
    DrawPainters();
    return true;
}

bool ParameterList::DoPostDraw()
{
    FrameStylePainter* frame = Common().GetFrameStyle();
    if (frame == nullptr) {
        return false;
    }
    // The array's size stands for no shown column, in which case the loop below draws nothing.
    std::size_t last = m_columns.size();
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].shown) {
            last = c;
        }
    }
    KitCanvas canvas;
    for (std::size_t c = 0; c < last && last < m_columns.size(); ++c) {
        // Each separator stands at the right end of a column, except the last shown one, which
        // meets the frame. Columns 0, 1 and 3 give two lines, after 0 and after 1; a column
        // without width gets none.
        if (m_columns[c].shown && m_columns[c].end > m_columns[c].start) {
            frame->DrawVerticalSeparator(canvas, m_client.x1 + m_columns[c].end, m_client.y1, m_client.y2);
        }
    }
    return true;
}

void ParameterList::RestoreListState()
{
    m_core->RestoreSelection(m_core->Selected());
    // A restored selection names the parameter, not the row position: rows built anew in another
    // language sort differently.
    const ListPositions& positions = ScreenServicesSlot::Get().GetListPositions();
    if (const ParameterListEntry* entry = m_model.FindEntry(m_id);
        entry != nullptr && positions.RestoreFlag() && positions.Find(m_id).has_value()) {
        // A remembered parameter that is not among the shown rows gives a negative position, and
        // the selection restored above stays.
        if (const int position = m_model.VisiblePositionOf(m_id, entry->selectedDefinition); position >= 0) {
            m_core->SelectIndex(position);
        }
    }
    ClampSelection();
    // Shown again: the parameter tag names the selected row once more, and a filter that is on
    // applies the search text the tag holds now.
    UpdateSelectedValue(false);
    m_core->UpdateScrollTags();
    m_model.ApplyFilter(*this, 2);
}

void ParameterList::SaveListState()
{
    // Saves the selection in two forms: the parameter in the model's entry, by which
    // RestoreListState finds the row after a new sort, and the core's own state.
    RememberSelectedParameter();
    m_core->SaveSelection();
}
