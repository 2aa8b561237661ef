/*
 * Builds touchable pictures from their records in the project stream. Each Deserialize reads its
 * fixed-size record, has MakePicture create the object and read its item pages, attaches a release
 * action made from the record's bytes, and ends with Finish, which places the picture. The order
 * follows the stream: the record's own bytes come before the children. A record that ends early
 * goes to Fail before a picture exists. The picture may be deleted inside Finish, so everything
 * that touches it has to happen before that call.
 */
#include "objects/actions/SerializedActionPictures.h"

#include "objects/style/FrameStyles.h"
#include "objects/pictures/PictureObject.h"
#include "objects/actions/ScreenActions.h"
#include "project/ControlDefaults.h"
#include "objects/containers/SubscribedControl.h"
#include "services/ScreenManagerAbs.h"
#include "shell/ProjectStream.h"

#include <array>

namespace {

// Low byte first: the bytes 0x34 0x12 give 0x1234.
uint16_t PictureU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

} // namespace

bool SerializedActionPicture::ReadOwn(ProjectStream& stream, uint8_t* bytes, uint32_t size)
{
    return stream.Read(bytes, size);
}

ClickableObjectBase* SerializedActionPicture::MakePicture(ProjectStream& stream)
{
    const ControlDefaults style = Environment().ControlStyle();
    // Created without a parent; Finish later takes a parent that is still null as the sign that
    // placing failed.
    auto* picture = new PictureObject(nullptr, Context().tagBinder, Header(), nullptr);
    picture->Common().SetFramePainter(
        FrameStyleFactory::Create(&picture->Common(), style, Header().frameStyle, false));
    ReadChildren(stream, picture->Common());
    return picture;
}

ScreenObjectInterface* SerializedActionPicture::Finish(ClickableObjectBase* picture)
{
    // Place has to run before the parent is tested, since it is what can give the picture one.
    // After a null result the caller's pointer is dangling.
    Place(picture->Common(), *picture, true);
    if (picture->GetParent() == nullptr) {
        delete picture;
        return nullptr;
    }
    return &picture->Common();
}

ActionServices SerializedActionPicture::Services() const
{
    return Environment().ActionsWithDefaults();
}

ScreenObjectInterface* SerializedPicture::Deserialize(ProjectStream& stream)
{
    std::array<uint8_t, 4> own{};
    if (!ReadOwn(stream, own.data(), 4)) {
        return Fail();
    }
    const uint16_t target = PictureU16(own.data());
    const uint8_t transition = own[2];
    ClickableObjectBase* picture = MakePicture(stream);
    ScreenManagerAbs* screens = Services().screenManager;
    // The target is not checked here; the action gets whatever id the record holds, and a null
    // screen manager is caught when its command runs.
    picture->SetReleaseAction(std::make_unique<ScreenChangeAction>(screens, target, transition));
    picture->Common().SetReleaseTarget(target);
    const bool dialog = Context().screen != nullptr && Context().screen->GetKind() == kDialogKind;
    const bool current = screens != nullptr && screens->GetCurrentScreenId() == target;
    // Page 1 marks the picture whose target is the screen now shown; on a dialog, or without a
    // screen manager, it stays on page 0.
    picture->Common().ShowPage(!dialog && current ? 1 : 0);
    return Finish(picture);
}

ScreenObjectInterface* SerializedPictureC::Deserialize(ProjectStream& stream)
{
    std::array<uint8_t, 4> own{};
    if (!ReadOwn(stream, own.data(), 4)) {
        return Fail();
    }
    ClickableObjectBase* picture = MakePicture(stream);
    // One command for the picture's life, posted again at every release.
    picture->SetReleaseAction(std::make_unique<PostedCommandAction>(
        new ShowHelpEntryCommand(Services().screens, PictureU16(own.data()), 0, picture)));
    return Finish(picture);
}

ScreenObjectInterface* SerializedCommandPicture::Deserialize(ProjectStream& stream)
{
    std::array<uint8_t, 4> own{};
    if (!ReadOwn(stream, own.data(), 4)) {
        return Fail();
    }
    // When there is no service or the load fails, messageScreen stays null and the picture is
    // still built; its action then returns false without posting.
    ActionScreensAbs* screens = Services().screens;
    // Loaded now, hidden until the picture is released.
    CGUIObject* messageScreen =
        screens != nullptr ? screens->LoadMessageScreen(PictureU16(own.data()), Context().parent) : nullptr;
    if (messageScreen != nullptr) {
        messageScreen->SetInvisible(true);
    }
    ClickableObjectBase* picture = MakePicture(stream);
    picture->SetReleaseAction(std::make_unique<MessageScreenAction>(screens, messageScreen, own[2], own[3], picture));
    return Finish(picture);
}

ScreenObjectInterface* SerializedPictureD::Deserialize(ProjectStream& stream)
{
    std::array<uint8_t, 12> own{};
    if (!ReadOwn(stream, own.data(), 12)) {
        return Fail();
    }
    PopupRequest request;
    request.screenId = PictureU16(own.data());
    request.placement = own[2];
    // One option for each of the low four bits: 0x05 sets options 0 and 2 and clears 1 and 3.
    for (int bit = 0; bit < 4; ++bit) {
        request.options[bit] = (own[3] & (1u << bit)) != 0;
    }
    request.rangeLow = PictureU16(own.data() + 4);
    request.rangeHigh = PictureU16(own.data() + 6);
    request.dialogParameter = PictureU16(own.data() + 8);
    ClickableObjectBase* picture = MakePicture(stream);
    // The picture that opens the pop-up it stands on is marked and cannot be touched.
    const uint16_t ownScreen = Context().screen != nullptr ? Context().screen->GetId() : Environment().screenId;
    // Without a screen in the context, the environment's screen id is compared instead.
    const bool marked = request.screenId == ownScreen;
    picture->Common().ShowPage(marked ? 1 : 0);
    picture->SetDisabled(marked);
    picture->SetReleaseAction(std::make_unique<PopupCommandAction>(Services().screens, picture, request));
    return Finish(picture);
}
