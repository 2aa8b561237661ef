/*
 * Loads, checks, repairs and writes settings held under dotted keys in m_tree and stored as INI
 * text. Single values go straight into the tree, while the conversion and SDO node lists are
 * changed in vectors of their own and reach the tree when FlushKeptLists copies them ahead of a
 * write. The hold flag decides whether an unforced save touches the disk, and the changed flags
 * record what is still to be written. SetPath has to run before Load, and Load fills the two
 * vectors from the stored text.
 */
#include "shell/AppStateStore.h"
#include "utility/RuntimeOwnFiles.h"

#include "shell/SettingsValue.h"
#include "utility/AtomicFile.h"
#include "utility/Logging.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <boost/property_tree/ini_parser.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace pt = boost::property_tree;

namespace {

// Configuration.cpp names the same two entries with its own literals, so a renamed key has to
// change in both places.
const char* const kConversionsKey = "General.CurrentConversions";
const char* const kSdoKey = "Communication.SdoNodeOff";

std::string Zeros(std::size_t count)
{
    return Settings::FormatList(std::vector<uint16_t>(count, 0));
}

} // namespace

// Until Load refills it, the SDO list holds 127 entries of 1, so SetSdoNodeEntry accepts indexes 0
// to 126.
AppStateStore::AppStateStore() : m_sdoNodes(kSdoNodeCount, 1) {}

std::string AppStateStore::GetText(const std::string& key, const std::string& defaultText) const
{
    return m_tree.get<std::string>(key, defaultText);
}

// Tells a missing key from one whose text does not parse: ReplaceOutOfRange leaves the first alone
// and replaces the second.
bool AppStateStore::Has(const std::string& key) const
{
    return static_cast<bool>(m_tree.get_child_optional(key));
}

void AppStateStore::Put(const std::string& key, const std::string& text)
{
    m_tree.put(key, text);
    m_treeChanged = true;
}

void AppStateStore::PutAndSave(const std::string& key, const std::string& text)
{
    Put(key, text);
    SaveIfChanged(false);
}

void AppStateStore::PutIntIfDifferent(const std::string& key, int value)
{
    // SaveIfChanged does not compare values, so this test is what spares a rewrite of the whole
    // file for an unchanged number.
    if (Get<int32_t>(key, 0) == value) {
        return;
    }
    PutAndSave(key, Settings::FormatValue(value));
}

void AppStateStore::SetListEntry(const std::string& key, uint16_t index, uint16_t value, bool bitList)
{
    const std::string text = GetText(key);
    std::vector<uint16_t> entries = bitList ? Settings::ReadBitList(text) : Settings::ReadU16List(text);
    // An index past the end changes no entry and does not lengthen the list, though the list is
    // still formatted and saved. Entries 0, 0, 0 with index 2 and value 1 become 0, 0, 1.
    if (index < entries.size()) {
        entries[index] = value;
    }
    PutAndSave(key, Settings::FormatList(entries));
}

uint16_t AppStateStore::GetListEntry(const std::string& key, uint16_t index, uint16_t defaultValue, bool bitList) const
{
    const std::vector<uint16_t> entries = GetList(key, bitList);
    return index < entries.size() ? entries[index] : defaultValue;
}

std::vector<uint16_t> AppStateStore::GetList(const std::string& key, bool bitList) const
{
    const std::string text = GetText(key);
    return bitList ? Settings::ReadBitList(text) : Settings::ReadU16List(text);
}

void AppStateStore::ResizeConversions(uint16_t count)
{
    if (count <= 1) {
        return;
    }
    std::vector<std::string> words = Settings::ListWords(GetText(kConversionsKey));
    // Working on words keeps the remaining entries as they were written: "5 7" resized to 4
    // becomes "5 7 0 0", and a smaller count drops entries from the end.
    words.resize(count, "0");
    std::string text;
    for (const std::string& word : words) {
        text += word + " ";
    }
    PutAndSave(kConversionsKey, text);
    // The length of the vector is the bound SetConversionEntry checks, so it has to follow the
    // stored list.
    m_conversions = Settings::ReadU16List(GetText(kConversionsKey));
}

