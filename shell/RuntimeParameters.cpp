/*
 * Turns the argument list into the fields behind the getters, or into an exit code and a message
 * box. ParseAndCheck drives a fixed sequence: defaults, program name, joined command line, Parse,
 * default project folder, CheckCombination. Parse walks the arguments once, matching option names
 * without regard to case. A refusal goes through Reject, which shows the box and hands back the
 * false that ends the sequence. Help and version texts are written to standard output while
 * parsing, and parsing then carries on.
 */
#include "shell/RuntimeParameters.h"

#include "shell/CompilerVersion.h"
#include "utility/MessageBox.h"
#include "utility/Path.h"
#include "utility/StringUtilities.h"

#include <cstdio>

namespace {

std::string FileNamePart(const std::string& path)
{
    // Either separator ends the folder part: "/opt/bin/Runtime" gives "Runtime", and a path that
    // ends in a separator gives an empty name.
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The decimal value of the leading digits; anything else gives 0 (as the C library's atoi).
uint32_t LeadingDecimal(const std::string& text)
{
    uint32_t value = 0;
    // "80a5" gives 8, then 80, then the 'a' stops the loop. Empty text, or text with a leading
    // sign or blank, gives 0.
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

} // namespace

std::string RuntimeParameterHelpText()
{
    return std::string("Quendal Runtime System\n") + "Syntax: " + RuntimeParametersBase::kSyntaxLine + "\n" + "\n" +
           "-project\t\tPath to Quendal project. If not declared, the parent\n" +
           "\t\t\tdirectory will be used\n" +
           "-commOff\t\tTurn off all communications\n" +
           "-noimageprefetch\tDisable image prefetching at startup\n" +
           "-quit\t\tTerminate other running VRN instances\n" +
           "-useUngracefulCommShutdown\t\tapply this mode to skip certain procedures in communications at shutdown "
           "(refer communication documentation for details)\n" +
           "-help\t\t\tThis help printout\n" +
           "-debug\t\t\tActivates the logging output. If a log level is defined\n" +
           "\t\t\tlogging up to this level will be used.\n" +
           "-dbglogpath\t\tDefines the filename for the logging file\n" +
           "-version\t\tDisplay executable and compiler version\n";
}

void ReportInvalidArgument(const RuntimeParametersAbs& parameters, const std::string& message)
{
    ShowMessageBox("Invalid program argument",
                                 message + "\n\n" + "Syntax: " + parameters.GetProgramName() + " " +
                                     RuntimeParametersBase::kSyntaxLine + "\n\n" + "The system will shutdown.",
                                 8);
}

int RuntimeParametersBase::ParseAndCheck(const KTN::Core::ArgumentList& arguments)
{
    // Clears the results of an earlier call. It has to come first, because it also empties the
    // program name and command line text that the next two steps fill.
    SetDefaults();
    SetProgramName();
    m_commandLineText = KTN::Core::JoinCommandLine(arguments);
    if (!Parse(arguments)) {
        return 2;
    }
    // Runs after Parse, since an empty folder is what shows that no "-project" was given.
    SetDefaultProjectFolder();
    if (!CheckCombination()) {
        return 3;
    }
    return 0;
}

void RuntimeParametersBase::SetDefaults()
{
    m_commandLineText.clear();
    m_programName.clear();
    m_projectFolder.clear();
    m_debugLogPath = "VrnDebug.log";
    m_logLevelText = "Info";
    m_logFilter.clear();
    m_visuName = "Local";
    m_visuGroup = "Local";
    m_simulation = false;
    m_commOff = false;
    m_readOnly = false;
    m_debug = false;
    m_noImagePrefetch = false;
    m_quit = false;
    m_help = false;
    m_webServerMode = false;
    m_spareFlag = false;
    m_guiEnabled = true;
    m_webDaemon = false;
    m_atfTest = false;
    m_ungracefulCommShutdown = false;
    m_q2qPort = 0;
}

void RuntimeParametersBase::SetProgramName()
{
    m_programName = KTN::Utility::GetExecutableFileName();
}

void RuntimeParametersBase::SetDefaultProjectFolder()
{
    if (m_projectFolder.empty()) {
        m_projectFolder = KTN::Utility::GetDefaultProjectFolder();
    }
}

void RuntimeParametersBase::ShowParameterHelp(const std::string& text, const std::string&)
{
    PrintText(text, "", "Quendal runtime system parameter");
}

void RuntimeParametersBase::ShowVersionInfo(const std::string& text)
{
    PrintText(text, text, "Version Info");
}

void RuntimeParametersBase::PrintText(const std::string& text, const std::string&, const std::string&)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

bool RuntimeParameters::Reject(const std::string& message)
{
    ReportInvalidArgument(*this, message);
    return false;
}

bool RuntimeParameters::Parse(const KTN::Core::ArgumentList& arguments)
{
    // Without even a program name, the name from SetProgramName stays and the defaults stand as
    // the result.
    if (arguments.empty()) {
        return true;
    }
    // The program's own name, in lower case. Linux programs carry no ".exe", so none is added.
    m_programName = KTN::Utility::StringToLower(FileNamePart(arguments[0]));

    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // Only this copy is lower-cased, so "-commOff" and "-COMMOFF" both match while the values
        // keep their case in arguments.
        const std::string option = KTN::Utility::StringToLower(arguments[i]);
        const bool hasValue = i + 1 < arguments.size();
        // Steps i onto the value, so that the loop's own increment then passes it. Call it only
        // when hasValue is true and at most once per option, as it indexes without a check; the
        // reference points into arguments.
        auto takeValue = [&]() -> const std::string& { return arguments[++i]; };

        if (option == "-project") {
            if (!hasValue) return Reject("No directory given for parameter '-project'");
            m_projectFolder = KTN::Utility::WithTrailingSlash(takeValue());
            // An empty result is refused here, because SetDefaultProjectFolder would otherwise
            // take it for a missing option and put the default folder in its place.
            if (m_projectFolder.empty()) return Reject("No directory given for parameter '-project'");
        } else if (option == "-simulation") {
            // Accepted for compatibility; simulation is chosen by other means.
        } else if (option == "-readonly") {
            if (hasValue) m_readOnly = LeadingDecimal(takeValue()) != 0;
        } else if (option == "-commoff") {
            m_commOff = true;
        } else if (option == "-atftest") {
            m_atfTest = true;
        } else if (option == "-debug") {
            m_debug = true;
            // The level is optional: "-debug Error" takes "Error", while "-debug -quit" keeps the
            // level and leaves "-quit" for the next pass.
            if (hasValue && arguments[i + 1].rfind('-', 0) != 0) m_logLevelText = takeValue();
        } else if (option == "-noimageprefetch") {
            m_noImagePrefetch = true;
        } else if (option == "-quit") {
            m_quit = true;
        } else if (option == "-useungracefulcommshutdown") {
            m_ungracefulCommShutdown = true;
        } else if (option == "-help") {
            m_help = true;
            ShowParameterHelp(RuntimeParameterHelpText(), kSyntaxLine);
        } else if (option == "-dbglogpath") {
            if (!hasValue) return Reject("No path given for parameter '-dbgLogPath'");
            m_debugLogPath = takeValue();
        } else if (option == "-logfilter") {
            if (!hasValue) return Reject("No filter specified for parameter '-logfilter'");
            m_logFilter = takeValue();
        } else if (option == "-q2qport") {
            if (!hasValue) return Reject("No port given for parameter '-q2qport'");
            m_q2qPort = static_cast<uint16_t>(LeadingDecimal(takeValue()));
        } else if (option == "-visu") {
            if (!hasValue) return Reject("No value given for parameter '-visu'. Value format GROUP@VISU");
            const std::string& value = takeValue();
            const auto at = value.find('@');
            if (at == std::string::npos) return Reject("Invalid argument '" + option + "' wrong format.");
            // Split at the first '@': "Line1@Panel" gives group "Line1" and name "Panel". Further
            // '@' signs stay in the name, and either half may be empty.
            m_visuGroup = value.substr(0, at);
            m_visuName = value.substr(at + 1);
        } else if (option == "-version") {
            ShowVersionInfo(KTN::Core::CompilerVersion(KTN::Core::kRuntimeCompilerVersion).GetText());
        } else {
            return Reject("Invalid argument: " + option);
        }
    }
    return true;
}

bool RuntimeParameters::CheckCombination()
{
    if (m_webServerMode && (m_guiEnabled || m_webDaemon)) {
        return Reject("Invalid parameter combination: '-isQWS' used together with '-noGui' or '-webdaemon'.");
    }
    // With web server mode off, the GUI or the web daemon has to be on. The defaults, GUI on and
    // the other two off, pass here.
    if (m_webServerMode || m_guiEnabled || m_webDaemon) {
        return true;
    }
    return Reject("Cannot use parameter '-nogui' without '-webdaemon'.");
}
