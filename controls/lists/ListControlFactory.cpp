#include "controls/lists/ListControlFactory.h"

#include "controls/lists/AlarmList.h"
#include "controls/lists/AlarmListContext.h"
#include "controls/lists/ListBox.h"
#include "controls/lists/ListBoxCore.h"
#include "controls/lists/ParameterList.h"
#include "controls/lists/RecipeList.h"
#include "gui/RunnerGUIImpl.h"
#include "project/ProjectRoot.h"
#include "objects/reading/SerializedItem.h"

#include <algorithm>

namespace {

// The record's rectangle; a list wider or taller than any display is cut, so that its sizes
// stay within 16.16.
CGUIRect ListFactoryRect(const ObjectRecordHeader& header)
{
    // The far edges are clamped in whole pixels before the shift to 16.16, so the multiplication
    // works on a side already limited to kMax. An edge left of or above the start is pulled up to
    // it: x1 = 10 with x2 = 5 gives x2 = 10, a list of width 0 rather than a negative one.
    const RecordRect& r = header.rect;
    constexpr int32_t kMax = ListBoxCore::kMaxSidePx;
    const int32_t x2 = std::clamp<int32_t>(r.x2, r.x1, r.x1 + kMax);
    const int32_t y2 = std::clamp<int32_t>(r.y2, r.y1, r.y1 + kMax);
    return CGUIRect(r.FixedX1(), r.FixedY1(), x2 * 0x10000, y2 * 0x10000);
}

} // namespace

// The record goes unused here and in the three calls below; the inert object is made from the
// context alone.
MadeControl ListControlFactoryNull::CreateAlarmList(const SerializedItemContext& context, const AlarmListRecord&)
{
    return MakeInertControl(context);
}

MadeControl ListControlFactoryNull::CreateParameterList(const SerializedItemContext& context,
                                                        const ParameterListRecord&)
{
    return MakeInertControl(context);
}

MadeControl ListControlFactoryNull::CreateListBox(const SerializedItemContext& context, const ListBoxRecord&)
{
    return MakeInertControl(context);
}

MadeControl ListControlFactoryNull::CreateRecipeList(const SerializedItemContext& context, const RecipeListRecord&)
{
    return MakeInertControl(context);
}

MadeControl ListControlFactoryVRN::CreateListBox(const SerializedItemContext& context, const ListBoxRecord& record)
{
    const ObjectRecordHeader& header = context.read.header;
    // The box gets its styles and settings from the record now, but its items only through the
    // calls below, so it is not complete until FinishRead has run.
    auto* box = new ListBox(context.parent, context.tagBinder,
                            ListFactoryRect(header), header.frameStyle,
                            context.environment.ControlStyle(), record);
    box->SetObjectId(static_cast<int32_t>(header.objectNumber));
    // Items go in as doubles in record order; the reader has already widened four-byte values, so
    // the box sees one number type. FinishRead has to follow the last item, and with an empty
    // record it still runs.
    for (double item : record.items) {
        box->ReadItems(item);
    }
    box->FinishRead();
    return {&box->Common(), box, true};
}

MadeControl ListControlFactoryVRN::CreateAlarmList(const SerializedItemContext& context, const AlarmListRecord& record)
{
    const ObjectRecordHeader& header = context.read.header;
    const ActionServices services = context.environment.ActionsWithDefaults();
    // The context object that links the list to root, screens and clock is handed over as a
    // unique_ptr, so nothing here has to release it.
    auto* list = new AlarmList(context.parent, context.tagBinder, ListFactoryRect(header), header.frameStyle,
                               context.environment.ControlStyle(), record,
                               std::make_unique<AlarmListContextOfRoot>(services.projectRoot, services.screens,
                                                                        services.clock));
    list->SetObjectId(static_cast<int32_t>(header.objectNumber));
    return {&list->Common(), list, true};
}

MadeControl ListControlFactoryVRN::CreateParameterList(const SerializedItemContext& context,
                                                       const ParameterListRecord& record)
{
    ProjectRoot* root = context.environment.projectRoot;
    // This check has to come first: the keyboard table and the parameter model are both fetched
    // through the root further down, and the model is passed by reference.
    if (root == nullptr) {
        return MakeInertControl(context);
    }
    const ObjectRecordHeader& header = context.read.header;
    ParameterList::Services services;
    services.screens = context.environment.ActionsWithDefaults().screens;
    services.keyboard = ParameterList::KeyboardsOf(root->GetKeyboardTable());
    services.fonts = context.environment.fontLookup;
    // The request queue is taken only from an existing runner GUI; without one the field keeps the
    // value that Services starts with, and the list is made all the same.
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        services.requests = &runner->GetGuiRequestQueue();
    }
    auto* list = new ParameterList(context.parent, context.tagBinder,
                                   ListFactoryRect(header),
                                   header.objectNumber, header.frameStyle, context.environment.ControlStyle(), record,
                                   *root->GetParameterListModel(), services);
    // The touch mode is worked out from the record header and set after construction. The object
    // number, in contrast, already went in through the constructor, so no SetObjectId call follows
    // as it does for the list box.
    list->SetTouchMode(MakeObjectHeader(header).TouchMode());
    return {&list->Common(), list, true};
}

MadeControl ListControlFactoryVRN::CreateRecipeList(const SerializedItemContext& context, const RecipeListRecord& record)
{
    ProjectRoot* root = context.environment.projectRoot;
    // One null manager stands for two cases, no root and a root without a recipe manager. Past the
    // check below both pointers are therefore known to be set, which is why root goes into the
    // services untested.
    RecipeManagerAbs* manager = root != nullptr ? root->GetRecipeManager() : nullptr;
    if (manager == nullptr) {
        return MakeInertControl(context);
    }
    const ObjectRecordHeader& header = context.read.header;
    RecipeList::Services services;
    services.root = root;
    services.views = context.environment.recipeViews;
    services.fonts = context.environment.fontLookup;
    auto* list = new RecipeList(context.parent, context.tagBinder,
                                ListFactoryRect(header), header.objectNumber,
                                header.frameStyle, context.environment.ControlStyle(), record, *manager, services);
    return {&list->Common(), list, true};
}
