#pragma once
// What the screen file reader asks of the screen objects: a screen container for the header and
// one object per object record, made by type id. The objects layer implements it; until then the
// inert factory (InertScreenFactory.h) stands in. Objects made for a record belong to the parent
// they were added to; the reader only keeps plain pointers while it reads the same screen.

#include "project/ItemTextList.h"
#include "project/LinkedScreens.h"
#include "project/ScreenFileHeader.h"

#include <cstdint>
#include <memory>
#include <string>

class ProjectStream;
class ScreenDeserializer;

// A screen object as the screen file reader sees it.
class ScreenObjectAbs {
public:
    virtual ~ScreenObjectAbs() = default;
    // Where the records counted as this object's children are added; null: the default parent.
    virtual ScreenObjectAbs* ChildParent() { return this; }
};

// The object a screen file's header sets up and whose objects the records become.
class ScreenContainerAbs : public ScreenObjectAbs {
public:
    // A container given to the reader loses the objects of its previous screen.
    virtual void DeleteAllChildren() = 0;
    // The header's settings: setting word A, colour, open and close script, screen-saver screen,
    // screen-saver and touch-lock times, setting word D and the screen flag, in this order.
    virtual void ApplyHeader(const ScreenFileHeader& header) = 0;
    virtual void SetTextList(std::size_t index, ItemTextList list) = 0;
    // Main screens only.
    virtual void SetLinkedScreens(const LinkedScreens& linked) = 0;
    virtual void SetName(std::string name) = 0;
};

// One object record being read. The stream stands right after the record's 104-byte header.
struct ObjectRecordRead {
    ScreenDeserializer& deserializer;
    ProjectStream& stream;
    const ObjectRecordHeader& header;
    ScreenObjectAbs* parent;
    ScreenContainerAbs* container;
    std::uint16_t ownerId;
    ScreenObjectAbs* owner;
    bool stepFlag;
    // Where the next record starts: parts a reader finds only by reading on (item pages) end here.
    std::uint64_t recordEnd;
};

class ScreenObjectFactoryAbs {
public:
    enum class Result {
        Read,        // the record was read (also when the reader made no object)
        UnknownType, // no reader for the type id: the screen's reading stops
        Damaged,     // the record's own part could not be read: the file is not readable
    };

    virtual ~ScreenObjectFactoryAbs() = default;

    // The screen container of a screen read without a given one, made under parent.
    virtual std::unique_ptr<ScreenContainerAbs> MakeScreenContainer(ScreenObjectAbs* parent,
                                                                     const ScreenFileHeader& header,
                                                                     std::uint16_t screenId) = 0;
    // Reads the record's own part and makes its object under read.parent. The readers of
    // containers (type ids 1020 and 1024) push their child count on the deserializer's stack.
    virtual Result Create(const ObjectRecordRead& read) = 0;
};