void AppStateStore::SetConversionEntry(uint16_t index, uint16_t value)
{
    // 0xFFFF is refused whatever the length of the list, just as
    // Configuration::GetCurrentConversionsEntry answers 0 for it. Nothing is saved here;
    // GetListEntry reads the tree and so returns the new value only after a flush.
    if (index == 0xFFFF || index >= m_conversions.size()) {
        return;
    }
    m_conversions[index] = value;
    m_conversionsChanged = true;
}

void AppStateStore::SetSdoNodeEntry(unsigned index, uint16_t value)
{
    // The fixed bound holds even when the file supplied a longer list: indexes 0 to 127 are the
    // most this accepts.
    if (index >= 128 || index >= m_sdoNodes.size()) {
        return;
    }
    m_sdoNodes[index] = value;
    m_sdoChanged = true;
}

// Write sees only the tree, so this has to run before it. Each list flag is traded for
// m_treeChanged, which keeps the change marked if the write then fails.
void AppStateStore::FlushKeptLists()
{
    if (m_conversionsChanged) {
        m_tree.put(kConversionsKey, Settings::FormatList(m_conversions));
        m_conversionsChanged = false;
        m_treeChanged = true;
    }
    if (m_sdoChanged) {
        m_tree.put(kSdoKey, Settings::FormatList(m_sdoNodes));
        m_sdoChanged = false;
        m_treeChanged = true;
    }
}

bool AppStateStore::WriteAndReport()
{
    const bool written = Write();
    // Once when the writes start failing, once more when one succeeds again: a full medium must
    // not go unnoticed, nor fill the message list with one line per change.
    if (written == m_writeFailing) {
        // Reached only when the outcome changes: results true, false, false, true post one message
        // at the second call and one at the fourth.
        m_writeFailing = !written;
        if (written) {
            SystemMessage::PostInfo("\"" + m_path + "\" is written again");
        } else {
            SystemMessage::PostFileNotWritable(m_path, SystemMessage::Action::None);
        }
    }
    return written;
}

// Used by Load's two paths, which write whether or not the store is held. After a failure the flag
// stays set, so AnythingChanged still reports work for the next save.
void AppStateStore::WriteAndClearFlag()
{
    if (WriteAndReport()) {
        m_treeChanged = false;
    }
}

// Despite its name it does not look at m_treeChanged: when not held, or when forced, it writes. A
// caller that wants to skip needless writes asks AnythingChanged first.
bool AppStateStore::SaveIfChanged(bool force)
{
    if (m_hold && !force) {
        // Marked here as well, so that a save requested during the hold is still seen as pending
        // after it ends.
        m_treeChanged = true;
        return false;
    }
    FlushKeptLists();
    if (WriteAndReport()) {
        m_treeChanged = false;
        return true;
    }
    return false;
}

void AppStateStore::Flush(bool force)
{
    // Without force the hold simply ends; marked changes wait for the next save.
    m_hold = false;
    if (force) {
        SaveIfChanged(true);
    }
}

bool AppStateStore::Load(const std::string& projectName, const ProjectSectionHeader& header, bool& resetFlag)
{
    RemoveWriteLeftovers();
    // Declared outside the try block because the handler needs the text; str() returns the whole
    // content however far the parser got.
    std::stringstream stream;
    bool reset = false;
    pt::ptree asRead;
    try {
        if (!OpenForReading(stream)) {
            reset = true;
        } else {
            // A missing file arrives as an empty stream and parses to an empty tree. The signature
            // test below then asks for a rebuild, and no damaged copy is made.
            pt::read_ini(stream, m_tree);
            // Copied before anything is corrected, so that Repair can tell whether the file needs
            // writing.
            asRead = m_tree;
        }
    } catch (const pt::ptree_error&) {
        // Cut short, a key twice, a line without "=": the old bytes are kept for a look and the
        // runtime starts on defaults, which the rebuild below writes.
        reset = true;
        m_tree.clear();
        KeepDamaged(stream.str());
    }

    if (Get<uint32_t>("Project.Signature", 0) != kSignature) {
        reset = true;
    } else {
        // Only the stored name is lowered, so projectName has to be passed in lower case to match.
        if (KTN::Utility::StringToLower(GetText("Project.Name")) != projectName) {
            reset = true;
        }
        if (Get<uint32_t>("Project.BuildCount", 0) != header.BuildCount()) {
            reset = true;
        }
    }

    if (reset) {
        // The flag is only ever raised here, so the caller has to set it to false beforehand.
        resetFlag = true;
        Rebuild(projectName, header);
    } else {
        // Runs before Repair, whose comparison with asRead then also catches the values replaced
        // here.
        ReplaceOutOfRange(header);
        Repair(header, asRead);
    }
    RefillKeptLists();
    return true;
}

