#pragma once
// The parameter list the benchmarks measure: 1,000 parameters whose descriptions come in an order
// unrelated to the definitions' (some of them equal), on one control, sorted by description and
// built once; and a round of a benchmark that writes the rows' text into a file, checked.

#include "bench/MedianReporter.h"
#include "project/ParameterListModel.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/StandAloneValues.h"
#include "tags/TagValue.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BenchParameters {

constexpr uint32_t kParameters = 1000;

class BenchTexts final : public RunnerTextsAbs {
public:
    BenchTexts()
    {
        for (uint32_t i = 0; i < kParameters; ++i) {
            // Descriptions in an order unrelated to the definitions', some of them equal.
            m_texts[static_cast<int32_t>(i)] = "Parameter " + std::to_string((i * 7919u) % 997u) + " of line 3";
        }
        RunnerTextsSlot::Install(this);
    }
    ~BenchTexts() override { RunnerTextsSlot::Remove(this); }
    BenchTexts(const BenchTexts&) = delete;
    BenchTexts& operator=(const BenchTexts&) = delete;
    std::string GetText(std::int32_t number) const override
    {
        const auto found = m_texts.find(number);
        return found == m_texts.end() ? std::string() : found->second;
    }
    std::uint32_t GetImage(std::uint16_t, bool) override { return 0; }

private:
    std::map<int32_t, std::string> m_texts;
};

class BenchView final : public ParameterListViewAbs {
public:
    uint32_t ControlId() const override { return 1; }
    const std::vector<uint16_t>& ParameterKeys() const override { return m_keys; }
    TagValue* SearchTextTag() const override { return nullptr; }
    TagValue* FilterStateTag() const override { return nullptr; }
    void RowsChanged(int) override {}
    int SelectedPosition() const override { return 0; }

private:
    std::vector<uint16_t> m_keys{1};
};

struct BenchModel {
    BenchModel()
    {
        for (uint32_t i = 0; i < kParameters; ++i) {
            ParameterDefinition definition;
            definition.parameterId = 1000 + i;
            definition.descriptionTextId = i;
            definition.parameterKey = 1;
            definition.value =
                std::make_unique<DisplayableValue>(MakeNumericValueS32(static_cast<int32_t>(i * 13)), false, 0);
            model.GetDefinitions().push_back(std::move(definition));
        }
        model.RegisterControl(1);
        model.SetSortFlags(1, ParameterListEntry::kSortByDescription);
        model.BuildForControl(view, true);
    }
    BenchTexts texts;
    ParameterListModel model;
    BenchView view;
};

// The bytes of a file; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One round of writing `expected` into `file` by `write` (timed; true when it reported success),
// with other bytes left in the file before it and the file read back after it, both untimed: a
// round that did not write the file fails the run.
template <class Write>
void WriteChecked(benchmark::State& state, const std::filesystem::path& file, const std::string& expected,
                  Write&& write)
{
    Untimed(state, [&] { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not the rows"; });
    const bool written = std::forward<Write>(write)();
    Untimed(state, [&] {
        if (!written) {
            FailCheck(state, "a write of the rows failed");
        } else if (FileText(file) != expected) {
            FailCheck(state, "after a write the file does not hold the rows' text");
        }
    });
}

} // namespace BenchParameters
