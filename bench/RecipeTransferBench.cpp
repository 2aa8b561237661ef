// Costs of the recipe transfers against their floors: a 200-element entry loaded into the PLC
// against one assign-and-write of the same tags (goal: at most 1.5 times), and one entry saved
// into a 1,000-entry table (the whole file written beside the old one, flushed and renamed over)
// against one atomic write of the same table (goal: at most 1.3 times). Every transfer is checked,
// with the clock stopped, before the next one:
// - after every load (and every write of its peer), all 200 tags hold that entry's values, which
//   differ from the tags' start values and from every other entry's;
// - after every save, the table read from the disk (by a second recipe of a manager of its own,
//   opened before the run) holds the values saved in the entry saved and still those of the entry
//   saved before it; after every write of the peer, it holds the two entries in which the table
//   just written differs from the one before;
// - after the last save (and the peer's last write), every entry of the table read by a recipe
//   opened anew holds the values of its last save or its old values (the table written last).
// A transfer that failed or a check that did not hold fails its benchmark: no ratio is printed
// for it and the program ends with 1. On a busy machine, --benchmark_repetitions=12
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

using Values = std::function<std::int16_t(std::int32_t, std::uint32_t)>;

// What `recipe`, loading `entries` from its table on the disk, finds other than each holding
// `value(entry, element)`; empty when they hold it. The loads leave the tags changed.
std::string LoadedLack(Recipes::Recipe& recipe, const Values& value, const std::vector<std::int32_t>& entries)
{
    for (const std::int32_t entry : entries) {
        SetTags([](std::uint32_t) { return std::int16_t{0}; });
        if (!recipe.ReadRecipeData(entry, false)) {
            return "entry " + std::to_string(entry) + " does not load";
        }
        if (!TagsHold([&](std::uint32_t element) { return value(entry, element); })) {
            return "entry " + std::to_string(entry) + " holds other values";
        }
    }
    return {};
}

// A folder, its recipe opened, and the runtime's assign-and-write in place; and a second reader
// of the folder's recipe, of a manager of its own, which reads the table from the disk whenever
// the file is no longer the one it read last (it writes nothing, so it holds nothing the disk
// does not).
class BenchProject {
public:
    explicit BenchProject(std::uint16_t entries) : m_folder(entries)
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
        m_recipe = std::make_unique<OpenRecipe>(m_folder.Dir());
        m_reader = std::make_unique<OpenRecipe>(m_folder.Dir());
    }
    ~BenchProject()
    {
        m_reader.reset();
        m_recipe.reset();
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr);
    }
    BenchProject(const BenchProject&) = delete;
    BenchProject& operator=(const BenchProject&) = delete;

    Recipes::Recipe& GetRecipe() { return m_recipe->Get(); }
    const BenchFolder& Folder() const { return m_folder; }

    // What the table on the disk, read by the second reader, lacks of `entries` each holding
    // `value(entry, element)`; empty when it holds them. Quick enough for every transfer.
    std::string EntriesOnDiskLack(const Values& value, const std::vector<std::int32_t>& entries) const
    {
        return LoadedLack(m_reader->Get(), value, entries);
    }

    // What the table on the disk, read by a recipe opened anew, lacks of all its entries each
    // holding `value(entry, element)`; empty when it holds them.
    std::string TableOnDiskLacks(const Values& value) const
    {
        OpenRecipe fresh(m_folder.Dir());
        if (fresh.Get().GetEntryCount() != static_cast<std::size_t>(m_folder.Entries())) {
            return "it has " + std::to_string(fresh.Get().GetEntryCount()) + " entries";
        }
        std::vector<std::int32_t> all;
        for (std::int32_t entry = 0; entry < m_folder.Entries(); ++entry) {
            all.push_back(entry);
        }
        return LoadedLack(fresh.Get(), value, all);
    }

private:
    BenchFolder m_folder;
    std::unique_ptr<OpenRecipe> m_recipe;
    std::unique_ptr<OpenRecipe> m_reader;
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
    if (!loaded) {
        FailCheck(state, "a load failed or left a tag without its entry's value");
    }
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
    if (!written) {
        FailCheck(state, "an assign-and-write failed or left a tag without its value");
    }
}
BENCHMARK(AssignAndWrite200);

// The table transfers' checks, with the clock stopped: after each transfer, that it was done and
// that the table on the disk, read anew, holds the entries it changed; after the last, every
// entry. The first that fails marks the run failed, and no more are made.
class DiskChecks {
public:
    DiskChecks(benchmark::State& state, const BenchProject& project) : m_state(state), m_project(project) {}

