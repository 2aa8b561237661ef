#pragma once
// A call of an exported function of a library the project names (special function "call DLL"):
// the current values of chosen tags go to the function in buffers, and when it asks for it
// through its result, some buffers are taken back into their tags.
//
// The function takes one pointer to an array of pointers, one per argument buffer (null without
// arguments), and returns a 32-bit integer; non-zero asks for the write back. Buffers hold the
// value in memory order: 1 byte for bool and 8-bit values, 2, 4 or 8 bytes for the wider ones, a
// text as its bytes and a terminating 0 in a buffer of its maximum length + 1. Durations are not
// supported (NotSupported, "not supported function").
//
// The library is found below the project's folder only: a name with an absolute path or ".."
// is refused. A text written back is read at most to the end of its buffer.

#include "services/TagAccessAbs.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DllCall {
public:
    struct Argument {
        uint32_t tagId = 0;
        DataModel::DataAbs* tag = nullptr; // found when the call is prepared
        std::vector<uint8_t> buffer;
        bool writeBack = false;
    };

    // Parses the argument list; loads nothing yet.
    DllCall(TagAccessAbs& tags, std::string projectFolder, std::string library, std::string function,
            const std::string& argumentList);

    // True when the function was called, whatever it answered. False, after system message 1,
    // when the library cannot be loaded, the function is not there or a tag is missing.
    bool Execute();

    const std::vector<Argument>& GetArguments() const { return m_arguments; }

    // "flag,tag,flag,tag...": a flag of exactly "1" asks for the write back; tag ids as atoi
    // reads them. A last field without a comma is a tag without write back.
    static std::vector<Argument> ParseArguments(const std::string& list);
    // The special function's first parameter: the library before the first comma, the function
    // after it; without a comma both are empty.
    static std::pair<std::string, std::string> SplitLibraryAndFunction(const std::string& text);
    // The library's file below the project folder; empty when the name would leave it.
    static std::string ResolveLibrary(const std::string& projectFolder, const std::string& library);

    // The special function: builds the call from its two parameter texts and runs it.
    static bool CallFromParameters(TagAccessAbs& tags, const std::string& projectFolder, const std::string& first,
                                   const std::string& second);

private:
    bool PrepareArguments(std::vector<void*>& pointers);
    void WriteBack();
    std::string TagNameFor(uint32_t tagId) const;

    TagAccessAbs& m_tags;
    std::vector<Argument> m_arguments;
    std::string m_projectFolder;
    std::string m_library;
    std::string m_function;
};
