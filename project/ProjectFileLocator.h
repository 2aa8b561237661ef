#pragma once
// Finds the one project file in "appl/" of the project folder (its name ends in "@", the
// visualisation name and ".vpj" or ".VPJ"), opens it, checks its file header and reads the
// 656-byte project header (a file too short for it is reported as a system message). The open
// stream stays with the locator until start-up is done with it.

#include "utility/SystemMessagePosters.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "utility/BinaryFileHeader.h"
#include "utility/DirectoryListing.h"
#include "utility/StreamFile.h"

#include <string>
#include <vector>

class ProjectFileLocator {
public:
    ProjectFileLocator(std::string projectFolder, std::string visuName)
        : m_projectFolder(std::move(projectFolder)), m_visuName(std::move(visuName))
    {
    }

    // The names of the project files in "appl/", each once, in the listing's order.
    static std::vector<std::string> ListProjectFiles(const std::string& projectFolder, const std::string& visuName)
    {
        KTN::Utility::DirectoryListing listing;
        listing.Read(projectFolder + "appl/", {"*@" + visuName + ".vpj", "*@" + visuName + ".VPJ"}, false);
        std::vector<std::string> names;
        for (const auto& entry : listing.Entries()) {
            names.push_back(entry.name);
        }
        return names;
    }

    // The project file's name. None: system message 5, which stops the runtime. More than one:
    // system message 1 names the first two, and the first is used.
    static std::string FindProjectFile(const std::string& projectFolder, const std::string& visuName)
    {
        const std::vector<std::string> names = ListProjectFiles(projectFolder, visuName);
        if (names.empty()) {
            SystemMessage::PostNoMatchingFile(projectFolder + "appl/*@" + visuName + ".vpj",
                                              SystemMessage::Action::ShutDown);
            return "";
        }
        if (names.size() > 1) {
            SystemMessage::PostError(" More than 1 project in directory (" + names[0] + ", " + names[1] + ",.. )",
                                     SystemMessage::Action::None);
        }
        return names.front();
    }

    static std::string FindProjectFilePath(const std::string& projectFolder, const std::string& visuName)
    {
        const std::string name = FindProjectFile(projectFolder, visuName);
        return name.empty() ? std::string() : projectFolder + "appl/" + name;
    }

    bool Open()
    {
        m_path = FindProjectFilePath(m_projectFolder, m_visuName);
        if (m_path.empty() || !m_stream.Open(m_path)) {
            return false;
        }
        if (!IsHeaderValid(m_path)) {
            return false;
        }
        if (!m_stream.ReadAt(m_header.Data(), ProjectSectionHeader::kSize, 0)) {
            // The file header matched a file shorter than the project header: nothing to read.
            SystemMessage::PostError("Project header: the file ends before the project header (" +
                                         std::to_string(ProjectSectionHeader::kSize) +
                                         " bytes needed at position 0; the file has " +
                                         std::to_string(m_stream.Size()) + " bytes)",
                                     SystemMessage::Action::None);
            return false;
        }
        return true;
    }

    const std::string& Path() const { return m_path; }
    const ProjectSectionHeader& Header() const { return m_header; }
    ProjectStream& Stream() { return m_stream; }

private:
    // The common file header of kind 0; a damaged one is reported (and stops the runtime) there.
    static bool IsHeaderValid(const std::string& path)
    {
        KTN::Utility::StreamFile file;
        if (!file.Open(path, KTN::Utility::StreamFile::ModeRead)) {
            return false;
        }
        uint8_t header[32] = {};
        return KTN::Utility::IsBinaryFileHeaderValid(header, file, 0);
    }

    std::string m_projectFolder;
    std::string m_visuName;
    std::string m_path;
    ProjectSectionHeader m_header;
    ProjectStream m_stream;
};
