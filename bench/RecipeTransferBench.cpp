// Costs of the recipe transfers against their floors: a 200-element entry loaded into the PLC
// against one assign-and-write of the same tags (goal: at most 1.5 times), and one entry saved
// into a 1,000-entry table (the whole file written beside the old one, flushed and renamed over)
// against one atomic write of the same table (goal: at most 1.3 times). Both ratios are printed
// at the end, each only when both sides were checked to have done their work:
// - after every load (and every write of its peer), all 200 tags hold that entry's values, which
//   differ from the tags' start values and from every other entry's;
// - after the saves, the table read from the disk by a recipe opened anew holds the values of the
//   last save of every entry saved and its old values in every other entry; after the peer's
//   writes, it holds the table the peer wrote last, which is not the one it started from.
// The checks are not timed. On a busy machine, --benchmark_repetitions=12
// --benchmark_enable_random_interleaving=true compares their medians under the same conditions.

#include "bench/MedianReporter.h"
#include "communication/CommunicationDirectory.h"
#include "platform/os/DeviceConfig.h"
#include "recipes/Recipe.h"
#include "recipes/RecipeManager.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/RecipeFiles.h"
#include "utility/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kElements = 200;
constexpr std::int32_t kLoadEntries = 10;
constexpr std::int32_t kSaveEntries = 1000;

// Element `element` of entry `entry` as the table starts: above 0 (the tags' start value) and,
// among the entries a load goes round, different in every entry.
std::int16_t Stored(std::int32_t entry, std::uint32_t element)
{
    return static_cast<std::int16_t>(1 + (entry * static_cast<std::int32_t>(kElements) + static_cast<std::int32_t>(element)) % 32000);
}

// What the tags hold for the saves of round `round` (a round saves each entry once): below 0,
// which no entry held before, and different in every round.
std::int16_t Saved(std::int32_t round, std::uint32_t element)
{
    return static_cast<std::int16_t>(-Stored(round, element));
}

// Every element's tag holds `value(element)`.
bool TagsHold(const std::function<std::int16_t(std::uint32_t)>& value)
{
    for (std::uint32_t i = 0; i < kElements; ++i) {
        if (TagRegistry::Instance().Find(i + 1)->AsInt32() != value(i)) {
            return false;
        }
    }
    return true;
}

void SetTags(const std::function<std::int16_t(std::uint32_t)>& value)
{
    for (std::uint32_t i = 0; i < kElements; ++i) {
        TagRegistry::Instance().Find(i + 1)->SetFromInt16(value(i));
    }
}

// A project folder with recipe "Bench" of 200 16-bit elements and `entries` entries holding
// their `Stored` values, and the element tags, all 0.
class BenchFolder {
public:
    explicit BenchFolder(std::uint16_t entries)
    {
        char pattern[] = "/tmp/recipe-bench-XXXXXX";
        m_dir = mkdtemp(pattern);
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        TagRegistry::DestroyInstance();
        TagRegistry& tags = TagRegistry::Instance();
        tags.AppendBucket(1, kElements);
        m_reference.name = "Bench";
        m_reference.entryCount = entries;
        for (std::uint32_t i = 0; i < kElements; ++i) {
            tags.SetValue(i + 1, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int16_t>>(0)));
            ProjectWriter::RecipeElement element;
            element.name = std::string("E").append(std::to_string(i));
            element.tagId = static_cast<std::int32_t>(i + 1);
            element.width = 6;
            element.key[0] = static_cast<std::uint8_t>(i);
            element.key[1] = static_cast<std::uint8_t>(i >> 8);
            m_reference.elements.push_back(element);
        }
        std::filesystem::create_directories(m_dir / "appl");
        std::filesystem::create_directories(m_dir / "data");
        const auto reference = ProjectWriter::BuildRecipeReference(m_reference);
        Write(m_dir / "appl" / "Bench.ref", reference);
        Write(m_dir / "data" / "Bench.act", reference);
        Write(Table(), TableBytes([](std::int32_t entry, std::uint32_t element) { return Stored(entry, element); }));
    }
    ~BenchFolder()
    {
        TagRegistry::DestroyInstance();
        std::filesystem::remove_all(m_dir);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& Dir() const { return m_dir; }
    std::filesystem::path Table() const { return m_dir / "data" / "Bench.tab"; }
    std::int32_t Entries() const { return m_reference.entryCount; }

    // The table file of entries holding `value(entry, element)`, as the project writer makes it.
    std::vector<std::uint8_t> TableBytes(const std::function<std::int16_t(std::int32_t, std::uint32_t)>& value) const
    {
        std::vector<ProjectWriter::RecipeRow> rows(m_reference.entryCount);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r].name = "Entry" + std::to_string(r);
            for (std::uint32_t i = 0; i < kElements; ++i) {
                rows[r].values.push_back(std::to_string(value(static_cast<std::int32_t>(r), i)));
            }
        }
        return ProjectWriter::BuildRecipeTable(m_reference, rows);
    }

