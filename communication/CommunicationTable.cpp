#include "communication/CommunicationTable.h"

#include "communication/CommunicationErrors.h"
#include "communication/ProjectAbs.h"

#include <stdexcept>

CommunicationTable::CommunicationTable(ProjectAbs& project, KTN::DeSer::Tag::ZeduVadidarTBXWrapper& wrapper,
                                       std::uint8_t count)
    : m_project(project), m_wrapper(wrapper), m_creators(count), m_handles(count)
{
}

std::size_t CommunicationTable::Check(std::uint8_t index) const
{
    if (index == TagCommRecordNoCommunication) {
        throw KTN::DeSer::Tag::InvalidCommIndex();
    }
    if (index >= m_handles.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    return index;
}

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
    return !creator || creator->IsNumericAddressing();
}

std::string CommunicationTable::GetName(std::uint32_t nameId) const
{
    return m_project.GetTagName(nameId);
}
