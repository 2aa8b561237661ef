// Group 3 (recipes), group 5 (special functions), group 6 (texts into tags) and group 7 (user
// management): each hands its work to the service behind an interface of a lower layer.

#include "scripting/ScriptInterpreter.h"

#include "gui/SpecialFunctionsAbs.h"
#include "project/RecipeManagerAbs.h"
#include "project/UserCommandsAbs.h"
#include "scripting/ScriptContext.h"
#include "scripting/ScriptError.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "tags/TagValue.h"
#include "tags/ValueFormatting.h"
#include "utility/DateTime.h"
#include "utility/SystemMessagePosters.h"

#include <array>

namespace {

// Stands for the entry when a load command carries no entry operand.
constexpr std::uint16_t kCurrentEntry = 0xFFFF;
// After these two special functions GroupSpecFunc also announces that the conversion has changed.
constexpr std::uint16_t kNextConversion = 4352;
constexpr std::uint16_t kSetConversion = 4353;
constexpr std::uint32_t kArgumentSlack = 50;

// An argument is stored as a kind byte, a 16-bit length and that many bytes. All of it is consumed
// whatever the kind, so the next argument starts at the right place.
SF::Argument ReadArgument(ScriptContext& context)
{
    const std::uint8_t kind = context.ReadByte();
    const std::uint16_t length = context.ReadWord();
    // Zero bytes behind the operand end any text in it.
    std::vector<std::uint8_t> bytes = context.ReadBytes(length);
    // The padding also keeps the four byte reads below in range: a length of 0 still gives 50 zero
    // bytes. Widening to size_t first keeps a length of 65535 from wrapping.
    bytes.resize(std::size_t{length} + kArgumentSlack, 0);
    if (ScriptInterpreter::IsNameTableParameterKind(kind)) {
        // The text id is stored with its lowest byte first: 10 01 00 00 in hexadecimal is 0x0110,
        // which is 272. The stated length is not consulted; an operand shorter than four bytes is
        // filled up with zeros.
        const std::uint32_t textId = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24;
        return SF::Argument::FromText(kind, context.Runtime().Host().GetName(textId));
    }
    // Passes the stated length, without the padding.
    return SF::Argument::FromScriptValue(kind, bytes.data(), length);
}

std::string TextOf(const TagValue& tag) { return FormatTagValueText(tag); }

// A null target is skipped without a report, so callers can pass on the result of ReadTag
// directly.
void WriteText(TagValue* target, const std::string& text)
{
    if (target != nullptr) {
        SetTagValueFromText(*target, text);
    }
}

// Command 10 asks for the date, 11 for the time and 12 for both with a space between. Outside the
// US format, command 12 turns 4 March 2025, 17:05:09 into "04-03-2025 17-05-09". The time comes
// from a DateTime built here, not from the host's GetClock.
std::string DateTimeText(std::uint8_t command)
{
    const KTN::Utility::DateTime now;
    const bool us = now.IsUsFormat();
    const std::string date = command == 11 ? "" : (us ? "yyyy-MM-dd" : "dd-MM-yyyy");
    const std::string time = command == 10 ? "" : (us ? "hh-mm-ss tt" : "HH-mm-ss");
    std::string text;
    now.FormatParts(text, date, time, " ");
    return text;
}

// Reads on after a missing tag, so all N operands are consumed, and leaves that text empty. An
// empty text can also come from a tag, so only the flag tells whether one was missing; its
// previous value is overwritten.
template <std::size_t N>
std::array<std::string, N> ReadTexts(ScriptContext& context, bool& all)
{
    std::array<std::string, N> texts;
    all = true;
    for (std::string& text : texts) {
        TagValue* tag = context.ReadTag();
        all = all && tag != nullptr;
        if (tag != nullptr) {
            text = TextOf(*tag);
        }
    }
    return texts;
}

} // namespace

// After the recipe number, commands 1 and 3 carry the entry as a word, 6 and 7 carry a tag that
// holds it, and 2, 4 and 5 carry nothing more. These operands are consumed before the service is
// looked up, so a project without recipes reads the same bytes.
void ScriptInterpreter::GroupRecipe(ScriptContext& context)
{
    const std::uint8_t command = context.command;
    if (command == 0 || command > 7) {
        ReportBadCommand(context, ScriptTexts::kBadCommand);
        return;
    }
    const std::uint16_t recipe = context.ReadWord();
    std::uint16_t entry = kCurrentEntry;
    bool haveEntry = true;
    if (command == 1 || command == 3) {
        entry = context.ReadWord();
    } else if (command == 6 || command == 7) {
        TagValue* tag = context.ReadTag();
        haveEntry = tag != nullptr;
        // The 0 is only a filler: with haveEntry false the method returns before it could reach
        // the recipe manager.
        entry = tag != nullptr ? tag->AsUInt16() : 0;
    }
    RecipeManagerAbs* recipes = context.Runtime().Host().GetRecipes();
    if (recipes == nullptr || !haveEntry) {
        return;
    }
    switch (command) {
    // Command 2 has read no entry and so arrives here with kCurrentEntry.
    case 1:
    case 2:
    case 6: recipes->LoadEntry(recipe, entry); return;
    case 3:
    case 7: recipes->SaveEntry(recipe, entry); return;
    case 4: recipes->SaveCurrentEntry(recipe); return;
    // Only command 5 gets here, since the range was checked at the top.
    default: recipes->LoadSelectedEntry(recipe); return;
    }
}

