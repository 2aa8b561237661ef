// A slider on a tag of the simulated PLC: the drag ends with the PLC's memory holding the rounded
// value, written by the communication on its next cycle.

#include "SliderTestSupport.h"

#include "tests/platform/lq/LqTestSupport.h"

namespace {

class SliderPlcTest : public SliderFixture::SliderScreen {
protected:
    SliderPlcTest()
    {
        auto& manager = lq::Manager::Instance();
        EXPECT_EQ(0u, manager.CreateCommunication(LqTest::SimProperties(0)));
        proxy = manager.GetCommunication(0);
        plc = lq::Sim::Plc::Get(0);
        plc->SetManualPolling(true);
    }
    // The communication ends before the values it writes from.
    ~SliderPlcTest() override { lq::Manager::Destroy(); }

    lq::CommunicationProxy proxy;
    std::shared_ptr<lq::Sim::Plc> plc;
};

TEST_F(SliderPlcTest, ADragEndsWithThePlcHoldingTheRoundedValue)
{
    NumericValue<int16_t>* tag = MakeTag<int16_t>(1, 0);
    tag->SetCommIndex(0);
    LqTest::Leaf leaf(tag->GetData(), LqTest::SimBag(0, 8));
    ASSERT_TRUE(proxy.RegisterTag(leaf));
    proxy.RegistrationFinished();
    ASSERT_TRUE(LqTest::SwitchOn(proxy, plc));

    // 0 to 100 over 200 px of travel: 200 track steps per unit, so positions between units occur.
    AddSlider({20, 20, 240, 50}, 1, SliderFixture::SliderBytes{}.Range(0, 100));
    ASSERT_TRUE(Show());
    display.TouchDown(30, 35);
    Steps();
    display.TouchMove(97, 35);
    Steps();
    display.TouchUp(97, 35);
    Steps();
    // Pointer 77 px into the track, less half a knob: 67 of 200 px, 33.5 units.
    EXPECT_EQ(tag->GetValue(), 34);
    EXPECT_EQ(plc->ReadU16("M", 8), 0) << "not before the communication's next cycle";
    plc->Step();
    EXPECT_EQ(plc->ReadU16("M", 8), 34);
}

} // namespace
