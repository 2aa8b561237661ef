/*
 * Passes the name unchanged to the path check in utility.
 */
#include "rendering/ProjectFileName.h"

#include "utility/Path.h"

namespace Rnd {

bool IsNameBelowFolder(std::string_view name)
{
    return KTN::Utility::IsNameBelowFolder(name);
}

} // namespace Rnd
