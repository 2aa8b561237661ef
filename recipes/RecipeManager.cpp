/*
 * Keeps the project's recipe definitions and the recipes opened on them, and carries out the entry
 * operations asked for by screens, functions and the PLC. ReadDefinitions parses the section and
 * then has CheckReference bring the stored files of each recipe in line with its reference,
 * converting the table where the layouts differ. Later operations mostly go to the recipe's shown
 * list if there is one, and otherwise to a cached Recipe that WithRecipe acquires and releases by
 * use count. Failing file steps record an error in m_error, which is then reported through the
 * filter in m_filter. The environment must be set up before the definitions are read, since names,
 * folders and configuration come through it.
 */
#include "recipes/RecipeText.h"
#include "recipes/RecipeManager.h"
#include "utility/RuntimeOwnFiles.h"

#include "platform/os/PathMapping.h"
#include "project/ProjectRoot.h"
#include "project/RecipeViews.h"
#include "recipes/RecipeAccess.h"
#include "recipes/RecipeLoadOperation.h"
#include "recipes/Recipe.h"
#include "recipes/RecipeTable.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tags/SectionSource.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "communication/CommunicationDirectory.h"
#include "utility/AtomicFile.h"
#include "utility/DirectoryListing.h"
#include "utility/Exceptions.h"
#include "utility/FileOperations.h"
#include "utility/FileUtf8.h"
#include "utility/OperatorFileName.h"
#include "utility/Path.h"
#include "utility/StorageVolumes.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>

namespace Recipes {

namespace {

constexpr const char* kSection = "Recipe definitions";
// The project's data folder, as its own paths name it.
constexpr std::string_view kDataFolder = "data";

// Whether a path below the project folder lies in its data folder (either separator, any
// letter case, as the file calls place it).
bool InDataFolder(std::string_view below)
{
    // The size test also keeps the index below in range: "data" alone has 4 characters and is
    // refused, while "Data\x.tab" has its separator at index 4 and passes.
    if (below.size() <= kDataFolder.size()) {
        return false;
    }
    const char separator = below[kDataFolder.size()];
    return (separator == '/' || separator == '\\') &&
           KTN::Utility::StringToLower(below.substr(0, kDataFolder.size())) == kDataFolder;
}

} // namespace

RecipeManager::RecipeManager(RecipeEnvironment environment) : m_env(std::move(environment))
{
    // splash and freeSpace are called below without a null test, so both must hold a callable from
    // here on. The other callbacks used here are tested at each call.
    if (!m_env.splash) {
        m_env.splash = [](const std::string&) {};
    }
    if (!m_env.freeSpace) {
        // A medium of unknown size gets the write; a full one fails it with the table's message.
        m_env.freeSpace = [](const std::string& folder) {
            return KTN::Utility::GetKnownFreeDiskSpace(folder).value_or(std::numeric_limits<std::uint64_t>::max());
        };
    }
}

void RecipeManager::AttachRoot(ProjectRoot& root)
{
    // The new environment replaces the old one as a whole, so what has to survive is copied into
    // it first. weak_from_this gives a usable pointer only once a shared_ptr owns the manager,
    // which is why this work cannot be done in the constructor.
    RecipeEnvironment env = RecipeEnvironment::FromRoot(root);
    env.freeSpace = m_env.freeSpace;
    // A logger handed in at construction (a test's recorder) wins; otherwise the root's reaches
    // the user action log.
    if (m_env.userLog) {
        env.userLog = m_env.userLog;
    }
    m_env = std::move(env);
    m_root = &root;
    root.GetPanelActions().OfferRecipeLoads(RecipeLoadOperation(weak_from_this()));
}

RecipeManager::~RecipeManager()
{
    // The root must still exist at this point. Its panel actions get an empty operation, so that
    // they no longer offer PLC loads through this manager.
    if (m_root != nullptr) {
        m_root->GetPanelActions().OfferRecipeLoads({});
    }
    // Recipes still cached (a list that outlived the screens) go with their definitions.
    m_cache.clear();
    m_definitions.clear();
}

// ---------------------------------------------------------------- definitions

bool RecipeManager::ReadDefinitions(ProjectStream& stream, const ProjectSectionHeader& header)
{
    // The header holds the section's position at offset 184 and the number of recipes at offset
    // 188. A count of 0 skips the reading and leaves the manager without definitions.
    const std::uint32_t position = header.U32(184);
    const std::uint16_t count = header.U16(188);
    std::vector<std::uint8_t> bytes;
    if (count > 0) {
        // The section's length is known only record by record: read what the file holds from
        // its position on, at most every record with the largest range count.
        const std::uint64_t size = stream.Size();
        if (position > size) {
            throw SectionFormatError(kSection, "the section at position " + std::to_string(position) +
                                                   " lies beyond the end of the file");
        }
        // One recipe can take at most 52 + 65535 * 20 = 1310752 bytes. The product is formed in 64
        // bits, because a large count would overflow 32 bits.
        const std::uint64_t most = static_cast<std::uint64_t>(count) * (RecipeDefinition::kRecordSize + 0xFFFFull * RecipeDefinition::kRangeSize);
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size - position, most)));
        if (!bytes.empty() && !stream.ReadAt(bytes.data(), static_cast<std::uint32_t>(bytes.size()), position)) {
            throw SectionFormatError(kSection, "the section cannot be read");
        }
    }
    // The buffer may be empty here. With count 0 the parser never touches it, and with a higher
    // count its first length check throws.
    ParseDefinitions(bytes.data(), bytes.size(), count);
    // Taking the selector itself as the filter lets the errors found by the check that follows
    // pass ReportError's comparison.
    m_filter = m_env.messageSelector ? m_env.messageSelector() : 0;
    return CheckReference() != 0;
}

void RecipeManager::ParseDefinitions(const std::uint8_t* bytes, std::size_t size, std::uint16_t count)
{
    m_definitions.clear();
    m_cache.clear();
    const RecipeDefinition::NameLookup names = [this](std::uint32_t id) {
        return m_env.names ? m_env.names(id) : std::string();
    };
    ConfigAbs* config = m_env.configuration ? m_env.configuration() : nullptr;
    // Records vary in length: 52 bytes, then 20 for each range the record announces. A recipe with
    // 3 ranges takes 52 + 3 * 20 = 112 bytes, so the next one starts 112 bytes further on. Each
    // piece is checked against the section's size before it is read; a wrong range count would
    // shift every record after it.
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (at + RecipeDefinition::kRecordSize > size) {
            throw SectionFormatError(kSection, "recipe " + std::to_string(i) + " of " + std::to_string(count) +
                                                   " ends early (the section ends at byte " + std::to_string(size) + ")");
        }
        auto definition = std::make_unique<RecipeDefinition>(i, bytes + at, names, config);
        at += RecipeDefinition::kRecordSize;
        for (std::uint16_t r = 0; r < definition->GetRangeCountInRecord(); ++r) {
            if (at + RecipeDefinition::kRangeSize > size) {
                throw SectionFormatError(kSection, "the entry ranges of recipe " + std::to_string(i) + " end early");
            }
            definition->AddRange(bytes + at);
            at += RecipeDefinition::kRangeSize;
        }
        m_definitions.emplace(i, std::move(definition));
    }
    // After a complete parse each index below the count has both a definition and a cache slot.
    // LoadForPlc and MakeCurrentRecipeList rely on this: they test the definition and then use the
    // acquired recipe without a null test.
    m_cache.resize(count);
}

