/*
 * Calls a function exported by a project library with the current values of tags as its arguments.
 * The argument list is parsed once, at construction; Execute then loads the library, looks the
 * function up, fills one buffer per argument and passes an array of pointers to them. BufferFiller
 * copies a tag's value out and BufferTaker brings it back, each picking the overload for the tag's
 * type through Accept. The buffers belong to m_arguments and must keep their size and place from
 * PrepareArguments until WriteBack has read them.
 */
#include "services/DllCall.h"

#include "utility/SystemMessagePosters.h"
#include "utility/Exceptions.h"
#include "utility/SharedLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using DllFunction = int32_t (*)(void** arguments);

const char* const NotSupportedText = "not supported function";

// Fills a buffer from a data object, each value read under the object's lock.
class BufferFiller final : public DataModel::VisitorAbs {
public:
    explicit BufferFiller(std::vector<uint8_t>& buffer) : m_buffer(buffer) {}

    using DataModel::VisitorAbs::Visit;

    // Goes through uint8_t so that the buffer holds exactly one byte, 0 or 1, whatever size the
    // compiler gives a bool.
    void Visit(const DataModel::Data<bool>& data) override { Fill<uint8_t>(data.Get() ? 1 : 0); }
    void Visit(const DataModel::Data<std::int8_t>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<std::uint8_t>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<std::int16_t>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<std::uint16_t>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<std::int32_t>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<std::uint32_t>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<std::int64_t>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<std::uint64_t>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<float>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<double>& data) override { Fill(data.Get()); }
    void Visit(const DataModel::Data<DataModel::String>& data) override {
        // One copy serves both the size and the bytes, so the two agree even if the tag changes
        // meanwhile. With a maximum of 10 bytes, "abc" gives an 11-byte buffer: 3 text bytes and 8
        // zeros.
        const DataModel::String text = data.Get();
        // Room for the longest text the value may hold, and its terminating 0.
        m_buffer.assign(std::max<size_t>(text.GetMaxBytes(), text.size()) + 1, 0);
        std::memcpy(m_buffer.data(), text.data(), text.size());
    }
    // Not caught in this class: the exception leaves Execute before the function is called, so one
    // duration argument stops the whole call.
    void Visit(const DataModel::Data<DataModel::Duration>&) override { throw NotSupported(NotSupportedText); }

private:
    template <class T>
    void Fill(T value) {
        m_buffer.resize(sizeof value);
        std::memcpy(m_buffer.data(), &value, sizeof value);
    }

    std::vector<uint8_t>& m_buffer;
};

// Stores a buffer back into its data object (a plain assignment: observers are told).
class BufferTaker final : public DataModel::StoringVisitor {
public:
    explicit BufferTaker(const std::vector<uint8_t>& buffer) : m_buffer(buffer) {}

    using DataModel::StoringVisitor::Visit;

    void Visit(DataModel::Data<bool>& data) override { data.Store(Take<uint8_t>() != 0); }
    void Visit(DataModel::Data<std::int8_t>& data) override { data.Store(Take<std::int8_t>()); }
    void Visit(DataModel::Data<std::uint8_t>& data) override { data.Store(Take<std::uint8_t>()); }
    void Visit(DataModel::Data<std::int16_t>& data) override { data.Store(Take<std::int16_t>()); }
    void Visit(DataModel::Data<std::uint16_t>& data) override { data.Store(Take<std::uint16_t>()); }
    void Visit(DataModel::Data<std::int32_t>& data) override { data.Store(Take<std::int32_t>()); }
    void Visit(DataModel::Data<std::uint32_t>& data) override { data.Store(Take<std::uint32_t>()); }
    void Visit(DataModel::Data<std::int64_t>& data) override { data.Store(Take<std::int64_t>()); }
    void Visit(DataModel::Data<std::uint64_t>& data) override { data.Store(Take<std::uint64_t>()); }
    void Visit(DataModel::Data<float>& data) override { data.Store(Take<float>()); }
    void Visit(DataModel::Data<double>& data) override { data.Store(Take<double>()); }
    void Visit(DataModel::Data<DataModel::String>& data) override {
        // Up to the first 0 byte, and never beyond the buffer: the function may leave no 0.
        const auto end = std::find(m_buffer.begin(), m_buffer.end(), uint8_t{0});
        DataModel::String text = data.Get();
        text = std::string(m_buffer.begin(), end);
        data.Store(text);
    }
    void Visit(DataModel::Data<DataModel::Duration>&) override { throw NotSupported(NotSupportedText); }

private:
    template <class T>
    T Take() const {
        T value{};
        // Copies no more than the buffer holds; bytes it cannot supply stay zero from the
        // initialization above.
        std::memcpy(&value, m_buffer.data(), std::min(sizeof value, m_buffer.size()));
        return value;
    }

    const std::vector<uint8_t>& m_buffer;
};

void PostDllError(const std::string& text) {
    SystemMessage::PostError(text, SystemMessage::Action::None);
}

} // namespace

