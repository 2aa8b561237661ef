#pragma once
// The table of open persistent memory blocks the alarm history is kept in, with the block
// operations of the panel's hardware services. Every operation answers a hardware-service
// result code (0 success); an index beyond the table or a handle in the wrong state answers 3
// without asking the device. Virtual so that a test can stand in a failing or counting table.

#include "platform/hwservices/HwApi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VrnFlash {
public:
    static constexpr uint32_t InvalidArgument = HwApi::HWAPI_InvalidArgument;

    VrnFlash() = default;
    VrnFlash(const VrnFlash&) = delete;
    VrnFlash& operator=(const VrnFlash&) = delete;
    // Closes every open block.
    virtual ~VrnFlash();

    virtual uint32_t Resize(std::size_t count);
    virtual uint32_t Create(const HwApi::Guid& id, uint32_t kind, uint32_t size, const std::u16string& name,
                            std::size_t index);
    virtual uint32_t Open(const HwApi::Guid& id, uint32_t kind, std::size_t index);
    virtual uint32_t GetSize(std::size_t index, uint32_t& size);
    virtual uint32_t Read(std::size_t index, uint32_t offset, void* buffer, uint32_t length);
    virtual uint32_t Write(std::size_t index, uint32_t offset, const void* buffer, uint32_t length);
    virtual uint32_t Erase(std::size_t index);
    virtual uint32_t Close(std::size_t index);
    // The device writes through at once: nothing to do after loading or deleting.
    virtual uint32_t AfterLoad(uint8_t /*block*/, uint32_t /*offset*/) { return 0; }
    virtual uint32_t Flush() { return 0; }

private:
    HwApi::PersistentBlock* Handle(std::size_t index) const;

    std::vector<HwApi::PersistentBlock*> m_handles;
};
