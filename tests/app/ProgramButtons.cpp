/*
 * Puts program calls into a generated project as screen buttons, and starts a program directly by
 * handing two registry tags to the runtime's function dispatcher.
 */
#include "tests/app/ProgramButtons.h"

#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/ScreenRecords.h"

namespace TestSupport {

void AddProgramButtons(ProjectWriter::ProjectFolder& folder, std::uint16_t screenId, std::uint32_t firstText,
                       const std::vector<ButtonCall>& calls)
{
    using ProjectWriter::ScreenRecords::ButtonRecord;
    std::uint32_t text = firstText;
    // Stores one text and returns its id, then moves on, so ids follow the order of the calls.
    // With firstText 500, a call with two texts followed by a call with one takes 500, 501 and
    // 502.
    const auto named = [&folder, &text](const std::string& value) {
        folder.TagNames().Set(text, value);
        return text++;
    };
    ProjectWriter::ScreenFile screen;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.SetName("Programs" + std::to_string(screenId));
    for (const ButtonCall& call : calls) {
        ButtonRecord record;
        record.functionId = call.function;
        record.argument1 = named(call.first);
        record.argument1Unnamed = false;
        record.argument2 = call.second ? named(*call.second) : 0;
        // Without a second text the argument is the plain number 0 and uses up no name-table id;
        // the flag tells the two meanings apart.
        record.argument2Unnamed = !call.second;
        screen.Add(ProjectWriter::ScreenRecords::Button({10, 10, 200, 60}, record, 0, {ProjectWriter::ItemPage{}}));
    }
    folder.AddScreen(screenId, "Programs" + std::to_string(screenId) + ".scr", std::move(screen), {});
}

int StartByTags(SF::SpecialFunctionsAbs& functions, const std::string& program, const std::string& arguments)
{
    constexpr std::uint32_t kProgramTag = 0x7F000000;
    TagRegistry& registry = TagRegistry::Instance();
    // The registry outlives this call, so the pair of tags is appended once and later starts just
    // give it new values.
    if (registry.Find(kProgramTag) == nullptr) {
        registry.AppendBucket(kProgramTag, 2);
    }
    const std::string texts[] = {program, arguments};
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto text = CreateLocalStringValue(200, DataModel::StrEncoding::Utf8);
        text->SetFromString(texts[i]);
        registry.SetValue(kProgramTag + i, TagRegistry::ValueWord::Owned(std::move(text)));
    }
    // Both arguments carry tag ids, not texts, so the values must be in the registry before this
    // call.
    return functions.Execute(0x00D1, SF::Argument::FromValue(0, kProgramTag),
                             SF::Argument::FromValue(0, kProgramTag + 1), nullptr, SF::ModeScript, 1);
}

} // namespace TestSupport
