#pragma once
// The user management functions (block 0x05xx and 0x04B3-0x04B5): log in from tags, log out,
// lock, unlock and delete users, and the user and group lists and pop-ups. They reach user
// management only through the project root's interface and the dialogs' (UserDialogs); without
// user management every function answers 0. Lists open through the selection-list dialog,
// pop-ups through the keyboard command, both in the next frame step.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"
#include "specialfunctions/UserDialogs.h"
#include "tags/DisplayableValue.h"

#include <cstdint>
#include <memory>

class ProjectRoot;

namespace SF {

// Everything a user function needs; root may be null (no project).
struct UserFunctionServices {
    ProjectRoot* root = nullptr;
    UserDialogs* dialogs = nullptr;
    ScreenOperations* screens = nullptr;
};

// One functor class for the whole block: the id decides what it does.
class UserFunction {
public:
    explicit UserFunction(UserFunctionServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    std::int32_t OpenList(const Call& call, UserListKind kind, const std::string& group) const;
    std::int32_t LockFromDialog(const Call& call) const;
    // The value over the tag of an argument, kept until the next such list opens.
    DisplayableValue* TagTarget(std::uint32_t tagId) const;

    UserFunctionServices m_s;
    std::shared_ptr<std::unique_ptr<DisplayableValue>> m_tagTarget = std::make_shared<std::unique_ptr<DisplayableValue>>();
};

} // namespace SF
