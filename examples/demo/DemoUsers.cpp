#include "examples/demo/DemoUsers.h"
#include "examples/demo/DemoPermissions.h"

#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Demo {

namespace {

constexpr std::uint16_t kOverviewScreen = 1;
constexpr std::uint16_t kLogoutFunction = 0x0501;
constexpr std::uint16_t kLoginFromTagsFunction = 0x0540;
// Resets the counters of the simulated PLC's communication.
constexpr std::uint16_t kResetCountersFunction = 0x0B0E;
constexpr std::uint32_t kOperatorsNameId = 0xFFFF0650;
// The logged-in user's own password pop-up (a system dialog) and what runs in it: the three
// password fields open the text keyboard, "OK" applies the change, "Cancel" closes.
constexpr std::uint16_t kChangeOwnPasswordFunction = 0x0502;
constexpr std::uint16_t kChangePasswordDialog = 65107;
constexpr std::uint16_t kCurrentPasswordField = 1178;
constexpr std::uint16_t kNewPasswordField = 1179;
constexpr std::uint16_t kConfirmPasswordField = 1180;
constexpr std::uint16_t kAcceptKey = 0x0483;
constexpr std::uint16_t kCancelKey = 0x0484;
constexpr std::uint8_t kDialogKind = 6;
// The login pop-up for the user "operator": its caption names him, only the password is typed.
constexpr std::uint16_t kLoginAsFunction = 0x0507;
constexpr std::uint16_t kLoginDialog = 65112;
constexpr std::uint16_t kCaptionField = 1185;
constexpr std::uint32_t kOperatorNameId = 0xFFFF0651;
// Header byte 23, bit 5: the field takes the text its pop-up gives it.
constexpr std::uint8_t kKeepsExtraImage = 0x20;
// Shown half transparent while its state condition holds.
constexpr std::uint8_t kDisabledLook = 5;
enum Text : std::uint32_t {
    kNameText = 651,
    kPasswordText,
    kLoginText,
    kLogoutText,
    kCurrentUserText,
    kResetText,
    kBackText,
    kHintText,
    kChangePasswordText = 660,
    kCurrentPasswordText,
    kNewPasswordText,
    kConfirmPasswordText,
    kOkText,
    kCancelText,
    kShiftPasswordText,
    kLoginAsText,
    kCaptionText,
    kGroupText,
    kOperatorsText,
    kNoGroupText,
};
// The user "shift" (id 1 in the user data file) logs in with the text of a PLC tag.
constexpr std::int32_t kShiftUserId = 1;

ProjectWriter::ObjectRecord FunctionButton(PixelRect rect, std::uint16_t function, std::uint32_t first,
                                           std::uint32_t second, std::uint32_t textId)
{
    Records::ButtonRecord button;
    button.functionId = function;
    button.argument1 = first;
    button.argument2 = second;
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 225, 235, 255}),
                                      ButtonPage(textId, {255, 255, 255, 255}, {60, 90, 160, 255})}));
}

ProjectWriter::ObjectRecord TextField(PixelRect rect, std::uint32_t tagId, bool entry)
{
    ProjectWriter::ObjectRecord field =
        Records::InputPicture(rect, tagId, kTextKeyboard, kTextOnly, {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})});
    return entry ? Touchable(std::move(field)) : field;
}

ProjectWriter::ObjectRecord PasswordTextField(PixelRect rect, std::uint32_t tagId)
{
    return Touchable(Records::InputPicture(rect, tagId, kPasswordKeyboard, kTextOnly,
                                           {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})}));
}

ProjectWriter::ObjectRecord PasswordField(PixelRect rect, std::uint16_t kind)
{
    Records::ButtonRecord field;
    field.functionId = kind;
    return Touchable(Records::Button(rect, field, kTextOnly, {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255})}));
}

// 440 x 240, placed beside the key that opens it: the current password, the new one twice. Low
// enough to keep clear of the display's bottom edge beside the Users screen's key.
ProjectWriter::ScreenFile ChangePasswordDialog()
{
    ProjectWriter::ScreenFile dialog;
    dialog.Settings().kind = kDialogKind;
    dialog.Settings().rect = {0, 0, 440, 240};
    dialog.Settings().colour = {225, 228, 235, 255};
    dialog.SetName("Change password");
    dialog.Add(Records::Rectangle({0, 0, 440, 240}, Shape(3, {40, 60, 110, 255}, {225, 228, 235, 255})));
    dialog.Add(Label({20, 10, 420, 40}, 18, kChangePasswordText));
    const std::pair<std::uint32_t, std::uint16_t> rows[] = {
        {kCurrentPasswordText, kCurrentPasswordField}, {kNewPasswordText, kNewPasswordField},
        {kConfirmPasswordText, kConfirmPasswordField}};
    std::int16_t y = 50;
    for (const auto& [text, kind] : rows) {
        dialog.Add(Label({20, y, 200, static_cast<std::int16_t>(y + 34)}, 14, text));
        dialog.Add(PasswordField({210, y, 420, static_cast<std::int16_t>(y + 34)}, kind));
        y = static_cast<std::int16_t>(y + 42);
    }
    dialog.Add(FunctionButton({210, 180, 310, 226}, kAcceptKey, 0, 0, kOkText));
    dialog.Add(FunctionButton({320, 180, 420, 226}, kCancelKey, 0, 0, kCancelText));
    return dialog;
}

