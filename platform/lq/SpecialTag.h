#pragma once
// Special tags: data objects that a communication fills with its own state (name, counters,
// connection state) or that carry the PLC clock. Each kind calls its own visitor operation.

#include "platform/lq/TagAddress.h"

#include <memory>

namespace DataModel {
class DataAbs;
}

namespace lq::Core::Tag::Special {

class VisitorAbs;

class Base {
public:
    explicit Base(DataModel::DataAbs* data) : m_data(data) {}
    virtual ~Base() = default;
    DataModel::DataAbs* GetData() const { return m_data; }
    virtual bool Accept(VisitorAbs& visitor) = 0;

private:
    DataModel::DataAbs* m_data;
};

// The clock special tag: a Data<unsigned int> of seconds since 1970 (local time) at an address.
class DateTimeBase : public Base {
public:
    using Base::Base;
    virtual const TagAddress::Bag& GetAddress() const = 0;
};

class VisitorAbs {
public:
    virtual ~VisitorAbs() = default;
    virtual bool VisitKind2(Base& tag) = 0;            // last error code (u32)
    virtual bool VisitKind3(Base& tag) = 0;            // failed-transaction counter (u32)
    virtual bool VisitKind4(Base& tag) = 0;            // the communication's name (text)
    virtual bool VisitConnectionState(Base& tag) = 0;  // true while the communication is in order (bool)
    virtual bool VisitDateTime(DateTimeBase& tag) = 0; // PLC clock seconds (u32)
};

// The four kinds that carry nothing but their data object.
template <bool (VisitorAbs::*Operation)(Base&)>
class Simple final : public Base {
public:
    using Base::Base;
    bool Accept(VisitorAbs& visitor) override { return (visitor.*Operation)(*this); }
};

using LastErrorTag = Simple<&VisitorAbs::VisitKind2>;
using FailureCounterTag = Simple<&VisitorAbs::VisitKind3>;
using NameTag = Simple<&VisitorAbs::VisitKind4>;
using ConnectionStateTag = Simple<&VisitorAbs::VisitConnectionState>;

} // namespace lq::Core::Tag::Special
