/*
 * Turns a wide command line or the arguments of main into one UTF-8 list, and joins such a list
 * back into text. In a list that is not empty, element 0 is the program, which JoinCommandLine
 * skips.
 */
#include "shell/CommandLine.h"

#include "utility/CharsetConversion.h"

namespace KTN::Core {

std::vector<std::u16string> TokenizeCommandLine(std::u16string_view commandLine)
{
    std::vector<std::u16string> tokens;
    std::u16string current;
    bool quoted = false;
    auto finish = [&] {
        if (!current.empty()) {
            tokens.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before reuse.
            current.clear();
        }
    };
    for (char16_t c : commandLine) {
        if (c == u'"') {
            // The text ab"c d"e gives three tokens: ab, c d and e.
            finish();
            quoted = !quoted;
        } else if (c == u' ' && !quoted) {
            finish();
        } else {
            current.push_back(c);
        }
    }
    // The last token has no blank behind it; an unclosed quote runs to the end.
    finish();
    return tokens;
}

ArgumentList BuildArgumentList(const std::string& programPath, std::u16string_view commandLine)
{
    ArgumentList list;
    if (commandLine.empty()) {
        return list;
    }
    // A line of blanks only gives the program path alone.
    list.push_back(programPath);
    for (const auto& token : TokenizeCommandLine(commandLine)) {
        list.push_back(KTN::Utility::WideToUtf8(token));
    }
    return list;
}

ArgumentList ArgumentListFromMain(int argc, const char* const* argv, const std::string& programPath)
{
    ArgumentList list;
    if (argc <= 1) {
        return list;
    }
    list.push_back(programPath.empty() ? std::string(argv[0]) : programPath);
    for (int i = 1; i < argc; ++i) {
        list.emplace_back(argv[i]);
    }
    return list;
}

std::string JoinCommandLine(const ArgumentList& arguments)
{
    std::string text;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // An empty argument adds two quotes, so text is empty only before the first argument.
        if (!text.empty()) {
            text += ' ';
        }
        const std::string& arg = arguments[i];
        if (arg.empty() || arg.find(' ') != std::string::npos) {
            text += '"' + arg + '"';
        } else {
            text += arg;
        }
    }
    return text;
}

} // namespace KTN::Core