// 440 x 200: the caption the runtime gives the pop-up ("Log in as operator"), the password, OK
// and Cancel.
ProjectWriter::ScreenFile LoginDialog()
{
    ProjectWriter::ScreenFile dialog;
    dialog.Settings().kind = kDialogKind;
    dialog.Settings().rect = {0, 0, 440, 200};
    dialog.Settings().colour = {225, 228, 235, 255};
    dialog.SetName("Login");
    dialog.Add(Records::Rectangle({0, 0, 440, 200}, Shape(3, {40, 60, 110, 255}, {225, 228, 235, 255})));
    Records::ButtonRecord caption;
    caption.functionId = kCaptionField;
    ProjectWriter::ItemPage page = FieldPage({0, 0, 0, 255}, {225, 228, 235, 255}, 18);
    page.text.colour1 = TextIdBytes(kCaptionText);
    ProjectWriter::ObjectRecord captionField = Records::Button({20, 12, 420, 50}, caption, kTextOnly, {page});
    captionField.Header().objectFlags = static_cast<std::uint8_t>(captionField.Header().objectFlags | kKeepsExtraImage);
    dialog.Add(std::move(captionField));
    dialog.Add(Label({20, 70, 200, 104}, 14, kPasswordText));
    dialog.Add(PasswordField({210, 70, 420, 104}, kCurrentPasswordField));
    dialog.Add(FunctionButton({210, 134, 310, 184}, kAcceptKey, 0, 0, kOkText));
    dialog.Add(FunctionButton({320, 134, 420, 184}, kCancelKey, 0, 0, kCancelText));
    return dialog;
}

// The logged-in user's group by its number in the current-group tag: none (0) or "Operators" (1),
// on the grey of a field that takes no entry.
ProjectWriter::ObjectRecord GroupField(PixelRect rect, std::uint32_t groupTag)
{
    Records::StatePictureRecord group;
    group.tagId = groupTag;
    group.flags = 0x01; // the page is the tag's value
    group.pages = 2;
    const auto page = [](std::uint32_t text) {
        ProjectWriter::ItemPage shown = FieldPage({0, 0, 0, 255}, kReadOnlyField);
        shown.text.colour1 = TextIdBytes(text);
        return shown;
    };
    return Records::StatePicture(rect, group, kTextOnly, {page(kNoGroupText), page(kOperatorsText)});
}

ProjectWriter::ScreenFile UsersScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {238, 240, 244, 255};
    screen.SetName("Users");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kUsersText, {255, 255, 255, 255}));
    const std::uint32_t name = tags.tagIds.at("Login name");
    const std::uint32_t password = tags.tagIds.at("Login password");
    screen.Add(Label({40, 90, 220, 124}, 16, kNameText));
    screen.Add(TextField({240, 90, 460, 124}, name, true));
    screen.Add(Label({40, 140, 220, 174}, 16, kPasswordText));
    // The login marks its password tag secret: the field shows only a mask.
    screen.Add(TextField({240, 140, 460, 174}, password, true));
    screen.Add(FunctionButton({500, 90, 660, 140}, kLoginFromTagsFunction, name, password, kLoginText));
    screen.Add(FunctionButton({500, 150, 660, 200}, kLogoutFunction, 0, 0, kLogoutText));
    screen.Add(Label({40, 220, 220, 254}, 16, kCurrentUserText));
    screen.Add(TextField({240, 220, 460, 254}, tags.tagIds.at("Current user"), false));
    screen.Add(Label({40, 264, 220, 298}, 16, kGroupText));
    screen.Add(GroupField({240, 264, 460, 298}, tags.tagIds.at("Current group")));
    ProjectWriter::ObjectRecord reset = FunctionButton({500, 280, 760, 330}, kResetCountersFunction, 0, 0, kResetText);
    // Disabled while the group state of "Operators" is false.
    reset.Header().stateTags[0] = tags.tagIds.at("Operators logged in");
    reset.Header().stateBytes[0] = kDisabledLook;
    reset.Header().stateTagCount = 1;
    screen.Add(std::move(reset));
    screen.Add(FunctionButton({500, 220, 760, 270}, kChangeOwnPasswordFunction, 0, 0, kChangePasswordText));
    screen.Add(Label({40, 306, 480, 340}, 14, kHintText));
    screen.Add(FunctionButton({500, 340, 760, 390}, kLoginAsFunction, kOperatorNameId, 0, kLoginAsText));
    screen.Add(Label({40, 400, 220, 434}, 14, kShiftPasswordText));
    // Typed on the password keyboard: the field shows only a mask.
    screen.Add(PasswordTextField({240, 400, 460, 434}, tags.tagIds.at("Shift password")));
    screen.Add(BackButton({640, 420, 780, 470}, kBackText));
    return screen;
}

} // namespace

