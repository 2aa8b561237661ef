#pragma once
// The readers of the control records whose controls live above the screen objects: trend graphs
// (type id 1007), help screens (1013), screens of touch scroll views (1027), and the kinds of the
// deserialization factory: webcam (1015), video player (1021) and inert object (1023). Each reads
// its record, hands it to its factory and places what the factory made.

#include "objects/reading/ControlFactories.h"
#include "objects/reading/ControlReaderBase.h"

#include <memory>

class ObjectReaderTable;

class SerializedTrendGraph final : public ControlReaderBase {
public:
    SerializedTrendGraph(const SerializedItemContext& context, ScreenControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    ScreenControlFactoryAbs& m_factory;
};

class SerializedHelpScreen final : public ControlReaderBase {
public:
    SerializedHelpScreen(const SerializedItemContext& context, ScreenControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    ScreenControlFactoryAbs& m_factory;
};

class SerializedScrollScreen final : public ControlReaderBase {
public:
    SerializedScrollScreen(const SerializedItemContext& context, ScreenControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    ScreenControlFactoryAbs& m_factory;
};

// Webcam.
class SerializedFactoryControlA final : public ControlReaderBase {
public:
    SerializedFactoryControlA(const SerializedItemContext& context, Deserialization::ControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    Deserialization::ControlFactoryAbs& m_factory;
};

// Video player.
class SerializedFactoryControlB final : public ControlReaderBase {
public:
    SerializedFactoryControlB(const SerializedItemContext& context, Deserialization::ControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    Deserialization::ControlFactoryAbs& m_factory;
};

// Inert object.
class SerializedFactoryControlC final : public ControlReaderBase {
public:
    SerializedFactoryControlC(const SerializedItemContext& context, Deserialization::ControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    Deserialization::ControlFactoryAbs& m_factory;
};

// Registers the six readers; a factory left out is the do-nothing variant (screen controls) or
// the runtime's deserialization factory.
void RegisterControlReaders(ObjectReaderTable& table, std::shared_ptr<ScreenControlFactoryAbs> screenControls = nullptr,
                            std::shared_ptr<Deserialization::ControlFactoryAbs> deserialization = nullptr);
