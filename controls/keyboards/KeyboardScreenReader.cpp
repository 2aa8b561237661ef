/*
 * Builds a keyboard from its screen file, or reads another layout into a keyboard that already
 * exists. Both paths read the header first and turn away the kinds of plain screens; the child
 * records follow in ReadRecords, which opens the file again with its own stream. A file that
 * cannot be opened or has the wrong kind is reported as a system message, and the caller gets null
 * or false.
 */
#include "controls/keyboards/KeyboardScreenReader.h"

#include "controls/keyboards/KeyboardCodes.h"
#include "controls/keyboards/KeyboardScreenFactory.h"
#include "controls/keyboards/TextKeyboardScreens.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "project/ScreenFileHeader.h"
#include "shell/ProjectStream.h"
#include "shell/ScreenFileLayout.h"
#include "utility/SystemMessagePosters.h"

namespace {

CGUIRect KeyboardRect(const ScreenFileHeader& header)
{
    return CGUIRect(header.rect.FixedX1(), header.rect.FixedY1(), header.rect.FixedX2(), header.rect.FixedY2());
}

// The direct-entry keyboards need no file: without one they are built with no keys and no area
// of their own, and the entry shows in the object being edited.
bool IsBuiltInKeyboard(std::uint16_t screenWord)
{
    // Both ends count: 65010, 65011 and 65012 can do without a file, 65009 and 65013 cannot.
    return screenWord >= 65010 && screenWord <= 65012;
}

ScreenFileHeader BuiltInKeyboardHeader(std::uint8_t valueTypeCode)
{
    // The replacement of codes 0 and 1 lets this header pass the kind check in ReadKeyboard, which
    // would otherwise return null: code 0 gives kind 3, code 13 stays 13.
    ScreenFileHeader header;
    // Kinds 0 and 1 are screens; a keyboard's kind is the type of the value it edits.
    header.kind = valueTypeCode > 1 ? valueTypeCode : 3;
    return header;
}

// The header of a keyboard screen file; none when it cannot be read.
std::optional<ScreenFileHeader> ReadKeyboardHeader(const ProjectRoot* project, const std::string& path,
                                                   std::uint16_t screenWord, std::uint8_t valueTypeCode)
{
    ProjectStream stream;
    std::uint8_t bytes[ScreenHeaderLayout::kSize];
    // This comes before the built-in fallback, so even screen 65010 gets no header when its path
    // lies outside the project.
    if (project != nullptr && !project->HoldsScreenFile(path)) {
        // A keyboard folder or name that leaves the project is never opened.
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return std::nullopt;
    }
    if (!stream.Open(path)) {
        if (IsBuiltInKeyboard(screenWord)) {
            return BuiltInKeyboardHeader(valueTypeCode);
        }
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return std::nullopt;
    }
    // A file that opens but is shorter than a header fails for built-in keyboards too; they are
    // excused only when the file does not open.
    if (!stream.ReadAt(bytes, sizeof bytes, 0)) {
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return std::nullopt;
    }
    return ScreenFileHeader::Decode(bytes);
}

} // namespace

// The environment is captured by value, so each read starts from a copy of the same one.
KeyboardScreenReader::KeyboardScreenReader(const ObjectReaderTable& readers, ObjectReadEnvironment environment)
    : m_readers(readers), m_environment([environment = std::move(environment)] { return environment; })
{
}

// The source is called anew for each read, so what it returns may change between keyboards.
KeyboardScreenReader::KeyboardScreenReader(const ObjectReaderTable& readers, EnvironmentSource environment)
    : m_readers(readers), m_environment(std::move(environment))
{
}

