/*
 * Builds the picture item of a screen object from its serialized record. Both readers end in the
 * one that takes the environment, which supplies the image source and the configuration, and a
 * flag in the record then picks the class of the item.
 */
#include "objects/pictures/PictureItemReader.h"

#include "objects/pictures/AnimatedPicture.h"
#include "objects/pictures/ImagePlayer.h"
#include "objects/pictures/PictureImages.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/reading/SerializedItem.h"
#include "project/ProjectRoot.h"
#include "objects/reading/CompositeRecord.h"

PictureImagesAbs& PictureImagesOf(const ObjectReadEnvironment& environment)
{
    // A reference must name something, so the shared default steps in; the configuration below may
    // stay null and is handed on that way.
    return environment.images != nullptr ? *environment.images : DefaultPictureImages();
}

ConfigAbs* PictureContextOf(const ObjectReadEnvironment& environment)
{
    return environment.projectRoot != nullptr ? environment.projectRoot->GetConfiguration() : nullptr;
}

BoundItem* ReadPictureItem(ProjectStream& stream, ScreenObjectCommon& object, const SerializedItemContext& context)
{
    return ReadPictureItem(stream, object, context.environment);
}

BoundItem* ReadPictureItem(ProjectStream& stream, ScreenObjectCommon& object, const ObjectReadEnvironment& environment)
{
    PictureImagesAbs& images = PictureImagesOf(environment);
    PictureStyle style;
    // The record is read before anything is allocated, so a failed read leaves nothing to free.
    if (!CompositeRecord::ReadFromStream36(style, stream, images)) {
        return nullptr;
    }
    ConfigAbs* configuration = PictureContextOf(environment);
    if (style.HasPictureFlag(PictureStyle::kImagePlayer)) {
        return new ImagePlayer(&object, object.GetFrameStyle(), style, images, configuration);
    }
    return new AnimatedPicture(&object, object.GetFrameStyle(), style, images, configuration);
}
