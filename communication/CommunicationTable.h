#pragma once
// Per communication index of the project: the configuration's creator and the handle of the
// communication (empty when it was not created). Filled by the communication creation.

#include "communication/ZeduVadidarTBXWrapper.h"
#include "platform/lq/CommunicationProxy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProjectAbs;

inline constexpr std::uint8_t TagCommRecordNoCommunication = 255;

class CommunicationTable {
public:
    CommunicationTable(ProjectAbs& project, KTN::DeSer::Tag::ZeduVadidarTBXWrapper& wrapper, std::uint8_t count);

    // InvalidCommIndex for 255 and for an index past the project's communications.
    lq::CommunicationProxy& GetHandle(std::uint8_t index);
    std::shared_ptr<TBX::CreatorAbs> GetCreator(std::uint8_t index);
    void SetHandle(std::uint8_t index, lq::CommunicationProxy handle);
    void SetCreator(std::uint8_t index, std::shared_ptr<TBX::CreatorAbs> creator);
    // The creator's answer whether addresses are numeric.
    bool IsNumericAddressing(std::uint8_t index);

    std::size_t GetHandleCount() const { return m_handles.size(); }
    ProjectAbs& GetProject() { return m_project; }
    KTN::DeSer::Tag::ZeduVadidarTBXWrapper& GetWrapper() { return m_wrapper; }
    std::string GetName(std::uint32_t nameId) const;

private:
    std::size_t Check(std::uint8_t index) const;

    ProjectAbs& m_project;
    KTN::DeSer::Tag::ZeduVadidarTBXWrapper& m_wrapper;
    std::vector<std::shared_ptr<TBX::CreatorAbs>> m_creators;
    std::vector<lq::CommunicationProxy> m_handles;
};
