#pragma once
// The sources of a communication's PLC clock: its date/time words (one, two or four 16-bit
// words in the layouts below), its clock special tag (seconds since 1970 local time), or none.
//
// One word:  bits 0-4 seconds/2, 5-10 minutes, 11-15 hours.
// Two words: W0 as one word; W1 bits 0-4 day, 5-8 month, 9-15 year - 2000.
// Four words: W0 seconds | minutes << 8; W1 hours; W2 day | month << 8; W3 the full year.

#include "platform/lq/DataList.h"
#include "platform/lq/DataModelData.h"
#include "platform/lq/SpecialTag.h"

#include <cstdint>
#include <memory>
#include <vector>

class TagValue;

class DateTimeSource {
public:
    virtual ~DateTimeSource() = default;
    // The panel's local time into the source's values.
    virtual bool StoreLocalTime() = 0;
    // The panel's local clock from the source's values.
    virtual bool SetLocalTime() = 0;
    virtual const lq::Core::DataList& GetDataList() const = 0;
    virtual std::unique_ptr<DateTimeSource> Clone() const = 0;
};

class DateTimeSourceNull final : public DateTimeSource {
public:
    bool StoreLocalTime() override { return true; }
    bool SetLocalTime() override { return true; }
    const lq::Core::DataList& GetDataList() const override { return m_list; }
    std::unique_ptr<DateTimeSource> Clone() const override { return std::make_unique<DateTimeSourceNull>(*this); }

private:
    lq::Core::DataList m_list;
};

class PlcDateTimeWords final : public DateTimeSource {
public:
    explicit PlcDateTimeWords(std::vector<TagValue*> words);
    bool StoreLocalTime() override;
    bool SetLocalTime() override;
    const lq::Core::DataList& GetDataList() const override { return m_list; }
    std::unique_ptr<DateTimeSource> Clone() const override { return std::make_unique<PlcDateTimeWords>(m_words); }

private:
    std::vector<TagValue*> m_words;
    lq::Core::DataList m_list;
};

class DateTimeSourceTag final : public DateTimeSource {
public:
    DateTimeSourceTag() : m_list{&m_data} {}
    DateTimeSourceTag(const DateTimeSourceTag& other) : m_data(other.m_data.Get()), m_list{&m_data} {}
    bool StoreLocalTime() override;
    bool SetLocalTime() override;
    const lq::Core::DataList& GetDataList() const override { return m_list; }
    std::unique_ptr<DateTimeSource> Clone() const override { return std::make_unique<DateTimeSourceTag>(*this); }
    DataModel::Data<std::uint32_t>& GetData() { return m_data; }

private:
    DataModel::Data<std::uint32_t> m_data;
    lq::Core::DataList m_list;
};

// The clock special tag: the data object of a DateTimeSourceTag at the address of its record.
class DateTimeSpecialTag final : public lq::Core::Tag::Special::DateTimeBase {
public:
    DateTimeSpecialTag(DataModel::DataAbs* data, const lq::Core::TagAddress::Bag& address)
        : DateTimeBase(data), m_address(address)
    {
    }
    bool Accept(lq::Core::Tag::Special::VisitorAbs& visitor) override { return visitor.VisitDateTime(*this); }
    const lq::Core::TagAddress::Bag& GetAddress() const override { return m_address; }

private:
    lq::Core::TagAddress::Bag m_address;
};

// The pair a control-status slot keeps: the primary source and the second one.
struct DateTimeSourcePair {
    std::unique_ptr<DateTimeSource> primary = std::make_unique<DateTimeSourceNull>();
    std::unique_ptr<DateTimeSource> second = std::make_unique<DateTimeSourceNull>();
};

namespace PanelClock {
struct Parts {
    unsigned seconds = 0, minutes = 0, hours = 0, day = 1, month = 1, year = 1970;
};
Parts Read();
// Refuses (false) unless seconds and minutes < 60, hours <= 23, day 1-31, month 1-12.
bool SetFromParts(const Parts& parts);
// Only the time of day; also refused while the clock reads 23:59:56 to 00:00:04.
bool SetTimeOfDay(unsigned seconds, unsigned minutes, unsigned hours);
// Seconds since 1970-01-01 00:00:00 of the same (local) calendar, and back.
std::uint32_t ToSeconds(const Parts& parts);
Parts FromSeconds(std::uint32_t seconds);
} // namespace PanelClock
