#include "utility/CodeOfStart.h"

#include <optional>
#include <string_view>

namespace {

// How an interpreter reads its command line.
struct Interpreter {
    std::string_view family;
    std::string_view commandLetters; // an option of these letters runs a command text, not a file
    std::string_view valueLetters;   // an option of these letters takes the next word as its value
    bool plusOptions = false;        // "+o name" is an option too (the shells)
    bool handsOn = false;            // its first operand is a program with arguments of its own
};

// The one list of interpreters.
constexpr Interpreter kInterpreters[] = {
    {"sh", "cs", "o", true},    {"bash", "cs", "oO", true}, {"dash", "cs", "o", true}, {"ksh", "cs", "o", true},
    {"mksh", "cs", "o", true},  {"zsh", "cs", "o", true},   {"csh", "cs", "", true},   {"tcsh", "cs", "", true},
    {"python", "cm", "WX"},     {"pypy", "cm", "WX"},       {"perl", "eE", ""},        {"ruby", "e", "rIC"},
    {"node", "ep", "r"},        {"nodejs", "ep", "r"},      {"lua", "e", "l"},         {"tclsh", "", ""},
    {"env", "S", "uC", false, true},
};

const Interpreter* FindInterpreter(const std::string& family)
{
    for (const Interpreter& interpreter : kInterpreters) {
        if (interpreter.family == family) {
            return &interpreter;
        }
    }
    return nullptr;
}

bool IsCommandLongOption(std::string_view word)
{
    for (const std::string_view name : {"--eval", "--print", "--command"}) {
        if (word.substr(0, name.size()) == name) {
            return true;
        }
    }
    return false;
}

// The index of the interpreter's first operand from `next` on; none when it runs a command text
// or its standard input, or has no operand.
std::optional<std::size_t> FirstOperand(const Interpreter& interpreter, const std::vector<std::string>& arguments,
                                        std::size_t next)
{
    for (std::size_t i = next; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--") {
            return i + 1 < arguments.size() ? std::optional<std::size_t>(i + 1) : std::nullopt;
        }
        if (word == "-") {
            return std::nullopt;
        }
        if (word.rfind("--", 0) == 0) {
            if (IsCommandLongOption(word)) {
                return std::nullopt;
            }
            continue;
        }
        const bool option = word.size() > 1 && (word[0] == '-' || (word[0] == '+' && interpreter.plusOptions));
        if (!option) {
            if (interpreter.handsOn && word.find('=') != std::string::npos) {
                continue; // a variable "env" sets
            }
            return i;
        }
        for (std::size_t letter = 1; letter < word.size(); ++letter) {
            if (interpreter.commandLetters.find(word[letter]) != std::string_view::npos) {
                return std::nullopt;
            }
            if (interpreter.valueLetters.find(word[letter]) != std::string_view::npos) {
                if (letter + 1 == word.size()) {
                    ++i; // its value is the next word
                }
                break;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::string ProgramFamily(const std::string& program)
{
    const std::size_t slash = program.find_last_of('/');
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    const std::size_t kept = name.find_last_not_of("0123456789.");
    name.resize(kept == std::string::npos ? 0 : kept + 1);
    return name;
}

StartCode CodeOfStart(const std::string& program, const std::vector<std::string>& arguments)
{
    StartCode code;
    std::string current = program;
    std::size_t next = 0;
    while (!current.empty()) {
        code.programs.push_back(current);
        const Interpreter* interpreter = FindInterpreter(ProgramFamily(current));
        const std::optional<std::size_t> operand =
            interpreter != nullptr ? FirstOperand(*interpreter, arguments, next) : std::nullopt;
        if (!operand) {
            break;
        }
        if (!interpreter->handsOn) {
            code.scripts.push_back(arguments[*operand]);
            break;
        }
        current = arguments[*operand];
        next = *operand + 1;
    }
    return code;
}
