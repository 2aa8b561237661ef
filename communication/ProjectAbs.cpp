/*
 * Supplies do-nothing services for projects that do not override these getters; each is a single
 * static object shared by all callers.
 */
#include "communication/ProjectAbs.h"

#include "communication/PanelActions.h"
#include "tags/SystemValueSources.h"

Tag::CS::PanelActionsAbs& ProjectAbs::GetPanelActions()
{
    static Tag::CS::PanelActionsNull none;
    return none;
}

Tag::SystemValue::SourcesAbs& ProjectAbs::GetSystemValueSources()
{
    static Tag::SystemValue::SourcesNull none;
    return none;
}
