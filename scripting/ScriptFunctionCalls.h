#pragma once
// The special-function calls the project's scripts make with constant texts of the name table,
// read from the scripts' code without running it. A call stands in the code as its command's two
// header bytes (group 5, command 0), the function, the parameter byte and two operands of a kind
// byte, a length and their bytes; an operand of a name-table kind holds the text's id. The code
// is not walked command by command: every place whose bytes read as such a call counts, so none
// is missed, and a stretch of other operands that reads as one only adds a text the project holds.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class ScriptRuntime;

struct ScriptFunctionCall {
    std::uint16_t id = 0;
    std::string first;  // empty when the operand is no text of the name table
    std::string second;
};

// The calls of the functions `ids` with at least one constant text, in every script of the table;
// nothing when the project file cannot be read.
std::vector<ScriptFunctionCall> ReadScriptFunctionCalls(const ScriptRuntime& runtime,
                                                        const std::set<std::uint16_t>& ids);
