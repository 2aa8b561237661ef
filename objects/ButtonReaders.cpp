/*
 * Maps five screen object types, the button and four action pictures, to their reader classes by
 * adding an entry for each to the table the caller passes in.
 */
#include "objects/ButtonReaders.h"

#include "objects/ObjectReaderTable.h"
#include "objects/SerializedActionPictures.h"
#include "objects/SerializedButton.h"
#include "project/ScreenObjectTypes.h"

void RegisterButtonReaders(ObjectReaderTable& table)
{
    table.Add<SerializedButton>(ScreenObjectType::Button);
    table.Add<SerializedPicture>(ScreenObjectType::ScreenChangePicture);
    table.Add<SerializedPictureC>(ScreenObjectType::HelpPicture);
    table.Add<SerializedCommandPicture>(ScreenObjectType::MessageScreenPicture);
    table.Add<SerializedPictureD>(ScreenObjectType::PopupPicture);
}
