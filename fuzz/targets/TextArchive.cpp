// A text archive loaded into a stopped block's ring and into its viewer buffer (for a viewer
// graph that shows every column), and its header read on its own.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/TrendArchives.h"
#include "trends/TextArchive.h"

#include <filesystem>
#include <sstream>

namespace {

// The callbacks do nothing, so a load shows its effect only in the block's viewer buffer; the
// curve names are the one answer this viewer gives.
class ViewerGraph : public GraphViewerAbs {
public:
    void PostRefresh() override {}
    void PostReset() override {}
    void SetAutoScale(bool) override {}
    void Invalidate() override {}
    void UpdateScales() override {}
    void CollectCurveNames(std::vector<std::string>& names) const override
    {
        // These equal the names the scene's settings give for name ids 1 to 3, the block's three
        // columns; a name changed in only one place would no longer match its column.
        names.insert(names.end(), {"Line1.Level", "Line1.Temp", "Line1.Press"});
    }
};

} // namespace

HMI_FUZZ_TARGET(text_archive)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(text);
        ArchiveHeader header;
        const int version = TextArchive::ReadHeader(in, header);
        Fuzz::Check(version == -1 || version == 8 || version == 9, "a header is of one layout");
    }
    const std::filesystem::path folder = Fuzz::ScratchFolder() / "gdb";
    // Files left by the previous input go before this one's archive is written, so no run depends
    // on an earlier one.
    std::filesystem::remove_all(folder);
    const std::string path = Fuzz::WriteScratchFile("gdb/data/in.gdb", data, size);
    TrendArchiveFuzz::Scene scene(folder.string());
    GraphBlock& block = scene.Block();
    block.SetupContinuousSaving();
    const int loaded = TextArchive::LoadIntoBuffer(block, path);
    Fuzz::Check(loaded >= -1 && loaded <= 1, "a load answers -1, 0 or 1");
    Fuzz::Check(scene.RingIsWhole(), "a loaded ring stays inside its slots");
    ViewerGraph graph;
    block.RegisterViewer(&graph, true);
    TextArchive::LoadForViewing(block, path);
    Fuzz::Check(scene.RingIsWhole(), "a viewed archive stays inside its slots");
    // graph is declared after scene and so is destroyed first; without this call the block would
    // outlive a viewer it was given by pointer.
    block.UnregisterViewer(&graph, true);
}
