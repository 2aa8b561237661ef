#pragma once
// Opening a file whose name comes from a project below the folder it belongs in, by the kernel.

#include "utility/Handle.h"

#include <string_view>

namespace KTN::Utility {

// The file path names when it is folder + a name below folder (as IsFileBelowFolder takes
// them), opened for reading beneath the folder's descriptor: the kernel refuses, at the opening
// itself, a ".." or a link that leads out of the folder, while links that stay inside work. A
// part of the name missing as written is taken in another letter case, as the device's file
// system finds it. A null handle, with errno set, when the name leaves the folder or the file
// cannot be opened. No link on the way is resolved by hand, and nothing is checked first and
// opened later.
FileHandle OpenFileBelowFolder(std::string_view folder, std::string_view path);

} // namespace KTN::Utility
