#include "controls/lists/ListControlFactory.h"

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
