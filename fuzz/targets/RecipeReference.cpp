// A recipe's reference file (".ref", from the project's "appl/"): read as the project's file and
// as the stored copy, then its columns built and its lengths asked.

#include "fuzz/FuzzTarget.h"
#include "recipes/RecipeTable.h"

HMI_FUZZ_TARGET(recipe_reference)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::uint32_t kind : {2u, 3u}) {
        Recipes::RecipeTable table;
        if (table.ParseReference(bytes, "Batch", kind, false)) {
            table.BuildColumns(kind == 2);
            table.HeaderLength();
            table.ExpectedFileSize();
            table.BuildHeaderLine();
        }
    }
}