// Clearing the tree drops every key not put back below, such as window positions and the clock
// settings; their getters then return their own defaults.
void AppStateStore::Rebuild(const std::string& projectName, const ProjectSectionHeader& header)
{
    m_hold = true;
    m_tree.clear();
    Put("Project.Name", projectName);
    Put("Project.Signature", Settings::FormatValue<uint32_t>(kSignature));
    Put("General.Language", Settings::FormatValue<uint32_t>(header.StartLanguage()));
    Put("Project.BuildCount", Settings::FormatValue<uint32_t>(header.BuildCount()));
    Put("General.AlarmPriority", Settings::FormatValue<uint32_t>(header.AlarmPriorityAtStart()));
    Put("General.Recipes", Zeros(header.RecipeCount()));
    Put(kConversionsKey, Zeros(header.ConversionEntryCount()));
    Put("General.GraphsRunning", Zeros(header.GraphBlockCount()));
    Put("General.GraphsArchiveNo", Zeros(header.GraphBlockCount()));
    Put(kSdoKey, Zeros(m_sdoNodeCount));
    Put("Communication.PdoOff", Settings::FormatValue<uint8_t>(0));
    FlushKeptLists();
    WriteAndClearFlag();
    // Ends any hold, including one set before Load; Repair does the same.
    m_hold = false;
}

void AppStateStore::Repair(const ProjectSectionHeader& header, const pt::ptree& asRead)
{
    m_hold = true;
    // Only an empty conversion list is replaced, since ResizeConversions may have given it another
    // length than the header states. The recipe and graph lists must match their counts exactly:
    // two entries where the header wants three become three zeros.
    if (Settings::ListWords(GetText(kConversionsKey)).empty()) {
        Put(kConversionsKey, Zeros(header.ConversionEntryCount()));
    }
    if (Settings::ListWords(GetText("General.Recipes")).size() != header.RecipeCount()) {
        Put("General.Recipes", Zeros(header.RecipeCount()));
    }
    for (const char* key : {"General.GraphsRunning", "General.GraphsArchiveNo"}) {
        if (Settings::ListWords(GetText(key)).size() != header.GraphBlockCount()) {
            Put(key, Zeros(header.GraphBlockCount()));
        }
    }
    FlushKeptLists();
    // Compares contents instead of asking the flag, because Put marks a change even when it stores
    // the same text.
    if (m_tree == asRead) {
        m_treeChanged = false; // the file holds these settings already
    } else {
        WriteAndClearFlag();
    }
    m_hold = false;
}

