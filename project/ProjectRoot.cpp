/*
 * Holds a loaded project together: it owns or shares the services and modules, answers where the
 * project's folders and files lie, and feeds the system values that show its state. The
 * constructor makes the modules through the factory and attaches them to this object; the
 * destructor takes them down in a fixed order. Paths are joined by plain appending, which relies
 * on SetProjectDirectory having closed the folder with a slash. A system value exists only if the
 * project uses it, so the refresh methods look it up and pass over a missing one.
 */
#include "project/ProjectRoot.h"

#include "tags/UserLoggerAbs.h"

#include "platform/hwservices/HwApi.h"
#include "platform/os/PathMapping.h"
#include "platform/os/Tick.h"
#include "tags/StandAloneValues.h"
#include "utility/DirectoryListing.h"
#include "utility/Logging.h"
#include "utility/Path.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The system values that RefreshProjectValues refreshes, in its order.
constexpr uint32_t kProjectValueIds[] = {1, 6, 144, 27, 28, 3, 139, 7, 31, 26, 9, 10, 11, 30, 29, 2, 12, 13, 14, 15, 152, 151};

// Counts "C:\data", "C:data", "\data" and "/data" as absolute; "data/log" and an empty path are
// relative. The cast to unsigned char is needed because isalpha is undefined for negative
// character values.
bool IsAbsoluteDevicePath(const std::string& path)
{
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        return true;
    }
    return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

