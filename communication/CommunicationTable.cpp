/*
 * Holds two parallel lists, creators and handles, with one slot per communication index. Both are
 * sized once in the constructor, start empty and are filled through the setters. Each indexed
 * access goes through the same check before it touches a list, so a bad index ends in an
 * exception.
 */
#include "communication/CommunicationTable.h"

#include "communication/CommunicationErrors.h"
#include "communication/ProjectAbs.h"


CommunicationTable::CommunicationTable(ProjectAbs& project, KTN::DeSer::Tag::ZeduVadidarTBXWrapper& wrapper,
                                       std::uint8_t count)
    : m_project(project), m_wrapper(wrapper), m_creators(count), m_handles(count)
{
}

std::size_t CommunicationTable::Check(std::uint8_t index) const
{
    // 255 (no communication) and an index past the project's communications alike: the record
    // that names it is damaged.
    if (index == TagCommRecordNoCommunication || index >= m_handles.size()) {
        throw KTN::DeSer::Tag::InvalidCommIndex();
    }
    return index;
}

// Answers a reference to the stored handle, not a copy. The list is never resized, so the
// reference stays valid as long as the table, and SetHandle changes what it refers to.
lq::CommunicationProxy& CommunicationTable::GetHandle(std::uint8_t index)
{
    return m_handles[Check(index)];
}

std::shared_ptr<TBX::CreatorAbs> CommunicationTable::GetCreator(std::uint8_t index)
{
    return m_creators[Check(index)];
}

void CommunicationTable::SetHandle(std::uint8_t index, lq::CommunicationProxy handle)
{
    m_handles[Check(index)] = std::move(handle);
}

void CommunicationTable::SetCreator(std::uint8_t index, std::shared_ptr<TBX::CreatorAbs> creator)
{
    m_creators[Check(index)] = std::move(creator);
}

bool CommunicationTable::IsNumericAddressing(std::uint8_t index)
{
    const auto& creator = m_creators[Check(index)];
    // A slot whose creator was never set counts as numeric.
    return !creator || creator->IsNumericAddressing();
}

std::string CommunicationTable::GetName(std::uint32_t nameId) const
{
    return m_project.GetTagName(nameId);
}
