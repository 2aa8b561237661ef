// The user data file (".pwm") and the key file (".pwk") as user management reads them: the
// input's first byte splits it into the two files' bytes. A file that parses is written back
// and must parse again to the same users.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "users/UserDataFile.h"

#include <algorithm>

HMI_FUZZ_TARGET(user_data_file)
{
    if (size == 0) {
        return;
    }
    const size_t split = std::min<size_t>(data[0] * 4u, size - 1);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), split);
    const std::string keys(reinterpret_cast<const char*>(data + 1 + split), size - 1 - split);
    Users::DataFileContents contents;
    std::string problem;
    if (!Users::UserDataFile::ParseData(bytes, contents, problem)) {
        return;
    }
    Users::UserDataFile::ParseKeys(keys, contents.users);
    Users::DataFileContents again;
    Fuzz::Check(Users::UserDataFile::ParseData(Users::UserDataFile::SerializeData(contents), again, problem),
                "a written file reads back");
    Fuzz::Check(again.users.size() == contents.users.size(), "every user comes back");
    for (size_t i = 0; i < again.users.size(); ++i) {
        Fuzz::Check(again.users[i].group == contents.users[i].group || contents.users[i].group == 0xFFFF ||
                        contents.users[i].group / 32u >= contents.header.groupWords,
                    "the group comes back");
    }
}
