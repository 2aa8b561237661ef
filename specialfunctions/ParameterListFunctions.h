#pragma once
// 0x0E00 to 0x0E0C: operate the parameter list whose object id is argument 1, on the topmost
// pop-up or else the main screen: move its selection, show the selected row's help, sort it,
// switch its filter and save its shown columns as CSV. The list is found anew on every call.

#include "utility/OperatorFileName.h"
#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>
#include <optional>
#include <string>

class ParameterList;
class ProjectRoot;

namespace SF {

class ParameterListScroll {
public:
    explicit ParameterListScroll(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

class ParameterListHelp {
public:
    explicit ParameterListHelp(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x0E07 by id, 0x0E08 by description, 0x0E09 descending (parameter -1 toggles, 0 ascending,
// else descending). 1 whether or not the list was found.
class ParameterListSort {
public:
    explicit ParameterListSort(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// Parameter -1 (the operator) toggles, 1 switches on, other values off.
class ParameterListToggleFilter {
public:
    static constexpr const char* kInvalidControl = "<Invalid control id>";

    explicit ParameterListToggleFilter(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x0E0A: the file name is argument 2's text; 0x0E0B: the text of the string tag whose id is
// argument 2. A relative name lies below the data folder and may not leave it; ".csv" is added
// unless the name ends with it.
class ParameterListSaveToCsv {
public:
    static constexpr const char* kAllHidden = "<All the columns are hidden>";
    static constexpr const char* kInvalidName = "<Invalid file name or path>";

    ParameterListSaveToCsv(ScreenOperations* screens, ProjectRoot* root, std::string dataFolder)
        : m_screens(screens), m_root(root), m_dataFolder(std::move(dataFolder))
    {
    }
    std::int32_t operator()(const Call& call) const;

    // The path the name stands for; nothing when it is empty, leaves the data folder or lies
    // where the runtime may not store.
    std::optional<KTN::Utility::PlacedFile> ResolvePath(const std::string& name) const;

private:
    bool IsForbidden(const KTN::Utility::PlacedFile& path) const;

    ScreenOperations* m_screens;
    ProjectRoot* m_root;
    std::string m_dataFolder;
};

} // namespace SF
