/*
 * Reads a pop-up dialog or a message screen from its project file. Each Read passes a callback
 * that builds the root control once the file header is known; PopupReadWhole opens the file and
 * runs the deserializer with a factory that calls it, and PopupReadAs narrows the result to the
 * wanted type. The two readers differ in the control they build and in the kind they accept.
 */
#include "screens/PopupScreenReaders.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "project/ScreenFileOpen.h"
#include "screens/PopupDialog.h"
#include "shell/ProjectStream.h"
#include "utility/SystemMessagePosters.h"

namespace {

CGUIRect PopupReadRect(const RecordRect& r)
{
    return CGUIRect(r.FixedX1(), r.FixedY1(), r.FixedX2(), r.FixedY2());
}

// Makes the receiving control from the header under the given kit parent.
class PopupReadFactory final : public ScreenObjectFactory {
public:
    using MakeContainer = std::function<std::unique_ptr<ScreenContainerAbs>(const ScreenFileHeader&)>;

    PopupReadFactory(const ObjectReaderTable& readers, const ObjectReadEnvironment& environment, MakeContainer make)
        : ScreenObjectFactory(readers, environment), m_make(std::move(make))
    {
    }
    // The unnamed arguments are ignored: the callback already carries the parent and screen id
    // that were given to Read.
    std::unique_ptr<ScreenContainerAbs> MakeScreenContainer(ScreenObjectAbs*, const ScreenFileHeader& header,
                                                             std::uint16_t) override
    {
        return m_make(header);
    }

private:
    MakeContainer m_make;
};

// Reads the whole file; the control the header made, or null after a report.
std::unique_ptr<ScreenContainerAbs> PopupReadWhole(PopupScreenRead& read, const std::string& path,
                                                   std::uint16_t screenId, int expectedKind,
                                                   PopupReadFactory::MakeContainer make)
{
    ProjectStream stream;
    if (!OpenScreenFile(read.environment.projectRoot, path, stream)) {
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return nullptr;
    }
    // The environment points into the context of the same PopupScreenRead, so that object must
    // stay alive and in place during the read. Both fields are set before the factory receives the
    // environment.
    read.environment.texts = &read.context;
    read.environment.screenId = screenId;
    PopupReadFactory factory(read.readers, read.environment, std::move(make));
    // Declared after the factory it refers to, so it is destroyed before it.
    ScreenDeserializer reader(factory, read.context, nullptr, screenId, expectedKind);
    if (!reader.Read(stream)) {
        // A damaged file was reported by the reader; another kind or an unknown record is
        // reported here. What was read goes with the reader.
        if (!reader.Damaged()) {
            SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        }
        return nullptr;
    }
    // Moves the control out before the reader is destroyed at the end of this function.
    return reader.TakeContainer();
}

template <class T>
std::unique_ptr<T> PopupReadAs(std::unique_ptr<ScreenContainerAbs> container)
{
    // A null container casts to null, so a failed read passes straight through. A control of
    // another type is deleted with the container on return.
    auto* typed = dynamic_cast<T*>(container.get());
    if (typed == nullptr) {
        return nullptr;
    }
    // Ownership is given up only after the cast has succeeded; the new pointer then takes over the
    // same object, so it is deleted once.
    container.release();
    return std::unique_ptr<T>(typed);
}

} // namespace

std::unique_ptr<PopupDialog> PopupDialogReader::Read(PopupScreenRead read, const std::string& path,
                                                     std::uint16_t screenId, CGUICompositeObject* parent)
{
    ProjectRoot* root = read.environment.projectRoot;
    // Captures locals by reference, which holds because the factory that stores the callback is
    // gone before Read returns.
    auto make = [&](const ScreenFileHeader& header) -> std::unique_ptr<ScreenContainerAbs> {
        return std::make_unique<PopupDialog>(parent, root, PopupReadRect(header.rect), screenId, m_positions, m_config);
    };
    // Any kind is accepted, and a PopupDialog is built whatever kind the header states.
    return PopupReadAs<PopupDialog>(PopupReadWhole(read, path, screenId, ScreenDeserializer::kAnyKind, make));
}

std::unique_ptr<SubscribedControl> MessageScreenReader::Read(PopupScreenRead read, const std::string& path,
                                                             std::uint16_t screenId, CGUICompositeObject* parent)
{
    ProjectRoot* root = read.environment.projectRoot;
    auto make = [&](const ScreenFileHeader& header) -> std::unique_ptr<ScreenContainerAbs> {
        return std::make_unique<SubscribedComposite>(parent, root, PopupReadRect(header.rect), screenId, header.kind);
    };
    // Only kind 34 passes the deserializer. The control built is a SubscribedComposite, handed out
    // as its SubscribedControl base.
    return PopupReadAs<SubscribedControl>(PopupReadWhole(read, path, screenId, kMessageScreenKind, make));
}
