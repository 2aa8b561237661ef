#include "examples/demo/DemoPermissions.h"

#include "tools/projectwriter/ProjectTableSections.h"

#include <memory>
#include <utility>
#include <vector>

namespace Demo {

namespace {

// The table placed so far followed by more records: a part never needs to know which kind of
// section the parts before it placed.
class PermissionsWith final : public ProjectWriter::Section {
public:
    PermissionsWith(std::shared_ptr<const ProjectWriter::Section> base, std::initializer_list<std::uint16_t> functions)
        : m_base(std::move(base))
    {
        for (const std::uint16_t function : functions) {
            m_own.Add(function, 1);
        }
    }
    uint32_t Count() const override { return (m_base ? m_base->Count() : 0) + m_own.Count(); }
    std::vector<uint8_t> Bytes(uint32_t position) const override
    {
        std::vector<uint8_t> bytes = m_base ? m_base->Bytes(position) : std::vector<uint8_t>{};
        const std::vector<uint8_t> own = m_own.Bytes(position);
        bytes.insert(bytes.end(), own.begin(), own.end());
        return bytes;
    }

private:
    std::shared_ptr<const ProjectWriter::Section> m_base;
    ProjectWriter::PermissionSection m_own;
};

} // namespace

void AllowFunctions(ProjectWriter::ProjectFolder& demo, std::initializer_list<std::uint16_t> functions)
{
    namespace Slot = ProjectWriter::Slot;
    demo.File().SetSection(Slot::PairRecords,
                           std::make_shared<PermissionsWith>(demo.File().FindSection(Slot::PairRecords), functions));
}

} // namespace Demo
