#pragma once
// The demo's user management: the group "Operators" (logged out after 120 s without input) and
// the screen "Users" with the login's name and hidden password entries, "Login", "Logout", the
// logged-in user, "Reset counters", which works only while an operator is logged in, and the
// login pop-up for "operator" whose caption names him. The
// user "operator" and its password are not part of the build: scripts/run-demo.sh makes them at
// the first run (see make_demo_users).

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <filesystem>

namespace Demo {

constexpr std::uint16_t kUsersScreen = 25;
// The screen's title, which the Overview's button shows too.
constexpr std::uint32_t kUsersText = 650;

void AddDemoUsers(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags);
// The key texts of the user pop-ups' captions, beside the system screens of the written demo.
void WriteDemoUserKeyTexts(const ProjectWriter::ProjectFolder& demo, const std::filesystem::path& root);

} // namespace Demo
