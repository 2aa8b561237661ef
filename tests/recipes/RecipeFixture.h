/*
 * Gives each recipe test its own project folder and points the process-wide device configuration,
 * tag registry and PLC write helper at test state, which the destructor takes back. WriteRecipe
 * puts the files on disk, MakeManager then reads definitions over them, and MakeBatch does both in
 * that order. The manager reaches the fixture through the callbacks of Environment, which append
 * what they are told to the vectors at the end of the class. Those callbacks hold the fixture's
 * address, so a manager must not call them once the fixture is gone.
 */
#pragma once
// A project folder with one recipe "Batch" over three tags (a 16-bit number, a float and a text
// of 20 characters, name width 16: 64-character rows), a recipe manager over it that records
// what it tells the rest of the runtime, and a PLC writer whose answer the test chooses.

#include "communication/CommunicationDirectory.h"
#include "recipes/Recipe.h"
#include "recipes/RecipeManager.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/communication/FakeConfig.h"
#include "tools/projectwriter/RecipeFiles.h"
#include "platform/os/DeviceConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace RecipeTest {

inline constexpr std::uint32_t kSpeed = 1;
inline constexpr std::uint32_t kTemperature = 2;
inline constexpr std::uint32_t kBatchName = 3;
inline constexpr std::uint32_t kEntryNumber = 4;
inline constexpr std::uint32_t kNameTextId = 100;
inline constexpr std::uint32_t kFolderTextId = 101;

// Writes to the PLC by assigning the values; the test decides whether the PLC took them.
class FakePlcWriter final : public Tag::AssignAndSyncWriteVRN {
public:
    bool AssignAndSyncWrite(Tag::AssignerAbs& assigner) override
    {
        // Refused writes are counted too. The hook runs before succeed is read, so it can still
        // change the answer, and a refusal returns with no value assigned.
        ++writes;
        if (whileWriting) {
            whileWriting();
        }
        if (!succeed) {
            return false;
        }
        assigner.Assign();
        return true;
    }
    using Tag::AssignAndSyncWriteVRN::AssignAndSyncWrite;
    bool succeed = true;
    int writes = 0;
    // Runs on the writing thread before the PLC answers (a slow PLC, the thread it runs on).
    std::function<void()> whileWriting;
};

