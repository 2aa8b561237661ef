#include "examples/demo/DemoUsers.h"
#include "examples/demo/DemoPermissions.h"

#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <memory>
#include <vector>

namespace Demo {

namespace {

constexpr std::uint16_t kOverviewScreen = 1;
constexpr std::uint16_t kLogoutFunction = 0x0501;
constexpr std::uint16_t kLoginFromTagsFunction = 0x0540;
// Resets the counters of the simulated PLC's communication.
constexpr std::uint16_t kResetCountersFunction = 0x0B0E;
constexpr std::uint32_t kOperatorsNameId = 0xFFFF0650;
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
};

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
    ProjectWriter::ObjectRecord reset = FunctionButton({40, 290, 260, 340}, kResetCountersFunction, 0, 0, kResetText);
    // Disabled while the group state of "Operators" is false.
    reset.Header().stateTags[0] = tags.tagIds.at("Operators logged in");
    reset.Header().stateBytes[0] = kDisabledLook;
    reset.Header().stateTagCount = 1;
    screen.Add(std::move(reset));
    screen.Add(Label({300, 290, 780, 380}, 14, kHintText));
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
    demo.File().SetSection(Slot::DynamicPassword, std::make_shared<ProjectWriter::DynamicPasswordSection>());
    demo.TagNames().Set(kOperatorsNameId, "Operators");
    AllowFunctions(demo, {kLogoutFunction, kLoginFromTagsFunction, kResetCountersFunction});

    demo.AddScreen(kUsersScreen, "Users.scr", UsersScreen(tags), {{kOverviewScreen}});
    demo.AddLanguageTexts(0, {{kUsersText, "Users"},
                              {kNameText, "User name"},
                              {kPasswordText, "Password"},
                              {kLoginText, "Login"},
                              {kLogoutText, "Logout"},
                              {kCurrentUserText, "Logged in"},
                              {kResetText, "Reset counters"},
                              {kBackText, "Back"},
                              {kHintText, "Only the group Operators may reset."}});
}

} // namespace Demo