RecipeDefinition* RecipeManager::GetDefinition(std::uint16_t index) const
{
    const auto found = m_definitions.find(index);
    return found != m_definitions.end() ? found->second.get() : nullptr;
}

RecipeDefinition* RecipeManager::FindDefinition(std::uint16_t recipeNumber) const
{
    // The number is a field of the record, while the index is the record's position in the
    // section; the two need not agree. If several recipes share a number, the first one met in the
    // walk is returned.
    for (const auto& [index, definition] : m_definitions) {
        if (definition->GetRecipeNumber() == recipeNumber) {
            return definition.get();
        }
    }
    return nullptr;
}

RecipeDefinition* RecipeManager::FindDefinitionByName(const std::string& name) const
{
    // Both sides are lowered, so letter case does not matter. CheckReference depends on this, as
    // it looks recipes up by the stem of their reference file, whose case may differ from the name
    // in the project.
    const std::string lower = LowerAscii(name);
    for (const auto& [index, definition] : m_definitions) {
        if (LowerAscii(definition->GetName()) == lower) {
            return definition.get();
        }
    }
    return nullptr;
}

std::int32_t RecipeManager::FindRecipeIndex(std::uint16_t recipeNumber) const
{
    const RecipeDefinition* definition = FindDefinition(recipeNumber);
    return definition != nullptr ? definition->GetIndex() : kNoRecipe;
}

std::uint16_t RecipeManager::GetConfirmationKeyboard(std::uint16_t index, std::uint16_t k) const
{
    const RecipeDefinition* definition = GetDefinition(index);
    // 0xFFFF stands both for an unknown recipe and for a k above 11, so a caller cannot tell the
    // two apart.
    return definition != nullptr ? definition->GetConfirmationKeyboard(k) : 0xFFFF;
}

std::int32_t RecipeManager::GetCurrentEntry(std::uint16_t index) const
{
    const RecipeDefinition* definition = GetDefinition(index);
    return definition != nullptr ? static_cast<std::int32_t>(definition->GetCurrentEntry()) : -1;
}

std::string RecipeManager::GetCurrentEntryName(std::uint16_t recipeNumber) const
{
    // The argument is the recipe number here, whereas GetCurrentEntry takes the index.
    const RecipeDefinition* definition = FindDefinition(recipeNumber);
    if (definition == nullptr) {
        return {};
    }
    const std::uint16_t index = definition->GetIndex();
    if (index < m_cache.size() && m_cache[index].recipe) {
        return m_cache[index].recipe->GetCurrentEntryName();
    }
    // When the recipe is not cached, a temporary one answers and is dropped again; it takes no
    // cache slot and counts no use. The cast is needed because a Recipe is built on a non-const
    // manager.
    Recipe recipe(const_cast<RecipeManager&>(*this), index);
    return recipe.GetCurrentEntryName();
}

// ---------------------------------------------------------------- files

std::string RecipeManager::ProjectDirectory() const
{
    return m_env.projectDirectory ? m_env.projectDirectory() : std::string();
}

std::string RecipeManager::StoragePlace(const std::string& name) const
{
    // Paths are joined by plain concatenation, so the project directory and the storage folder
    // must both end in a separator: "/p/" and "rec/" give "/p/rec/". In a simulation, and for a
    // name without a definition, the project's data folder is used whatever folder the recipe
    // names.
    const std::string project = ProjectDirectory();
    const RecipeDefinition* definition = FindDefinitionByName(name);
    if (definition == nullptr || (m_env.simulation && m_env.simulation())) {
        return project + "data/";
    }
    const std::string& folder = definition->GetStorageFolder();
    return KTN::Utility::IsAbsolutePath(folder) ? folder : project + folder;
}

std::string RecipeManager::BuildFilePath(int kind, const std::string& name) const
{
    // Kind 0 is the table, 1 the reference, 3 the new table during a conversion and 4 the change
    // marker. Kind 2, the active copy of the reference, has no case of its own and falls to the
    // default. The reference and the marker have fixed places in the project; the other three
    // follow the storage folder.
    switch (kind) {
    case 0: return StoragePlace(name) + name + ".tab";
    case 1: return ProjectDirectory() + "appl/" + name + ".ref";
    case 3: return StoragePlace(name) + name + ".sav";
    case 4: return ProjectDirectory() + "data/" + name + ".rmod";
    default: return StoragePlace(name) + name + ".act";
    }
}

void RecipeManager::TouchModificationFile(const std::string& name) const
{
    try {
        // The marker tells that the data changed at all: once it is there, writing it again at
        // every save would only cost a second flushed write and rename.
        std::error_code error;
        // With an error code passed in, exists() answers false instead of throwing when the look
        // fails, so the marker is then written anyway.
        if (std::filesystem::exists(KTN::Utility::DeviceFileLocation(ModificationFilePath(name)), error)) {
            return;
        }
        KTN::Utility::WriteDeviceFileAtomically(ModificationFilePath(name), {});
    } catch (const KTN::Utility::SystemError&) {
        // The marker only tells the engineering tool; the data itself is stored.
    }
}

