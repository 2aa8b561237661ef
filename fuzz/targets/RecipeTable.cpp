// A recipe's table file (".tab", the stored entries): every row read as a load reads it, written
// back as a save writes it, and every line checked and padded as the start-up check does.

#include "fuzz/FuzzTarget.h"
#include "recipes/RecipeManager.h"
#include "recipes/RecipeTable.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/RecipeFiles.h"

namespace {

// Tags 1 to 3 (a 16-bit number, a float, a text of 20) and the reference file over them.
const std::string& Reference()
{
    static const std::string bytes = [] {
        TagRegistry& tags = TagRegistry::Instance();
        tags.AppendBucket(0x7F000001, 3);
        tags.SetValue(0x7F000001, TagRegistry::ValueWord::Owned(MakeNumericValueS16(0)));
        tags.SetValue(0x7F000002, TagRegistry::ValueWord::Owned(MakeNumericValueFloat(0)));
        tags.SetValue(0x7F000003, TagRegistry::ValueWord::Owned(std::make_unique<StringTagValue>(20, DataModel::StrEncoding::Utf8)));
        ProjectWriter::RecipeReference ref;
        ref.name = "Batch";
        ref.entryCount = 4;
        const auto element = [](const char* name, std::int32_t tag, std::uint32_t width, std::uint8_t key) {
            ProjectWriter::RecipeElement e;
            e.name = name;
            e.tagId = tag;
            e.width = width;
            e.key[0] = key;
            return e;
        };
        ref.elements = {element("Speed", 0x7F000001, 6, 1), element("Temp", 0x7F000002, 14, 2),
                        element("Name", 0x7F000003, 20, 3)};
        const std::vector<std::uint8_t> built = ProjectWriter::BuildRecipeReference(ref);
        return std::string(built.begin(), built.end());
    }();
    return bytes;
}

} // namespace

HMI_FUZZ_TARGET(recipe_table)
{
    Recipes::RecipeTable table;
    if (!table.ParseReference(Reference(), "Batch", 2, false)) {
        return;
    }
    table.BuildColumns(true);
    const std::u16string original = Recipes::RecipeTable::DecodeText(std::string(reinterpret_cast<const char*>(data), size));
    std::u16string text = original;
    for (std::int32_t row = 0; row < 64; ++row) {
        std::string problem;
        if (!table.ReadRow(text, row, Recipes::RecipeTable::kAllColumns, &problem)) {
            break;
        }
        table.ReplaceRow(text, row);
    }
    for (const std::u16string& line : Recipes::RecipeTable::SplitLines(original)) {
        table.LineMatchesLayout(true, line);
        Recipes::RecipeManager::RepadLine(table, line, false);
        Recipes::RecipeManager::RepadLine(table, line, true);
        table.ParseLine(line, Recipes::RecipeTable::kAllColumns);
    }
}
