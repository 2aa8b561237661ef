/*
 * Makes inert controls for trend graphs, help and scroll screens, webcams, videos and inert
 * objects. Each creating method passes the item context on to MakeInertControl and ignores its
 * record, so the record's contents have no influence on the control made.
 */
#include "objects/ControlFactories.h"

MadeControl ScreenControlFactoryNull::CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord&)
{
    return MakeInertControl(context);
}

MadeControl ScreenControlFactoryNull::CreateHelpScreen(const SerializedItemContext& context, const HelpScreenRecord&)
{
    return MakeInertControl(context);
}

MadeControl ScreenControlFactoryNull::CreateScrollScreen(const SerializedItemContext& context,
                                                         const ScrollScreenRecord&)
{
    return MakeInertControl(context);
}

namespace Deserialization {

// Drops this reference at once; the object is destroyed here if no other shared owner holds it.
void ControlFactoryAbs::AcceptObject(std::shared_ptr<void> object) { object.reset(); }

MadeControl ControlFactoryVRN::CreateWebcamControl(const SerializedItemContext& context, const WebcamRecord&)
{
    return MakeInertControl(context);
}

MadeControl ControlFactoryVRN::CreateVideoControl(const SerializedItemContext& context, const VideoRecord&)
{
    return MakeInertControl(context);
}

MadeControl ControlFactoryVRN::CreateInertObject(const SerializedItemContext& context, const InertObjectRecord&)
{
    // The record's bytes are not used by the inert object.
    return MakeInertControl(context);
}

} // namespace Deserialization
