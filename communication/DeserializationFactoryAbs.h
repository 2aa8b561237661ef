#pragma once
// What the project read needs of the tags-and-communications subsystem: the deserialisation
// factory, whose set-up reads the project's tags and communications, creates and starts the
// communications, and whose start operation runs once the GUI runner exists. The do-nothing
// variant reads nothing and starts nothing.

#include "communication/TagModuleAbs.h"

#include <memory>

class ProjectRoot;
class ProjectSectionHeader;
class ProjectStream;

namespace KTN::DeSer::Tag {
class Q2QServiceStarter {
public:
    virtual ~Q2QServiceStarter() = default;
};
} // namespace KTN::DeSer::Tag

// The tag and communication set-up of one project read.
class TagCommSetupAbs {
public:
    virtual ~TagCommSetupAbs() = default;
    // Creates the communications and registers the tags; false ends the project read.
    virtual bool DeserializeTagComm() = 0;
    // Starts the communications and the start-up read; called once the rest of the project has
    // been read. A set-up destroyed without it starts them itself (after a successful read).
    virtual void StartCommunications() {}
    // The runtime-to-runtime service starter, taken over by the application.
    virtual std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> TakeQ2QServiceStarter() = 0;
};

class TagCommSetupNull : public TagCommSetupAbs {
public:
    bool DeserializeTagComm() override { return true; }
    std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> TakeQ2QServiceStarter() override
    {
        return std::make_shared<KTN::DeSer::Tag::Q2QServiceStarter>();
    }
};

namespace Deserialization {

class FactoryAbs {
public:
    virtual ~FactoryAbs() = default;
    virtual std::unique_ptr<TagCommSetupAbs> CreateTagCommSetup(ProjectStream& stream, ProjectRoot& root,
                                                                const ProjectSectionHeader& header,
                                                                std::shared_ptr<Tag::FactoryAbs> tagFactory) = 0;
    // After the GUI runner exists: hands over the runtime-to-runtime service.
    virtual void Start(std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> starter,
                       std::shared_ptr<Tag::FactoryAbs> tagFactory, ProjectRoot& root) = 0;
};

class FactoryNull : public FactoryAbs {
public:
    std::unique_ptr<TagCommSetupAbs> CreateTagCommSetup(ProjectStream&, ProjectRoot&, const ProjectSectionHeader&,
                                                        std::shared_ptr<Tag::FactoryAbs>) override
    {
        return std::make_unique<TagCommSetupNull>();
    }
    void Start(std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter>, std::shared_ptr<Tag::FactoryAbs>,
               ProjectRoot&) override
    {
    }
};

} // namespace Deserialization
