#include "project/DeserializationFactoryVRN.h"

#include "project/ProjectRootProject.h"
#include "communication/TagCommSetup.h"
#include "communication/TagServices.h"
#include "project/ProjectRoot.h"

#include <vector>

namespace {

class TagCommSetupVRN final : public TagCommSetupAbs {
public:
    TagCommSetupVRN(ProjectStream& stream, ProjectRoot& root, const ProjectSectionHeader& header,
                    std::shared_ptr<Tag::FactoryAbs> tagFactory)
        : m_source(stream), m_project(std::make_shared<ProjectRootProject>(root)), m_tagFactory(std::move(tagFactory))
    {
        // The start-up thread, the connection status and the system values use the project's view
        // after this set-up is gone: the tag module keeps it until the teardown.
        if (auto* module = dynamic_cast<Tag::ModuleVRN*>(root.GetTagModule())) {
            module->AdoptProject(m_project);
        } else {
            static std::vector<std::shared_ptr<ProjectAbs>> kept;
            kept.push_back(m_project);
        }
        auto* vrn = dynamic_cast<Tag::FactoryVRN*>(m_tagFactory.get());
        if (vrn) {
            vrn->UseProjectView(m_project); // its after-read step binds the backlight value
        } else {
            m_ownFactory = std::make_unique<Tag::FactoryVRN>();
            vrn = m_ownFactory.get();
        }
        m_setup = std::make_unique<TagCommSetup>(m_source, *m_project, root, header, *vrn);
    }

    bool DeserializeTagComm() override { return m_setup->DeserializeTagComm(); }

    // Only the project read that succeeded as a whole starts the communications: a set-up that
    // goes without it leaves them created and idle until the tear-down.
    void StartCommunications() override { m_setup->StartCommunications(); }

    std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> TakeQ2QServiceStarter() override
    {
        return std::make_shared<KTN::DeSer::Tag::Q2QServiceStarter>();
    }

private:
    ProjectStreamSource m_source;
    std::shared_ptr<ProjectRootProject> m_project;
    std::shared_ptr<Tag::FactoryAbs> m_tagFactory;
    std::unique_ptr<Tag::FactoryVRN> m_ownFactory;
    std::unique_ptr<TagCommSetup> m_setup;
};

} // namespace

namespace Deserialization {

std::unique_ptr<TagCommSetupAbs> FactoryVRN::CreateTagCommSetup(ProjectStream& stream, ProjectRoot& root,
                                                                const ProjectSectionHeader& header,
                                                                std::shared_ptr<Tag::FactoryAbs> tagFactory)
{
    return std::make_unique<TagCommSetupVRN>(stream, root, header, std::move(tagFactory));
}

void FactoryVRN::Start(std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter>, std::shared_ptr<Tag::FactoryAbs>, ProjectRoot&)
{
    // The runtime-to-runtime service is not part of this runtime.
}

} // namespace Deserialization
