#pragma once
// Reads one screen file into a screen container and its objects: the 88-byte header with the
// screen's settings, text lists, linked screens and name, then the object records, each made into
// an object by the factory from its type id, whole or one record per call. Records counted as a
// container's children go into that container. A file that ends early, a record position that
// cannot be reached or a record of length 0 stops the reading: the file is reported as not
// readable and the screen is never answered as read.

#include "project/ScreenFileHeader.h"
#include "project/ScreenObjectFactoryAbs.h"
#include "project/ScreenReadContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ProjectStream;

class ScreenDeserializer {
public:
    static constexpr int kAnyKind = -1;
    static constexpr std::uint16_t kNoOwner = 0xFFFF;

    // The keyboard and dialog variants read their buttons in the compact form.
    struct CompactButtonSettings {
        bool enabled = false;
        std::uint32_t value = 0;
        std::uint8_t byteA = 0;
        std::uint8_t byteB = 0;
    };

    // existing: a container the screen is read into (its objects are deleted first); without one
    // the factory makes the container under parent.
    ScreenDeserializer(ScreenObjectFactoryAbs& factory, ScreenReadContext context, ScreenObjectAbs* parent,
                       std::uint16_t screenId, int expectedKind, ScreenContainerAbs* existing = nullptr,
                       std::uint16_t ownerId = kNoOwner, ScreenObjectAbs* owner = nullptr);
    virtual ~ScreenDeserializer() = default;
    ScreenDeserializer(const ScreenDeserializer&) = delete;
    ScreenDeserializer& operator=(const ScreenDeserializer&) = delete;

    // The whole screen; true when all of it was read.
    bool Read(ProjectStream& stream);
    // The header when the stream is still at its start, then at most one object record; the
    // caller repeats while RecordsLeft() is not 0.
    bool ReadStep(ProjectStream& stream);
    virtual bool ReadHeader(ProjectStream& stream);
    // At most maximum records (0: all that remain); false for an unknown type id or a damaged file.
    bool ReadObjects(ProjectStream& stream, ScreenObjectAbs* parent, ScreenContainerAbs* container,
                     std::uint16_t ownerId, ScreenObjectAbs* owner, std::uint16_t maximum, bool stepFlag);

    std::uint32_t RecordsLeft() const { return m_recordsLeft; }
    // The reading ended before its last record: an unknown type id or a damaged file.
    bool Stopped() const { return m_stopped; }
    // The file could not be read; it has been reported.
    bool Damaged() const { return m_damaged; }
    const ScreenFileHeader& Header() const { return m_header; }
    const ScreenReadContext& Context() const { return m_context; }
    std::uint16_t ScreenId() const { return m_screenId; }

    ScreenContainerAbs* Container() const { return m_container; }
    // The container the reader made, handed to the caller (null when it was given one).
    std::unique_ptr<ScreenContainerAbs> TakeContainer() { return std::move(m_ownedContainer); }

    // The next childCount records go into container.
    void PushContainer(std::uint32_t childCount, ScreenObjectAbs* container);
    // Counts the current record as a child of the innermost open container.
    void CountRecord();
    void AddDeferredCall(std::function<void()> call) { m_deferred.push_back(std::move(call)); }
    void RunDeferredCalls();

    CompactButtonSettings& CompactButtons() { return m_compactButtons; }

protected:
    // Reports the file as not readable and ends the reading.
    bool Fail(ProjectStream& stream);
    bool ReadTextLists(ProjectStream& stream);
    void ReadLinkedScreens();
    bool ReadName(ProjectStream& stream);
    // Ends the reading without a report (an unknown type id): later calls answer false.
    bool Stop();

private:
    struct OpenContainer {
        std::uint32_t childrenLeft;
        ScreenObjectAbs* container;
    };

    bool ReadOne(ProjectStream& stream, ScreenObjectAbs* defaultParent, ScreenContainerAbs* container,
                 std::uint16_t ownerId, ScreenObjectAbs* owner, bool stepFlag);
    ScreenObjectAbs* ParentForRecord(ScreenObjectAbs* defaultParent) const;
    bool AtStart(ProjectStream& stream);

    ScreenObjectFactoryAbs& m_factory;
    ScreenReadContext m_context;
    ScreenObjectAbs* m_parent;
    std::uint16_t m_screenId;
    int m_expectedKind;
    std::uint16_t m_ownerId;
    ScreenObjectAbs* m_owner;
    ScreenContainerAbs* m_container;
    std::unique_ptr<ScreenContainerAbs> m_ownedContainer;
    ScreenFileHeader m_header;
    bool m_headerRead = false;
    std::uint64_t m_nextRecord = 0;
    std::uint32_t m_recordsLeft = 0;
    std::vector<OpenContainer> m_stack;
    std::vector<std::function<void()>> m_deferred;
    bool m_countThisRecord = true;
    bool m_damaged = false;
    bool m_stopped = false;
    CompactButtonSettings m_compactButtons;
};
