#pragma once
// What the list readers hand their records to. The runtime's variant makes the list box, the
// alarm list and the parameter and recipe lists (which need the project root: without one they
// stay inert); the lists whose controls are not there yet stay inert objects of the record's
// rectangle, as the do-nothing variant makes them.

#include "controls/lists/ListRecords.h"
#include "objects/reading/InertScreenObject.h"

struct SerializedItemContext;

class ListControlFactoryAbs {
public:
    virtual ~ListControlFactoryAbs() = default;
    virtual MadeControl CreateAlarmList(const SerializedItemContext& context, const AlarmListRecord& record) = 0;
    virtual MadeControl CreateParameterList(const SerializedItemContext& context, const ParameterListRecord& record) = 0;
    virtual MadeControl CreateListBox(const SerializedItemContext& context, const ListBoxRecord& record) = 0;
    virtual MadeControl CreateRecipeList(const SerializedItemContext& context, const RecipeListRecord& record) = 0;
};

class ListControlFactoryNull : public ListControlFactoryAbs {
public:
    MadeControl CreateAlarmList(const SerializedItemContext& context, const AlarmListRecord&) override;
    MadeControl CreateParameterList(const SerializedItemContext& context, const ParameterListRecord&) override;
    MadeControl CreateListBox(const SerializedItemContext& context, const ListBoxRecord&) override;
    MadeControl CreateRecipeList(const SerializedItemContext& context, const RecipeListRecord&) override;
};

class ListControlFactoryVRN : public ListControlFactoryNull {
public:
    MadeControl CreateAlarmList(const SerializedItemContext& context, const AlarmListRecord& record) override;
    MadeControl CreateListBox(const SerializedItemContext& context, const ListBoxRecord& record) override;
    MadeControl CreateParameterList(const SerializedItemContext& context, const ParameterListRecord& record) override;
    MadeControl CreateRecipeList(const SerializedItemContext& context, const RecipeListRecord& record) override;
};
