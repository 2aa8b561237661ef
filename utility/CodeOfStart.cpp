#include "utility/CodeOfStart.h"

#include "platform/os/SystemCall.h"

#include <algorithm>
#include <optional>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What an option's next word (or its value after "=") is.
enum class Takes { Value, Script, Program, Command, ClassPath };

// An option matched as a whole word ("--rcfile", java's "-jar"), before its letters are read.
struct WordOption {
    std::string_view word;
    Takes takes;
};

// What a program's first operand is.
enum class Operand {
    Script,  // an interpreter's script
    Program, // a wrapper's program, with arguments of its own
    Applet,  // a multi-call program's applet: no file, read by its own entry in the list
    Text,    // a program text (awk): no file
    None,    // not looked at (xterm: only "-e" names a program)
};

// How an interpreter or a wrapper reads its command line.
struct Interpreter {
    std::string_view family;
    Operand operand;
    std::string_view commandLetters = {}; // an option of these letters runs a command text, not a file
    std::string_view valueLetters = {};   // an option of these letters takes the next word as its value
    std::string_view scriptLetters = {};  // ... whose value is a script
    std::span<const WordOption> words = {};
    bool plusOptions = false;         // "+o name" is an option too (the shells)
    std::size_t leadingOperands = 0;  // operands before the one that counts (timeout's duration)
};

constexpr WordOption kBashWords[] = {{"--rcfile", Takes::Value}, {"--init-file", Takes::Value}};
constexpr WordOption kPythonWords[] = {{"--check-hash-based-pycs", Takes::Value}};
constexpr WordOption kNodeWords[] = {{"--require", Takes::Value}, {"--import", Takes::Value}, {"--loader", Takes::Value}};
constexpr WordOption kAwkWords[] = {{"--file", Takes::Script}, {"--field-separator", Takes::Value},
                                    {"--assign", Takes::Value}};
constexpr WordOption kJavaWords[] = {
    {"-jar", Takes::Script},            {"-cp", Takes::ClassPath},   {"-classpath", Takes::ClassPath},
    {"--class-path", Takes::ClassPath}, {"-p", Takes::ClassPath},    {"--module-path", Takes::ClassPath},
    {"--add-modules", Takes::Value},  {"--source", Takes::Value},  {"-m", Takes::Command},
    {"--module", Takes::Command},
};
constexpr WordOption kEnvWords[] = {{"--unset", Takes::Value}, {"--chdir", Takes::Value}, {"--split-string", Takes::Command}};
constexpr WordOption kNiceWords[] = {{"--adjustment", Takes::Value}};
constexpr WordOption kTimeoutWords[] = {{"--signal", Takes::Value}, {"--kill-after", Takes::Value}};
constexpr WordOption kSudoWords[] = {
    {"--user", Takes::Value},   {"--group", Takes::Value}, {"--close-from", Takes::Value}, {"--chdir", Takes::Value},
    {"--prompt", Takes::Value}, {"--role", Takes::Value},  {"--type", Takes::Value},       {"--host", Takes::Value},
    {"--other-user", Takes::Value}, {"--command-timeout", Takes::Value},
};
constexpr WordOption kStdbufWords[] = {{"--input", Takes::Value}, {"--output", Takes::Value}, {"--error", Takes::Value}};
constexpr WordOption kXtermWords[] = {{"-e", Takes::Program}};

