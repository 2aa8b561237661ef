#pragma once
// The section readers of the project model as the project read calls them: each reads its
// section into the project root, and a damaged section ends with a system message that names
// the section and what is wrong (the read then fails). The parameter definitions, the
// user-management settings, the user groups and the dynamic-password tags are read into the root
// as plain records; the users themselves (their own file) stay with the do-nothing reader until
// the user management installs its own.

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
    bool ReadParameterListTags(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header) override;
    bool Read44ByteSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) override;
    bool ReadTagReferenceSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint32_t count) override;
    bool ReadCurrentUserSettings(ProjectRoot& root, ProjectStream& stream, uint32_t position) override;
    bool ReadGroupRights(ProjectRoot& root, ProjectStream& stream, uint32_t position) override;
    // At the end of start-up, from the still open project file; a damaged list is reported and
    // start-up goes on without dynamic passwords.
    void ReadDynamicPasswordTags(ProjectRoot& root, ProjectStream& stream, uint32_t position) override;

    // Posts "<section>: <problem>" and answers false; answers true when `read` holds.
    static bool Report(bool read, const char* section, const std::string& problem);
};
