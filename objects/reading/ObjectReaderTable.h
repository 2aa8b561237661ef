#pragma once
// The object readers by record type id. Each family of screen objects registers its readers; the
// screen object factory asks the table for the reader of each record.

#include "objects/reading/SerializedItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class ObjectReaderTable {
public:
    using Maker = std::function<std::unique_ptr<SerializedItem>(const SerializedItemContext&)>;

    // A later registration of the same id replaces the earlier one.
    void Add(std::uint16_t typeId, Maker maker) { m_makers[typeId] = std::move(maker); }
    template <class Reader>
    void Add(std::uint16_t typeId)
    {
        Add(typeId, [](const SerializedItemContext& context) { return std::make_unique<Reader>(context); });
    }
    // Null for an id without a reader.
    const Maker* Find(std::uint16_t typeId) const
    {
        auto found = m_makers.find(typeId);
        return found == m_makers.end() ? nullptr : &found->second;
    }

private:
    std::map<std::uint16_t, Maker> m_makers;
};

// The readers of every screen object family of this folder.
void RegisterObjectReaders(ObjectReaderTable& table);
