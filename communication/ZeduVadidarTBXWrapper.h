#pragma once
// The set-up's hold on the communication configuration: owns one TBX::ZeduVadidar and forwards
// to it; the configuration library's exceptions pass through.

#include "platform/lq/ZeduVadidar.h"

#include <memory>
#include <string>

namespace KTN::DeSer::Tag {

class ZeduVadidarTBXWrapper {
public:
    virtual ~ZeduVadidarTBXWrapper() = default;
    virtual void Open(const std::string& path) { m_config.Open(path); }
    virtual std::shared_ptr<TBX::CreatorAbs> GetCreator(unsigned index) { return m_config.GetCreator(index); }
    virtual TBX::DateTimeCreatorRow GetDateTimeCreator(unsigned index) { return m_config.GetDateTimeCreator(index); }
    virtual TBX::ConfigFile::CommParameters GetParameters(unsigned index) { return m_config.GetParameters(index); }
    virtual unsigned GetCommTypeID(unsigned index) { return m_config.GetCommTypeID(index); }

private:
    TBX::ZeduVadidar m_config;
};

} // namespace KTN::DeSer::Tag
