#pragma once
// The section readers of the project model as the project read calls them: each reads its
// section into the project root, and a damaged section ends with a system message that names
// the section and what is wrong (the read then fails). The readers of later subsystems
// (parameter lists, users) stay the do-nothing ones until those subsystems install theirs.

#include "project/ProjectSectionReadersAbs.h"

#include <string>

class ProjectModelSectionReaders : public ProjectSectionReadersNull {
public:
    bool ReadTagNameTree(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) override;
    bool ReadPairSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) override;
    bool ReadScreenNameTable(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) override;
    bool ReadWordListSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) override;
    bool ReadKeyboardTable(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header) override;
    bool Read28ByteGroupSection(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header) override;
    bool Read44ByteSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) override;
    bool ReadTagReferenceSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint32_t count) override;

    // Posts "<section>: <problem>" and answers false; answers true when `read` holds.
    static bool Report(bool read, const char* section, const std::string& problem);
};