private:
    static void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path m_dir;
    ProjectWriter::RecipeReference m_reference;
};

// Recipe "Bench" of a folder as the runtime opens it: its own manager, definition and table
// file, read from the disk at its first use.
class OpenRecipe {
public:
    explicit OpenRecipe(const std::filesystem::path& dir)
    {
        Recipes::RecipeEnvironment env;
        env.projectDirectory = [dir] { return dir.string() + "/"; };
        env.names = [](std::uint32_t id) { return std::string(id == 1 ? "Bench" : "data"); };
        m_manager = std::make_shared<Recipes::RecipeManager>(env);
        ProjectWriter::RecipeSection section;
        ProjectWriter::RecipeDefinitionRecord record;
        record.nameTextId = 1;
        record.folderTextId = 2;
        section.Add(record);
        const auto bytes = section.Bytes(0);
        m_manager->ParseDefinitions(bytes.data(), bytes.size(), 1);
        m_manager->CheckReference();
        m_recipe = m_manager->AcquireRecipe(0);
    }
    ~OpenRecipe() { m_manager->ReleaseRecipe(0); }
    OpenRecipe(const OpenRecipe&) = delete;
    OpenRecipe& operator=(const OpenRecipe&) = delete;

    Recipes::Recipe& Get() { return *m_recipe; }

private:
    std::shared_ptr<Recipes::RecipeManager> m_manager;
    Recipes::Recipe* m_recipe = nullptr;
};

// A folder, its recipe opened, and the runtime's assign-and-write in place.
class BenchProject {
public:
    explicit BenchProject(std::uint16_t entries) : m_folder(entries)
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
        m_recipe = std::make_unique<OpenRecipe>(m_folder.Dir());
    }
    ~BenchProject()
    {
        m_recipe.reset();
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr);
    }
    BenchProject(const BenchProject&) = delete;
    BenchProject& operator=(const BenchProject&) = delete;

    Recipes::Recipe& GetRecipe() { return m_recipe->Get(); }
    const BenchFolder& Folder() const { return m_folder; }

    // Whether the table on the disk, read by a recipe opened anew and loaded entry by entry,
    // has all its entries and each holds `value(entry, element)`.
    bool TableOnDiskHolds(const std::function<std::int16_t(std::int32_t, std::uint32_t)>& value) const
    {
        OpenRecipe fresh(m_folder.Dir());
        if (fresh.Get().GetEntryCount() != static_cast<std::size_t>(m_folder.Entries())) {
            return false;
        }
        for (std::int32_t entry = 0; entry < m_folder.Entries(); ++entry) {
            SetTags([](std::uint32_t) { return std::int16_t{0}; });
            if (!fresh.Get().ReadRecipeData(entry, false) ||
                !TagsHold([&](std::uint32_t element) { return value(entry, element); })) {
                return false;
            }
        }
        return true;
    }

private:
    BenchFolder m_folder;
    std::unique_ptr<OpenRecipe> m_recipe;
};

// Writes what a load of the entries in turn writes: entry r's values into the 200 tags, going
// round the ten entries.
class AssignAll final : public Tag::AssignerAbs {
public:
    bool Assign() override
    {
        for (std::uint32_t i = 0; i < kElements; ++i) {
            TagRegistry::Instance().Find(i + 1)->SetFromInt16(Stored(m_entry, i));
        }
        return true;
    }
    std::vector<TagValue*> Targets() override
    {
        std::vector<TagValue*> tags;
        for (std::uint32_t i = 0; i < kElements; ++i) {
            tags.push_back(TagRegistry::Instance().Find(i + 1));
        }
        return tags;
    }
    void SetEntry(std::int32_t entry) { m_entry = entry; }

private:
    std::int32_t m_entry = 0;
};

// A figure counts only for transfers that did their work: "whole" is 1 when they did.
void MarkChecked(benchmark::State& state, bool whole, const char* fault)
{
    state.counters["whole"] = whole ? 1 : 0;
    if (!whole) {
        state.SkipWithError(fault);
    }
}

// Whether the tags hold entry `entry`'s values, looked at with the clock stopped.
bool TagsHoldEntry(benchmark::State& state, std::int32_t entry)
{
    state.PauseTiming();
    const bool holds = TagsHold([entry](std::uint32_t element) { return Stored(entry, element); });
    state.ResumeTiming();
    return holds;
}

