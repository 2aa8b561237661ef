/*
 * Answers configuration queries from two sources: the settings of vrn.ini, laid over a table of
 * defaults in m_settings, and the runtime state, which goes through the AppStateStore. The
 * constructor only works out paths; Load then reads the state first and vrn.ini second. Getters
 * parse the stored text on each call. Of the setters, some save at once, while positions and the
 * conversion and SDO entries are only marked and wait for a later save such as
 * SaveAppStateIfChanged. Suspending and deferring both act on the store's single hold flag.
 */
#include "shell/Configuration.h"

#include "utility/Logging.h"
#include "shell/SettingsValue.h"
#include "utility/MessageBox.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <boost/property_tree/ini_parser.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pt = boost::property_tree;

namespace {

// Has to equal the SDO key in AppStateStore.cpp, where the list is written; otherwise the getters
// here would read an entry nobody fills.
const char* const kSdoNodeOffKey = "Communication.SdoNodeOff";

enum class SettingKind { Byte, Short, Int, Text };

// One row of the table that defines which names vrn.ini may contain, what they start as and how
// they are checked. A setting without a row makes ReadSettingsFile fail as unknown.
struct SettingDefault {
    // Section and property are compared exactly, letter case included.
    const char* category;
    const char* property;
    const char* text;   // what a stream writes for the stored type
    SettingKind kind;   // the range a value must lie in
};

// The keys of "vrn.ini" in the order their defaults are entered.
constexpr SettingDefault kSettingDefaults[] = {
    {"Performance", "CreateGraphBufferOnDemand", "0", SettingKind::Text},
    {"Performance", "ScreenCacheMaxCount", "-1", SettingKind::Short},
    {"Performance", "OverlapCheck", "1", SettingKind::Int},
    {"Performance", "MinimumFreeMemory", "3", SettingKind::Int},
    {"Scheduler", "Strategy", "2", SettingKind::Int},
    {"Scheduler", "QuantumVisualization", "100", SettingKind::Int},
    {"Scheduler", "QuantumCommunication", "5", SettingKind::Int},
    {"Scheduler", "QuantumSuspend", "5", SettingKind::Int},
    {"Q2Q", "RpcResponseTimeout", "1000", SettingKind::Int},
    {"Web", "QWSMemoryThreshold", "20", SettingKind::Int},
    {"Communication", "TurnCommOffOnConnectFail", "0", SettingKind::Byte},
    {"General", "WebcamTimeout", "10", SettingKind::Int},
    {"Performance", "PrefetchingAfterDataSync", "0", SettingKind::Byte},
    {"General", "UseQ8StringHandling", "0", SettingKind::Byte},
    {"General", "StreamButtonSecureWin32Touch", "0", SettingKind::Byte},
    {"General", "ShowProgressAnimationAtRecipe", "0", SettingKind::Byte},
    {"General", "AllowDataStoringOnBootDevice", "0", SettingKind::Byte},
    {"General", "BacklightVolatile", "0", SettingKind::Byte},
    {"Performance", "ScriptStepLimit", "1000000", SettingKind::Int},
    // The two fixed texts of old stored password verifiers (none built in), and the pause after
    // too many failed logins of one name in a row.
    {"Users", "VerifierText0", "", SettingKind::Text},
    {"Users", "VerifierText1", "", SettingKind::Text},
    {"Users", "FailedLoginAttempts", "5", SettingKind::Int},
    {"Users", "FailedLoginPauseSeconds", "30", SettingKind::Int},
};

// Settings that are secrets: their values never reach the debug log.
bool IsSecretSetting(const std::string& category, const std::string& property)
{
    // ReadSettingsFile logs each value it applies and asks here whether to mask it, so a new
    // secret has to be added to this test.
    return category == "Users" && (property == "VerifierText0" || property == "VerifierText1");
}

// The pointer refers to the constant table and stays valid for the whole run; null means there is
// no such row.
const SettingDefault* FindSettingDefault(const std::string& category, const std::string& property)
{
    for (const SettingDefault& d : kSettingDefaults) {
        if (category == d.category && property == d.property) {
            return &d;
        }
    }
    return nullptr;
}

// True when the text is a number of the setting's range (an 8-bit number 0-255, a signed 16-bit
// or 32-bit value), or the setting is no number.
bool SettingInRange(const SettingDefault& setting, const std::string& text)
{
    switch (setting.kind) {
    case SettingKind::Byte:
        return Settings::ParseValue<uint8_t>(text).has_value();
    case SettingKind::Short:
        return Settings::ParseValue<int16_t>(text).has_value();
    case SettingKind::Int:
        return Settings::ParseValue<int32_t>(text).has_value();
    case SettingKind::Text:
        break;
    }
    return true;
}

// Nothing is put between directory and "appl/", so the directory has to end with a separator:
// "C:\proj\" gives "C:/proj/appl/".
std::string ApplFolderOf(const std::string& projectDirectory)
{
    return KTN::Utility::StringReplaceAll(projectDirectory + "appl/", "\\", "/");
}

// A direct child by its exact name (names may hold dots; letter case counts).
const pt::ptree* Child(const pt::ptree& tree, const std::string& name)
{
    const auto it = tree.find(name);
    return it == tree.not_found() ? nullptr : &it->second;
}

// The pointer leads into the tree itself, so a value put through it changes the settings; it must
// not be kept past a clear().
pt::ptree* Child(pt::ptree& tree, const std::string& name)
{
    const auto it = tree.find(name);
    return it == tree.not_found() ? nullptr : &it->second;
}

// A missing child is appended at the end, which keeps the sections and properties in the order of
// the table.
pt::ptree& ChildForWriting(pt::ptree& tree, const std::string& name)
{
    auto it = tree.find(name);
    if (it == tree.not_found()) {
        return tree.push_back({name, pt::ptree()})->second;
    }
    return it->second;
}

// Prints the text as it gets it, so the caller has to mask secrets beforehand.
void LogSettingApplied(const std::string& text)
{
    if (IsLogLineEnabled(lq::Logger::Log::Test, "Settings")) {
        LogLine(lq::Logger::Log::Test, "Settings") << text << "\n";
    }
}

} // namespace