class RecipeFixture : public testing::Test {
protected:
    RecipeFixture()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        TagRegistry& tags = TagRegistry::Instance();
        // The registry is shared by the whole process, so values left by an earlier test are
        // dropped before the four tags are set up.
        tags.Clear();
        tags.AppendBucket(1, 8);
        tags.SetValue(kSpeed, TagRegistry::ValueWord::Owned(MakeNumericValueS16(0)));
        tags.SetValue(kTemperature, TagRegistry::ValueWord::Owned(MakeNumericValueFloat(0)));
        // The capacity of 20 matches the width of the Name element in BatchReference; change the
        // two together.
        tags.SetValue(kBatchName, TagRegistry::ValueWord::Owned(std::make_unique<StringTagValue>(20, DataModel::StrEncoding::Utf8)));
        tags.SetValue(kEntryNumber, TagRegistry::ValueWord::Owned(MakeNumericValueU16(0)));
        // Members are constructed before this body runs, so plc and dir are ready for use here.
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(plc);
        std::filesystem::create_directories(dir / "appl");
        std::filesystem::create_directories(dir / "data");
    }
    ~RecipeFixture() override
    {
        // The destructor body runs before the members are destroyed, so the directory lets go of
        // the writer while the fixture still exists.
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr);
        TagRegistry::Instance().Clear();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    // The widths 6, 14 and 20 and the name width 16 fix the 64-character row that tests compute
    // offsets with. A new width shifts those offsets and the expected padding.
    static ProjectWriter::RecipeReference BatchReference(std::uint16_t entries = 5, std::uint32_t version = 7)
    {
        ProjectWriter::RecipeReference ref;
        ref.name = "Batch";
        ref.version = version;
        ref.entryCount = entries;
        ref.nameWidth = 16;
        // Current type codes with the version-5 codes that match them.
        ref.elements = {Element("Speed", kSpeed, 4, 6, true, 1, 3), Element("Temp", kTemperature, 11, 14, true, 2, 54),
                        Element("Name", kBatchName, 12, 20, false, 3, 5)};
        return ref;
    }
    static ProjectWriter::RecipeElement Element(std::string name, std::int32_t tag, std::uint8_t type, std::uint32_t width,
                                                bool right, std::uint8_t key, std::uint8_t legacyType = 0)
    {
        ProjectWriter::RecipeElement element;
        element.name = std::move(name);
        element.tagId = tag;
        element.type = type;
        element.legacyType = legacyType;
        element.width = width;
        element.rightAligned = right;
        // Only the first key is set; the others keep what ProjectWriter::RecipeElement starts
        // with.
        element.key[0] = key;
        return element;
    }
    static std::vector<ProjectWriter::RecipeRow> BatchRows()
    {
        // The flag marks a protected row, here entry 2. With the default five entries, 3 and 4
        // stay free, so 3 is the first free one. The texts follow the order of the elements and
        // are not padded here.
        return {{false, "Morning", {"10", "1.2500000e+01", "Alpha"}},
                {false, "Evening", {"20", "2.5000000e+00", "Beta"}},
                {true, "Locked", {"30", "0.0000000e+00", "Gamma"}}};
    }

    // appl/Batch.ref, and the delivered data/Batch.tab and data/Batch.act.
    void WriteRecipe(const ProjectWriter::RecipeReference& ref, const std::vector<ProjectWriter::RecipeRow>& rows)
    {
        // The same bytes serve as the project's reference and as the .act file beside the table,
        // so the two agree at the start. Both folders exist already, made by the constructor;
        // opening an output stream creates none.
        const std::vector<std::uint8_t> reference = ProjectWriter::BuildRecipeReference(ref);
        Write(dir / "appl" / (ref.name + ".ref"), reference);
        Write(dir / "data" / (ref.name + ".act"), reference);
        Write(dir / "data" / (ref.name + ".tab"), ProjectWriter::BuildRecipeTable(ref, rows));
    }
    static void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
    {
        // Binary mode keeps the bytes as they are, with no translation of line ends.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ReadBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The table file as text (ASCII content only).
    std::string TableText(const std::string& name = "Batch") const
    {
        const std::string bytes = ReadBytes(dir / "data" / (name + ".tab"));
        std::string text;
        // Starts behind the two-byte mark and takes one unit of two bytes, low byte first: 4D 00
        // gives M, and a unit with a high byte other than 0 gives a question mark. Each unit
        // yields one character, so positions in the result count characters of the file.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += bytes[i + 1] == 0 ? bytes[i] : '?';
        }
        return text;
    }

    ProjectWriter::RecipeDefinitionRecord BatchDefinition(std::uint8_t flags = 0x03)
    {
        ProjectWriter::RecipeDefinitionRecord record;
        // The recipe's number is 3, yet tests reach it through the manager with index 0, its place
        // in the list of definitions.
        record.number = 3;
        record.flags = flags;
        record.nameTextId = kNameTextId;
        record.folderTextId = kFolderTextId;
        record.entryNumberTag = static_cast<std::int32_t>(kEntryNumber);
        return record;
    }

    Recipes::RecipeEnvironment Environment()
    {
        Recipes::RecipeEnvironment env;
        env.projectDirectory = [this] { return dir.Path().string() + "/"; };
        env.simulation = [] { return false; };
        // An unknown text id gives an empty string instead of failing.
        env.names = [this](std::uint32_t id) {
            const auto found = names.find(id);
            return found != names.end() ? found->second : std::string();
        };
        env.configuration = [this] { return &config; };
        env.messageSelector = [] { return std::uint8_t{0}; };
        env.raiseEvent = [this](int kind, std::uint32_t value) { events.emplace_back(kind, value); };
        env.loadStatus = [this](bool starts) { loadStatus.push_back(starts); };
        env.splash = [this](const std::string& text) { splash.push_back(text); };
        // Read anew at each call, so a test can change freeSpace after the manager was made.
        env.freeSpace = [this](const std::string&) { return freeSpace; };
        env.userLog = [this](Recipes::RecipeLogEvent event, const std::string& a, const std::string& b) {
            // An event with value 2 and the texts a and b is logged as "2:a->b"; if the second
            // text is empty, the entry is "2:a".
            log.push_back(std::to_string(static_cast<int>(event)) + ":" + a + (b.empty() ? "" : "->" + b));
        };
        return env;
    }

    // A manager over the definitions; their reading prepares the recipes' files.
    std::shared_ptr<Recipes::RecipeManager> MakeManager(const std::vector<ProjectWriter::RecipeDefinitionRecord>& records)
    {
        ProjectWriter::RecipeSection section;
        for (const auto& record : records) {
            section.Add(record);
        }
        const std::vector<std::uint8_t> bytes = section.Bytes(0);
        // The recipe files must be in place by now. Calling MakeManager again without WriteRecipe
        // opens the table as the last save left it, which is how a test looks at what survived.
        auto manager = std::make_shared<Recipes::RecipeManager>(Environment());
        manager->ParseDefinitions(bytes.data(), bytes.size(), static_cast<std::uint16_t>(records.size()));
        manager->CheckReference();
        return manager;
    }
    std::shared_ptr<Recipes::RecipeManager> MakeBatch(std::uint8_t flags = 0x03)
    {
        // Writes the delivered files afresh, so a second call in one test discards saved rows.
        WriteRecipe(BatchReference(), BatchRows());
        return MakeManager({BatchDefinition(flags)});
    }

    // The result of the lookup is dereferenced unchecked, so only ids registered by the
    // constructor may be passed. The reference ends with the registry's next Clear.
    static TagValue& Tag(std::uint32_t id) { return *TagRegistry::Instance().Find(id); }

    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    CommTest::FakeConfig config;
    // Shared with the communication directory, so a test can still set succeed or whileWriting
    // after the constructor has registered it.
    std::shared_ptr<FakePlcWriter> plc = std::make_shared<FakePlcWriter>();
    // These texts agree with the file name and folder that WriteRecipe uses for the table,
    // data/Batch.tab.
    std::map<std::uint32_t, std::string> names{{kNameTextId, "Batch"}, {kFolderTextId, "data"}};
    std::vector<std::pair<int, std::uint32_t>> events;
    std::vector<bool> loadStatus;
    std::vector<std::string> splash;
    std::vector<std::string> log;
    std::uint64_t freeSpace = 1ull << 30;
};

} // namespace RecipeTest
