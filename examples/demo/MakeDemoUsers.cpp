// Gives the generated demo project its users "operator" and "shift" (whose password is the text
// of a PLC tag) of the group "Operators": writes the user data file "data/Demo.pwm" (only when
// there is none yet, so that the operator's changes survive) and the two fixed texts of its
// password verifier into "appl/vrn.ini". The password and the texts come from files that
// scripts/run-demo.sh makes at the first run; nothing of them is built in or printed here. Both
// files are readable by this user only.

#include "tools/projectwriter/UserDataFileWriter.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Replaces the "[Users]" section of the ini text, keeping every other line.
std::string WithUsersSection(const std::string& ini, const std::string& text0, const std::string& text1)
{
    std::istringstream in(ini);
    std::string out;
    std::string line;
    bool skipping = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            skipping = line == "[Users]";
        }
        if (!skipping) {
            out += line + "\n";
        }
    }
    return out + "[Users]\nVerifierText0=" + text0 + "\nVerifierText1=" + text1 + "\n";
}

// Writes the file readable by this user only, also when an earlier run left it readable by
// others; a link at the path is not followed.
bool WriteOwnerOnly(const std::filesystem::path& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = written > 0;
        done += ok ? static_cast<std::size_t>(written) : 0;
    }
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_demo_users <project folder> <password file> <verifier texts file>\n");
        return 1;
    }
    const std::filesystem::path project = argv[1];
    std::ifstream textsIn(argv[3]);
    std::string text0;
    std::string text1;
    std::getline(textsIn, text0);
    std::getline(textsIn, text1);
    if (text0.size() != 16 || text1.size() != 16) {
        std::fprintf(stderr, "make_demo_users: the texts file needs two lines of 16 characters\n");
        return 1;
    }
    const std::filesystem::path ini = project / "appl" / "vrn.ini";
    std::string iniText;
    {
        std::ifstream in(ini);
        iniText.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (!WriteOwnerOnly(ini, WithUsersSection(iniText, text0, text1))) {
        std::fprintf(stderr, "make_demo_users: cannot write %s\n", ini.c_str());
        return 1;
    }

    const std::filesystem::path data = project / "data" / "Demo.pwm";
    if (std::filesystem::exists(data)) {
        // Kept for the operator's changes, but no longer readable by others.
        std::error_code error;
        std::filesystem::permissions(data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     error);
        return 0;
    }
    ProjectWriter::UserDataFileSpec spec;
    spec.fixedTexts[0] = text0;
    spec.fixedTexts[1] = text1;
    spec.users.push_back({"operator", 0, FirstLine(argv[2]), 1});
    // "shift" logs in with the text the PLC holds in the tag "Shift password".
    ProjectWriter::UserDataFileUser shift{"shift", 0, "", 1};
    shift.dynamicPassword = true;
    spec.users.push_back(shift);
    const std::string bytes = ProjectWriter::MakeUserDataFile(spec);
    std::filesystem::create_directories(data.parent_path());
    if (!WriteOwnerOnly(data, bytes)) {
        std::fprintf(stderr, "make_demo_users: cannot write %s\n", data.c_str());
        return 1;
    }
    return 0;
}