// The store must not be null, as its path is set right here. That has to happen before Load, which
// reads from this path.
Configuration::Configuration(const ConfigurationSource& source, std::unique_ptr<AppStateStore> store)
    : m_store(std::move(store))
{
    m_commIniPath = ApplFolderOf(source.projectDirectory) + "comm.ini";
    m_simulatorDataFolder = source.simulatorDataFolder;
    // The parts are joined without separators. In simulation, folder "D:/sim/" and project "Plant"
    // give "D:/sim/PlantAppState", so projects sharing the folder keep separate states.
    m_appStateFolder = source.simulation ? m_simulatorDataFolder + source.projectNameWithoutExtension
                                         : source.dataFolder;
    m_applFolder = ApplFolderOf(source.projectDirectory);
    m_store->SetPath(m_appStateFolder + "AppState");
    m_vrnIniPath = m_applFolder + "vrn.ini";
}

// Destroying the store is part of this: an AppStateFile writes its state one last time.
Configuration::~Configuration() = default;

bool Configuration::Load(const std::string& projectName, const ProjectSectionHeader& header, bool& resetFlag)
{
    // The state may already have been rebuilt and written when an unknown name in vrn.ini makes
    // Load return false.
    if (!LoadAppState(projectName, header, resetFlag)) {
        return false;
    }
    return ReadSettingsFile();
}

bool Configuration::LoadAppState(const std::string& projectName, const ProjectSectionHeader& header, bool& resetFlag)
{
    return m_store->Load(projectName, header, resetFlag);
}

void Configuration::SettingsFileDefaults()
{
    // Drops whatever an earlier read applied, so no old value survives a new read.
    m_settings.clear();
    for (const SettingDefault& d : kSettingDefaults) {
        // The inner call finds or creates the section, the outer one the property in it.
        // "Performance" occurs at several places in the table and still becomes a single section.
        ChildForWriting(ChildForWriting(m_settings, d.category), d.property).put_value(std::string(d.text));
    }
}