// A path whose parts never climb: no "..", and no absolute start.
bool StaysInside(const std::string& remainder)
{
    // An absolute remainder would not be read relative to the folder it is appended to, so it is
    // refused before the parts are looked at.
    if (IsAbsoluteDevicePath(remainder)) {
        return false;
    }
    // Cuts at both kinds of slash and compares whole parts: "a/../b" gives "a" and then "..",
    // which is refused, while "a..b" is one part and passes. A path that ends in a slash gives an
    // empty last part, which is harmless; an empty path passes as well.
    std::size_t start = 0;
    while (start <= remainder.size()) {
        const std::size_t end = remainder.find_first_of("/\\", start);
        const std::string part = remainder.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

// "*_" + the language number with at least two digits + ".xml".
std::string LanguagePattern(uint32_t language)
{
    // Language 5 gives "*_05.xml", 12 gives "*_12.xml" and 123 gives "*_123.xml".
    std::string number = std::to_string(language);
    if (number.size() < 2) {
        number.insert(0, "0");
    }
    return "*_" + number + ".xml";
}

// `listed` carries the result of reading the folder, so the caller can tell a folder that could
// not be read from one without a match.
std::vector<std::string> ListMatches(const std::string& folder, const std::string& pattern, bool& listed)
{
    KTN::Utility::DirectoryListing listing;
    listed = listing.Read(folder, {pattern}, false);
    std::vector<std::string> names;
    for (const auto& entry : listing.Entries()) {
        names.push_back(entry.name);
    }
    return names;
}

// Asks Has first, so that Get is called for registered ids only; callers test the result for null.
TagValue* FindSystemValue(const SystemValueRegistry& registry, uint32_t id)
{
    return registry.Has(id) ? registry.Get(id) : nullptr;
}

} // namespace

// The keyboard table and the lambda of the name tree keep hold of this object while it is still
// being built, so neither may use it before the constructor is done, and the root must stay at its
// address for as long as they live. The pointers are moved into the members, which is why the body
// uses m_moduleFactory and not the emptied parameter.
ProjectRoot::ProjectRoot(bool commOff, bool simulation, bool atfTest, bool ungracefulCommShutdown,
                         std::shared_ptr<Factory::ModuleFactoryAbs> moduleFactory,
                         std::shared_ptr<Tag::CS::ServiceVRN> controlStatusService,
                         std::shared_ptr<Tag::Gateway::ServiceAbs> gatewayService,
                         std::shared_ptr<Tag::ConnectionStatus> connectionStatus, uint32_t* applicationWord)
    : m_simulation(simulation),
      m_atfTest(atfTest),
      m_ungracefulCommShutdown(ungracefulCommShutdown),
      m_moduleFactory(std::move(moduleFactory)),
      m_commOff(commOff),
      m_keyboardTable(*this),
      m_tagNameTree([this](uint32_t id) { return GetTagName(id); }),
      m_controlStatusService(std::move(controlStatusService)),
      m_gatewayService(std::move(gatewayService)),
      m_connectionStatus(std::move(connectionStatus)),
      m_applicationWord(applicationWord)
{
    // The factory may give no recipe manager; the same holds for the graph block manager below.
    // Each is attached only if it exists.
    m_recipeManager = m_moduleFactory->CreateRecipeManager(0);
    if (m_recipeManager) {
        m_recipeManager->AttachRoot(*this);
    }
    m_eventManager = m_moduleFactory->CreateEventManager(*this);
    // -1 marks a type without a definition so far; SetFirstTagDefinition relies on it to recognise
    // the first one.
    m_firstTagDefinitions.fill(-1);
    // A stand-by value until ProjectReaderSteps::SetProjectFileDate puts in the file's
    // modification time.
    m_projectFileTime.SetToNow();
    m_graphBlockManager = m_moduleFactory->CreateGraphBlockManager(0);
    if (m_graphBlockManager) {
        m_graphBlockManager->AttachProject(*this);
    }
    m_graphFactory = m_moduleFactory->CreateGraphFactory();
    m_printer = m_moduleFactory->CreatePrinter(0, 0);
    m_deviceInfo = std::make_unique<DeviceInfo>();
    for (auto& state : m_states) {
        state = MakeNumericValueU8(0);
    }
    m_startTime.SetToNow();
    // The starting point for RefreshUptimeValue: its first call adds just the time since this
    // line.
    m_uptimeLastTick = GetTickCountMs();
    ReadBootDevicePrefix();
    if (IsLogLineEnabled(lq::Logger::Log::Info, "Setup")) {
        LogLine(lq::Logger::Log::Info, "Setup") << "Device type: family=" << m_deviceInfo->GetFamily()
                                                << ", model=" << m_deviceInfo->GetModel() << "\n";
    }
}

// The services go before the tables they may read; the configuration goes last, which writes
// "AppState".
ProjectRoot::~ProjectRoot()
{
    // User management logs the current user out while the tags it writes still exist.
    m_userManagement.reset();
    // The explicit resets fix the order; left to the language, the members would go in the reverse
    // order of their declaration. For a shared service such as the touch panel's, this gives up
    // the root's share, and the object lives on while others hold it.
    m_alarmService.reset();
    m_panelService.reset();
    m_printer.reset();
    m_graphBlockManager.reset();
    m_eventManager.reset();
    m_recipeManager.reset();
    m_tagModule.reset();
    m_configuration.reset();
    // The user action log goes with the project it logs; the GUI runner closed it before.
    UserLoggerAbs::Destroy();
}

// Keeps the prefix in lower case, with backslashes and a closing backslash, the form
// IsOnBootDevice brings its paths into. If the device gives no answer, the prefix stays as it was.
void ProjectRoot::ReadBootDevicePrefix()
{
    // The buffer starts as zeros and one byte less than its size is offered, so the text ends in a
    // zero even when the answer fills all 99 bytes.
    char text[100] = {};
    uint32_t required = 0;
    if (HwApi::GetInfoString(7, text, sizeof text - 1, &required) != HwApi::HWAPI_Success) {
        return;
    }
    // The closing backslash makes the comparison stop at a folder border: with "c:\sys\" as
    // prefix, "c:\system\a" does not match.
    std::string prefix = std::string(text) + "\\";
    std::replace(prefix.begin(), prefix.end(), '/', '\\');
    m_bootDevicePrefix = KTN::Utility::StringToLower(prefix);
}

// Reads m_imageIds.size() entries of four bytes, so `entries` must point to at least that many
// bytes.
void ProjectRoot::SetImageIdTable(const uint8_t* entries)
{
    for (std::size_t i = 0; i < m_imageIds.size(); ++i) {
        // Put together byte by byte, lowest first, so neither the alignment of the data nor the
        // byte order of the machine matters: 34 12 00 00 gives 0x1234.
        const uint8_t* p = entries + i * 4;
        m_imageIds[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
}

// --- folders ---

void ProjectRoot::SetProjectDirectory(const std::string& folder)
{
    m_projectDirectory = KTN::Utility::WithTrailingSlash(folder);
}

std::string ProjectRoot::GetProjectBaseName() const
{
    // Cuts at the last dot, so "a.b.vpj" gives "a.b"; a name without a dot is returned whole.
    const auto dot = m_projectFileName.rfind('.');
    return dot == std::string::npos ? m_projectFileName : m_projectFileName.substr(0, dot);
}

std::string ProjectRoot::GetVisualizationDirectory() const
{
    return m_projectDirectory + "appl/mgf/" + m_visualizationName + "/";
}

bool ProjectRoot::CreatePathForTagName(uint32_t textId)
{
    // The path needs its closing slash because CreateDirectoryPath keeps it as the data folder, to
    // which file names are appended directly. An empty text becomes "/", which then counts as
    // absolute.
    std::string path = GetTagName(textId);
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) {
        path += "/";
    }
    return CreateDirectoryPath(path);
}

// Sets the data folder and makes sure it exists. The path should end in a slash, as
// CreatePathForTagName sees to. False is returned after a system message has been posted.
bool ProjectRoot::CreateDirectoryPath(const std::string& path)
{
    const bool absolute = IsAbsoluteDevicePath(path);
    std::string full = absolute ? path : m_projectDirectory + path;
    // The first two characters stay as they are, so a leading double backslash survives;
    // "C:\data\log\" becomes "C:/data/log/".
    if (full.size() > 2) {
        std::replace(full.begin() + 2, full.end(), '\\', '/');
    }
    // Stored before the folder is checked, so the data folder has changed even when the method
    // fails; the message below names it too.
    m_dataDirectory = full;

    // The folder on this machine: a relative path lies below the project folder and may not
    // leave it; an absolute one is placed on the device.
    std::optional<std::string> folder;
    if (!absolute) {
        if (StaysInside(path)) {
            folder = full;
        }
    } else {
        folder = Os::MapDevicePath(full);
    }
    // With an error code the filesystem calls do not throw; a folder that cannot be examined
    // simply counts as not there.
    std::error_code error;
    if (folder && std::filesystem::is_directory(*folder, error)) {
        return true;
    }
    if (folder) {
        std::filesystem::create_directories(*folder, error);
    }
    // Asks again whether the folder exists instead of using the result of create_directories,
    // which is also false when there was nothing left to create. A relative path that climbs out
    // of the project arrives here without a folder and is reported in the same way.
    if (!folder || !std::filesystem::is_directory(*folder, error)) {
        SystemMessage::PostError("Can't create path '" + m_dataDirectory + "' !", SystemMessage::Action::None);
        return false;
    }
    return true;
}

std::string ProjectRoot::GetScreenFilePath(uint32_t screenId) const
{
    // An unknown id does not fail here: GetScreenName answers with a placeholder, and the path
    // then ends in that text.
    return GetVisualizationDirectory() + GetScreenName(screenId);
}

// The variant goes in before the first dot: "main.scr" with variant 2 gives "main%2.scr". With a
// variant of 0 or less, or a name without a dot, the plain path comes back.
std::string ProjectRoot::GetScreenFilePathVariant(uint32_t screenId, int32_t variant) const
{
    std::string name = GetScreenName(screenId);
    const auto dot = name.find('.');
    if (variant > 0 && dot != std::string::npos) {
        name.insert(dot, "%" + std::to_string(variant));
    }
    return GetVisualizationDirectory() + name;
}

std::string ProjectRoot::GetSystemScreenFilePath(uint32_t screenId) const
{
    std::string path = GetVisualizationDirectory();
    // The limit itself is excluded: screen 65000 lies in the visualisation folder, 65001 in the
    // system screen folder below it.
    if (screenId > 65000) {
        path += m_systemScreenFolder + "/";
    }
    return path + GetScreenName(screenId);
}

bool ProjectRoot::HoldsScreenFile(const std::string& path) const
{
    return KTN::Utility::IsFileBelowFolder(GetVisualizationDirectory(), path);
}

// Replaces a leading "<CUSTOM>" by the project's custom folder, so "<CUSTOM>a/b.txt" names
// "a/b.txt" in there. The marker is matched with its exact case and at the start alone; other
// paths come back unchanged.
std::string ProjectRoot::ResolveCustomPath(const std::string& path) const
{
    static const std::string marker = "<CUSTOM>";
    if (path.compare(0, marker.size(), marker) != 0) {
        return path;
    }
    const std::string remainder = path.substr(marker.size());
    // A path of the project may name files in its custom folder only.
    if (!StaysInside(remainder)) {
        // The empty result is how a caller learns that the path was refused.
        return std::string();
    }
    // A project folder relative to the working folder (a host folder given on the command line) is
    // opened from there, as the screens are: made rooted, it would name a folder below the device
    // root, its leading ".." lost at the top.
    const std::string joined = KTN::Utility::JoinPath(m_projectDirectory, "custom/");
    // An empty project folder does not count as relative and takes the rooted form.
    const bool relative = !m_projectDirectory.empty() && !KTN::Utility::IsAbsolutePath(m_projectDirectory);
    const std::string folder = relative ? joined : KTN::Utility::MakeRootedFolderPath(joined);
    return KTN::Utility::JoinPath(folder, remainder);
}

// The path is brought into the same form as the stored prefix, so case and kind of slash make no
// difference. While the prefix is empty, the comparison covers no characters and holds for every
// path.
bool ProjectRoot::IsOnBootDevice(const std::string& path) const
{
    std::string lower = KTN::Utility::StringToLower(path);
    std::replace(lower.begin(), lower.end(), '/', '\\');
    return lower.compare(0, m_bootDevicePrefix.size(), m_bootDevicePrefix) == 0;
}

// Without a configuration there is no permission to store on the boot device, so a path there
// counts as protected.
bool ProjectRoot::IsProtectedPath(const std::string& path) const
{
    return IsOnBootDevice(path) && !(m_configuration && m_configuration->GetAllowDataStoringOnBootDevice());
}

void ProjectRoot::SetTempImage(uint32_t number, uint32_t value)
{
    m_tempImages[number] = value;
}

uint32_t ProjectRoot::GetTempImage(uint32_t number) const
{
    // A number that was never set gives 0, the same as one set to 0; the map gets no entry from
    // asking.
    const auto it = m_tempImages.find(number);
    return it == m_tempImages.end() ? 0 : it->second;
}

std::string ProjectRoot::GetTempImageFileName(uint32_t number) const
{
    // The build number goes into all three calls for these files, so it has to be set from the
    // header before the first of them and stay the same between writing and looking up.
    return m_tempImageFolder.Path(number, m_buildNumber);
}

bool ProjectRoot::CreateTempImageFile(uint32_t number, const std::vector<uint8_t>& bytes)
{
    return m_tempImageFolder.Create(number, m_buildNumber, bytes);
}

bool ProjectRoot::WriteTempImageFile(uint32_t number, const std::vector<uint8_t>& bytes)
{
    return m_tempImageFolder.Write(number, m_buildNumber, bytes);
}

// An entry is replaced only when the path differs. With the same path, in either spelling of the
// slashes, the stored name and both numbers stay as they are: after "a\b.avi" with a = 10, a call
// with "a/b.avi" and a = 20 leaves 10.
void ProjectRoot::SetVideoState(uint32_t key, const std::string& name, const std::string& path, uint32_t a, uint32_t b)
{
    std::string normalised = path;
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    const auto it = m_videoStates.find(key);
    if (it != m_videoStates.end() && it->second.path == normalised) {
        return;
    }
    m_videoStates[key] = VideoState{name, normalised, a, b};
}

// When the key is unknown the four outputs are left untouched, so only a true result makes them
// valid.
bool ProjectRoot::GetVideoState(uint32_t key, std::string& name, std::string& path, uint32_t& a, uint32_t& b) const
{
    const auto it = m_videoStates.find(key);
    if (it == m_videoStates.end()) {
        return false;
    }
    name = it->second.name;
    path = it->second.path;
    a = it->second.a;
    b = it->second.b;
    return true;
}

void ProjectRoot::SaveVideoState(uint32_t objectId, const std::string& folder, const std::string& path,
                                 int32_t position, int32_t mode)
{
    // The signed values travel as unsigned ones and LoadVideoState turns them back: -1 is stored
    // as 0xFFFFFFFF and returns as -1.
    SetVideoState(objectId, folder, path, static_cast<uint32_t>(position), static_cast<uint32_t>(mode));
}

bool ProjectRoot::LoadVideoState(uint32_t objectId, std::string& folder, std::string& path, int32_t& position,
                                 int32_t& mode) const
{
    // Read into locals first, so position and mode keep the caller's values when nothing is
    // stored.
    uint32_t a = 0;
    uint32_t b = 0;
    if (!GetVideoState(objectId, folder, path, a, b)) {
        return false;
    }
    position = static_cast<int32_t>(a);
    mode = static_cast<int32_t>(b);
    return true;
}

// --- names ---

std::pair<const char*, std::size_t> ProjectRoot::GetTagNameView(uint32_t id) const
{
    const auto view = m_tagNames->GetText(id);
    // An empty text is always given as a null pointer with length 0, so callers need one test only
    // and must not use the pointer before making it.
    return view.second == 0 ? std::pair<const char*, std::size_t>{nullptr, 0} : view;
}

// Never returns an error: an id that is not in the table gives a readable placeholder such as
// "Invalid Screen Id<7>".
std::string ProjectRoot::GetScreenName(uint32_t id) const
{
    if (!m_screenNames.Contains(id)) {
        return "Invalid Screen Id<" + std::to_string(id) + ">";
    }
    return m_screenNames.GetName(id);
}

std::string ProjectRoot::GetTagPathName(const TagValue* value) const
{
    // A value without a name node has no place in the tree, so the tree is not asked for it.
    if (!value || value->GetNameNode() == TagValue::NoNameNode) {
        return std::string();
    }
    return m_tagNameTree.GetTagPathName(value);
}

// --- languages ---

std::string ProjectRoot::LoadLanguageTexts(uint32_t language, bool fatal) const
{
    // What comes back is the path of the language file; the texts are not read here. An empty
    // result means no usable file, and a message has then been posted.
    const std::string folder = m_projectDirectory + "appl/lang/";
    const std::string pattern = LanguagePattern(language);
    bool listed = false;
    const std::vector<std::string> names = ListMatches(folder, pattern, listed);
    if (!listed || names.empty()) {
        // Without a folder the start language has no file either: that stops the runtime too.
        SystemMessage::PostNoMatchingFile(folder + pattern, fatal ? SystemMessage::Action::ShutDown
                                                                  : SystemMessage::Action::None);
        return std::string();
    }
    // Several matches leave open which file is meant, so none is taken, and `fatal` plays no part
    // in this case. FindProjectFile differs: it goes on with the first match.
    if (names.size() > 1) {
        SystemMessage::PostError(" More than 1 matching text file in directory (" + names[0] + ", " + names[1] + ",.. )",
                                 SystemMessage::Action::None);
        return std::string();
    }
    return folder + names.front();
}

// The quiet counterpart of LoadLanguageTexts for the data folder: no file, several files or an
// unreadable folder all give an empty path without a message. It depends on the folder
// CreateDirectoryPath stored last.
std::string ProjectRoot::GetLanguageTextFile(uint32_t language) const
{
    bool listed = false;
    const std::vector<std::string> names = ListMatches(m_dataDirectory, LanguagePattern(language), listed);
    return listed && names.size() == 1 ? m_dataDirectory + names.front() : std::string();
}

// --- services and tables ---

bool ProjectRoot::FindTagDisplayFormat(const TagValue* value, uint16_t& formatIndex, uint8_t& numberFormatKind) const
{
    // Found by the address of the tag, not by its id or name. Without an entry both outputs stay
    // untouched.
    const auto it = m_tagDisplayFormats.find(value);
    if (it == m_tagDisplayFormats.end()) {
        return false;
    }
    formatIndex = it->second.formatIndex;
    numberFormatKind = it->second.numberFormatKind;
    return true;
}

void ProjectRoot::SetPanelService(std::shared_ptr<KTN::Touch::PanelServiceAbs> service)
{
    // The root lets go of the old service before it takes the new one, so it never holds both.
    m_panelService.reset();
    m_panelService = std::move(service);
}

// The binding is kept in any case but passed on only to a service that is present at this moment,
// so the service should be set first.
void ProjectRoot::SetTouchBinding(uint8_t flag, uint32_t tagId)
{
    m_touchBinding = {flag, tagId};
    if (m_panelService) {
        m_panelService->SetDefectReport(flag != 0, tagId);
    }
}

// --- system values and state ---

void ProjectRoot::CountTagDefinition(uint8_t type)
{
    // Type 255 is left out of both numbers, so the total stays the sum of the counts per type.
    if (type < 255) {
        ++m_tagDefinitionCounts[type];
        ++m_tagDefinitionTotal;
    }
}

// Later calls for the same type have no effect: after index 4, an index 9 is ignored.
void ProjectRoot::SetFirstTagDefinition(uint8_t type, int32_t index)
{
    if (m_firstTagDefinitions[type] == -1) {
        m_firstTagDefinitions[type] = index;
    }
}

int32_t ProjectRoot::GetFirstTagDefinition(uint8_t type) const
{
    // A type without a definition gives 0, which is also a valid first index; the caller has to
    // tell the two apart by other means, such as the count.
    return m_firstTagDefinitions[type] == -1 ? 0 : m_firstTagDefinitions[type];
}

void ProjectRoot::RefreshResourceValues() const
{
    // Refreshes the one value Get returns for each id, whereas RefreshSystemValue goes through the
    // whole list of an id.
    for (const uint32_t id : {16u, 17u, 143u}) {
        if (TagValue* value = FindSystemValue(m_systemValues, id)) {
            value->Refresh();
        }
    }
}

void ProjectRoot::RefreshUptimeValue()
{
    // Calendar seconds jump at a month's end and when the clock is set back; the tick only
    // moves forward. Its 32 bits wrap after 49 days, which the unsigned difference absorbs as
    // long as the refresh comes more often than that.
    const uint32_t now = GetTickCountMs();
    // Worked through a wrap: with the last tick at 0xFFFFFF00 and now at 0x100, the difference is
    // 0x200, so 512 ms are added.
    m_uptimeMs += static_cast<uint32_t>(now - m_uptimeLastTick);
    m_uptimeLastTick = now;
    if (TagValue* value = FindSystemValue(m_systemValues, 148)) {
        // Shows whole seconds, rounded down, so 1999 ms give 1. The cap keeps a very large sum at
        // the highest value instead of starting again from 0.
        value->SetFromUInt32(static_cast<uint32_t>(std::min<uint64_t>(m_uptimeMs / 1000, UINT32_MAX)));
    }
}

void ProjectRoot::SetLoadingState(bool loading) const
{
    if (TagValue* value = FindSystemValue(m_systemValues, 150)) {
        value->SetFromBool(loading);
    }
}

void ProjectRoot::SetTouchPosition(uint32_t x, uint32_t y)
{
    // A project that shows no pointer position has neither value; its touches still count.
    if (!m_touchValuesLooked) {
        // Looked up at the first touch and then kept, also when there is none, so the registry
        // must be filled before that touch and the values must stay alive as long as touches
        // arrive.
        m_touchX = FindSystemValue(m_systemValues, 133);
        m_touchY = FindSystemValue(m_systemValues, 134);
        m_touchValuesLooked = true;
    }
    if (m_touchX) {
        m_touchX->SetFromUInt32(x);
    }
    if (m_touchY) {
        m_touchY->SetFromUInt32(y);
    }
}

void ProjectRoot::RefreshSystemValue(uint32_t id) const
{
    if (!m_systemValues.Has(id)) {
        return;
    }
    // Several tags can show the same system value, so all of them are refreshed.
    for (TagValue* value : m_systemValues.List(id)) {
        value->Refresh();
    }
}

// The list also holds 10 and 11, whose sources are found later; ScanApplicationFiles and
// SetProjectFileDate refresh these two once more.
void ProjectRoot::RefreshProjectValues() const
{
    // A project has only the system values its tags show; the others are not there to refresh.
    for (const uint32_t id : kProjectValueIds) {
        RefreshSystemValue(id);
    }
}
