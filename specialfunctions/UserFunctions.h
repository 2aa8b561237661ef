#pragma once
// The user management functions (block 0x05xx and 0x04B3-0x04B5): log in from tags, log out,
// lock, unlock and delete users, and the checks before the user dialogs and lists open. They
// reach user management only through the project root's interface; without one every function
// answers 0. The dialogs and lists themselves open through the list controls and the user-list
// commands, which are registered by their own folders.

#include "specialfunctions/FunctionCall.h"

#include <cstdint>

class ProjectRoot;

namespace SF {

// Everything a user function needs; root may be null (no project).
struct UserFunctionServices {
    ProjectRoot* root = nullptr;
};

// One functor class for the whole block: the id decides what it does.
class UserFunction {
public:
    explicit UserFunction(UserFunctionServices services) : m_s(services) {}
    std::int32_t operator()(const Call& call) const;

private:
    UserFunctionServices m_s;
};

} // namespace SF
