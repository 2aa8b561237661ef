#pragma once
// What the readers of the control records of this folder hand their records to. The controls
// themselves live above the screen objects (trends, media) and implement these interfaces there;
// until they do, the do-nothing variants make an inert object of the record's rectangle.

#include "objects/reading/ControlRecords.h"
#include "objects/reading/InertScreenObject.h"

#include "objects/periphery/VideoDecoderAbs.h"

#include <memory>

struct SerializedItemContext;

// Trend graphs, help screens and the screens of touch scroll views.
class ScreenControlFactoryAbs {
public:
    virtual ~ScreenControlFactoryAbs() = default;
    virtual MadeControl CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord& record) = 0;
    virtual MadeControl CreateHelpScreen(const SerializedItemContext& context, const HelpScreenRecord& record) = 0;
    virtual MadeControl CreateScrollScreen(const SerializedItemContext& context, const ScrollScreenRecord& record) = 0;
};

class ScreenControlFactoryNull : public ScreenControlFactoryAbs {
public:
    MadeControl CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord&) override;
    MadeControl CreateHelpScreen(const SerializedItemContext& context, const HelpScreenRecord&) override;
    MadeControl CreateScrollScreen(const SerializedItemContext& context, const ScrollScreenRecord&) override;
};

namespace Deserialization {

// The control operations of the deserialization factory. The factory that makes the services of
// the project read (project/DeserializationFactoryVRN.h) lies below the screen objects, so the
// operations that make screen objects are this interface of the screen objects' folder.
class ControlFactoryAbs {
public:
    virtual ~ControlFactoryAbs() = default;
    // Takes a shared object and releases it again.
    virtual void AcceptObject(std::shared_ptr<void> object);
    // Null results when the control cannot be made.
    virtual MadeControl CreateWebcamControl(const SerializedItemContext& context, const WebcamRecord& record) = 0;
    virtual MadeControl CreateVideoControl(const SerializedItemContext& context, const VideoRecord& record) = 0;
    virtual MadeControl CreateInertObject(const SerializedItemContext& context, const InertObjectRecord& record) = 0;
};

// The runtime's operations: the inert object of the record's rectangle. The webcam and video
// controls come with their subsystem, which overrides their makers (the video player's decoder
// through VideoDecoders); until then the webcam is inert and the player decodes nothing.
class ControlFactoryVRN : public ControlFactoryAbs {
public:
    MadeControl CreateWebcamControl(const SerializedItemContext& context, const WebcamRecord& record) override;
    MadeControl CreateVideoControl(const SerializedItemContext& context, const VideoRecord& record) override;
    MadeControl CreateInertObject(const SerializedItemContext& context, const InertObjectRecord& record) override;

protected:
    virtual VideoDecoderMaker VideoDecoders() const { return {}; }
};

} // namespace Deserialization
