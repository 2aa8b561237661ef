/*
 * Splits the command line into a read interface, a base that stores the values and a class that
 * knows the options. The base implements ParseAndCheck as a fixed sequence of virtual steps and
 * leaves Parse and CheckCombination to the derived class, so another set of options needs just
 * those two. The getters are meant to be read after ParseAndCheck has returned 0; before it has
 * run, the texts are empty.
 */
#pragma once
// The parsed command line of the runtime. The application owns one object for the whole run and
// reads it through the getters; only the project's web mode changes two flags after parsing.

#include "shell/CommandLine.h"

#include <cstdint>
#include <string>

class RuntimeParametersAbs {
public:
    virtual ~RuntimeParametersAbs() = default;

    // 0 when the options are accepted, 2 when parsing failed, 3 when the combination is refused.
    virtual int ParseAndCheck(const KTN::Core::ArgumentList& arguments) = 0;
    // Takes effect at once and CheckCombination is not run again, so the caller has to keep the
    // combination of the two flags valid itself.
    virtual void SetGuiEnabled(bool enabled) = 0;
    virtual void SetWebDaemon(bool enabled) = 0;
    virtual const std::string& GetCommandLineText() const = 0;
    virtual const std::string& GetProgramName() const = 0;
    // After a successful ParseAndCheck, the folder of "-project" or else the default project
    // folder.
    virtual const std::string& GetProjectFolder() const = 0;
    virtual bool IsSimulation() const = 0;
    virtual bool IsCommOff() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual bool IsDebug() const = 0;
    virtual const std::string& GetDebugLogPath() const = 0;
    // The word as typed after "-debug", not checked here against known levels; "Info" without one.
    virtual const std::string& GetLogLevelText() const = 0;
    virtual const std::string& GetLogFilter() const = 0;
    virtual bool IsNoImagePrefetch() const = 0;
    virtual bool IsQuit() const = 0;
    virtual bool IsHelp() const = 0;
    virtual bool IsQWS() const = 0;
    virtual bool GetSpareFlag() const = 0;
    virtual bool IsGuiEnabled() const = 0;
    virtual bool IsWebDaemon() const = 0;
    // 0 when no "-q2qport" was given.
    virtual uint16_t GetQ2QPort() const = 0;
    virtual const std::string& GetVisuName() const = 0;
    virtual const std::string& GetVisuGroup() const = 0;
    virtual bool IsAtfTest() const = 0;
    virtual bool IsUngracefulCommShutdown() const = 0;
};

class RuntimeParametersBase : public RuntimeParametersAbs {
public:
    // Shared by the help text and the box for a rejected option, so both show the same syntax. A
    // new option of Parse has to be added here by hand.
    static constexpr const char* kSyntaxLine =
        "[-project <dir>] [-simulation] [-quit] [-commOff] [-noimageprefetch] [-debug [logLevel]] "
        "[-dbglogpath <filename>] [-logfilter <filterlist>] [-useUngracefulCommShutdown] [-help] [-version]";

    int ParseAndCheck(const KTN::Core::ArgumentList& arguments) override;
    void SetGuiEnabled(bool enabled) override { m_guiEnabled = enabled; }
    void SetWebDaemon(bool enabled) override { m_webDaemon = enabled; }
    const std::string& GetCommandLineText() const override { return m_commandLineText; }
    const std::string& GetProgramName() const override { return m_programName; }
    const std::string& GetProjectFolder() const override { return m_projectFolder; }
    bool IsSimulation() const override { return m_simulation; }
    bool IsCommOff() const override { return m_commOff; }
    bool IsReadOnly() const override { return m_readOnly; }
    bool IsDebug() const override { return m_debug; }
    const std::string& GetDebugLogPath() const override { return m_debugLogPath; }
    const std::string& GetLogLevelText() const override { return m_logLevelText; }
    const std::string& GetLogFilter() const override { return m_logFilter; }
    bool IsNoImagePrefetch() const override { return m_noImagePrefetch; }
    bool IsQuit() const override { return m_quit; }
    bool IsHelp() const override { return m_help; }
    bool IsQWS() const override { return m_webServerMode; }
    bool GetSpareFlag() const override { return m_spareFlag; }
    bool IsGuiEnabled() const override { return m_guiEnabled; }
    bool IsWebDaemon() const override { return m_webDaemon; }
    uint16_t GetQ2QPort() const override { return m_q2qPort; }
    const std::string& GetVisuName() const override { return m_visuName; }
    const std::string& GetVisuGroup() const override { return m_visuGroup; }
    bool IsAtfTest() const override { return m_atfTest; }
    bool IsUngracefulCommShutdown() const override { return m_ungracefulCommShutdown; }

    // False makes ParseAndCheck return 2 at once; the implementation has to report the reason
    // itself.
    virtual bool Parse(const KTN::Core::ArgumentList& arguments) = 0;
    // Runs with the project folder already filled in; false becomes result 3.
    virtual bool CheckCombination() = 0;
    // A field added below needs a line here too, or a second ParseAndCheck would start with the
    // value of the first.
    virtual void SetDefaults();
    virtual void SetProgramName();
    virtual void SetDefaultProjectFolder();
    virtual void ShowParameterHelp(const std::string& text, const std::string& syntaxLine);
    virtual void ShowVersionInfo(const std::string& text);
    virtual void PrintText(const std::string& text, const std::string& secondText, const std::string& title);

protected:
    // The text the runtime keeps of its command line; the entry fills it from the process's arguments.
    std::string m_commandLineText;
    // Holds the executable's file name first, then the lower-cased file name of argument 0 once
    // Parse has one.
    std::string m_programName;
    std::string m_projectFolder;
    std::string m_debugLogPath;
    std::string m_logLevelText;
    std::string m_logFilter;
    std::string m_visuName;
    std::string m_visuGroup;
    bool m_simulation = false;
    bool m_commOff = false;
    bool m_readOnly = false;
    bool m_debug = false;
    bool m_noImagePrefetch = false;
    bool m_quit = false;
    bool m_help = false;
    bool m_webServerMode = false;
    bool m_spareFlag = false;
    bool m_guiEnabled = true;
    bool m_webDaemon = false;
    bool m_atfTest = false;
    bool m_ungracefulCommShutdown = false;
    uint16_t m_q2qPort = 0;
};

class RuntimeParameters : public RuntimeParametersBase {
public:
    bool Parse(const KTN::Core::ArgumentList& arguments) override;
    bool CheckCombination() override;

private:
    // Shows the box for the message and returns false in every case, so that Parse and
    // CheckCombination can report and fail in one statement.
    bool Reject(const std::string& message);
};

// The help text that "-help" prints.
std::string RuntimeParameterHelpText();
// The box shown for a rejected option: caption "Invalid program argument", style 8.
void ReportInvalidArgument(const RuntimeParametersAbs& parameters, const std::string& message);
