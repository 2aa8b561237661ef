/*
 * Turns the stream records of text boxes and date-time texts into screen objects. Each reader
 * takes its fields in stream order, builds the object under a unique_ptr and places it, and
 * whether the object then has a parent decides who owns it. A registration function ties both
 * readers to their object types.
 */
#include "objects/text/TextReaders.h"

#include "objects/reading/ObjectReaderTable.h"
#include "objects/text/DateTimeTextObject.h"
#include "objects/text/StaticTextBox.h"
#include "objects/text/TextStyle.h"
#include "project/ControlDefaults.h"
#include "project/ProjectRoot.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"

namespace {

const ControlDefaults& TextReaderControlStyle(const ObjectReadEnvironment& environment)
{
    // Static, so the returned reference outlives the call; environments without defaults share
    // this one default-constructed object.
    static const ControlDefaults kNone;
    return environment.controlDefaults != nullptr ? *environment.controlDefaults : kNone;
}

} // namespace

ScreenObjectInterface* SerializedTextBox::Deserialize(ProjectStream& stream)
{
    TextStyle style;
    if (!CompositeRecord::ReadFromStream(style, stream, Environment().fontLookup)) {
        return Fail();
    }
    std::unique_ptr<StaticTextBox> box = StaticTextBox::StaticTextBoxFromRecord(
        Context().tagBinder, Header().Rect(), style, TextReaderControlStyle(Environment()));
    Place(box->Common(), *box, false);
    if (Context().read.stepFlag) {
        box->CreateTextPart();
    }
    // Taken before release(), because box is null afterwards. A text box that got no parent stays
    // in box, is destroyed on return, and the caller gets null.
    StaticTextBox* placed = box.get();
    if (placed->GetParent() != nullptr) {
        box.release(); // the parent composite owns it now
    }
    return box ? nullptr : &placed->Common();
}

ScreenObjectInterface* SerializedTextObject::Deserialize(ProjectStream& stream)
{
    uint32_t patternId = 0;
    if (!stream.ReadU32(patternId)) {
        return Fail();
    }
    auto object = std::make_unique<DateTimeTextObject>(nullptr, Context().tagBinder, Header(),
                                                       TextReaderControlStyle(Environment()), Environment().clock);
    // The children follow the pattern id in the stream, so they can only be read after it.
    ReadChildren(stream, object->Common());
    Place(object->Common(), *object, false);
    const ProjectRoot* root = Environment().projectRoot;
    // Without a project root the pattern is empty, and the helper is still set.
    const std::string pattern = root != nullptr ? root->GetTagName(patternId) : std::string();
    object->Common().SetHelper(std::make_unique<DateTimeTextHelper>(*object, pattern, Environment().clock));
    DateTimeTextObject* placed = object.get();
    if (placed->GetParent() != nullptr) {
        object.release(); // the parent composite owns it now
    }
    return object ? nullptr : &placed->Common();
}

void RegisterTextReaders(ObjectReaderTable& table)
{
    table.Add<SerializedTextBox>(ScreenObjectType::TextBox);
    table.Add<SerializedTextObject>(ScreenObjectType::DateTimeText);
}
