/*
 * Makes the controls for decoded control records. The makers answer an inert object of the
 * record's rectangle, except the video maker, which decodes its record's bytes, asks the project
 * root for the video's folder and name, and builds a player. Each result pairs a common part with
 * its kit object, and the calling reader places the two.
 */
#include "objects/reading/ControlFactories.h"

#include "objects/periphery/VideoPlayerControl.h"
#include "objects/reading/SerializedItem.h"
#include "project/ProjectRoot.h"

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

// Drops just the reference passed in; the object itself is destroyed here when no other shared_ptr
// holds it.
void ControlFactoryAbs::AcceptObject(std::shared_ptr<void> object) { object.reset(); }

MadeControl ControlFactoryVRN::CreateWebcamControl(const SerializedItemContext& context, const WebcamRecord&)
{
    return MakeInertControl(context);
}

MadeControl ControlFactoryVRN::CreateVideoControl(const SerializedItemContext& context, const VideoRecord& video)
{
    const std::array<std::uint8_t, VideoRecord::kSize>& raw = video.raw;
    VideoPlayerRecord record;
    // Assembled low byte first whatever the host's byte order: bytes 2C 01 00 00 give 0x12C, video
    // 300.
    record.videoId = std::uint32_t{raw[0]} | (std::uint32_t{raw[1]} << 8) | (std::uint32_t{raw[2]} << 16) |
                     (std::uint32_t{raw[3]} << 24);
    // Stored R, G, B, A; the player paints ARGB.
    record.background = (std::uint32_t{raw[7]} << 24) | (std::uint32_t{raw[4]} << 16) | (std::uint32_t{raw[5]} << 8) |
                        raw[6];
    record.flags = raw[8];
    // Without a project root the folder and name stay empty, but a player is still made.
    ProjectRoot* root = context.environment.projectRoot;
    const std::string folder = root != nullptr ? root->GetProjectDirectory() + "appl/vid/" : std::string();
    const std::string name = root != nullptr ? root->GetVideoName(record.videoId) : std::string();
    const RecordRect& r = context.read.header.rect;
    auto* player = new VideoPlayerControl(context.parent, context.tagBinder,
                                          CGUIRect(r.FixedX1(), r.FixedY1(), r.FixedX2(), r.FixedY2()), record, folder,
                                          name, true, VideoDecoders(), root);
    // Both pointers refer to the one player.
    return {&player->Common(), player, false};
}

MadeControl ControlFactoryVRN::CreateInertObject(const SerializedItemContext& context, const InertObjectRecord&)
{
    // The record's bytes are not used by the inert object.
    return MakeInertControl(context);
}

} // namespace Deserialization
