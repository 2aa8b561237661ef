/*
 * Gives simple tags, arrays and structs one interface, so that a visitor can walk a tag tree
 * without knowing its concrete types. Leaves point at a data object they do not own, while
 * composites own their children and derive size and cycle from them on each call. Accept picks the
 * visitor method that fits the type, and Clone copies a whole subtree.
 */
#pragma once
// The tag objects handed to the communications at registration: a leaf per simple tag or
// element, and composites for arrays and structs that own their elements in order.

#include "platform/lq/CommTag.h"

#include <cstdint>
#include <memory>
#include <vector>

class SimpleCommTag final : public lq::Core::Tag::Base {
public:
    SimpleCommTag(DataModel::DataAbs* data, std::shared_ptr<lq::Core::TagAddress::Bag> address, std::uint16_t cycle,
                  std::uint32_t accessMode);

    // The pointer is not owned, so the data object must outlive the tag and its clones.
    DataModel::DataAbs* GetData() const override { return m_data; }
    const lq::Core::TagAddress::Bag* GetAddress() const override { return m_address.get(); }
    std::shared_ptr<lq::Core::TagAddress::Bag> GetAddressShared() const override { return m_address; }
    std::uint32_t GetAccessMode() const override { return m_accessMode; }
    std::uint16_t GetLifeTimeCycle() const override { return m_cycle; }
    std::uint32_t GetSize() const override;
    bool IsLeaf() const override { return true; }
    bool Accept(lq::Core::Tag::VisitorAbs& visitor) const override { return visitor.VisitLeaf(*this); }
    // The clone refers to the same data object and address bag; only the cycle and access mode
    // become its own.
    std::unique_ptr<lq::Core::Tag::Base> Clone() const override { return std::make_unique<SimpleCommTag>(*this); }
    // A composite whose first element is this leaf reports the new cycle at once, as it stores
    // none itself.
    void SetLifeTimeCycle(std::uint16_t cycle) { m_cycle = cycle; }

private:
    DataModel::DataAbs* m_data;
    std::shared_ptr<lq::Core::TagAddress::Bag> m_address;
    std::uint16_t m_cycle;
    std::uint32_t m_accessMode;
};

class CompositeCommTag : public lq::Core::Tag::CompositeBase {
public:
    explicit CompositeCommTag(std::shared_ptr<lq::Core::TagAddress::Bag> address) : m_address(std::move(address)) {}
    // Declaring this copy also rules out an implicit move, so moving a composite clones its
    // elements too.
    CompositeCommTag(const CompositeCommTag& other);

    // Takes the element over; a null element throws boost::bad_pointer.
    lq::Core::Tag::Base& PushBack(std::unique_ptr<lq::Core::Tag::Base> element);

    DataModel::DataAbs* GetData() const override { return nullptr; }
    const lq::Core::TagAddress::Bag* GetAddress() const override { return m_address.get(); }
    std::shared_ptr<lq::Core::TagAddress::Bag> GetAddressShared() const override { return m_address; }
    std::uint32_t GetAccessMode() const override { return 0; }
    std::uint16_t GetLifeTimeCycle() const override;
    std::uint32_t GetSize() const override;
    bool IsLeaf() const override { return false; }
    std::size_t GetElementCount() const override { return m_elements.size(); }
    // An index at or past the element count throws std::out_of_range.
    const lq::Core::Tag::Base& GetElement(std::size_t index) const override { return *m_elements.at(index); }

private:
    std::shared_ptr<lq::Core::TagAddress::Bag> m_address;
    std::vector<std::unique_ptr<lq::Core::Tag::Base>> m_elements;
};

class ArrayCommTag final : public CompositeCommTag {
public:
    using CompositeCommTag::CompositeCommTag;
    bool Accept(lq::Core::Tag::VisitorAbs& visitor) const override { return visitor.VisitArray(*this); }
    // The implicit copy constructor runs the composite's, so the nested elements are cloned as
    // well.
    std::unique_ptr<lq::Core::Tag::Base> Clone() const override { return std::make_unique<ArrayCommTag>(*this); }
};

class StructCommTag final : public CompositeCommTag {
public:
    using CompositeCommTag::CompositeCommTag;
    bool Accept(lq::Core::Tag::VisitorAbs& visitor) const override { return visitor.VisitStruct(*this); }
    std::unique_ptr<lq::Core::Tag::Base> Clone() const override { return std::make_unique<StructCommTag>(*this); }
};