bool RecipeManager::PlacesAreSafe(const RecipeDefinition& definition)
{
    const std::string& name = definition.GetName();
    // The name is put into file names by concatenation, so it has to be a single path component. A
    // separator or a colon in it would make the file land in a different place from the storage
    // folder.
    bool safe = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
    const std::string& folder = definition.GetStorageFolder();
    if (safe && !KTN::Utility::IsAbsolutePath(folder)) {
        std::size_t start = 0;
        // Splits a relative folder at either separator and refuses a part that is exactly "..":
        // "a/../b" fails at its second part, while "a..b" passes. The <= gives an empty folder, or
        // the empty rest behind a trailing separator, one harmless round before the break.
        while (safe && start <= folder.size()) {
            const std::size_t end = folder.find_first_of("/\\", start);
            const std::string part = folder.substr(start, end == std::string::npos ? std::string::npos : end - start);
            safe = part != "..";
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    // The files themselves are placed as every name from outside: no link, in any letter case,
    // leads out of the project folder (or, for a device path, the device root). The data folder
    // is the one the runtime opened for its own files, wherever a link there leads: files in it
    // are placed beneath it. A network or drive folder has no place here; writing there fails
    // with the writer's own message.
    const std::string project = ProjectDirectory();
    // These are the kinds that follow the storage folder. BuildFilePath is asked rather than the
    // folder tested by itself, so the check sees the same path that the later file calls use,
    // including the switch to the data folder in a simulation.
    for (const int kind : {0, 2, 3}) {
        if (!safe) {
            break;
        }
        const std::string path = BuildFilePath(kind, name);
        if (!project.empty() && path.compare(0, project.size(), project) == 0) {
            const std::string below = path.substr(project.size());
            // For a file in the data folder, "data/" moves from the name into the base: project
            // "/p/" and path "/p/data/Milk.tab" give 5, so "Milk.tab" is placed beneath
            // "/p/data/". For other files the value is 0 and the whole rest is placed beneath the
            // project folder.
            const std::size_t data = InDataFolder(below) ? kDataFolder.size() + 1 : 0;
            safe = KTN::Utility::PlaceOperatorFileName(project + below.substr(0, data), below.substr(data)).has_value();
        } else if (Os::ClassifyDevicePath(path) == Os::DevicePathKind::Rooted) {
            safe = KTN::Utility::PlaceOperatorFileName({}, path).has_value();
        }
    }
    if (!safe) {
        SystemMessage::PostInvalidPath(folder + name, SystemMessage::Action::None);
        return false;
    }
    // The table, its reference, side files and change marker are the runtime's own.
    for (const int kind : {0, 1, 2, 3, 4}) {
        KTN::Utility::KeepDevicePathAsRuntimeFile(BuildFilePath(kind, name));
    }
    return true;
}

// Returns 1 in every case, also when the folder cannot be read. A recipe whose preparation fails
// does not keep the remaining ones from being prepared, so ReadDefinitions reports success
// independently of the single recipes.
int RecipeManager::CheckReference()
{
    KTN::Utility::DirectoryListing listing;
    if (!listing.Read(ProjectDirectory() + "appl/", {"*.ref"}, false)) {
        return 1;
    }
    std::vector<std::string> files;
    listing.GetNames(files);
    for (const std::string& file : files) {
        const std::string name = KTN::Utility::GetFileStem(KTN::Utility::GetFileName(file));
        m_env.splash("Checking recipe " + name);
        PrepareStorage(m_filter, name);
    }
    return 1;
}

// The filter argument is not used; errors are reported through m_filter, which the caller sets
// beforehand. The order of the steps matters: the old files must have reached the storage place
// before CompareAndConvert reads the table and its active reference there.
bool RecipeManager::PrepareStorage(std::uint8_t, const std::string& name)
{
    // Each preparation stands on its own: an error left from an earlier recipe or operation
    // would fail this one and be shown again.
    ClearError();
    const RecipeDefinition* definition = FindDefinitionByName(name);
    if (definition == nullptr || !PlacesAreSafe(*definition)) {
        return false;
    }
    RemoveWriteLeftovers(name);
    if (!MoveOldDataFiles(name) || !CompareAndConvert(name)) {
        RaisePendingError();
        return false;
    }
    return true;
}

void RecipeManager::RemoveWriteLeftovers(const std::string& name) const
{
    // The temporaries of the table, its side files and change marker that a kill left behind.
    for (const int kind : {0, 2, 3, 4}) {
        // The try stands inside the loop so that one place that cannot be used does not keep the
        // other kinds from being cleared.
        try {
            KTN::Utility::RemoveAtomicWriteLeftovers(KTN::Utility::DeviceFileLocation(BuildFilePath(kind, name)));
        } catch (const KTN::Utility::SystemError&) {
            // A place the file calls cannot place holds none of our temporaries.
        }
    }
}

bool RecipeManager::MoveOldDataFiles(const std::string& name)
{
    // a and b are the table and the active reference in the project's data folder, c and d the
    // same files at the storage place. Where the storage place is the data folder the paths are
    // equal, and the move counts as done without touching anything.
    const std::string project = ProjectDirectory();
    const std::string a = project + "data/" + name + ".tab";
    const std::string b = project + "data/" + name + ".act";
    const std::string c = BuildFilePath(0, name);
    const std::string d = BuildFilePath(2, name);
    using KTN::Utility::FileExists;
    // Both files are looked for before the first one is moved, so a missing active reference
    // leaves the table where it was. One copy in either place is enough.
    if (!FileExists(a) && !FileExists(c)) {
        SetError(16, a, false);
        return false;
    }
    if (!FileExists(b) && !FileExists(d)) {
        SetError(16, b, false);
        return false;
    }
    const bool simulation = m_env.simulation && m_env.simulation();
    const auto move = [simulation](const std::string& from, const std::string& to) {
        if (from == to) {
            return true;
        }
        return simulation ? KTN::Utility::CopyFileToPath(from, to) : KTN::Utility::MoveFileByCopy(from, to);
    };
    // A file in the data folder is moved even if the storage place has one already, so the data
    // folder's file takes precedence.
    if (FileExists(a) && !move(a, c)) {
        SetError(11, a, true, c);
        return false;
    }
    if (FileExists(b) && !move(b, d)) {
        SetError(11, b, true, d);
        return false;
    }
    return true;
}

bool RecipeManager::NamesMatch(const std::string& a, const std::string& b)
{
    return LowerAscii(a) == LowerAscii(b);
}

bool RecipeManager::LegacyNameMatches(const std::string& newName, const std::string& oldName)
{
    if (newName.size() < 2) {
        return false;
    }
    // The first two characters of the new name are skipped and the rest must end the old name,
    // ignoring ASCII letter case. What stands before it in the old name may only be a prefix up to
    // its first dot. For the rest "Speed", the old names "speed" and "Line.Speed" match;
    // "A.Line.Speed" does not, because its first dot is at 1 and not at 6, and neither does
    // "MaxSpeed".
    const std::string tail = newName.substr(2);
    if (tail.size() > oldName.size()) {
        return false;
    }
    const auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; };
    const std::size_t start = oldName.size() - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (upper(tail[i]) != upper(oldName[start + i])) {
            return false;
        }
    }
    if (start == 0) {
        return true;
    }
    return oldName[start - 1] == '.' && oldName.find('.') == start - 1;
}

