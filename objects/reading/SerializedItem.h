#pragma once
// The reader of one object record: the kind's reader reads its own record after the 104-byte
// header, makes the screen object, binds the header's tags and adds the object to its parent.
// One reader per record, made by the screen object factory by type id and dropped once the
// record is read. GUI thread only.

#include "objects/actions/ActionScreens.h"
#include "objects/core/BindingRecord.h"
#include "objects/core/ObjectHeader.h"
#include "project/ScreenObjectFactoryAbs.h"

#include <cstdint>
#include <functional>
#include <optional>

class BoundItem;
class CGUICompositeObject;
class PictureImagesAbs;
class CGUIObject;
class ProjectRoot;
class ProjectStream;
class ScreenObjectCommon;
class ScreenObjectInterface;
class KeyHostAbs;
class SysKeyText;
class SubScreenRegistry;
class SubscribedControl;
class TagBinderAbs;
struct ControlDefaults;
struct ScreenReadContext;
class RecipeViews;
namespace Rnd {
struct FontRequest;
}
namespace KTN::Utility {
class DateTimeClockModel;
}

// What stays the same for every record of one screen.
struct ObjectReadEnvironment {
    // Null in tests that read without a project.
    ProjectRoot* projectRoot = nullptr;
    const ControlDefaults* controlDefaults = nullptr;
    // The project's control style, or the built-in one where the project gives none.
    ControlDefaults ControlStyle() const;
    GeometrySettings geometry;
    // Texts of the current language and the display formats; may be null.
    const ScreenReadContext* texts = nullptr;
    std::uint16_t screenId = 0;
    // Turns a text style's font into a kit font; empty: the GUI runner's font registry.
    std::function<std::uint32_t(const Rnd::FontRequest&)> fontLookup;
    // The panel's clock that date-time texts show and follow; null: they show the time of reading.
    KTN::Utility::DateTimeClockModel* clock = nullptr;
    // The project images and animations; null for those of the GUI runner.
    PictureImagesAbs* images = nullptr;
    // The recipe lists on screen, by recipe; may be null.
    RecipeViews* recipeViews = nullptr;
    // The sub-screen containers of the current screen and their saved pages; may be null.
    SubScreenRegistry* subScreens = nullptr;
    // Set while a main screen (`screenId`) is read, to be shown now or later: its navigation
    // buttons reach only its own sub-screen containers.
    bool mainScreenRead = false;
    std::optional<std::uint16_t> MainScreen() const
    {
        return mainScreenRead ? std::optional<std::uint16_t>(screenId) : std::nullopt;
    }
    // What the objects' press and release actions call.
    ActionServices actions;
    // `actions`, with this read's project root and clock where it names none.
    ActionServices ActionsWithDefaults() const
    {
        ActionServices services = actions;
        if (services.projectRoot == nullptr) {
            services.projectRoot = projectRoot;
        }
        if (services.clock == nullptr) {
            services.clock = clock;
        }
        return services;
    }
    // Set while a keyboard or dialog screen is read: the control its keys register with, and
    // the dialog list's item source and option bytes. Null for every other screen.
    KeyHostAbs* keyHost = nullptr;
    std::uint32_t dialogItemSource = 0;
    std::uint8_t dialogOption1 = 0;
    std::uint8_t dialogOption2 = 0;
    // The captions of keyboard keys; null: the GUI runner's.
    const SysKeyText* keyTexts = nullptr;
};

// Where one record's object goes.
struct SerializedItemContext {
    const ObjectRecordRead& read;
    // The kit composite the object is added to.
    CGUICompositeObject* parent;
    // The screen being read; null when the records go into another kind of container.
    SubscribedControl* screen;
    // Binds the object's tags: the screen, or the composite control that holds the object.
    TagBinderAbs* tagBinder;
    const ObjectReadEnvironment& environment;
};

class SerializedItem {
public:
    explicit SerializedItem(const SerializedItemContext& context);
    virtual ~SerializedItem() = default;
    SerializedItem(const SerializedItem&) = delete;
    SerializedItem& operator=(const SerializedItem&) = delete;

    // Reads the kind's own record and makes the object; null when the record makes no object
    // (also when it could not be read: Damaged() then says so).
    virtual ScreenObjectInterface* Deserialize(ProjectStream& stream) = 0;
    // Builds the object's item pages by the header's item kind; the last item added, or null.
    virtual BoundItem* ReadChildren(ProjectStream& stream, ScreenObjectCommon& object);

    // The record ended inside a part the reader needed: the screen file is not readable.
    bool Damaged() const { return m_damaged; }

protected:
    const SerializedItemContext& Context() const { return m_context; }
    const ObjectRecordHeader& RecordHeader() const { return m_context.read.header; }
    // The record header in the form the object constructors take.
    const ObjectHeader& Header() const { return m_header; }
    const ObjectReadEnvironment& Environment() const { return m_context.environment; }
    int ItemPages() const { return m_itemPages; }
    void SetItemPages(int pages) { m_itemPages = pages; }

    // The common end of every creator: binds the header's tags (LoadItems with `ignoreKinds`),
    // adds the kit object to the record's parent and, for objects that take no touches, clears
    // its Focussable attribute.
    void Place(ScreenObjectCommon& common, CGUIObject& kitObject, bool takesTouches, bool ignoreKinds = false) const;
    // Answers null and marks the file not readable.
    ScreenObjectInterface* Fail()
    {
        m_damaged = true;
        return nullptr;
    }

private:
    const SerializedItemContext& m_context;
    ObjectHeader m_header;
    int m_itemPages;
    bool m_damaged = false;
};

// The header of a record in the objects' form.
ObjectHeader MakeObjectHeader(const ObjectRecordHeader& record);
