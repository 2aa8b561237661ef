// The print functions hand each request to the project's printer and answer 1.

#include "project/PrinterAbs.h"
#include "tests/specialfunctions/RegistryFixture.h"

namespace {

// Turns each request into one line of the fixture's journal, arguments included, so one comparison
// checks both the request and its values. It keeps a reference, so the journal has to outlive it.
class JournalPrinter : public KTN::Print::PrinterAbs {
public:
    explicit JournalPrinter(SfTest::Journal& journal) : m_journal(journal) {}
    void PrintScreen() override { m_journal.push_back("PrintScreen"); }
    void PrintReport(std::uint16_t report) override { m_journal.push_back("PrintReport(" + std::to_string(report) + ")"); }
    void PrintParamList(bool header, std::uint32_t control) override
    {
        m_journal.push_back("PrintParamList(" + std::to_string(header) + "," + std::to_string(control) + ")");
    }
    void PrintHistory() override { m_journal.push_back("PrintHistory"); }

private:
    SfTest::Journal& m_journal;
};

class PrintFunctionsTest : public SfTest::RegistryFixture {
protected:
    PrintFunctionsTest()
    {
        // Set before Build, so that the functions are built with this printer.
        printer = &recording;
        Build();
    }
    JournalPrinter recording{journal};
};

TEST_F(PrintFunctionsTest, EachIdReachesItsPrintRequest)
{
    // The report number is the low 16 bits of the argument: 0x00070003 prints report 3. The
    // control id keeps all 32 bits, so 0x00012345 arrives as 74565.
    const struct {
        std::uint16_t id;
        std::uint32_t argument;
        const char* expected;
    } cases[] = {
        {0x0314, 0, "PrintScreen"},
        {0x0315, 0, "PrintScreen"},
        {0x030D, 0x00070003, "PrintReport(3)"},
        {0x0321, 0x00012345, "PrintParamList(1,74565)"},
        {0x0322, 9, "PrintParamList(0,9)"},
        {0x0300, 0, "PrintHistory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        journal.clear();
        EXPECT_EQ(Run(c.id, SF::Argument::FromValue(0, c.argument)), 1);
        EXPECT_EQ(journal, SfTest::Journal{c.expected});
    }
    journal.clear();
    // 0x0320 also answers 1 but asks nothing of the printer.
    EXPECT_EQ(Run(0x0320), 1);
    EXPECT_TRUE(journal.empty());
}

} // namespace
