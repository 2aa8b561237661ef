#pragma once
// A simulated PLC for the tags a control writes at the operator's touch: communication 0 with the
// tags placed in its M area, the runtime's assign-and-write installed as the tag services install
// it, and its communication switched off and on as the "PLC off" key does. The communication's
// cycles, in which changes left for them are written, run when the test asks (Cycle); the test
// reads what the PLC's memory holds.

#include "communication/CommunicationDirectory.h"
#include "platform/lq/Manager.h"
#include "platform/lq/SimPlc.h"
#include "tags/TagValue.h"
#include "tests/platform/lq/LqTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace LqTest {

class OperatorPlc {
public:
    OperatorPlc()
    {
        auto& manager = lq::Manager::Instance();
        EXPECT_EQ(0u, manager.CreateCommunication(SimProperties(0)));
        proxy = manager.GetCommunication(0);
        plc = lq::Sim::Plc::Get(0);
        plc->SetManualPolling(true);
        CommunicationDirectory::Instance().SetCommunicationCount(1);
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    // The communication ends before the values it writes from.
    ~OperatorPlc()
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr);
        CommunicationDirectory::Instance().SetCommunicationCount(0);
        lq::Manager::Destroy();
    }
    OperatorPlc(const OperatorPlc&) = delete;
    OperatorPlc& operator=(const OperatorPlc&) = delete;

    // Puts the tag at M:offset (a bit of it when bit >= 0); before Start.
    void Place(TagValue& tag, int offset, int bit = -1)
    {
        tag.SetCommIndex(0);
        m_leaves.push_back(std::make_unique<Leaf>(tag.GetData(), SimBag(0, offset, bit)));
        EXPECT_TRUE(proxy.RegisterTag(*m_leaves.back()));
    }
    // Ends the registration and switches the communication on.
    bool Start()
    {
        proxy.RegistrationFinished();
        return On();
    }
    bool Off()
    {
        lq::Core::Command::SwitchState off(false, 0);
        return proxy.Execute(off) && WaitUntil([&] { return !plc->IsConnected(); });
    }
    bool On() { return SwitchOn(proxy, plc); }
    // One cycle of the communication.
    void Cycle() { plc->Step(); }
    std::uint16_t At(std::uint32_t offset) const { return plc->ReadU16("M", offset); }

    lq::CommunicationProxy proxy;
    std::shared_ptr<lq::Sim::Plc> plc;

private:
    std::vector<std::unique_ptr<Leaf>> m_leaves;
};

} // namespace LqTest