// Parses the file into a tree of its own, resets m_settings to the defaults and then lays the
// user's values over them one by one. An unknown name ends the read with false, while a value out
// of range is only reported and skipped. Values applied before an unknown name stay in m_settings.
bool Configuration::ReadSettingsFile()
{
    try {
        pt::ptree user;
        std::stringstream content;
        std::error_code error;
        // A missing file, or a directory of that name, leaves the stream empty, and the result is
        // the plain defaults.
        if (!std::filesystem::is_directory(m_vrnIniPath, error)) {
            std::ifstream file(m_vrnIniPath, std::ios::binary);
            if (file) {
                content << file.rdbuf();
            }
        }
        pt::read_ini(content, user);
        // Has to come before the loop, because a name counts as known when it is found among the
        // defaults.
        SettingsFileDefaults();

        for (const auto& [category, properties] : user) {
            for (const auto& [property, value] : properties) {
                // The section is looked up once for each property, so an unknown section without
                // properties is not reported.
                pt::ptree* section = Child(m_settings, category);
                if (section == nullptr) {
                    ShowMessageBox("Error", "Error in vrn.ini: Category '" + category + "' is unknown!", 17);
                    return false;
                }
                pt::ptree* setting = Child(*section, property);
                if (setting == nullptr) {
                    ShowMessageBox("Error", "Error in vrn.ini: Property '" + property + "' is unknown!", 17);
                    return false;
                }
                // Trimmed first, so that the range check and the stored value use the same text.
                const std::string text = KTN::Utility::TrimSpaces(value.data(), true, true);
                const SettingDefault* known = FindSettingDefault(category, property);
                // The default is already in the tree, so skipping the value is enough:
                // ScreenCacheMaxCount=40000 does not fit 16 signed bits and stays -1.
                if (known != nullptr && !SettingInRange(*known, text)) {
                    // This message shows the value unmasked. The secret settings never get here,
                    // as they are of kind Text, which passes every check.
                    SystemMessage::PostError("Error in vrn.ini: " + category + "." + property + "=" + text +
                                                 " is outside its range; the default " + known->text + " is used",
                                             SystemMessage::Action::None);
                    continue;
                }
                setting->put_value(text);
                LogSettingApplied(category + "." + property + ":" + (IsSecretSetting(category, property) ? "****" : text));
            }
        }
        return true;
    } catch (const pt::ptree_error&) {
        // A malformed file counts as no file: every value keeps its default.
        SettingsFileDefaults();
        // Returns true, so damaged syntax does not stop the start, whereas an unknown name does.
        return true;
    }
}

// Goes down child by child instead of using a dotted path, which would split a name holding a dot.
// A missing section or property gives an empty text.
std::string Configuration::GetSettingText(const std::string& category, const std::string& property) const
{
    const pt::ptree* section = Child(m_settings, category);
    const pt::ptree* setting = section ? Child(*section, property) : nullptr;
    return setting ? setting->data() : std::string();
}

// The default passed in applies when the setting is absent, as before Load, or does not parse. The
// getters repeat the numbers of kSettingDefaults, so a changed default has to be changed in both
// places.
template <typename T>
T Configuration::Setting(const char* category, const char* property, T defaultValue) const
{
    return Settings::ParseValue<T>(GetSettingText(category, property)).value_or(defaultValue);
}

// The store writes whenever it is asked and not held, so the check for changes is made here. False
// can mean nothing to save, a hold, or a failed write.
bool Configuration::SaveAppStateIfChanged()
{
    if (!m_store->AnythingChanged()) {
        return false;
    }
    return m_store->SaveIfChanged(false);
}

// The hold is a plain flag and not counted: two suspends are ended by one resume.
void Configuration::SuspendAppStateWrites() { m_store->Hold(); }
// Resuming writes nothing itself; what was marked meanwhile goes out with the next save.
void Configuration::ResumeAppStateWrites() { m_store->Flush(false); }

// Only the outermost deferral takes the hold. For two nested ones the count runs 0, 1, 2, 1, 0:
// the hold is set at the first step and released at the last.
void Configuration::DeferAppStateSaving()
{
    // A hold that was already there (writes suspended) is left to its owner.
    if (m_deferrals++ == 0 && !m_store->IsHeld()) {
        m_deferOwnsHold = true;
        m_store->Hold();
    }
}