void ScriptInterpreter::GroupSpecFunc(ScriptContext& context)
{
    if (context.command != 0) {
        ReportBadCommand(context, ScriptTexts::kBadCommand);
        return;
    }
    const std::uint16_t id = context.ReadWord();
    const std::uint8_t parameter = context.ReadByte();
    // Both arguments are read in statements of their own because C++ does not fix the order in
    // which call arguments are evaluated; inside the call below they could be read swapped.
    const SF::Argument first = ReadArgument(context);
    const SF::Argument second = ReadArgument(context);
    ScriptHost& host = context.Runtime().Host();
    host.RunSpecialFunction(id, first, second, parameter);
    // Posted after the function has been run. RunSpecialFunction returns nothing, so the notice
    // goes out whether or not the function had an effect.
    if (id == kNextConversion || id == kSetConversion) {
        host.PostConversionChanged();
    }
}

void ScriptInterpreter::GroupPlcText(ScriptContext& context)
{
    ScriptHost& host = context.Runtime().Host();
    const std::uint8_t command = context.command;
    switch (command) {
    case 0:
    case 5:
    case 6: {
        TagValue* target = context.ReadTag();
        const std::uint32_t id = context.ReadLong();
        // Commands 0, 5 and 6 select text tables 1, 2 and 3.
        WriteText(target, host.GetText(command == 0 ? 1 : command == 5 ? 2 : 3, id));
        return;
    }
    case 1:
    case 2: {
        TagValue* target = context.ReadTag();
        TagValue* source = context.ReadTag();
        if (target != nullptr && source != nullptr) {
            // Command 1 replaces, command 2 appends: a target of "AB" and a source of "12" become
            // "AB12". The whole text is built before the write, so source and target may be the
            // same tag.
            WriteText(target, (command == 2 ? TextOf(*target) : std::string()) + TextOf(*source));
        }
        return;
    }
    case 7:
    case 8:
    case 9: {
        TagValue* target = context.ReadTag();
        TagValue* index = context.ReadTag();
        if (target != nullptr && index != nullptr) {
            // Commands 7, 8 and 9 minus 6 give tables 1, 2 and 3; here the text id comes from a
            // tag.
            WriteText(target, host.GetText(command - 6, index->AsUInt32()));
        }
        return;
    }
    case 10:
    case 11:
    case 12: {
        TagValue* target = context.ReadTag();
        WriteText(target, DateTimeText(command));
        return;
    }
    case 13:
    case 14: {
        TagValue* target = context.ReadTag();
        // Read before the target is tested, so the text operand is consumed even when the target
        // is missing.
        const std::string text = context.ReadText();
        if (target != nullptr) {
            WriteText(target, (command == 14 ? TextOf(*target) : std::string()) + text);
        }
        return;
    }
    default:
        ReportBadCommand(context, ScriptTexts::kBadCommand);
    }
}

// Each command takes its texts from tags. When one of the tags is missing, the command ends with
// neither a message nor a call to the user service.
void ScriptInterpreter::GroupUserManagement(ScriptContext& context)
{
    UserCommandsAbs& users = context.Runtime().Host().GetUsers();
    bool all = false;
    switch (context.command) {
    case 0: {
        const auto t = ReadTexts<2>(context, all);
        if (all) {
            users.Login(t[0], t[1]);
        }
        return;
    }
    case 2: {
        const auto t = ReadTexts<4>(context, all);
        if (!all) {
            return;
        }
        // The texts are user, group, password and its repetition. The checks stop at the first
        // failure, so with differing passwords and an unknown group only the mismatch is shown.
        if (t[2] != t[3]) {
            SystemMessage::PostPasswordMismatch(SystemMessage::Action::None);
        } else if (!users.GroupExists(t[1])) {
            SystemMessage::PostGroupNotFound(t[1], SystemMessage::Action::None);
        } else {
            users.CreateUser(t[0], t[2], t[1]);
        }
        return;
    }
    case 3: {
        const auto t = ReadTexts<3>(context, all);
        if (!all) {
            return;
        }
        // The second and third texts are the new password and its repetition; the comparison comes
        // before the test for an active user.
        if (t[1] != t[2]) {
            SystemMessage::PostPasswordMismatch(SystemMessage::Action::None);
        } else if (!users.HasActiveUser()) {
            SystemMessage::PostNoActiveUser(SystemMessage::Action::None);
        } else {
            users.ChangeOwnPassword(t[0], t[1]);
        }
        return;
    }
    case 4: {
        const auto t = ReadTexts<3>(context, all);
        if (!all) {
            return;
        }
        if (t[1] != t[2]) {
            SystemMessage::PostPasswordMismatch(SystemMessage::Action::None);
        } else {
            users.ChangeUserPassword(t[0], t[1]);
        }
        return;
    }
    default:
        ReportBadCommand(context, ScriptTexts::kBadCommand);
    }
}
