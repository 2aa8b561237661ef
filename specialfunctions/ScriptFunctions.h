#pragma once
// The functions that reach outside their screen: running a project script (by index or by
// external number, with bound arguments), calling a function of a library, starting a program,
// opening the acknowledge window of the system messages and saving a picture of the screen.

#include "utility/OperatorFileName.h"
#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScriptRunner.h"

#include <cstdint>
#include <string>

class ProjectRoot;

namespace SF {

// 0x00B5: from the operator (parameter -1) argument 1 is the script index; from a script or
// the PLC it is an external script number.
class CallScript {
public:
    explicit CallScript(ScriptRunner* scripts) : m_scripts(scripts) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScriptRunner* m_scripts;
};

// 0x00E7: the script of the call record whose key is argument 1, with its bound arguments.
class CallScriptParam {
public:
    explicit CallScriptParam(ScriptRunner* scripts) : m_scripts(scripts) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScriptRunner* m_scripts;
};

// 0x00D5: "library,function" in argument 1's text, the argument list in argument 2's.
class CallDll {
public:
    explicit CallDll(ProjectRoot* root) : m_root(root) {}
    std::int32_t operator()(const Call& call) const;

    // Keeps the library of a "library,function" text as the runtime's own, whether or not it
    // exists yet, where the call would load it from.
    static void KeepLibrary(const std::string& libraryAndFunction, const std::string& projectFolder);

private:
    ProjectRoot* m_root;
};

// 0x00C5 (program and arguments as texts) and 0x00D1 (as the texts of two string tags). The
// program is started directly with the arguments as its argument vector, never through a shell;
// a relative program path that names a file of the project folder is started from there. Each
// start leaves an "<Execute external>" line in the user action log.
class ExternalExecute {
public:
    explicit ExternalExecute(ProjectRoot* root = nullptr) : m_root(root) {}
    std::int32_t operator()(const Call& call) const;

    // The program as started: a relative path with a folder part that exists below the project
    // folder is taken from there; anything else (a bare name looked up on the search path, an
    // absolute path) as it is.
    static std::string ResolveProgram(const std::string& program, const std::string& projectFolder);
    // Keeps what a start of the project's `program` with `arguments` would run as the runtime's
    // own, whether or not it exists yet: where the start finds it now, and in the project folder,
    // where a program that comes later is taken from. The files its arguments only name stay
    // free (utility/ProcessStart.h).
    static void KeepNamedFiles(const std::string& program, const std::string& arguments,
                               const std::string& projectFolder);

private:
    ProjectRoot* m_root;
};

// 0x00C6: the system message list's acknowledge window.
class CallUserAcknowledgeDialog {
public:
    std::int32_t operator()(const Call& call) const;
};

// 0x00D4 (file named by a string tag) and 0x00FF (named after the current date and time): the
// screen as a 24-bit BMP, in the data folder unless the name is absolute.
class SaveAsBMP {
public:
    explicit SaveAsBMP(ProjectRoot* root) : m_root(root) {}
    std::int32_t operator()(const Call& call) const;

    // The file name of a tag's text, or of the current time; empty when the tag gives none.
    static std::string FileNameFromTag(const std::string& tagText);
    static std::string FileNameNow();
    // The file's place: a relative name below the data folder; nothing (refused) for a relative
    // name that climbs out of it with "..".
    static std::optional<KTN::Utility::PlacedFile> ResolvePath(const std::string& name, const std::string& dataFolder);

private:
    ProjectRoot* m_root;
};

} // namespace SF
