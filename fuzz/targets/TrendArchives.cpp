/*
 * Builds one graph block with everything around it and takes it down again. The constructor fills
 * a fresh tag registry with three zero-valued tags, gives a block manager settings that answer
 * names and folders from fixed values, and creates the block from a record. The registry and the
 * GUI call queue are shared by the whole process, so two scenes must not be alive at once.
 */
#include "fuzz/targets/TrendArchives.h"

#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "trends/GraphBlockSettings.h"
#include "utility/GuiCallQueue.h"

#include <filesystem>
#include <map>

namespace TrendArchiveFuzz {

namespace {

class Settings : public GraphBlockSettingsNull {
public:
    explicit Settings(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetTagName(std::uint32_t id) const override
    {
        static const std::map<std::uint32_t, std::string> names = {
            {1, "Line1.Level"}, {2, "Line1.Temp"}, {3, "Line1.Press"}, {100, "Fuzz_@start_datetime@"}};
        const auto at = names.find(id);
        return at == names.end() ? std::string() : at->second;
    }
    std::string GetProjectDirectory() const override { return m_folder; }
    std::string GetDataFolder() const override { return m_folder + "data/"; }

private:
    std::string m_folder;
};

template <class T>
void Add(std::uint32_t id)
{
    TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<T>>(T{})));
}

} // namespace

// The added slash is needed because the data folder is made by plain joining: "x/gdb" becomes
// "x/gdb/", then "x/gdb/data/".
Scene::Scene(const std::string& folder) : m_folder(folder + "/")
{
    TagRegistry::DestroyInstance();
    TagRegistry::Instance().AppendBucket(0, 16);
    Add<std::int16_t>(4);
    Add<float>(11);
    Add<double>(12);
    m_manager = std::make_unique<GraphBlockManager>();
    m_manager->SetSettings(std::make_shared<Settings>(m_folder));
    GraphBlockRecord record = GraphBlockRecord::Parse(GraphBlockRecord::Defaults());
    record.id = 1;
    record.tagCount = 3;
    record.samples = 10;
    record.interval = {1, 0, 0, 0, 0, 0, 0, 0};
    record.optionsB = 0x01 | 0x20 | 0x40;
    record.archiveCount = 3;
    record.operands[1] = 100;
    // Each pair is a tag id added above and a name id known to Settings: {11, 2} is the float tag
    // under "Line1.Temp".
    m_manager->CreateGraphBlock(record, {{4, 1}, {11, 2}, {12, 3}}, 0);
}

Scene::~Scene()
{
    // Reset by hand, since members are destroyed only after this body, when the registry is
    // already gone.
    m_manager.reset();
    GuiCallQueue::Instance().Clear();
    TagRegistry::DestroyInstance();
}

bool Scene::RingIsWhole() const
{
    const GraphBlock& block = Block();
    const std::uint32_t capacity = block.GetCapacity();
    return block.GetSampleCount() < capacity && block.GetWriteIndex() < capacity && block.GetOldestIndex() < capacity &&
           block.GetViewerSampleCount() < capacity && block.GetViewerOldestIndex() < capacity;
}

} // namespace TrendArchiveFuzz
