/*
 * Reads a control style record from the stream and builds an image player or an animated picture
 * from it, as the record's imagePlayer flag says. The images and the configuration come from the
 * environment, with the default images or a null configuration where it has none.
 */
#include "objects/PictureItemReader.h"

#include "objects/AnimatedPicture.h"
#include "objects/ImagePlayer.h"
#include "objects/PictureImages.h"
#include "objects/ScreenObjectCommon.h"
#include "objects/SerializedItem.h"
#include "project/ProjectRoot.h"
#include "project/RecordPartReaders.h"

PictureImagesAbs& PictureImagesOf(const ObjectReadEnvironment& environment)
{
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

// A failed read returns before anything is allocated. The item comes back as a plain new pointer,
// so the caller must hand it to an owner or delete it.
BoundItem* ReadPictureItem(ProjectStream& stream, ScreenObjectCommon& object, const ObjectReadEnvironment& environment)
{
    ControlStyleRecord record = ControlStyleRecord::Defaults();
    if (!ReadControlStyle(stream, record)) {
        return nullptr;
    }
    PictureImagesAbs& images = PictureImagesOf(environment);
    const PictureStyle style = PictureStyle::FromRecord(record, images);
    ConfigAbs* configuration = PictureContextOf(environment);
    if (record.imagePlayer) {
        return new ImagePlayer(&object, object.GetFrameStyle(), style, images, configuration);
    }
    return new AnimatedPicture(&object, object.GetFrameStyle(), style, images, configuration);
}