// Missing keys stay missing and are left to the getters' defaults. Text that is no number is
// treated like a number out of range: a language of 300 or "abc" becomes the start language.
void AppStateStore::ReplaceOutOfRange(const ProjectSectionHeader& header)
{
    struct Range {
        const char* key;
        int64_t lowest;
        int64_t highest;
        int64_t fallback;
    };
    // The language is a byte of the language state; a language the project has no file for falls
    // back to the start language when the texts are loaded.
    const Range ranges[] = {
        {"General.Language", 0, 255, header.StartLanguage()},
        {"General.AlarmPriority", 0, 255, header.AlarmPriorityAtStart()},
        {"General.SummerTime", 0, 1, 0},
        {"General.12HourClock", 0, 1, 0},
        {"General.WindowFrameVisible", 0, 1, 1},
        {"Communication.PdoOff", 0, 255, 0},
    };
    for (const Range& range : ranges) {
        if (!Has(range.key)) {
            continue;
        }
        const std::optional<int64_t> value = Settings::ParseValue<int64_t>(GetText(range.key));
        if (value && *value >= range.lowest && *value <= range.highest) {
            continue;
        }
        LogLine(lq::Logger::Log::Warning, "AppState")
            << "AppState: " << range.key << "=" << GetText(range.key) << " is outside " << range.lowest << "-"
            << range.highest << "; the default " << range.fallback << " is used\n";
        // Comes after the log line, which still has to show the rejected text.
        Put(range.key, Settings::FormatValue<int64_t>(range.fallback));
    }
}

void AppStateStore::KeepDamaged(const std::string& bytes)
{
    if (m_path.empty()) {
        return;
    }
    const std::string kept = m_path + ".bad";
    try {
        KTN::Utility::WriteFileAtomically(kept, bytes);
    } catch (const std::exception&) {
        // Nowhere to keep the bytes: the damaged file itself stays, never written over.
        m_damagedLeftInPlace = true;
        SystemMessage::PostError("AppState is damaged and cannot be read; its bytes cannot be kept as \"" + kept +
                                     "\", so it is left as it is and the runtime starts on default values without "
                                     "storing them",
                                 SystemMessage::Action::None);
        return;
    }
    SystemMessage::PostError("AppState is damaged and cannot be read; its bytes are kept as \"" + kept +
                                 "\" and the runtime starts on default values",
                             SystemMessage::Action::None);
}

void AppStateStore::RemoveWriteLeftovers()
{
    if (!m_path.empty()) {
        KTN::Utility::RemoveAtomicWriteLeftovers(m_path);
    }
}

void AppStateStore::RefillKeptLists()
{
    m_conversions = Settings::ReadU16List(GetText(kConversionsKey));
    m_sdoNodes = Settings::ReadU16List(GetText(kSdoKey));
}

std::string AppStateStore::TreeAsIniText() const
{
    std::ostringstream out;
    pt::write_ini(out, m_tree);
    return out.str();
}

bool AppStateStore::Write()
{
    // Reporting success without writing keeps the damaged file untouched and avoids failure
    // messages. Nothing resets the flag, so this lasts as long as the object.
    if (m_damagedLeftInPlace) {
        return true;
    }
    std::error_code error;
    if (std::filesystem::is_directory(m_path, error)) {
        return false;
    }
    try {
        // The text is built inside the try block because write_ini throws on a tree that INI
        // cannot express; that counts as a failed write.
        KTN::Utility::WriteFileAtomically(m_path, TreeAsIniText());
        return true;
    } catch (const std::exception&) {
        // A missing or protected folder or a full medium: the change stays marked and the next
        // save tries again; the old file is intact.
        return false;
    }
}

void AppStateStore::SetPath(std::string path)
{
    m_path = std::move(path);
    KTN::Utility::KeepDevicePathAsRuntimeFile(m_path);
    // The suffix has to stay the one KeepDamaged appends.
    KTN::Utility::KeepDevicePathAsRuntimeFile(m_path + ".bad");
}

bool AppStateStore::OpenForReading(std::stringstream& stream)
{
    std::error_code error;
    if (std::filesystem::is_directory(m_path, error)) {
        return false;
    }
    // Binary mode keeps line ends as they are, so KeepDamaged stores the exact bytes.
    std::ifstream file(m_path, std::ios::binary);
    if (file) {
        stream << file.rdbuf();
    }
    return true;
}

AppStateFile::~AppStateFile()
{
    // Forced, so a hold still in place does not stop the last write, and it happens even when
    // nothing is marked. The base class members are still alive at this point.
    if (SaveOnDestruction()) {
        SaveIfChanged(true);
    }
}