bool RecipeManager::CompareAndConvert(const std::string& name)
{
    // The new table is described by the project's reference (.ref), the old one by the active copy
    // (.act), which tells the layout the stored table was written in. The comparison gives each
    // old element the tag of its new counterpart, or -1 if it has none, and finds out whether the
    // table must be rewritten.
    RecipeTable newTable;
    RecipeTable oldTable;
    if (!newTable.ReadReference(BuildFilePath(1, name), 2)) {
        SetError(10, BuildFilePath(1, name), false);
        return false;
    }
    if (!oldTable.ReadReference(BuildFilePath(2, name), 3)) {
        SetError(10, BuildFilePath(2, name), false);
        return false;
    }
    bool changed = false;
    std::vector<RecipeElementInfo>& n = newTable.GetElements();
    std::vector<RecipeElementInfo>& o = oldTable.GetElements();
    // Finds the counterpart by key at whatever position it has now. Without one the old element
    // gets tag -1.
    const auto byKey = [&n](RecipeElementInfo& old) {
        for (const RecipeElementInfo& candidate : n) {
            if (candidate.key == old.key) {
                old.tagId = candidate.tagId;
                return true;
            }
        }
        old.tagId = -1;
        return false;
    };
    if (newTable.GetVersion() == oldTable.GetVersion()) {
        // With equal versions the keys identify the elements. Old keys 1, 2, 3 against new keys 1,
        // 3: the first agrees in place, key 2 is not found and gets -1, key 3 takes the tag of the
        // second new element. The last two set `changed`, since a moved or dropped column alters
        // the rows. An element that kept its key but changed its name or to an incompatible type
        // does so too.
        for (std::size_t j = 0; j < o.size(); ++j) {
            if (j < n.size() && n[j].key == o[j].key) {
                o[j].tagId = n[j].tagId;
                changed = changed || !TypesCompatible(n[j], o[j]) || !NamesMatch(n[j].name, o[j].name);
            } else {
                byKey(o[j]);
                changed = true;
            }
        }
    } else {
        // Between different versions the keys are not compared; names and positions decide. If all
        // elements agree in the legacy form of their names and in type, the old ones take over
        // tag, key and name and the rows can stay as they are.
        bool same = o.size() == n.size();
        for (std::size_t i = 0; same && i < o.size(); ++i) {
            same = LegacyNameMatches(n[i].name, o[i].name) && TypesCompatible(n[i], o[i]);
        }
        if (same) {
            for (std::size_t i = 0; i < o.size(); ++i) {
                o[i].tagId = n[i].tagId;
                o[i].key = n[i].key;
                o[i].name = n[i].name;
            }
        } else {
            for (std::size_t j = 0; j < o.size(); ++j) {
                if (j >= n.size() || !NamesMatch(n[j].name, o[j].name)) {
                    // The name at this position differs or the position no longer exists, so the
                    // element is searched for by name in the whole new table.
                    newTable.MatchElementByName(o[j], oldTable);
                    changed = true;
                } else if (TypesCompatible(n[j], o[j])) {
                    o[j].tagId = n[j].tagId;
                    o[j].key = n[j].key;
                } else {
                    // An equal name with an incompatible type counts as no counterpart, so the old
                    // column is not tied to the new tag.
                    o[j].tagId = -1;
                    changed = true;
                }
            }
        }
    }
    // The loops above walk the old elements only. A column appended at the end, say 4 new against
    // 3 equal old ones, shows up only in the comparison of the sizes here.
    changed = changed || newTable.GetEntryCount() != oldTable.GetEntryCount() || n.size() != o.size() ||
              newTable.GetNameListEnd() != oldTable.GetNameListEnd();
    oldTable.BuildColumns(false);
    newTable.BuildColumns(true);
    std::vector<int> statuses;
    bool convert = changed;
    if (!changed) {
        // CheckTableLines answers false both when nothing needs converting and when it failed;
        // only m_error tells the two apart. An error left from before would be taken for a
        // failure, so it is cleared first.
        ClearError();
        convert = CheckTableLines(BuildFilePath(0, name), newTable, statuses);
        if (m_error.code != 0) {
            return false;
        }
    }
    if (convert) {
        // If the layout changed, `statuses` is still empty, and the conversion then rebuilds every
        // line from its parsed values. Otherwise the statuses let it keep the lines that fit
        // already.
        return ConvertRecipes(name, newTable, oldTable, statuses);
    }
    // No line had to change, but a new version still has to reach the active reference, or the
    // next start would go through the cross-version comparison again.
    return newTable.GetVersion() == oldTable.GetVersion() || CopyReferenceToActive(name);
}

bool RecipeManager::CheckTableLines(const std::string& path, RecipeTable& table, std::vector<int>& statuses)
{
    // One status is stored for each line, the header first. 1 means the line fits as it is, 2 that
    // it has the right number of tabs but other field widths, 3 the same with the last tab
    // missing, and 0 that it has to be built anew.
    statuses.clear();
    // A missing table is created in the new layout and needs no conversion, hence false. A failed
    // creation also gives false and is recognised by error 8.
    if (!KTN::Utility::FileExists(path)) {
        if (!table.CreateFile(path)) {
            SetError(8, path, true);
        }
        return false;
    }
    std::u16string text;
    if (!RecipeTable::LoadFile(path, text)) {
        SetError(8, path, true);
        return false;
    }
    const std::vector<std::u16string> lines = RecipeTable::SplitLines(text);
    const std::size_t columns = table.GetColumnCount();
    for (std::size_t i = 0; i <= table.GetEntryCount(); ++i) {
        if (i >= lines.size()) {
            return true;
        }
        const std::u16string& line = lines[i];
        const std::size_t expected = i == 0 ? table.HeaderLength() : table.GetRowLength();
        int status = 0;
        // The expected lengths include the line end, which the split lines no longer carry, hence
        // the 2. A line of the right length that does not match the layout stays at 0, whatever
        // its number of tabs.
        if (line.size() + 2 == expected) {
            status = table.LineMatchesLayout(i != 0, line) ? 1 : 0;
        } else {
            // With 3 columns, "a\tb\tc\t" has 3 tabs and gets 2, while "a\tb\tc" has 2 tabs and
            // text at the end and gets 3. Any other number of tabs leaves 0.
            const auto tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), u'\t'));
            if (tabs == columns) {
                status = 2;
            } else if (tabs + 1 == columns && !line.empty() && line.back() != u'\t') {
                status = 3;
            }
        }
        statuses.push_back(status);
    }
    return std::any_of(statuses.begin(), statuses.end(), [](int s) { return s != 1; });
}

std::u16string RecipeManager::RepadLine(RecipeTable& table, const std::u16string& line, bool lastWithoutTab)
{
    // Brings each field to its column's width, with spaces added or the surplus cut off, and ends
    // it with a tab. For widths 5 and 3, "ab\txyzw\t" becomes "ab", three spaces, a tab, "xyz" and
    // a tab. The caller adds the line end.
    std::u16string out;
    std::size_t column = 0;
    std::size_t fieldLength = 0;
    // Without a last tab the loop runs one step past the end of the line, and that step acts as
    // the missing tab. Otherwise the last field would never be padded and closed.
    const std::size_t end = lastWithoutTab ? line.size() + 1 : (line.empty() ? 0 : line.size());
    for (std::size_t i = 0; i < end && column < table.GetColumnCount(); ++i) {
        const bool tab = i >= line.size() || line[i] == u'\t' || (!lastWithoutTab && i + 1 == line.size());
        const std::size_t width = table.GetColumn(column).GetFieldWidth();
        if (!tab) {
            if (fieldLength < width) {
                out += line[i];
                ++fieldLength;
            }
            continue;
        }
        // fieldLength grows only while it is below the width and starts at 0 for each column, so
        // this difference cannot go below zero.
        out.append(width - fieldLength, u' ');
        out += u'\t';
        fieldLength = 0;
        ++column;
    }
    return out;
}