void LoadEntry200(benchmark::State& state)
{
    BenchProject project(kLoadEntries);
    std::int32_t entry = 0;
    bool loaded = true;
    for (auto _ : state) {
        const bool done = project.GetRecipe().ReadRecipeData(entry, false);
        loaded = done && TagsHoldEntry(state, entry) && loaded;
        entry = (entry + 1) % kLoadEntries;
    }
    MarkChecked(state, loaded, "a load failed or left a tag without its entry's value");
}
BENCHMARK(LoadEntry200);

void AssignAndWrite200(benchmark::State& state)
{
    BenchProject project(kLoadEntries);
    AssignAll assigner;
    std::int32_t entry = 0;
    bool written = true;
    for (auto _ : state) {
        assigner.SetEntry(entry);
        const bool done = CommunicationDirectory::Instance().AssignAndSyncWriteList(assigner);
        written = done && TagsHoldEntry(state, entry) && written;
        entry = (entry + 1) % kLoadEntries;
    }
    MarkChecked(state, written, "an assign-and-write failed or left a tag without its value");
}
BENCHMARK(AssignAndWrite200);

void SaveEntryInto1000(benchmark::State& state)
{
    BenchProject project(kSaveEntries);
    // The round in which each entry was saved last; -1: never.
    std::vector<std::int32_t> savedIn(kSaveEntries, -1);
    std::int64_t saves = 0;
    bool saved = true;
    for (auto _ : state) {
        const std::int32_t entry = static_cast<std::int32_t>(saves * 37 % kSaveEntries);
        const std::int32_t round = static_cast<std::int32_t>(saves / kSaveEntries);
        if (saves % kSaveEntries == 0) {
            state.PauseTiming();
            SetTags([round](std::uint32_t element) { return Saved(round, element); });
            state.ResumeTiming();
        }
        const bool done = project.GetRecipe().SaveRecipeData(entry, Recipes::Recipe::kPlcValues);
        saved = saved && done;
        savedIn[static_cast<std::size_t>(entry)] = round;
        ++saves;
    }
    const bool onDisk = project.TableOnDiskHolds([&savedIn](std::int32_t entry, std::uint32_t element) {
        const std::int32_t round = savedIn[static_cast<std::size_t>(entry)];
        return round < 0 ? Stored(entry, element) : Saved(round, element);
    });
    MarkChecked(state, saved && onDisk, "a save failed or the table on the disk lacks a saved value");
}
BENCHMARK(SaveEntryInto1000)->Unit(benchmark::kMillisecond);

void AtomicWriteOf1000(benchmark::State& state)
{
    BenchProject project(kSaveEntries);
    // Two tables of one saved entry each (entry 0 or entry 1), written in turn.
    const auto variant = [](std::int32_t changed) {
        return [changed](std::int32_t entry, std::uint32_t element) {
            return entry == changed ? Saved(0, element) : Stored(entry, element);
        };
    };
    std::vector<std::string> tables;
    for (const std::int32_t changed : {0, 1}) {
        const std::vector<std::uint8_t> bytes = project.Folder().TableBytes(variant(changed));
        tables.emplace_back(bytes.begin(), bytes.end());
    }
    std::int32_t last = -1;
    for (auto _ : state) {
        last = (last + 1) % 2;
        KTN::Utility::WriteFileAtomically(project.Folder().Table(), tables[static_cast<std::size_t>(last)]);
    }
    MarkChecked(state, last >= 0 && project.TableOnDiskHolds(variant(last)),
                "the table on the disk does not hold the table written last");
}
BENCHMARK(AtomicWriteOf1000)->Unit(benchmark::kMillisecond);

// Prints the ratio only when every run of both sides was checked whole.
void PrintRatio(const MedianReporter& reporter, const char* what, const char* measured, const char* floor, double goal)
{
    const double time = reporter.Median(measured);
    const double floorTime = reporter.Median(floor);
    if (reporter.Failed(measured) || reporter.Failed(floor) || reporter.Counter(measured, "whole") != 1 ||
        reporter.Counter(floor, "whole") != 1) {
        std::printf("%s no figure: the transfers were not checked whole\n", what);
        return;
    }
    if (time > 0 && floorTime > 0) {
        std::printf("%s %6.2f (goal <= %.1f)\n", what, time / floorTime, goal);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter(MedianReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "200-element load / one assign-and-write of its tags:", "LoadEntry200", "AssignAndWrite200",
               1.5);
    PrintRatio(reporter, "save of one entry of 1000 / atomic write of the table:", "SaveEntryInto1000",
               "AtomicWriteOf1000", 1.3);
    return 0;
}