std::unique_ptr<SubscribedControl> KeyboardScreenReader::ReadKeyboard(CGUICompositeObject* parent,
                                                                      ProjectRoot* project,
                                                                      const std::filesystem::path& file,
                                                                      const KeyboardOpening& opening)
{
    const std::string path = file.string();
    const std::optional<ScreenFileHeader> header = ReadKeyboardHeader(project, path, opening.screenWord, opening.valueTypeCode);
    if (!header) {
        return nullptr;
    }
    if (header->kind == 0 || header->kind == 1) {
        SystemMessage::PostInvalidFileHeader(path, SystemMessage::Action::None);
        return nullptr;
    }
    // Taken once, so that the keyboard's special functions and its child records come from the
    // same environment.
    const ObjectReadEnvironment environment = m_environment();
    KeyboardScreenFactory::Screen screen;
    screen.parent = parent;
    screen.projectRoot = project;
    screen.rect = KeyboardRect(*header);
    screen.screenId = opening.screenWord;
    screen.kind = header->kind;
    // A pointer, not a copy: the keyboards made here share one map, which must outlive them.
    screen.services.positions = &m_positions;
    screen.services.config = project != nullptr ? project->GetConfiguration() : nullptr;
    screen.services.functions = environment.actions.specialFunctions;
    std::unique_ptr<KeyboardScreenBase> keyboard;
    // With the flag set, the screen word and the file's kind choose a text keyboard. Otherwise the
    // value's own type wins, and opening.valueTypeCode counts only when there is no value: a value
    // without a tag gets the signed 8-bit keyboard even if the code says 13.
    if (project != nullptr && project->GetProjectFlagBit3() != 0) {
        keyboard = CreateTextKeyboard(screen, Keyboards::SystemScreenIdForType(opening.screenWord, header->kind),
                                      opening.value);
    } else if (opening.value != nullptr) {
        keyboard = KeyboardScreenFactory::CreateForValue(screen, opening.value);
    } else {
        keyboard = KeyboardScreenFactory::Create(screen, opening.valueTypeCode);
    }
    // An object count of 0 must skip ReadRecords, since it would fail for a keyboard that has no
    // file. When the records fail, the half-filled keyboard is destroyed on return.
    if (!keyboard ||
        (header->objectCount != 0 && !ReadRecords(*keyboard, environment, project, path, opening.screenWord))) {
        return nullptr;
    }
    return keyboard;
}

bool KeyboardScreenReader::ReadLayoutInto(SubscribedControl& keyboard, ProjectRoot* project,
                                          const std::filesystem::path& file, std::uint16_t screenWord)
{
    auto* host = dynamic_cast<KeyboardScreenBase*>(&keyboard);
    if (host == nullptr) {
        return false;
    }
    const std::string path = file.string();
    // The keyboard's present kind stands in for the value type, so a built-in layout without a
    // file keeps it.
    const auto kind = static_cast<std::uint8_t>(keyboard.GetKind());
    // Read before anything is changed: on a bad header the keyboard still shows its old layout
    // under its old id.
    const std::optional<ScreenFileHeader> header = ReadKeyboardHeader(project, path, screenWord, kind);
    if (!header) {
        return false;
    }
    if (header->kind == 0 || header->kind == 1) {
        SystemMessage::PostInvalidFileHeader(path, SystemMessage::Action::None);
        return false;
    }
    // The layout shown so far is kept; one shown before comes back without being read again.
    host->CacheChildren();
    // Must follow CacheChildren, which files the children under the current id. Going from screen
    // 10 to 20, the old children are kept under 10 and the restore looks under 20; with the id set
    // first, they would be filed under 20 and come straight back as the new layout.
    keyboard.SetId(screenWord);
    if (host->RestoreChildren(screenWord)) {
        keyboard.ApplyHeader(*header);
        return true;
    }
    // By now the old children are in the cache and the id is the new one, so a false from here
    // does not mean that the old layout is still shown.
    return header->objectCount == 0 || ReadRecords(*host, m_environment(), project, path, screenWord);
}

// The environment is passed by value because the fields set below belong to this one read.
bool KeyboardScreenReader::ReadRecords(KeyboardScreenBase& keyboard, ObjectReadEnvironment environment,
                                       ProjectRoot* project, const std::string& path, std::uint16_t screenWord)
{
    environment.projectRoot = project != nullptr ? project : environment.projectRoot;
    environment.screenId = screenWord;
    // Keys register with this keyboard while their records are read, so it must be set before the
    // factory is made.
    environment.keyHost = &keyboard;
    ScreenObjectFactory factory(m_readers, environment);
    const ScreenReadContext context = environment.texts != nullptr ? *environment.texts : ScreenReadContext{};
    ScreenDeserializer reader(factory, context, nullptr, screenWord, ScreenDeserializer::kAnyKind, &keyboard);
    // Keys of keyboard screens are read in the compact form.
    reader.CompactButtons().enabled = true;
    ProjectStream stream;
    if ((project != nullptr && !project->HoldsScreenFile(path)) || !stream.Open(path)) {
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        return false;
    }
    // False only when the read failed and the reader reports damage; a failed read without damage
    // still counts as a usable keyboard.
    return reader.Read(stream) || !reader.Damaged();
}