void Configuration::EndDeferAppStateSaving()
{
    // An end without a matching start is ignored, which keeps the count from dropping below zero.
    // The decrement sits inside the condition, so its order after the zero test matters.
    if (m_deferrals == 0 || --m_deferrals != 0) {
        return;
    }
    // False when writes were already suspended as the deferral began; the hold then stays until
    // ResumeAppStateWrites.
    if (m_deferOwnsHold) {
        m_deferOwnsHold = false;
        m_store->Flush(false);
    }
}

uint32_t Configuration::GetScriptStepLimit() const
{
    const int32_t limit = Setting<int32_t>("Performance", "ScriptStepLimit", 1000000);
    // Zero and negative numbers pass the range check of vrn.ini, which only asks for a 32-bit
    // value, so they are turned into the default here: -5 gives 1000000.
    return limit > 0 ? static_cast<uint32_t>(limit) : 1000000u;
}

// The setters of this group save at once, but only when the number differs from the stored one;
// during a hold the change is just marked.
void Configuration::SetAlarmPriority(int value) { m_store->PutIntIfDifferent("General.AlarmPriority", value); }
void Configuration::SetSummerTime(int value) { m_store->PutIntIfDifferent("General.SummerTime", value); }
void Configuration::Set12HourClock(int value) { m_store->PutIntIfDifferent("General.12HourClock", value); }
void Configuration::SetLanguage(int value) { m_store->PutIntIfDifferent("General.Language", value); }
void Configuration::SetUserLoggerActive(int value) { m_store->PutIntIfDifferent("General.UserLoggerActive", value); }
void Configuration::SetAudioVolume(int value) { m_store->PutIntIfDifferent("General.AudioVolume", value); }
void Configuration::SetCommunicationOff(int value) { m_store->PutIntIfDifferent("Communication.Off", value); }
void Configuration::SetCommunicationQuiet(int value) { m_store->PutIntIfDifferent("Communication.Quiet", value); }

void Configuration::SetWindowFrameVisible(uint8_t value)
{
    // No comparison is made, so storing the same value again also writes the file.
    m_store->PutAndSave("General.WindowFrameVisible", Settings::FormatValue(value));
}

// Stores both numbers as one text, such as "120 80", which GetPosition takes apart again. The
// change is only marked, so repeated moves do not each cause a write.
void Configuration::SetWindowPos(int x, int y)
{
    m_store->Put("General.WindowPos", std::to_string(x) + " " + std::to_string(y));
}

// Changes only the list kept in memory; the entry reaches the tree and the file with a later save.
void Configuration::SetCurrentConversionsEntry(uint16_t index, uint16_t value) { m_store->SetConversionEntry(index, value); }
// Unlike the entry setter above it saves at once; counts 0 and 1 have no effect.
void Configuration::SetCurrentConversions(uint16_t count) { m_store->ResizeConversions(count); }

void Configuration::SetKeyboardPos(unsigned index, unsigned short x, unsigned short y)
{
    // Each index has a key of its own: index 2 is stored as "General.KeyboardPos2". As with the
    // window position, nothing is saved yet.
    m_store->Put("General.KeyboardPos" + std::to_string(index), std::to_string(x) + " " + std::to_string(y));
}

void Configuration::SetDialogPos(unsigned index, unsigned short x, unsigned short y)
{
    m_store->Put("General.DialogPos" + std::to_string(index), std::to_string(x) + " " + std::to_string(y));
}

void Configuration::SetGraphsRunning(uint16_t index, bool running)
{
    // The last argument selects how the stored list is read and has to agree with
    // GetGraphsRunning. An index past the end of the list changes no entry.
    m_store->SetListEntry("General.GraphsRunning", index, running ? 1 : 0, true);
}

void Configuration::SetGraphsArchiveNo(uint16_t index, uint16_t value)
{
    // Entries here are full 16-bit numbers, hence false for the bit list.
    m_store->SetListEntry("General.GraphsArchiveNo", index, value, false);
}

void Configuration::SetRecipes(uint16_t index, uint16_t value)
{
    m_store->SetListEntry("General.Recipes", index, value, false);
}

void Configuration::SetOpenDefaultPrinter(const std::string& printer)
{
    m_store->PutAndSave("General.QuendoOpenDefaultPrinter", printer);
}

// Kept in memory like the conversion entries; indexes from 128 up are ignored.
void Configuration::SetSdoNodeOff(unsigned index, uint16_t value) { m_store->SetSdoNodeEntry(index, value); }