bool RecipeManager::ConvertRecipes(const std::string& name, RecipeTable& newTable, RecipeTable& oldTable,
                                   const std::vector<int>& statuses)
{
    // The whole new table is built in memory, written to the .sav file and put in the table's
    // place only at the end, so a failure before the rename leaves the old table as it was.
    const std::string tab = BuildFilePath(0, name);
    const std::string sav = BuildFilePath(3, name);
    std::u16string oldText;
    if (!RecipeTable::LoadFile(tab, oldText)) {
        SetError(14, tab, true);
        return false;
    }
    const std::uint64_t expected = newTable.ExpectedFileSize();
    const std::uint64_t free = m_env.freeSpace(KTN::Utility::GetParentFolder(sav));
    // The free space is tested before any line is built. The error text carries it in KB, so
    // 5242880 free bytes become "5120", and ReportError turns the text back into a number.
    if (free < expected) {
        SetError(15, std::to_string(free / 1024), true);
        return false;
    }
    const std::vector<std::u16string> lines = RecipeTable::SplitLines(oldText);
    if (lines.empty()) {
        SetError(14, tab, true);
        return false;
    }
    std::u16string out;
    // The old header is kept only if it was checked and fits. Split lines have lost their line end
    // and get it back here; the built header and rows are appended as they come.
    if (!statuses.empty() && statuses[0] == 1) {
        out += lines[0] + u"\r\n";
    } else {
        out += newTable.BuildHeaderLine();
    }
    const std::uint16_t count = newTable.GetEntryCount();
    unsigned shown = 0;
    bool first = true;
    for (std::uint16_t i = 0; i < count; ++i) {
        // The new table's one working row is used for every entry. Clearing it first keeps the
        // previous entry's name, protection and values out of entries the old table does not have.
        newTable.SetEntryName({});
        newTable.SetProtected(false);
        newTable.ResetValues();
        const std::size_t lineIndex = static_cast<std::size_t>(i) + 1;
        // A line with status 1 is copied and one with 2 or 3 is only padded anew, without parsing
        // its values. Status 0, or no status at all, leads to the branch below, where the old line
        // is parsed and its values are carried over by key.
        if (i < oldTable.GetEntryCount() && lineIndex < statuses.size() && statuses[lineIndex] != 0) {
            if (lineIndex >= lines.size()) {
                SetError(14, tab, true);
                return false;
            }
            const int status = statuses[lineIndex];
            out += (status == 1 ? lines[lineIndex] : RepadLine(newTable, lines[lineIndex], status == 3)) + u"\r\n";
        } else {
            // Entries beyond the old table's count skip the copying and are written from the
            // cleared working row. A line that is missing or cannot be parsed for an entry the old
            // table should have ends the conversion.
            if (i < oldTable.GetEntryCount()) {
                if (lineIndex >= lines.size() || !oldTable.ParseLine(lines[lineIndex], RecipeTable::kAllColumns)) {
                    SetError(14, tab, true);
                    return false;
                }
                if (!newTable.CopyValuesByKey(oldTable, first)) {
                    SetError(12, name, true);
                    return false;
                }
                first = false;
            }
            std::u16string row;
            if (!newTable.BuildRowLine(row)) {
                SetError(13, sav, true);
                return false;
            }
            out += row;
        }
        // The splash changes only when the whole percentage does, at most 100 times however many
        // entries there are. With 250 entries the first gives 100 / 250 = 0 and shows nothing; the
        // third gives 300 / 250 = 1 and does.
        const unsigned percent = (static_cast<unsigned>(i) + 1u) * 100u / count;
        if (percent != shown) {
            shown = percent;
            m_env.splash("Converting Recipes ( " + std::to_string(percent) + "% )");
        }
    }
    m_env.splash("Converting Recipes finalizing");
    if (!RecipeTable::SaveFile(sav, out)) {
        SetError(8, sav, true);
        return false;
    }
    // A UTF-16 unit takes 2 bytes, so an expected size of 2000 needs exactly 1000 units. A
    // difference means that some line has not got the new layout's length; the .sav file is then
    // deleted and the old table stays.
    if (out.size() * 2 != expected) {
        KTN::Utility::DeleteFilePath(sav);
        SetError(12, name, true);
        return false;
    }
    // The finished file takes the table's place in one rename: never a half-copied table.
    try {
        std::filesystem::rename(KTN::Utility::DeviceFileLocation(sav), KTN::Utility::DeviceFileLocation(tab));
        // The directory is synced so that the rename itself reaches the medium, not just the
        // file's content.
        KTN::Utility::SyncDirectory(KTN::Utility::DeviceFileLocation(tab).parent_path());
    } catch (const std::exception&) {
        SetError(11, sav, true, tab);
        return false;
    }
    TouchModificationFile(name);
    // The active reference follows last because it describes the layout the table is in. Replaced
    // any earlier, it would describe a table that is not there yet if the conversion failed.
    const bool copied = CopyReferenceToActive(name);
    m_env.splash("Converting Recipes done");
    return copied;
}