    // Transfer `count` (from 1), `done` or not, after which `entries` hold `value`; `prepare`
    // readies the next transfer.
    void AfterTransfer(std::int64_t count, bool done, const Values& value, const std::vector<std::int32_t>& entries,
                       const std::function<void()>& prepare)
    {
        m_state.PauseTiming();
        if (!done) {
            Fail("transfer " + std::to_string(count) + " reported a failure");
        } else {
            Check("transfer " + std::to_string(count), value, entries);
        }
        prepare();
        m_state.ResumeTiming();
    }

    void AtEnd(const Values& value)
    {
        if (!m_failed) {
            if (const std::string lacks = m_project.TableOnDiskLacks(value); !lacks.empty()) {
                Fail("at the end of the run, the table read back from the disk lacks a transfer: " + lacks);
            }
        }
    }

private:
    void Check(const std::string& when, const Values& value, const std::vector<std::int32_t>& entries)
    {
        if (m_failed) {
            return;
        }
        if (const std::string lacks = m_project.EntriesOnDiskLack(value, entries); !lacks.empty()) {
            Fail(when + ": the table read back from the disk lacks it: " + lacks);
        }
    }
    void Fail(const std::string& what)
    {
        if (!m_failed) {
            FailCheck(m_state, what);
            m_failed = true;
        }
    }

    benchmark::State& m_state;
    const BenchProject& m_project;
    bool m_failed = false;
};

void SaveEntryInto1000(benchmark::State& state)
{
    BenchProject project(kSaveEntries);
    // The round in which each entry was saved last; -1: never.
    std::vector<std::int32_t> savedIn(kSaveEntries, -1);
    const Values onDisk = [&savedIn](std::int32_t entry, std::uint32_t element) {
        const std::int32_t round = savedIn[static_cast<std::size_t>(entry)];
        return round < 0 ? Stored(entry, element) : Saved(round, element);
    };
    std::int64_t saves = 0;
    // The tags hold what the saves of a round store (the read-back changes them).
    const auto prepare = [&saves] {
        const auto round = static_cast<std::int32_t>(saves / kSaveEntries);
        SetTags([round](std::uint32_t element) { return Saved(round, element); });
    };
    prepare();
    DiskChecks checks(state, project);
    std::int32_t previous = 0;
    for (auto _ : state) {
        const std::int32_t entry = static_cast<std::int32_t>(saves * 37 % kSaveEntries);
        const bool done = project.GetRecipe().SaveRecipeData(entry, Recipes::Recipe::kPlcValues);
        savedIn[static_cast<std::size_t>(entry)] = static_cast<std::int32_t>(saves / kSaveEntries);
        ++saves;
        // The entry saved, and the one saved before, which the save must have kept.
        checks.AfterTransfer(saves, done, onDisk, {entry, previous}, prepare);
        previous = entry;
    }
    checks.AtEnd(onDisk);
}
BENCHMARK(SaveEntryInto1000)->Unit(benchmark::kMillisecond);

void AtomicWriteOf1000(benchmark::State& state)
{
    BenchProject project(kSaveEntries);
    // Two tables of one saved entry each (entry 0 or entry 1), written in turn.
    const auto variant = [](std::int32_t changed) -> Values {
        return [changed](std::int32_t entry, std::uint32_t element) {
            return entry == changed ? Saved(0, element) : Stored(entry, element);
        };
    };
    std::vector<std::string> tables;
    for (const std::int32_t changed : {0, 1}) {
        const std::vector<std::uint8_t> bytes = project.Folder().TableBytes(variant(changed));
        tables.emplace_back(bytes.begin(), bytes.end());
    }
    DiskChecks checks(state, project);
    std::int64_t writes = 0;
    std::int32_t last = 0;
    for (auto _ : state) {
        last = static_cast<std::int32_t>(writes % 2);
        KTN::Utility::WriteFileAtomically(project.Folder().Table(), tables[static_cast<std::size_t>(last)]);
        ++writes;
        // The two entries that differ between the tables, as the save's check reads two.
        checks.AfterTransfer(writes, true, variant(last), {0, 1}, [] {});
    }
    checks.AtEnd(variant(last));
}
BENCHMARK(AtomicWriteOf1000)->Unit(benchmark::kMillisecond);

// Prints the ratio only when both sides passed their checks.
void PrintRatio(const MedianReporter& reporter, const char* what, const char* measured, const char* floor, double goal)
{
    if (reporter.Failed(measured) || reporter.Failed(floor)) {
        std::printf("%s no figure: the transfers were not checked whole\n", what);
        return;
    }
    const double time = reporter.Median(measured);
    const double floorTime = reporter.Median(floor);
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
    return reporter.ReportFailures();
}
