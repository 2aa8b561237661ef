/*
 * Computes sizes in bits and cycles for a tree of tags, and copies composites by cloning each
 * element.
 */
#include "communication/CommTags.h"

#include "platform/lq/DataModelData.h"

#include <boost/ptr_container/exception.hpp>

SimpleCommTag::SimpleCommTag(DataModel::DataAbs* data, std::shared_ptr<lq::Core::TagAddress::Bag> address,
                             std::uint16_t cycle, std::uint32_t accessMode)
    : m_data(data), m_address(std::move(address)), m_cycle(cycle), m_accessMode(accessMode)
{
}

std::uint32_t SimpleCommTag::GetSize() const
{
    // A leaf without a data object counts as 0 bits.
    return m_data ? m_data->GetBufferSize().GetBits() : 0;
}

CompositeCommTag::CompositeCommTag(const CompositeCommTag& other) : lq::Core::Tag::CompositeBase(other), m_address(other.m_address)
{
    // The elements have single owners, so each is cloned; the address bag stays shared with the
    // original.
    m_elements.reserve(other.m_elements.size());
    for (const auto& element : other.m_elements) {
        m_elements.push_back(element->Clone());
    }
}

lq::Core::Tag::Base& CompositeCommTag::PushBack(std::unique_ptr<lq::Core::Tag::Base> element)
{
    if (!element) {
        throw boost::bad_pointer("Null pointer in 'push_back()'");
    }
    m_elements.push_back(std::move(element));
    return *m_elements.back();
}

std::uint16_t CompositeCommTag::GetLifeTimeCycle() const
{
    // The first element speaks for the whole: cycles 100 and 500 give 100, and no elements give 0.
    return m_elements.empty() ? 0 : m_elements.front()->GetLifeTimeCycle();
}

std::uint32_t CompositeCommTag::GetSize() const
{
    // Elements of 16 and 32 bits give 48; padding is not counted.
    std::uint32_t bits = 0;
    for (const auto& element : m_elements) {
        bits += element->GetSize();
    }
    return bits;
}