DllCall::DllCall(TagAccessAbs& tags, std::string projectFolder, std::string library, std::string function,
                 const std::string& argumentList)
    : m_tags(tags),
      m_arguments(ParseArguments(argumentList)),
      m_projectFolder(std::move(projectFolder)),
      m_library(std::move(library)),
      m_function(std::move(function)) {}

// Each pass takes a flag and an id off the front of rest. "1,12,5" gives tag 12 with write back,
// then tag 5 without, as no comma is left to mark a flag. A trailing comma adds nothing after a
// complete pair, while "1," gives tag 0 with write back, since its id is empty.
std::vector<DllCall::Argument> DllCall::ParseArguments(const std::string& list) {
    std::vector<Argument> arguments;
    std::string rest = list;
    while (!rest.empty()) {
        Argument argument;
        const size_t flagEnd = rest.find(',');
        if (flagEnd != std::string::npos) {
            argument.writeBack = rest.substr(0, flagEnd) == "1";
            rest.erase(0, flagEnd + 1);
        }
        const size_t idEnd = rest.find(',');
        argument.tagId = static_cast<uint32_t>(std::atoi(rest.substr(0, idEnd).c_str()));
        // Without a comma, idEnd + 1 would wrap round to 0, nothing would be erased and the loop
        // would never end.
        rest.erase(0, idEnd == std::string::npos ? rest.size() : idEnd + 1);
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::pair<std::string, std::string> DllCall::SplitLibraryAndFunction(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return {};
    }
    return {text.substr(0, comma), text.substr(comma + 1)};
}

std::string DllCall::ResolveLibrary(const std::string& projectFolder, const std::string& library) {
    std::string relative = library;
    // Done before the path is split, because on some platforms a backslash is an ordinary
    // character and "..\x" would count as a single name.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path path(relative);
    // On Windows a drive without a root, such as "C:lib.dll", is not absolute, and neither is a
    // leading slash, so both are tested separately. Joining such a path could replace the project
    // folder instead of extending it.
    if (relative.empty() || projectFolder.empty() || path.is_absolute() || path.has_root_name() ||
        relative.front() == '/') {
        return {};
    }
    // Whole parts are compared: "a..b" passes, but "a/../b" is refused although it stays inside.
    // The check has to precede lexically_normal, which would fold the ".." away.
    for (const auto& part : path) {
        if (part == "..") {
            return {};
        }
    }
    return (std::filesystem::path(projectFolder) / path).lexically_normal().string();
}

std::string DllCall::TagNameFor(uint32_t tagId) const {
    const std::string name = m_tags.GetTagName(tagId);
    return name.empty() ? std::to_string(tagId) : name; // a missing tag has no name of its own
}

// Stops at the first missing tag; pointers is then incomplete and must not be passed on. A tag
// listed twice gets two separate buffers.
bool DllCall::PrepareArguments(std::vector<void*>& pointers) {
    for (Argument& argument : m_arguments) {
        argument.tag = m_tags.FindTagData(argument.tagId);
        if (argument.tag == nullptr) {
            PostDllError("No instance of tag " + TagNameFor(argument.tagId) + " found! Execution Aborted!");
            return false;
        }
        BufferFiller filler(argument.buffer);
        argument.tag->Accept(filler);
        // Taken only after the filler has sized the buffer, since resizing can move its storage.
        pointers.push_back(argument.buffer.data());
    }
    return true;
}

// Runs in list order, so when a tag is listed twice with write back, the later buffer is stored
// last.
void DllCall::WriteBack() {
    for (Argument& argument : m_arguments) {
        if (argument.writeBack && argument.tag != nullptr) {
            BufferTaker taker(argument.buffer);
            argument.tag->Accept(taker);
        }
    }
}

bool DllCall::Execute() {
    const std::string path = ResolveLibrary(m_projectFolder, m_library);
    const KTN::Utility::SharedLibrary library(path);
    if (!library.IsLoaded()) {
        PostDllError("Could not load library (" + m_library + ")! ");
        return false;
    }
    const auto function = reinterpret_cast<DllFunction>(library.GetFunctionByString(m_function));
    if (function == nullptr) {
        PostDllError("Invalid syntax for function call (" + m_function + ")! ");
        return false;
    }
    std::vector<void*> pointers;
    if (!PrepareArguments(pointers)) {
        return false;
    }
    // An empty list passes null explicitly, because data() of an empty vector need not be null. A
    // zero result drops whatever the function wrote into the buffers, yet Execute still returns
    // true.
    if (function(pointers.empty() ? nullptr : pointers.data()) != 0) {
        WriteBack();
    }
    return true;
}

bool DllCall::CallFromParameters(TagAccessAbs& tags, const std::string& projectFolder, const std::string& first,
                                 const std::string& second) {
    const auto [library, function] = SplitLibraryAndFunction(first);
    DllCall call(tags, projectFolder, library, function, second);
    return call.Execute();
}
