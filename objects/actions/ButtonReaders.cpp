/*
 * Fills reader tables, which map an object type to the class or function that builds its object.
 * One function covers buttons and action pictures, the other the compact buttons of keyboard and
 * dialog screens.
 */
#include "objects/actions/ButtonReaders.h"

#include "objects/actions/SerializedActionPictures.h"
#include "objects/actions/SerializedButton.h"
#include "objects/reading/DialogListFactory.h"
#include "objects/reading/ObjectReaderTable.h"
#include "project/ScreenObjectTypes.h"

void RegisterButtonReaders(ObjectReaderTable& table)
{
    table.Add<SerializedButton>(ScreenObjectType::Button);
    table.Add<SerializedPicture>(ScreenObjectType::ScreenChangePicture);
    table.Add<SerializedPictureC>(ScreenObjectType::HelpPicture);
    table.Add<SerializedCommandPicture>(ScreenObjectType::MessageScreenPicture);
    table.Add<SerializedPictureD>(ScreenObjectType::PopupPicture);
}

void RegisterKeyboardButtonReaders(ObjectReaderTable& table, std::shared_ptr<DialogListFactoryAbs> lists)
{
    if (!lists) {
        lists = std::make_shared<DialogListFactoryNull>();
    }
    // The capture keeps a shared owner of the factory, since each reader gets it by reference.
    table.Add(ScreenObjectType::Button, [lists](const SerializedItemContext& context) {
        return std::make_unique<SerializedButtonCompact>(context, *lists);
    });
}
