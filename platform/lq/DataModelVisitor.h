#pragma once
// The visitor through which the communication library reads and writes data objects without
// knowing their types. The const Accept of a data object calls the const operation (read the
// value); the plain Accept calls the non-const one (store a value), which by default forwards to
// the const operation so that a read-only visitor serves both.
//
// A visitor is called without the data object's lock held; it takes the lock itself for each
// access (Data<T>::Get, Data<T>::Store, or Data<T>::Lock around several steps).

#include "platform/lq/DataModelDuration.h"
#include "platform/lq/DataModelString.h"

#include <cstdint>

namespace DataModel {

template <class T>
class Data;

class VisitorAbs {
public:
    virtual ~VisitorAbs() = default;

    virtual void Visit(const Data<bool>& data) = 0;
    virtual void Visit(const Data<std::int8_t>& data) = 0;
    virtual void Visit(const Data<std::uint8_t>& data) = 0;
    virtual void Visit(const Data<std::int16_t>& data) = 0;
    virtual void Visit(const Data<std::uint16_t>& data) = 0;
    virtual void Visit(const Data<std::int32_t>& data) = 0;
    virtual void Visit(const Data<std::uint32_t>& data) = 0;
    virtual void Visit(const Data<std::int64_t>& data) = 0;
    virtual void Visit(const Data<std::uint64_t>& data) = 0;
    virtual void Visit(const Data<float>& data) = 0;
    virtual void Visit(const Data<double>& data) = 0;
    virtual void Visit(const Data<String>& data) = 0;
    virtual void Visit(const Data<Duration>& data) = 0;

    virtual void Visit(Data<bool>& data);
    virtual void Visit(Data<std::int8_t>& data);
    virtual void Visit(Data<std::uint8_t>& data);
    virtual void Visit(Data<std::int16_t>& data);
    virtual void Visit(Data<std::uint16_t>& data);
    virtual void Visit(Data<std::int32_t>& data);
    virtual void Visit(Data<std::uint32_t>& data);
    virtual void Visit(Data<std::int64_t>& data);
    virtual void Visit(Data<std::uint64_t>& data);
    virtual void Visit(Data<float>& data);
    virtual void Visit(Data<double>& data);
    virtual void Visit(Data<String>& data);
    virtual void Visit(Data<Duration>& data);
};

// Base of the visitors that only store: every read operation does nothing, so that such a
// visitor states only how it stores.
class StoringVisitor : public VisitorAbs {
public:
    using VisitorAbs::Visit;

    void Visit(const Data<bool>&) override {}
    void Visit(const Data<std::int8_t>&) override {}
    void Visit(const Data<std::uint8_t>&) override {}
    void Visit(const Data<std::int16_t>&) override {}
    void Visit(const Data<std::uint16_t>&) override {}
    void Visit(const Data<std::int32_t>&) override {}
    void Visit(const Data<std::uint32_t>&) override {}
    void Visit(const Data<std::int64_t>&) override {}
    void Visit(const Data<std::uint64_t>&) override {}
    void Visit(const Data<float>&) override {}
    void Visit(const Data<double>&) override {}
    void Visit(const Data<String>&) override {}
    void Visit(const Data<Duration>&) override {}
};

} // namespace DataModel
