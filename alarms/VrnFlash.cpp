/*
 * Guards a vector of block handles in which a null slot counts as closed. Create and Open need an
 * existing empty slot, so Resize has to come first; the other block operations look the slot up
 * through Handle and need a filled one. Result codes of the hardware calls are passed back
 * unchanged.
 */
#include "alarms/VrnFlash.h"

VrnFlash::~VrnFlash()
{
    // Empty slots answer InvalidArgument, which is ignored here. Inside a destructor this call
    // reaches this class's own Close, even if a derived class overrides it.
    for (std::size_t i = 0; i < m_handles.size(); ++i) {
        Close(i);
    }
}

uint32_t VrnFlash::Resize(std::size_t count)
{
    // Shrinking must close the blocks beyond the new end before their handles are lost: going from
    // 4 slots to 2 closes slots 2 and 3. Growing skips the loop and adds null slots.
    for (std::size_t i = count; i < m_handles.size(); ++i) {
        Close(i);
    }
    m_handles.resize(count, nullptr);
    return 0;
}

HwApi::PersistentBlock* VrnFlash::Handle(std::size_t index) const
{
    return index < m_handles.size() ? m_handles[index] : nullptr;
}

uint32_t VrnFlash::Create(const HwApi::Guid& id, uint32_t kind, uint32_t size, const std::u16string& name,
                          std::size_t index)
{
    // An occupied slot is refused because a new handle would overwrite the old one, which could
    // then no longer be closed.
    if (index >= m_handles.size() || m_handles[index] != nullptr) {
        return InvalidArgument;
    }
    return HwApi::CreatePersistentBlock(&id, kind, size, name.c_str(), &m_handles[index]);
}

uint32_t VrnFlash::Open(const HwApi::Guid& id, uint32_t kind, std::size_t index)
{
    if (index >= m_handles.size() || m_handles[index] != nullptr) {
        return InvalidArgument;
    }
    return HwApi::OpenPersistentBlock(&id, kind, &m_handles[index]);
}

uint32_t VrnFlash::GetSize(std::size_t index, uint32_t& size)
{
    HwApi::PersistentBlock* block = Handle(index);
    return block != nullptr ? HwApi::GetPersistentBlockSize(block, &size) : InvalidArgument;
}

uint32_t VrnFlash::Read(std::size_t index, uint32_t offset, void* buffer, uint32_t length)
{
    HwApi::PersistentBlock* block = Handle(index);
    return block != nullptr ? HwApi::ReadPersistentBlock(block, offset, buffer, length) : InvalidArgument;
}

uint32_t VrnFlash::Write(std::size_t index, uint32_t offset, const void* buffer, uint32_t length)
{
    HwApi::PersistentBlock* block = Handle(index);
    return block != nullptr ? HwApi::WritePersistentBlock(block, offset, buffer, length) : InvalidArgument;
}

uint32_t VrnFlash::Erase(std::size_t index)
{
    HwApi::PersistentBlock* block = Handle(index);
    return block != nullptr ? HwApi::ErasePersistentBlock(block) : InvalidArgument;
}

uint32_t VrnFlash::Close(std::size_t index)
{
    if (Handle(index) == nullptr) {
        return InvalidArgument;
    }
    return HwApi::ClosePersistentBlock(&m_handles[index]);
}
