#pragma once
// The tag objects handed to lq::CommunicationProxy::RegisterTag. The runtime builds them (a leaf
// per simple tag or element, composites for arrays and structs) and keeps them only for the
// call; a communication copies what it needs.

#include "platform/lq/TagAddress.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace DataModel {
class DataAbs;
}

namespace lq::Core::Tag {

// Access mode bits.
namespace Access {
inline constexpr std::uint32_t Read = 1;      // read on request
inline constexpr std::uint32_t Write = 2;     // written on request (a gateway slave has only this bit)
inline constexpr std::uint32_t Cyclic = 4;    // read cyclically while subscribed
inline constexpr std::uint32_t LifeSign = 8;  // written every LifeTimeCycle seconds, never overwritten by reads
inline constexpr std::uint32_t DateTime = 3;  // the PLC clock words: read and written on request only
} // namespace Access

class VisitorAbs;
class CompositeBase;

class Base {
public:
    virtual ~Base() = default;

    // The data object of a leaf; null for composites and for placeholder struct members.
    virtual DataModel::DataAbs* GetData() const = 0;
    virtual const TagAddress::Bag* GetAddress() const = 0;
    virtual std::shared_ptr<TagAddress::Bag> GetAddressShared() const = 0;
    virtual std::uint32_t GetAccessMode() const = 0;
    // Seconds; a composite answers its first element's.
    virtual std::uint16_t GetLifeTimeCycle() const = 0;
    // Bits: a leaf's data object buffer size, a composite's sum over its elements.
    virtual std::uint32_t GetSize() const = 0;
    virtual bool IsLeaf() const = 0;
    // Calls VisitLeaf, VisitArray or VisitStruct with itself.
    virtual bool Accept(VisitorAbs& visitor) const = 0;
    virtual std::unique_ptr<Base> Clone() const = 0;
};

// Arrays and structs: their elements in order.
class CompositeBase : public Base {
public:
    virtual std::size_t GetElementCount() const = 0;
    virtual const Base& GetElement(std::size_t index) const = 0;
};

class VisitorAbs {
public:
    virtual ~VisitorAbs() = default;
    virtual bool VisitLeaf(const Base& tag) = 0;
    virtual bool VisitArray(const CompositeBase& tag) = 0;
    virtual bool VisitStruct(const CompositeBase& tag) = 0;
};

} // namespace lq::Core::Tag
