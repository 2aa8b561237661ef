/*
 * Gives numeric tags their four limits, each either a constant or a link to another tag's value.
 * ApplyLimits works through the queue filled while reading definitions and, by the flags of each
 * item, restores the type's defaults or decodes the stored words. It relies on the tag registry to
 * resolve linked ids.
 */
#include "tags/TagLimits.h"

#include "tags/TagRegistry.h"

#include <bit>
#include <cstring>

namespace {

// The constant a word holds: its low bytes as a value of T (float and double as bit patterns).
template <class T, class Word>
T ConstantOf(Word word)
{
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(word));
    } else if constexpr (std::is_same_v<T, double>) {
        return std::bit_cast<double>(static_cast<std::uint64_t>(word));
    } else {
        using U = std::make_unsigned_t<T>;
        // Drops the upper bytes first, then applies the sign: 0xFFFFFFFE becomes -2 for a 16-bit
        // signed tag.
        return static_cast<T>(static_cast<U>(word));
    }
}

template <class T>
TagValue* FindOrCreatePlaceholder(std::uint32_t tagId)
{
    TagRegistry& registry = TagRegistry::Instance();
    if (TagValue* found = registry.Find(tagId)) {
        return found;
    }
    // An id without a value gets a zero of the limited tag's own type, so the link is never null.
    // The registry owns it and the limit only borrows the pointer.
    auto placeholder = std::make_unique<NumericValue<T>>(T{0});
    TagValue* raw = placeholder.get();
    TagRegistry::ValueWord word = TagRegistry::ValueWord::Owned(std::move(placeholder));
    registry.SetValue(tagId, word);
    return raw;
}

} // namespace

template <class T>
void TypedTagLimits<T>::ResetDefaults()
{
    auto& limits = m_value.GetLimits();
    const auto defaults = NumericValueBase<T>::DefaultLimits();
    for (std::size_t i = 0; i < limits.size(); ++i) {
        limits[i].constant = defaults[i].constant;
        limits[i].linked = nullptr;
    }
}

template <class T>
void TypedTagLimits<T>::Apply()
{
    // Same order as the stored words and the value's limits; index i must mean the same limit in
    // all three.
    static constexpr std::uint8_t tagFlags[4] = {MaximumIsTag, HighIsTag, LowIsTag, MinimumIsTag};
    auto& limits = m_value.GetLimits();
    for (std::size_t i = 0; i < 4; ++i) {
        TagLimit<T>& limit = limits[i];
        limit.isTag = (GetFlags() & tagFlags[i]) != 0;
        if (limit.isTag) {
            // For a linked limit the word is a tag id, not a number to compare with.
            limit.linked = FindOrCreatePlaceholder<T>(static_cast<std::uint32_t>(m_words[i]));
        } else {
            limit.linked = nullptr;
            limit.constant = ConstantOf<T>(m_words[i]);
        }
    }
}

void ApplyLimits(std::vector<std::unique_ptr<TagLimits>>& queue)
{
    for (auto& limits : queue) {
        if ((limits->GetFlags() & TagLimits::UseDefaults) != 0) {
            limits->ResetDefaults();
        } else {
            limits->Apply();
        }
    }
    // Not reached when a limit throws, so the caller has to clear the queue then.
    queue.clear();
}

// The member definitions are visible only here, so each numeric type the definition reader uses
// must be instantiated in this list.
template class TypedTagLimits<std::int8_t>;
template class TypedTagLimits<std::uint8_t>;
template class TypedTagLimits<std::int16_t>;
template class TypedTagLimits<std::uint16_t>;
template class TypedTagLimits<std::int32_t>;
template class TypedTagLimits<std::uint32_t>;
template class TypedTagLimits<std::int64_t>;
template class TypedTagLimits<std::uint64_t>;
template class TypedTagLimits<float>;
template class TypedTagLimits<double>;
