#pragma once
// The deserialisation factory of the tags-and-communications subsystem: the set-up of one
// project read over the project root and the project file.

#include "communication/DeserializationFactoryAbs.h"

namespace Deserialization {

class FactoryVRN final : public FactoryAbs {
public:
    std::unique_ptr<TagCommSetupAbs> CreateTagCommSetup(ProjectStream& stream, ProjectRoot& root,
                                                        const ProjectSectionHeader& header,
                                                        std::shared_ptr<Tag::FactoryAbs> tagFactory) override;
    void Start(std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> starter, std::shared_ptr<Tag::FactoryAbs> tagFactory,
               ProjectRoot& root) override;
};

} // namespace Deserialization
