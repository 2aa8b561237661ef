// A block's TDB ring file as the start-up finds it: checked, loaded back into the ring and
// exported to a text archive, as the continuous-saving set-up does, then continued by one sample.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/TrendArchives.h"
#include "trends/GraphBlockThread.h"
#include "trends/TdbFile.h"
#include "trends/TdbFileOperations.h"
#include "trends/TdbToArchiveExporter.h"

#include <filesystem>

HMI_FUZZ_TARGET(tdb_file)
{
    const std::filesystem::path folder = Fuzz::ScratchFolder() / "tdb";
    std::filesystem::remove_all(folder);
    Fuzz::WriteScratchFile("tdb/data/GraphBlock_1.tdb", data, size);
    {
        TrendArchiveFuzz::Scene scene(folder.string());
        GraphBlock& block = scene.Block();
        Fuzz::Check(block.SetupContinuousSaving() || !block.IsArchiving(), "the set-up runs");
        Fuzz::Check(scene.RingIsWhole(), "an imported ring stays inside its slots");
        if (block.IsContinuousSaving()) {
            TdbFile& file = *block.GetTdbFile();
            TdbToArchiveExporter(file, block.GetTdbName());
            TdbFileImporter(file, block.GetTdbName());
            Fuzz::Check(scene.RingIsWhole(), "a second import stays inside");
            block.StartStop(true);
            GraphBlockThread thread(block);
            thread.SetWait([](std::uint32_t) { return 3u; });
            thread.SetSleep([](std::uint32_t) {});
            thread.Cycle();
            Fuzz::Check(scene.RingIsWhole(), "a sample after the import stays inside");
        }
    }
}
