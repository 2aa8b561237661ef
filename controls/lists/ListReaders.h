#pragma once
// The readers of the list records: alarm list (type id 1009), parameter list (1014), list box
// (1022) and recipe entry list (1008). Each reads its record and the parts the record announces,
// hands them to the list control factory and places what it made. A list box of an unknown
// content type is skipped with its log line.

#include "controls/lists/ListControlFactory.h"
#include "objects/reading/ControlReaderBase.h"

#include <memory>

class ObjectReaderTable;

class SerializedAlarmList final : public ControlReaderBase {
public:
    SerializedAlarmList(const SerializedItemContext& context, ListControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    ListControlFactoryAbs& m_factory;
};

class SerializedParameterList final : public ControlReaderBase {
public:
    SerializedParameterList(const SerializedItemContext& context, ListControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    ListControlFactoryAbs& m_factory;
};

class SerializedListBox final : public ControlReaderBase {
public:
    static constexpr const char* kUnknownContentType = "SerializedListBox::Deserialize: Unknown content type";

    SerializedListBox(const SerializedItemContext& context, ListControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    bool ReadPair(ProjectStream& stream, std::uint8_t contentType, ListBoxStylePair& pair);
    bool ReadItems(ProjectStream& stream, ListBoxRecord& record);

    ListControlFactoryAbs& m_factory;
};

class SerializedRecipeList final : public ControlReaderBase {
public:
    SerializedRecipeList(const SerializedItemContext& context, ListControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    ListControlFactoryAbs& m_factory;
};

// Registers the four readers; without a factory the do-nothing variant makes inert objects.
void RegisterListReaders(ObjectReaderTable& table, std::shared_ptr<ListControlFactoryAbs> factory = nullptr);
