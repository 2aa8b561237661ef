#pragma once
// Names of pictures and fonts come from the project; joined below their folder they must stay
// inside it.

#include <string_view>

namespace Rnd {

// False for an empty name, a rooted or drive path and a name with a ".." part.
bool IsNameBelowFolder(std::string_view name);

} // namespace Rnd
