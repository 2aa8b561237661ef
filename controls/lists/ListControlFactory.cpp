#include "controls/lists/ListControlFactory.h"

#include "controls/lists/ListBox.h"
#include "objects/SerializedItem.h"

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
    const RecordRect& r = header.rect;
    auto* box = new ListBox(context.parent, context.tagBinder, CGUIRect(r.FixedX1(), r.FixedY1(), r.FixedX2(), r.FixedY2()),
                            header.frameStyle, context.environment.ControlStyle(), record);
    box->SetObjectId(static_cast<int32_t>(header.objectNumber));
    for (double item : record.items) {
        box->ReadItems(item);
    }
    box->FinishRead();
    return {&box->Common(), box, true};
}