bool RecipeManager::CopyReferenceToActive(const std::string& name)
{
    if (!KTN::Utility::CopyFileToPath(BuildFilePath(1, name), BuildFilePath(2, name))) {
        SetError(11, BuildFilePath(1, name), true, BuildFilePath(2, name));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- cache

Recipe* RecipeManager::AcquireRecipe(std::uint16_t index)
{
    if (index >= m_cache.size()) {
        return nullptr;
    }
    // All users of a recipe share one object. The pointer is good until the matching
    // ReleaseRecipe, so each acquire needs exactly one release.
    Slot& slot = m_cache[index];
    if (slot.recipe) {
        ++slot.uses;
        return slot.recipe.get();
    }
    slot.recipe = std::make_unique<Recipe>(*this, index);
    slot.uses = 1;
    return slot.recipe.get();
}

void RecipeManager::ReleaseRecipe(std::uint16_t index)
{
    if (index >= m_cache.size() || !m_cache[index].recipe) {
        return;
    }
    Slot& slot = m_cache[index];
    // The last release destroys the recipe at once, and pointers to it must not be used
    // afterwards. The next acquire builds a new one.
    if (--slot.uses == 0) {
        slot.recipe.reset();
    }
}

template <class Work>
bool RecipeManager::WithRecipe(std::uint16_t index, bool none, Work work)
{
    // `none` is the answer for an index without a cache slot; callers choose it so that it means
    // "not done" or "refused". Calls for the same index may be nested, since the inner one only
    // raises the use count.
    Recipe* recipe = AcquireRecipe(index);
    if (recipe == nullptr) {
        return none;
    }
    // The destructor gives the recipe back on every way out, also when the work throws. Without it
    // the use count would stay up and the recipe would remain cached.
    struct Release {
        RecipeManager& manager;
        std::uint16_t index;
        ~Release() { manager.ReleaseRecipe(index); }
    } release{*this, index};
    return work(*recipe);
}

RecipeListAbs* RecipeManager::FindList(std::uint16_t index) const
{
    return m_env.findList ? m_env.findList(index) : nullptr;
}

// ---------------------------------------------------------------- entry operations
// An operation that got no recipe answers false: nothing was done.

// A plain save writes no user-log event: only the named saves have one.
bool RecipeManager::SaveEntry(std::uint16_t index, std::uint16_t entry)
{
    return WithRecipe(index, false, [&](Recipe& r) { return r.SaveRecipeData(entry, Recipe::kPlcValues); });
}

bool RecipeManager::SaveCurrentEntry(std::uint16_t index)
{
    return WithRecipe(index, false, [&](Recipe& r) {
        const std::int32_t entry = r.GetDefinition() != nullptr ? static_cast<std::int32_t>(r.GetDefinition()->GetCurrentEntry()) : -1;
        // The name is remembered before the save; both steps use the current entry as read once
        // above.
        r.RememberEntryName(entry);
        return r.SaveRecipeData(entry, Recipe::kPlcValues);
    });
}

bool RecipeManager::LoadEntry(std::uint16_t index, std::uint16_t entry)
{
    bool done = false;
    if (RecipeListAbs* list = FindList(index)) {
        done = list->LoadEntry(entry, true);
    } else {
        done = WithRecipe(index, false, [&](Recipe& r) { return r.ReadRecipeData(entry, true); });
    }
    if (!done) {
        SystemMessage::PostError("'Load' recipe function failed", SystemMessage::Action::None);
    }
    return done;
}

bool RecipeManager::LoadSelectedEntry(std::uint16_t index)
{
    RecipeListAbs* list = FindList(index);
    // Only a shown list knows a selection. Without one, entry 0 is loaded.
    const bool done = list != nullptr ? list->LoadEntry(list->GetSelectedEntry(), true)
                                      : WithRecipe(index, false, [](Recipe& r) { return r.ReadRecipeData(0, true); });
    if (!done) {
        SystemMessage::PostError("'Load' recipe function failed", SystemMessage::Action::None);
    }
    return done;
}

bool RecipeManager::RenameEntry(std::uint16_t index, std::uint16_t entry, const std::string& name)
{
    RecipeListAbs* list = FindList(index);
    const bool done = list != nullptr ? list->RenameEntry(entry, name)
                                      : WithRecipe(index, false, [&](Recipe& r) { return r.RenameEntry(entry, name); });
    if (!done) {
        SystemMessage::PostError("'Change Entry Name' recipe function failed", SystemMessage::Action::None);
    }
    return done;
}

bool RecipeManager::SaveAsEntry(std::uint16_t index, std::uint16_t entry, const std::string& name)
{
    if (RecipeListAbs* list = FindList(index)) {
        return list->SaveEntryAsNamed(entry, name);
    }
    return WithRecipe(index, false, [&](Recipe& r) { return r.SaveEntryNamed(1, entry, name); });
}

bool RecipeManager::SaveAsNextEntry(std::uint16_t index, std::uint16_t entry, const std::string& name)
{
    // A refused save leaves the selection where it was.
    if (RecipeListAbs* list = FindList(index)) {
        return list->SaveEntryAs(name, entry);
    }
    return WithRecipe(index, false, [&](Recipe& r) { return r.SaveEntryNamed(10, entry, name); });
}

bool RecipeManager::SaveAsNewEntry(std::uint16_t index, std::uint16_t entry, const std::string& name)
{
    // A shown list gives the new entry the default values; without one it takes the PLC's
    // values. A refused save leaves the selection where it was.
    if (RecipeListAbs* list = FindList(index)) {
        return list->SaveEntryAsMode2(entry, name);
    }
    return WithRecipe(index, false, [&](Recipe& r) { return r.SaveEntryNamed(9, entry, name); });
}

bool RecipeManager::SaveAsAndLoad(std::uint16_t index, std::uint16_t entry, const std::string& name)
{
    if (RecipeListAbs* list = FindList(index)) {
        // The list route ends here only if both the save and the list's load succeed. Otherwise
        // the steps below save and load through the recipe alone, and their result decides about
        // the message.
        const bool saved = WithRecipe(index, false, [&](Recipe& r) { return r.SaveEntryNamed(6, entry, name); });
        if (saved && list->LoadEntry(entry, false)) {
            return true;
        }
    }
    const bool done = WithRecipe(index, false, [&](Recipe& r) {
        return r.SaveEntryNamed(6, entry, name) && r.ReadRecipeData(entry, true);
    });
    if (!done) {
        SystemMessage::PostError("'Save As Load Recipe' recipe function failed", SystemMessage::Action::None);
    }
    return done;
}

std::string RecipeManager::ReadEntryNameTag(std::uint16_t index)
{
    const RecipeDefinition* definition = GetDefinition(index);
    TagValue* tag = definition != nullptr ? definition->GetEntryNameTag() : nullptr;
    if (tag == nullptr) {
        return {};
    }
    // The tag is read first and its text taken afterwards, so the name reflects this read and not
    // an earlier one.
    CommunicationDirectory::Instance().ReadTagSync(tag);
    return tag->ToString();
}

bool RecipeManager::HasEntryNameTag(std::uint16_t index) const
{
    const RecipeDefinition* definition = GetDefinition(index);
    return definition != nullptr && definition->GetEntryNameTag() != nullptr;
}

namespace {

std::string ReadTagText(std::uint32_t tagId)
{
    TagValue* tag = TagRegistry::Instance().Find(tagId);
    if (tag == nullptr) {
        return {};
    }
    CommunicationDirectory::Instance().ReadTagSync(tag);
    return tag->ToString();
}

} // namespace

bool RecipeManager::SaveAsEntryNamedByTagAt(std::uint16_t index, std::uint16_t entry, std::uint16_t functionId,
                                            std::uint32_t tagId)
{
    RecipeListAbs* list = FindList(index);
    if (list == nullptr) {
        return false;
    }
    // CheckEntryOperation answers true when the operation must not go on. A recipe that cannot be
    // acquired therefore has to give true as well, and the name tag is read only after this check.
    if (WithRecipe(index, true, [&](Recipe& r) { return r.CheckEntryOperation(entry, functionId); })) {
        return false;
    }
    return list->SaveEntryAsNamed(entry, ReadTagText(tagId));
}

bool RecipeManager::SaveAsEntryNamedByTag(std::uint16_t index, std::uint16_t functionId, std::uint32_t tagId)
{
    RecipeListAbs* list = FindList(index);
    if (list == nullptr) {
        return false;
    }
    return SaveAsEntryNamedByTagAt(index, static_cast<std::uint16_t>(list->GetSelectedEntry()), functionId, tagId);
}

bool RecipeManager::SaveAsNextEntryNamedByTag(std::uint16_t index, std::uint16_t functionId, std::uint32_t tagId)
{
    return WithRecipe(index, false, [&](Recipe& r) {
        // A negative target means that no free entry was found. Target and permission are settled
        // before the tag is read, so a refused save causes no tag read.
        const std::int32_t target = r.FindFreeEntry(10);
        if (target < 0 || r.CheckEntryOperation(target, functionId)) {
            return false;
        }
        const std::string name = ReadTagText(tagId);
        if (RecipeListAbs* list = FindList(index)) {
            return list->SaveEntryAs(name, target);
        }
        if (!r.SaveEntryNamed(10, target, name)) {
            return false;
        }
        // Lists of the recipe on screens not shown read the entry again when they come back.
        if (m_env.markViews) {
            m_env.markViews(index);
        }
        return true;
    });
}

std::int32_t RecipeManager::NewNextEntry(RecipeListAbs* list, std::uint16_t index, int operation)
{
    // A shown list picks the entry by its own rule and the operation number plays no part; without
    // a list the recipe searches with it. -1 means there is none.
    if (list != nullptr) {
        return list->FindFreeEntry();
    }
    std::int32_t free = -1;
    WithRecipe(index, false, [&](Recipe& r) {
        free = r.FindFreeEntry(operation);
        return true;
    });
    return free;
}

bool RecipeManager::CopyEntryTo(std::uint16_t index, std::uint16_t source, std::uint16_t target, std::string& name)
{
    if (RecipeListAbs* list = FindList(index)) {
        const bool done = list->CopyEntryTo(source, target, name);
        // The list moves to the target even if the copy failed, while its result is still passed
        // on.
        list->SelectIndex(target);
        return done;
    }
    return WithRecipe(index, false, [&](Recipe& r) {
        if (!r.CopyEntry(source, target)) {
            return false;
        }
        // The name is read back from the target after the copy, so the caller and the log get what
        // the entry really holds.
        name = r.GetEntryName(target);
        Log(RecipeLogEvent::CopyToNext, name);
        return true;
    });
}

bool RecipeManager::CopyNextEntry(std::uint16_t index, std::uint16_t source)
{
    const std::int32_t target = NewNextEntry(FindList(index), index, 253);
    std::string name;
    return CopyEntryTo(index, source, static_cast<std::uint16_t>(target), name);
}

bool RecipeManager::ToggleProtection(std::uint16_t index, std::uint16_t entry)
{
    // A list that answers false does not end the call: the recipe is then tried directly. The two
    // search functions below work the same way.
    if (RecipeListAbs* list = FindList(index); list != nullptr && list->ToggleProtection(entry)) {
        return true;
    }
    return WithRecipe(index, false, [&](Recipe& r) { return r.ToggleEntryProtection(entry); });
}

bool RecipeManager::SearchNext(std::uint16_t index, bool prefix)
{
    if (RecipeListAbs* list = FindList(index); list != nullptr && list->SearchNext(prefix)) {
        return true;
    }
    return WithRecipe(index, false, [&](Recipe& r) {
        if (!r.SearchNextMatch(prefix)) {
            return false;
        }
        // Without a list the hit becomes the recipe's current entry. If nothing is found, the
        // current entry stays.
        r.SetCurrentEntry(r.GetSearchPosition());
        return true;
    });
}

bool RecipeManager::Search(std::uint16_t index, const std::string& text, bool prefix)
{
    if (RecipeListAbs* list = FindList(index); list != nullptr && list->Search(text, prefix)) {
        return true;
    }
    return WithRecipe(index, false, [&](Recipe& r) {
        if (!r.SearchFirstMatch(text, prefix)) {
            return false;
        }
        r.SetCurrentEntry(r.GetSearchPosition());
        return true;
    });
}

bool RecipeManager::ClearOrDefault(std::uint16_t index, std::uint16_t entry, int mode)
{
    return WithRecipe(index, false, [&](Recipe& r) {
        if (!r.SaveRecipeData(entry, mode)) {
            return false;
        }
        const std::int32_t current = r.GetDefinition() != nullptr ? static_cast<std::int32_t>(r.GetDefinition()->GetCurrentEntry()) : -1;
        // If the changed entry is the current one, it is read again so that the loaded values
        // follow the stored ones. The result of that load is not passed on, since the save has
        // already succeeded.
        if (entry == current) {
            r.ReadRecipeData(entry, true);
        }
        // Drops the copy mark, which PasteEntry takes as its source; an entry marked before the
        // change is thus no longer pasted.
        r.SetCopySource(-1);
        return true;
    });
}

bool RecipeManager::ClearEntry(std::uint16_t index, std::uint16_t entry)
{
    if (RecipeListAbs* list = FindList(index)) {
        return list->ClearEntry(entry);
    }
    return ClearOrDefault(index, entry, Recipe::kClear);
}

bool RecipeManager::DefaultEntry(std::uint16_t index, std::uint16_t entry)
{
    if (RecipeListAbs* list = FindList(index)) {
        return list->DefaultEntry(entry);
    }
    return ClearOrDefault(index, entry, Recipe::kDefaults);
}

bool RecipeManager::PasteEntry(std::uint16_t index, std::uint16_t target)
{
    if (RecipeListAbs* list = FindList(index)) {
        return list->PasteEntry(target);
    }
    return WithRecipe(index, false, [&](Recipe& r) { return r.CopyEntry(r.GetCopySource(), target); });
}

bool RecipeManager::CopyEntry(std::uint16_t index, std::uint16_t entry)
{
    if (RecipeListAbs* list = FindList(index)) {
        list->MarkEntryCopied(entry, true);
        return true;
    }
    return WithRecipe(index, false, [&](Recipe& r) {
        r.MarkEntryCopied(entry, true);
        return true;
    });
}

bool RecipeManager::ReloadRecipe(std::uint8_t filter, std::uint16_t index)
{
    // The filter stays set after the call and also decides about later errors. With 255 they are
    // shown whatever the selector is.
    m_filter = filter;
    if (RecipeListAbs* list = FindList(index)) {
        const RecipeDefinition* definition = GetDefinition(index);
        // For a shown recipe the files are prepared first, then the cached recipe is reloaded from
        // them, and only then is the list told to refresh; in another order it could show the old
        // data. Without a list, only the recipe is reloaded.
        if (definition == nullptr || !PrepareStorage(filter, definition->GetName())) {
            return false;
        }
        if (!WithRecipe(index, false, [index](Recipe& r) { return r.Reload(index); })) {
            return false;
        }
        list->MarkNeedsRefresh();
        return true;
    }
    return WithRecipe(index, false, [index](Recipe& r) { return r.Reload(index); });
}

bool RecipeManager::CheckEntryOperation(std::uint16_t index, std::uint16_t entry, std::uint16_t functionId)
{
    return WithRecipe(index, true, [&](Recipe& r) { return r.CheckEntryOperation(entry, functionId); });
}

std::int32_t RecipeManager::FindFreeEntryFrom(std::uint16_t index, std::int32_t from, int operation)
{
    std::int32_t free = -1;
    WithRecipe(index, false, [&](Recipe& r) {
        free = r.FindFreeEntry(operation, from);
        return true;
    });
    return free;
}

void RecipeManager::WriteCurrentNameToTag(std::uint16_t index)
{
    WithRecipe(index, false, [](Recipe& r) {
        r.WriteCurrentNameToTag();
        return true;
    });
}

void RecipeManager::SetEntryName(std::uint16_t index, std::uint16_t entry, const std::string& name, bool unchecked)
{
    // `unchecked` picks the setter without the name check. The outcome is not passed on, and a
    // shown list is refreshed in either case.
    WithRecipe(index, false, [&](Recipe& r) { return unchecked ? r.SetEntryName(entry, name) : r.SetEntryNameChecked(entry, name); });
    if (RecipeListAbs* list = FindList(index)) {
        list->RefreshAll();
    }
}

void RecipeManager::SetEntryNameAndProtection(std::uint16_t index, std::uint16_t a, std::uint16_t b,
                                              const std::string& name)
{
    WithRecipe(index, false, [&](Recipe& r) {
        // Entry b gets the given name and the protection state of entry a, as 2 for protected and
        // 1 for not. The state is read before anything is written, so the result also holds when a
        // and b are the same entry.
        const bool isProtected = r.IsEntryProtected(a);
        r.SetEntryName(b, name);
        return r.SetEntryProtection(b, isProtected ? 2 : 1);
    });
    if (RecipeListAbs* list = FindList(index)) {
        list->SelectIndex(b);
        list->RefreshAfterPlc();
    }
}

void RecipeManager::SetCurrentEntryIndex(std::uint16_t index, std::uint16_t entry)
{
    if (RecipeDefinition* definition = GetDefinition(index)) {
        definition->SetCurrentEntryOnly(entry);
    }
}

void RecipeManager::RememberEntryName(std::uint16_t index, std::uint16_t entry)
{
    WithRecipe(index, false, [entry](Recipe& r) {
        r.RememberEntryName(entry);
        return true;
    });
}

bool RecipeManager::TakeLoadedFlag(std::uint16_t index)
{
    RecipeDefinition* definition = GetDefinition(index);
    if (definition == nullptr || !definition->IsLoaded()) {
        return false;
    }
    // Asking clears the flag: the first caller after a load gets true, the next one false until
    // the flag is set again.
    definition->SetLoaded(false);
    return true;
}

bool RecipeManager::LoadForPlc(std::uint16_t index, std::uint16_t entry, std::function<void()> done)
{
    // False means only that the index is unknown, and `done` is not called then. A load that fails
    // still returns true, because its end has been reported through `done`.
    if (GetDefinition(index) == nullptr) {
        return false;
    }
    // Errors of a load the PLC asked for are always shown.
    const std::uint8_t filter = m_filter;
    // ReportError lets 255 pass for every selector. The former filter is put back at the end, so
    // this setting covers just this load.
    m_filter = 255;
    Recipe* recipe = AcquireRecipe(index);
    // The recipe gets a copy of the callback, so that the original can still be called below if
    // the load fails.
    recipe->SetCompletion(done);
    const bool loaded = recipe->ReadRecipeData(entry, true);
    if (!loaded) {
        // A failed load still ends the PLC's handshake.
        recipe->SetCompletion({});
        SystemMessage::PostError("'Load' recipe function failed", SystemMessage::Action::None);
        if (m_env.loadStatus) {
            m_env.loadStatus(false);
        }
        if (done) {
            done();
        }
    }
    ReleaseRecipe(index);
    m_filter = filter;
    return true;
}

namespace {

// The recipe list whose keyboard is open, as the keyboards read it: over the cached recipe, held
// while the keyboard is open.
class CachedRecipeList final : public CurrentRecipeListAbs {
public:
    // The index must have a definition, because the recipe is used below without a null test;
    // MakeCurrentRecipeList sees to that. The manager must outlive this object, whose destructor
    // gives the recipe back.
    CachedRecipeList(RecipeManager& manager, std::uint16_t index, std::function<std::int32_t()> selected)
        : m_manager(manager), m_index(index), m_selected(std::move(selected)), m_recipe(manager.AcquireRecipe(index))
    {
    }
    ~CachedRecipeList() override { m_manager.ReleaseRecipe(m_index); }
    std::int32_t GetEntryIndex() const override { return m_selected ? m_selected() : 0; }
    std::int32_t GetIndexOperand() const override { return 0; }
    std::string GetEntryName(std::int32_t index) const override { return m_recipe->GetEntryName(index); }
    std::string GetCurrentEntryName() const override { return m_recipe->GetCurrentEntryName(); }
    // The selection is asked for anew at each call, so the text follows it while the keyboard is
    // open.
    std::string GetCurrentValueText() const override { return m_recipe->GetEntryName(GetEntryIndex()); }

private:
    RecipeManager& m_manager;
    std::uint16_t m_index;
    std::function<std::int32_t()> m_selected;
    Recipe* m_recipe;
};

} // namespace

std::unique_ptr<CurrentRecipeListAbs> RecipeManager::MakeCurrentRecipeList(std::uint16_t index,
                                                                           std::function<std::int32_t()> selected)
{
    if (GetDefinition(index) == nullptr) {
        return nullptr;
    }
    return std::make_unique<CachedRecipeList>(*this, index, std::move(selected));
}

std::unique_ptr<RecipeAccessAbs> RecipeManager::AcquireRecipeAccess(std::uint16_t index)
{
    return RecipeAccess::Acquire(*this, index);
}

// ---------------------------------------------------------------- errors

void RecipeManager::SetError(std::int32_t code, const std::string& text1, bool fatal, const std::string& text2)
{
    // Only records the error, replacing the one before; RaisePendingError shows it. It stays
    // recorded after that until it is cleared or replaced.
    m_error = RecipeError{code, 0, 0, text1, text2, fatal};
}

void RecipeManager::RaisePendingError()
{
    ReportError(m_filter, m_error);
}

void RecipeManager::RaiseError(std::int32_t code, const std::string& text1, const std::string& text2)
{
    // Both RaiseError forms mark the error as not fatal, so their messages never carry the
    // shut-down action.
    m_error = RecipeError{code, 0, 0, text1, text2, false};
    RaisePendingError();
}

void RecipeManager::RaiseError(std::int32_t code, std::int32_t value1, const std::string& text1)
{
    m_error = RecipeError{code, value1, 0, text1, {}, false};
    RaisePendingError();
}

int RecipeManager::ReportError(std::uint8_t filter, const RecipeError& e)
{
    const std::uint8_t selector = m_env.messageSelector ? m_env.messageSelector() : 0;
    // With selector 0, filter 0 and filter 255 show the message and filter 3 drops it without a
    // trace. The result is 1 either way, so it does not tell whether anything was shown.
    if (filter != 255 && filter != selector) {
        return 1;
    }
    using SystemMessage::Action;
    // Fatal errors with codes 8 to 14 concern a single recipe's files and are only shown. A fatal
    // error outside that range, such as 15 for too little disk space, asks for a shut-down.
    const Action action = e.fatal && (e.code < 8 || e.code > 14) ? Action::ShutDown : Action::None;
    switch (e.code) {
    case 1: SystemMessage::PostFileNotWritable(e.text1, action); break;
    case 2:
    case 16: SystemMessage::PostFileNotReadable(e.text1, action); break;
    case 3:
    case 6: SystemMessage::PostFunctionFailed(e.text1, e.text2, action); break;
    case 4: SystemMessage::PostRecipeNameEmpty(action); break;
    case 5: SystemMessage::PostRecipeNameExists(e.text1, action); break;
    case 7: SystemMessage::PostErrorWithCode(e.text1, static_cast<std::uint32_t>(e.value1), action); break;
    case 8: SystemMessage::PostError("Error create Recipe data base (" + e.text1 + ")!", action); break;
    case 9: SystemMessage::PostError("Error load Recipe tag - read file (" + e.text1 + ")!", action); break;
    case 10: SystemMessage::PostError("Error load Recipe description - read file (" + e.text1 + ")!", action); break;
    case 11: SystemMessage::PostError("Error can't copy file (" + e.text1 + " to " + e.text2 + ")!", action); break;
    case 12: SystemMessage::PostError("Conversion of recipe " + e.text1 + " failed!", action); break;
    case 13: SystemMessage::PostError("Error write Recipe data base (" + e.text1 + ")!", action); break;
    case 14: SystemMessage::PostError("Error read Recipe data base (" + e.text1 + ")!", action); break;
    // The text must be a decimal number, since std::stoul throws on anything else; an empty one
    // counts as 0. ConvertRecipes supplies it as the free space in KB.
    case 15: SystemMessage::PostDiskSpaceLow(static_cast<std::uint32_t>(std::stoul(e.text1.empty() ? "0" : e.text1)), action); break;
    default: break;
    }
    return 1;
}

void RecipeManager::Log(RecipeLogEvent event, const std::string& a, const std::string& b) const
{
    if (m_env.userLog) {
        m_env.userLog(event, a, b);
    }
}

} // namespace Recipes