void AddDemoUsers(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags)
{
    namespace Slot = ProjectWriter::Slot;
    ProjectWriter::UserSettingsSection::Settings settings;
    settings.logoutScreenId = kUsersScreen;
    settings.currentUserTagId = static_cast<std::int32_t>(tags.tagIds.at("Current user"));
    settings.currentGroupTagId = static_cast<std::int32_t>(tags.tagIds.at("Current group"));
    settings.minimumPasswordLength = 6;
    settings.noGroupValue = 0;
    // The operator keeps a language of his own: his at login, the device's again at logout.
    settings.optionBits = 1;
    // The password fields of the user pop-ups type on the text keyboard.
    settings.passwordKeyboard = kTextKeyboard;
    settings.userNameKeyboard = kTextKeyboard;
    demo.File().SetSection(Slot::UserSettings, std::make_shared<ProjectWriter::UserSettingsSection>(settings));

    auto groups = std::make_shared<ProjectWriter::UserGroupSection>();
    groups->SetStateTags({static_cast<std::int32_t>(tags.tagIds.at("Operators logged in"))});
    ProjectWriter::UserGroupSection::Group operators;
    operators.number = 0;
    operators.id = 1;
    operators.nameId = kOperatorsNameId;
    operators.settings[0] = {1, 120}; // logged out after 120 s without input
    operators.settings[2] = {1, 5};   // locked after 5 wrong passwords
    operators.administers = {false};
    operators.stateBits = {true};
    groups->Add(operators);
    demo.File().SetSection(Slot::GroupRights, groups);
    auto dynamicPasswords = std::make_shared<ProjectWriter::DynamicPasswordSection>();
    dynamicPasswords->Add(kShiftUserId, static_cast<std::int32_t>(tags.tagIds.at("Shift password")));
    demo.File().SetSection(Slot::DynamicPassword, dynamicPasswords);
    demo.TagNames().Set(kOperatorsNameId, "Operators");
    demo.TagNames().Set(kOperatorNameId, "operator");
    AllowFunctions(demo, {kLogoutFunction, kLoginFromTagsFunction, kResetCountersFunction, kChangeOwnPasswordFunction,
                          kAcceptKey, kCancelKey, kLoginAsFunction});
    demo.AddSystemScreen(kChangePasswordDialog, "ChangePassword.scr", ChangePasswordDialog());
    demo.AddSystemScreen(kLoginDialog, "Login.scr", LoginDialog());

    demo.AddScreen(kUsersScreen, "Users.scr", UsersScreen(tags), {{kOverviewScreen}});
    demo.AddLanguageTexts(0, {{kUsersText, "Users"},
                              {kNameText, "User name"},
                              {kPasswordText, "Password"},
                              {kLoginText, "Login"},
                              {kLogoutText, "Logout"},
                              {kCurrentUserText, "Logged in"},
                              {kResetText, "Reset counters"},
                              {kBackText, "Back"},
                              {kHintText, "Only the group Operators may reset."},
                              {kChangePasswordText, "Change password"},
                              {kCurrentPasswordText, "Current password"},
                              {kNewPasswordText, "New password"},
                              {kConfirmPasswordText, "Repeat new password"},
                              {kOkText, "OK"},
                              {kCancelText, "Cancel"},
                              {kShiftPasswordText, "PLC password of 'shift'"},
                              {kLoginAsText, "Log in as operator..."},
                              {kCaptionText, ""},
                              {kGroupText, "Group"},
                              {kOperatorsText, "Operators"},
                              {kNoGroupText, ""}});
    // Not a phrase of the German dictionary: the name stays as it is.
    demo.AddLanguageTexts(1, {{kLoginAsText, "Als operator anmelden..."}});
}

void WriteDemoUserKeyTexts(const ProjectWriter::ProjectFolder& demo, const std::filesystem::path& root)
{
    // The captions of the user pop-ups in each folder of system screens; "%1" is the user's name.
    for (const std::string& folder : demo.SystemScreenFolders()) {
        const bool german = folder == kGermanSystemFolder;
        ProjectWriter::WriteFileText(demo.ScreenFolder(root) / folder / "syskeytext.xml",
                                     std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                 "<syskeytext>\n"
                                                 "  <fileversion minor=\"3\" major=\"1\"/>\n") +
                                         (german ? "  <data id=\"-2\" text=\"Anmelden\"/>\n"
                                                   "  <data id=\"-3\" text=\"Anmelden als %1\"/>\n"
                                                   "  <data id=\"-4\" text=\"Gruppe\"/>\n"
                                                 : "  <data id=\"-2\" text=\"Log in\"/>\n"
                                                   "  <data id=\"-3\" text=\"Log in as %1\"/>\n"
                                                   "  <data id=\"-4\" text=\"Group\"/>\n") +
                                         "</syskeytext>\n");
    }
}

} // namespace Demo