// The one list of interpreters and wrappers.
constexpr Interpreter kInterpreters[] = {
    {"sh", Operand::Script, "cs", "o", {}, {}, true},
    {"bash", Operand::Script, "cs", "oO", {}, kBashWords, true},
    {"dash", Operand::Script, "cs", "o", {}, {}, true},
    {"ash", Operand::Script, "cs", "o", {}, {}, true},
    {"hush", Operand::Script, "cs", "o", {}, {}, true},
    {"ksh", Operand::Script, "cs", "o", {}, {}, true},
    {"mksh", Operand::Script, "cs", "o", {}, {}, true},
    {"zsh", Operand::Script, "cs", "o", {}, {}, true},
    {"csh", Operand::Script, "cs", "", {}, {}, true},
    {"tcsh", Operand::Script, "cs", "", {}, {}, true},
    {"python", Operand::Script, "cm", "WX", {}, kPythonWords},
    {"pypy", Operand::Script, "cm", "WX", {}, kPythonWords},
    {"perl", Operand::Script, "eE", "I"},
    {"ruby", Operand::Script, "e", "rIC"},
    {"node", Operand::Script, "ep", "r", {}, kNodeWords},
    {"nodejs", Operand::Script, "ep", "r", {}, kNodeWords},
    {"lua", Operand::Script, "e", "l"},
    {"tclsh", Operand::Script},
    {"php", Operand::Script, "rBRE", "cdzSt", "fF"},
    {"java", Operand::Script, {}, {}, {}, kJavaWords},
    {"awk", Operand::Text, {}, "Fv", "f", kAwkWords},
    {"gawk", Operand::Text, {}, "Fv", "f", kAwkWords},
    {"mawk", Operand::Text, {}, "Fv", "f", kAwkWords},
    {"nawk", Operand::Text, {}, "Fv", "f", kAwkWords},
    {"env", Operand::Program, "S", "uC", {}, kEnvWords},
    {"nohup", Operand::Program},
    {"nice", Operand::Program, {}, "n", {}, kNiceWords},
    {"timeout", Operand::Program, {}, "sk", {}, kTimeoutWords, false, 1},
    {"sudo", Operand::Program, {}, "ugCDprtTU", {}, kSudoWords},
    {"stdbuf", Operand::Program, {}, "ioe", {}, kStdbufWords},
    {"setsid", Operand::Program},
    {"busybox", Operand::Applet},
    {"wine", Operand::Program},
    {"xterm", Operand::None, {}, {}, {}, kXtermWords},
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

// What one interpreter's command line gives: its scripts and class path, and the program (or
// applet) it hands on to.
struct Reading {
    std::vector<std::string> scripts;
    std::vector<std::string> classPath;
    std::optional<std::size_t> program;
    bool applet = false;
    bool done = false; // nothing more to read: a command text, the standard input, the operand
};

class CommandLineReader {
public:
    CommandLineReader(const Interpreter& interpreter, const std::vector<std::string>& arguments)
        : m_interpreter(interpreter), m_arguments(arguments), m_operandsLeft(interpreter.leadingOperands)
    {
    }

    Reading Read(std::size_t next)
    {
        bool operandsOnly = false;
        for (m_at = next; m_at < m_arguments.size() && !m_reading.done; ++m_at) {
            const std::string& word = m_arguments[m_at];
            if (!operandsOnly && word == "--") {
                operandsOnly = true;
            } else if (!operandsOnly && word == "-") {
                m_reading.done = true; // the standard input
            } else if (!operandsOnly && IsOption(word)) {
                OnOption(word);
            } else {
                OnOperand(word);
            }
        }
        return m_reading;
    }

private:
    bool IsOption(const std::string& word) const
    {
        return word.size() > 1 && (word[0] == '-' || (word[0] == '+' && m_interpreter.plusOptions));
    }

    void OnOption(const std::string& word)
    {
        const std::size_t equals = word.find('=');
        const std::string_view name = std::string_view(word).substr(0, equals);
        for (const WordOption& option : m_interpreter.words) {
            if (option.word == name) {
                Took(option.takes, equals == std::string::npos ? std::nullopt
                                                               : std::optional<std::string>(word.substr(equals + 1)));
                return;
            }
        }
        if (word.rfind("--", 0) == 0) {
            m_reading.done = IsCommandLongOption(word);
            return;
        }
        for (std::size_t letter = 1; letter < word.size(); ++letter) {
            const char c = word[letter];
            const std::optional<std::string> attached =
                letter + 1 < word.size() ? std::optional<std::string>(word.substr(letter + 1)) : std::nullopt;
            if (m_interpreter.commandLetters.find(c) != std::string_view::npos) {
                m_reading.done = true;
                return;
            }
            if (m_interpreter.valueLetters.find(c) != std::string_view::npos) {
                Took(Takes::Value, attached);
                return;
            }
            if (m_interpreter.scriptLetters.find(c) != std::string_view::npos) {
                Took(Takes::Script, attached);
                return;
            }
        }
    }

    // An option that takes a value: attached to it, or the next word.
    void Took(Takes takes, const std::optional<std::string>& attached)
    {
        if (takes == Takes::Command) {
            m_reading.done = true;
            return;
        }
        std::optional<std::size_t> index;
        if (!attached && m_at + 1 < m_arguments.size()) {
            index = ++m_at;
        }
        if (takes == Takes::ClassPath && (attached || index)) {
            AddClassPath(attached ? *attached : m_arguments[*index]);
        } else if (takes == Takes::Script && (attached || index)) {
            m_reading.scripts.push_back(attached ? *attached : m_arguments[*index]);
            // In the place of the script operand ("java -jar x.jar", "php -f x.php"): what
            // follows is the script's; awk reads every "-f".
            m_reading.done = m_interpreter.operand == Operand::Script;
        } else if (takes == Takes::Program) {
            m_reading.program = attached ? std::nullopt : index;
            m_reading.done = true;
        }
    }

    // A class path: jars and folders, separated by ":" ("lib/*" is every jar in "lib").
    void AddClassPath(const std::string& value)
    {
        std::size_t start = 0;
        while (start <= value.size()) {
            const std::size_t end = std::min(value.find(':', start), value.size());
            if (end > start) {
                m_reading.classPath.push_back(value.substr(start, end - start));
            }
            start = end + 1;
        }
    }

    void OnOperand(const std::string& word)
    {
        if (m_interpreter.operand == Operand::Program && word.find('=') != std::string::npos) {
            return; // a variable "env" or "sudo" sets
        }
        if (m_interpreter.operand == Operand::None) {
            return;
        }
        if (m_operandsLeft > 0) {
            --m_operandsLeft;
            return;
        }
        if (m_interpreter.operand == Operand::Script) {
            m_reading.scripts.push_back(word);
        } else if (m_interpreter.operand != Operand::Text) {
            m_reading.program = m_at;
            m_reading.applet = m_interpreter.operand == Operand::Applet;
        }
        m_reading.done = true;
    }

    const Interpreter& m_interpreter;
    const std::vector<std::string>& m_arguments;
    std::size_t m_operandsLeft;
    std::size_t m_at = 0;
    Reading m_reading;
};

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
    bool applet = false; // an applet runs inside the program before it: no file of its own
    std::size_t next = 0;
    while (!current.empty()) {
        if (!applet) {
            code.programs.push_back(current);
        }
        const Interpreter* interpreter = FindInterpreter(ProgramFamily(current));
        if (interpreter == nullptr) {
            break;
        }
        Reading reading = CommandLineReader(*interpreter, arguments).Read(next);
        code.scripts.insert(code.scripts.end(), reading.scripts.begin(), reading.scripts.end());
        code.classPath.insert(code.classPath.end(), reading.classPath.begin(), reading.classPath.end());
        if (!reading.program) {
            break;
        }
        current = arguments[*reading.program];
        applet = reading.applet;
        next = *reading.program + 1;
    }
    return code;
}

bool BeginsAsCode(std::string_view firstBytes)
{
    return firstBytes.starts_with("\x7f" "ELF") || firstBytes.starts_with("#!");
}

bool HoldsCode(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    char start[CodeMarkSize] = {};
    const auto got = Os::SystemCall([&] { return ::pread(fd, start, sizeof start, 0); });
    return got && BeginsAsCode(std::string_view(start, static_cast<std::size_t>(got.value)));
}
