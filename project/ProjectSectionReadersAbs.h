#pragma once
// The section readers of the project file that belong to the project model and its neighbours
// (screen names, keyboards, formats, help, selection tables, users, ...), as the project read of
// the application shell calls them in its fixed order. Each returns false on a failed read,
// which ends the project read with exit code 2; before it does, it posts a system message that
// names its section and what is wrong ("Screen name table: ..."), since the shell cannot tell
// the operator more than that the read failed. Until the subsystems install their readers, the
// do-nothing variant reads nothing and succeeds.

#include <cstdint>

class ProjectRoot;
class ProjectSectionHeader;
class ProjectStream;

class ProjectSectionReadersAbs {
public:
    virtual ~ProjectSectionReadersAbs() = default;

    virtual bool ReadTagNameTree(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) = 0;
    virtual bool ReadPairSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) = 0;
    virtual bool ReadScreenNameTable(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) = 0;
    virtual bool ReadWordListSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) = 0;
    virtual bool CreateSystemValues(ProjectRoot& root) = 0;
    virtual bool ReadKeyboardTable(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header) = 0;
    virtual bool Read28ByteGroupSection(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header) = 0;
    virtual bool ReadParameterListTags(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header) = 0;
    virtual bool ReadSelectionTables(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header) = 0;
    virtual bool Read44ByteSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint16_t count) = 0;
    virtual bool ReadTagReferenceSection(ProjectRoot& root, ProjectStream& stream, uint32_t position, uint32_t count) = 0;
    virtual bool ReadCurrentUserSettings(ProjectRoot& root, ProjectStream& stream, uint32_t position) = 0;
    virtual bool ReadGroupRights(ProjectRoot& root, ProjectStream& stream, uint32_t position) = 0;
    // User management at the end of start-up.
    virtual void LoadUsersIfGroups() = 0;
    virtual void ReadDynamicPasswordTags(ProjectRoot& root, ProjectStream& stream, uint32_t position) = 0;

    // The installed readers, or the do-nothing ones.
    static ProjectSectionReadersAbs& Current();
    static void Install(ProjectSectionReadersAbs* readers) { Slot() = readers; }

private:
    static ProjectSectionReadersAbs*& Slot()
    {
        static ProjectSectionReadersAbs* instance = nullptr;
        return instance;
    }
};

class ProjectSectionReadersNull : public ProjectSectionReadersAbs {
public:
    bool ReadTagNameTree(ProjectRoot&, ProjectStream&, uint32_t, uint16_t) override { return true; }
    bool ReadPairSection(ProjectRoot&, ProjectStream&, uint32_t, uint16_t) override { return true; }
    bool ReadScreenNameTable(ProjectRoot&, ProjectStream&, uint32_t, uint16_t) override { return true; }
    bool ReadWordListSection(ProjectRoot&, ProjectStream&, uint32_t, uint16_t) override { return true; }
    bool CreateSystemValues(ProjectRoot&) override { return true; }
    bool ReadKeyboardTable(ProjectRoot&, ProjectStream&, const ProjectSectionHeader&) override { return true; }
    bool Read28ByteGroupSection(ProjectRoot&, ProjectStream&, const ProjectSectionHeader&) override { return true; }
    bool ReadParameterListTags(ProjectRoot&, ProjectStream&, const ProjectSectionHeader&) override { return true; }
    bool ReadSelectionTables(ProjectRoot&, ProjectStream&, const ProjectSectionHeader&) override { return true; }
    bool Read44ByteSection(ProjectRoot&, ProjectStream&, uint32_t, uint16_t) override { return true; }
    bool ReadTagReferenceSection(ProjectRoot&, ProjectStream&, uint32_t, uint32_t) override { return true; }
    bool ReadCurrentUserSettings(ProjectRoot&, ProjectStream&, uint32_t) override { return true; }
    bool ReadGroupRights(ProjectRoot&, ProjectStream&, uint32_t) override { return true; }
    void LoadUsersIfGroups() override {}
    void ReadDynamicPasswordTags(ProjectRoot&, ProjectStream&, uint32_t) override {}
};