void Configuration::SetPdoOff(uint8_t value)
{
    m_store->PutAndSave("Communication.PdoOff", Settings::FormatValue(value));
}

// Any number other than 0 counts as true; a missing or unreadable entry counts as false.
bool Configuration::GetAlarmPriority() const { return m_store->Get<int32_t>("General.AlarmPriority", 0) != 0; }
bool Configuration::GetSummerTime() const { return m_store->Get<int32_t>("General.SummerTime", 0) != 0; }
bool Configuration::Get12HourClock() const { return m_store->Get<int32_t>("General.12HourClock", 0) != 0; }

uint16_t Configuration::GetLanguage() const
{
    // Load has replaced stored values outside 0 to 255, so narrowing to 16 bits leaves a loaded
    // language number unchanged.
    return static_cast<uint16_t>(m_store->Get<int32_t>("General.Language", 0));
}

// A missing entry means visible, in line with the fallback of 1 in
// AppStateStore::ReplaceOutOfRange.
uint8_t Configuration::GetWindowFrameVisible() const { return m_store->Get<uint8_t>("General.WindowFrameVisible", 1); }

// Both outputs are always set: a missing entry gives 0, 0 and false, and "120" alone gives 120, 0
// and false. Only two readable numbers give true.
bool Configuration::GetPosition(const std::string& key, int& x, int& y) const
{
    x = 0;
    y = 0;
    std::istringstream in(m_store->GetText(key));
    // Read into locals because a failed extraction also writes to its target, for instance the
    // largest int on overflow; x and y should receive only numbers that were really read.
    int first = 0;
    int second = 0;
    if (!(in >> first)) {
        return false;
    }
    x = first;
    if (!(in >> second)) {
        return false;
    }
    y = second;
    return true;
}

bool Configuration::GetWindowPos(int& x, int& y) const { return GetPosition("General.WindowPos", x, y); }

uint8_t Configuration::GetUserLoggerActive() const { return m_store->Get<uint8_t>("General.UserLoggerActive", 1); }
int Configuration::GetAudioVolume() const { return m_store->Get<int32_t>("General.AudioVolume", 100); }
int Configuration::GetCommunicationOff() const { return m_store->Get<int32_t>("Communication.Off", 0); }
int Configuration::GetCommunicationQuiet() const { return m_store->Get<int32_t>("Communication.Quiet", 0); }

uint16_t Configuration::GetCurrentConversionsEntry(uint16_t index) const
{
    // Counterpart of SetConversionEntry, which refuses this index.
    if (index == 0xFFFF) {
        return 0;
    }
    return m_store->GetListEntry("General.CurrentConversions", index, 0, false);
}

bool Configuration::GetKeyboardPos(unsigned index, unsigned short& x, unsigned short& y) const
{
    int ix = 0;
    int iy = 0;
    const bool both = GetPosition("General.KeyboardPos" + std::to_string(index), ix, iy);
    // Both values are handed over even when the result is false. What SetKeyboardPos stored came
    // from unsigned short and fits again.
    x = static_cast<unsigned short>(ix);
    y = static_cast<unsigned short>(iy);
    return both;
}

// Works like GetKeyboardPos on keys of its own, so a dialog and a keyboard of the same index do
// not share a position.
bool Configuration::GetDialogPos(unsigned index, unsigned short& x, unsigned short& y) const
{
    int ix = 0;
    int iy = 0;
    const bool both = GetPosition("General.DialogPos" + std::to_string(index), ix, iy);
    x = static_cast<unsigned short>(ix);
    y = static_cast<unsigned short>(iy);
    return both;
}

int Configuration::GetSchedulerStrategy() const { return Setting<int32_t>("Scheduler", "Strategy", 2); }
int Configuration::GetSchedulerQuantumVisualization() const { return Setting<int32_t>("Scheduler", "QuantumVisualization", 100); }
int Configuration::GetSchedulerQuantumCommunication() const { return Setting<int32_t>("Scheduler", "QuantumCommunication", 5); }
int Configuration::GetSchedulerQuantumSuspend() const { return Setting<int32_t>("Scheduler", "QuantumSuspend", 5); }
uint8_t Configuration::GetTurnCommOffOnConnectFail() const { return Setting<uint8_t>("Communication", "TurnCommOffOnConnectFail", 0); }

