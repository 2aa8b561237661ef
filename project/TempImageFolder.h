#pragma once
// The temporary image files of the animated pictures: "~$VrnImage<n>_Build(<build>).TMP" in a
// folder of this process only (made with mode 0700 on first use, below the system's temporary
// folder). Files are created exclusively and never through a link, and only the files created
// here are deleted, with the folder, when the project root goes.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TempImageFolder {
public:
    TempImageFolder() = default;
    ~TempImageFolder();
    TempImageFolder(const TempImageFolder&) = delete;
    TempImageFolder& operator=(const TempImageFolder&) = delete;

    static std::string FileName(uint32_t number, uint32_t buildNumber);
    // The full path of the file; empty when the private folder cannot be made.
    std::string Path(uint32_t number, uint32_t buildNumber) const;
    // Creates the file with these bytes; false when it exists already or cannot be written.
    bool Create(uint32_t number, uint32_t buildNumber, const std::vector<uint8_t>& bytes);
    // Creates the file, or replaces one that this folder created: the bytes go to a new file
    // beside it, which is then renamed over it. False when the file exists but was not made here.
    bool Write(uint32_t number, uint32_t buildNumber, const std::vector<uint8_t>& bytes);

private:
    const std::string& Folder() const;
    // Writes all bytes to the open file and closes it; false when not all were written.
    static bool WriteAndClose(int fd, const std::vector<uint8_t>& bytes);

    mutable std::string m_folder;
    std::set<std::string> m_created;
};
