/*
 * Makes the name of the next text archive from the file-name operand's text, the times of the
 * first and last sample and the running archive number. Make expands the placeholders, moves the
 * number on and stores it, then adds the extension. Each call to Make with more than one archive
 * therefore takes another number, while the other functions change no state.
 */
#include "trends/ArchiveFileName.h"

#include "trends/ArchiveTime.h"
#include "trends/GraphBlock.h"
#include "trends/GraphBlockSettings.h"
#include "trends/GraphOperands.h"
#include "trends/TdbFile.h"

#include <array>
#include <utility>

namespace ArchiveFileName {

namespace {

// Expects the keyword without its "@" signs and compares it exactly, case included. When it
// returns false, out is unchanged, so the caller can keep the original text.
bool PlaceholderReplacement(const std::string& keyword, std::int64_t first, std::int64_t last, std::string& out)
{
    static const std::array<std::pair<const char*, const char*>, 3> kinds = {
        std::pair{"date", "%d-%m-%Y"}, std::pair{"time", "%H-%M-%S"}, std::pair{"datetime", "%d-%m-%Y_%H-%M-%S"}};
    for (const auto& [suffix, pattern] : kinds) {
        if (keyword == std::string("start_") + suffix) {
            out += ArchiveTime::FormatLocal(first, pattern);
            return true;
        }
        if (keyword == std::string("stop_") + suffix) {
            out += ArchiveTime::FormatLocal(last, pattern);
            return true;
        }
    }
    return false;
}

} // namespace

std::string ExpandPlaceholders(const std::string& text, std::int64_t first, std::int64_t last)
{
    std::string out;
    std::size_t segment = 0;
    bool inside = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@') {
            continue;
        }
        // While inside, segment is the index of the opening "@", so the keyword runs from the
        // character after it up to the one before i.
        if (inside && PlaceholderReplacement(text.substr(segment + 1, i - segment - 1), first, last, out)) {
            segment = i + 1;
            inside = false;
            continue;
        }
        // This "@" opens the next placeholder; what came before stays as it is.
        out.append(text, segment, i - segment);
        // The "@" that ends an unknown keyword may open a real one. In "@b@start_date@" the part
        // "@b" is copied, and the second "@" then opens the date.
        segment = i;
        inside = true;
    }
    // Copies the tail, including an "@" that was never closed. After a placeholder at the very
    // end, segment equals the size and nothing is added.
    out.append(text, segment, std::string::npos);
    return out;
}

std::string AddExtension(const std::string& name)
{
    return name + Extension;
}

std::string Make(TdbFile& file, std::int64_t first, std::int64_t last)
{
    const TextOperand* operand = file.GetFileNameOperand();
    std::string name = ExpandPlaceholders(operand != nullptr ? operand->GetText() : std::string(), first, last);
    GraphBlock& block = file.Block();
    if (file.GetArchiveCount() <= 1) {
        block.GetSettings().SetGraphsArchiveNo(block.GetBlockIndex(), 0);
    } else {
        // Runs from 1 to the count: with 3 archives, 2 becomes 3 and 3 becomes 3 % 3 + 1 = 1. A
        // stored number above the count also comes back into range, 7 becoming 2.
        const auto number = static_cast<std::uint16_t>(file.GetArchiveNumber() % file.GetArchiveCount() + 1);
        file.SetArchiveNumber(number);
        block.GetSettings().SetGraphsArchiveNo(block.GetBlockIndex(), number);
        name += "_" + std::to_string(number);
    }
    // Only possible without a running number, as that branch has already added "_" and digits. An
    // empty result is returned instead of a bare extension.
    if (name.empty()) {
        return {};
    }
    return AddExtension(name);
}

} // namespace ArchiveFileName