bool Configuration::GetGraphsRunning(uint16_t index) const
{
    // An index the list does not reach reads as not running.
    return m_store->GetListEntry("General.GraphsRunning", index, 0, true) != 0;
}

uint16_t Configuration::GetGraphsArchiveNo(uint16_t index) const
{
    return m_store->GetListEntry("General.GraphsArchiveNo", index, 0, false);
}

bool Configuration::GetCreateGraphBufferOnDemand(uint16_t index) const
{
    // The whole list is parsed again on each call. An index beyond the listed entries gives false,
    // so the default of a single "0" turns the option off for all graphs.
    const auto entries = Settings::ReadBitList(GetSettingText("Performance", "CreateGraphBufferOnDemand"));
    return index < entries.size() && entries[index] != 0;
}

uint16_t Configuration::GetRecipesEntry(uint16_t index) const
{
    return m_store->GetListEntry("General.Recipes", index, 0, false);
}

// The setting counts units of 1048576 bytes: the default 3 gives 3145728. A setting of 2048 gives
// 2147483648, one more than a signed 32-bit number can hold.
std::int64_t Configuration::GetMinimumFreeMemory() const
{
    // In 64 bits: a panel with several GiB may reserve 2048 MB or more.
    return std::int64_t{Setting<int32_t>("Performance", "MinimumFreeMemory", 3)} * 1048576;
}

int16_t Configuration::GetScreenCacheMaxCount() const { return Setting<int16_t>("Performance", "ScreenCacheMaxCount", -1); }
int Configuration::GetOverlapCheck() const { return Setting<int32_t>("Performance", "OverlapCheck", 1); }
// Empty when no printer has been stored yet.
std::string Configuration::GetOpenDefaultPrinter() const { return m_store->GetText("General.QuendoOpenDefaultPrinter"); }
int Configuration::GetQ2QRpcResponseTimeout() const { return Setting<int32_t>("Q2Q", "RpcResponseTimeout", 1000); }
int Configuration::GetQWSMemoryThreshold() const { return Setting<int32_t>("Web", "QWSMemoryThreshold", 20); }
int Configuration::GetWebcamTimeout() const { return Setting<int32_t>("General", "WebcamTimeout", 10); }
uint8_t Configuration::GetPrefetchingAfterDataSync() const { return Setting<uint8_t>("Performance", "PrefetchingAfterDataSync", 0); }
uint8_t Configuration::GetUseQ8StringHandling() const { return Setting<uint8_t>("General", "UseQ8StringHandling", 0); }
uint8_t Configuration::GetStreamButtonSecureWin32Touch() const { return Setting<uint8_t>("General", "StreamButtonSecureWin32Touch", 0); }
uint8_t Configuration::GetAllowDataStoringOnBootDevice() const { return Setting<uint8_t>("General", "AllowDataStoringOnBootDevice", 0); }

bool Configuration::GetSdoNodeOff(uint16_t index) const
{
    // Parses the complete list for one entry; code that goes through the nodes should use
    // GetSdoNodesOff.
    return m_store->GetListEntry(kSdoNodeOffKey, index, 0, true) != 0;
}

// The list read once, not once per node.
std::vector<bool> Configuration::GetSdoNodesOff(uint16_t count) const
{
    const std::vector<uint16_t> entries = m_store->GetList(kSdoNodeOffKey, true);
    // Starts with every node false, so nodes beyond the stored list get the same answer as from
    // GetSdoNodeOff.
    std::vector<bool> off(count);
    // Both bounds are needed: the stored list may be shorter or longer than the count asked for.
    for (uint16_t node = 0; node < count && node < entries.size(); ++node) {
        off[node] = entries[node] != 0;
    }
    return off;
}

uint8_t Configuration::GetPdoOff() const { return m_store->Get<uint8_t>("Communication.PdoOff", 0); }
uint8_t Configuration::GetShowProgressAnimationAtRecipe() const { return Setting<uint8_t>("General", "ShowProgressAnimationAtRecipe", 0); }
uint8_t Configuration::GetBacklightVolatile() const { return Setting<uint8_t>("General", "BacklightVolatile", 0); }
