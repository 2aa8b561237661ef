// Costs of the recipe transfers against their floors: a 200-element entry loaded into the PLC
// against one assign-and-write of the same tags (goal: at most 1.5 times), and one entry saved
// into a 1,000-entry table (the whole file written beside the old one, flushed and renamed over)
// against one atomic write of the same bytes (goal: at most 1.3 times). Both ratios are printed
// at the end, each only when its transfers were checked: every load answered true and left all
// 200 tags holding the entry loaded last, every save answered true and the table then holds the
// saved values in full. On a busy machine, --benchmark_repetitions=12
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
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kElements = 200;

// A project folder with recipe "Bench" of 200 16-bit elements and `entries` entries.
class BenchProject {
public:
    explicit BenchProject(std::uint16_t entries)
    {
        char pattern[] = "/tmp/recipe-bench-XXXXXX";
        m_dir = mkdtemp(pattern);
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        TagRegistry::DestroyInstance();
        TagRegistry& tags = TagRegistry::Instance();
        tags.AppendBucket(1, kElements);
        ProjectWriter::RecipeReference ref;
        ref.name = "Bench";
        ref.entryCount = entries;
        for (std::uint32_t i = 0; i < kElements; ++i) {
            tags.SetValue(i + 1, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int16_t>>(0)));
            ProjectWriter::RecipeElement element;
            element.name = std::string("E").append(std::to_string(i));
            element.tagId = static_cast<std::int32_t>(i + 1);
            element.width = 6;
            element.key[0] = static_cast<std::uint8_t>(i);
            element.key[1] = static_cast<std::uint8_t>(i >> 8);
            ref.elements.push_back(element);
        }
        std::filesystem::create_directories(m_dir / "appl");
        std::filesystem::create_directories(m_dir / "data");
        const auto reference = ProjectWriter::BuildRecipeReference(ref);
        Write(m_dir / "appl" / "Bench.ref", reference);
        Write(m_dir / "data" / "Bench.act", reference);
        std::vector<ProjectWriter::RecipeRow> rows(entries);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r].name = "Entry" + std::to_string(r);
            rows[r].values.assign(kElements, std::to_string(r % 1000));
        }
        Write(m_dir / "data" / "Bench.tab", ProjectWriter::BuildRecipeTable(ref, rows));

        Recipes::RecipeEnvironment env;
        env.projectDirectory = [this] { return m_dir.string() + "/"; };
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
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    ~BenchProject()
    {
        m_manager->ReleaseRecipe(0);
        m_manager.reset();
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr);
        TagRegistry::DestroyInstance();
        std::filesystem::remove_all(m_dir);
    }
    Recipes::Recipe& GetRecipe() { return *m_recipe; }
    std::filesystem::path Table() const { return m_dir / "data" / "Bench.tab"; }

private:
    static void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path m_dir;
    std::shared_ptr<Recipes::RecipeManager> m_manager;
    Recipes::Recipe* m_recipe = nullptr;
};

// Writes the values the load writes: entry r of the table holds r in every element, and the
// load goes round the ten entries, so every write changes every tag.
class AssignAll final : public Tag::AssignerAbs {
public:
    bool Assign() override
    {
        for (std::uint32_t i = 0; i < kElements; ++i) {
            TagRegistry::Instance().Find(i + 1)->SetFromInt16(m_entry);
        }
        m_entry = static_cast<std::int16_t>((m_entry + 1) % 10);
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

private:
    std::int16_t m_entry = 0;
};

// A figure counts only for transfers that did their work: "whole" is 1 when they did.
void MarkChecked(benchmark::State& state, bool whole, const char* fault)
{
    state.counters["whole"] = whole ? 1 : 0;
    if (!whole) {
        state.SkipWithError(fault);
    }
}

// Every element's tag holds the value entry `entry` of the table gives it.
bool TagsHold(std::int32_t entry)
{
    for (std::uint32_t i = 0; i < kElements; ++i) {
        if (TagRegistry::Instance().Find(i + 1)->AsInt32() != entry % 1000) {
            return false;
        }
    }
    return true;
}

void LoadEntry200(benchmark::State& state)
{
    BenchProject project(10);
    std::int32_t entry = 0;
    std::int32_t last = -1;
    bool loaded = true;
    for (auto _ : state) {
        const bool done = project.GetRecipe().ReadRecipeData(entry, false);
        loaded = loaded && done;
        last = entry;
        entry = (entry + 1) % 10;
    }
    MarkChecked(state, loaded && last >= 0 && TagsHold(last), "a load failed or left a tag without its value");
}
BENCHMARK(LoadEntry200);

void AssignAndWrite200(benchmark::State& state)
{
    BenchProject project(10);
    AssignAll assigner;
    bool written = true;
    for (auto _ : state) {
        const bool done = CommunicationDirectory::Instance().AssignAndSyncWriteList(assigner);
        written = written && done;
    }
    MarkChecked(state, written, "an assign-and-write failed");
}
BENCHMARK(AssignAndWrite200);

void SaveEntryInto1000(benchmark::State& state)
{
    BenchProject project(1000);
    // The tags hold what the saves write: 7 in every element.
    for (std::uint32_t i = 0; i < kElements; ++i) {
        TagRegistry::Instance().Find(i + 1)->SetFromInt16(7);
    }
    std::int32_t entry = 0;
    std::int32_t last = -1;
    bool saved = true;
    for (auto _ : state) {
        const bool done = project.GetRecipe().SaveRecipeData(entry, Recipes::Recipe::kPlcValues);
        saved = saved && done;
        last = entry;
        entry = (entry + 37) % 1000;
    }
    // Read back: the saved entry loads its 7s into every tag.
    for (std::uint32_t i = 0; i < kElements; ++i) {
        TagRegistry::Instance().Find(i + 1)->SetFromInt16(0);
    }
    const bool readBack = last >= 0 && project.GetRecipe().ReadRecipeData(last, false) && TagsHold(7);
    MarkChecked(state, saved && readBack, "a save failed or the table lost a saved value");
}
BENCHMARK(SaveEntryInto1000)->Unit(benchmark::kMillisecond);

void AtomicWriteOf1000(benchmark::State& state)
{
    BenchProject project(1000);
    std::ifstream in(project.Table(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        KTN::Utility::WriteFileAtomically(project.Table(), bytes);
    }
    std::ifstream back(project.Table(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
    MarkChecked(state, written == bytes, "the table did not hold the bytes written");
}
BENCHMARK(AtomicWriteOf1000)->Unit(benchmark::kMillisecond);

// Prints the ratio only when both sides' transfers were checked whole.
void PrintRatio(const MedianReporter& reporter, const char* what, const char* measured, const char* floor, double goal)
{
    const double time = reporter.Median(measured);
    const double floorTime = reporter.Median(floor);
    if (reporter.Counter(measured, "whole") != 1 || reporter.Counter(floor, "whole") != 1) {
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
