#include "objects/ButtonReaders.h"

#include "objects/DialogListFactory.h"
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

void RegisterKeyboardButtonReaders(ObjectReaderTable& table, std::shared_ptr<DialogListFactoryAbs> lists)
{
    if (!lists) {
        lists = std::make_shared<DialogListFactoryNull>();
    }
    table.Add(ScreenObjectType::Button, [lists](const SerializedItemContext& context) {
        return std::make_unique<SerializedButtonCompact>(context, *lists);
    });
}
