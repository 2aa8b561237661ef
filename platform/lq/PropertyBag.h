#pragma once
// Property bags: ordered key/value sets whose values are owned polymorphic objects that clone
// themselves. A communication is created from a bag of texts; a tag's PLC address travels as a
// bag whose keys are static C strings. Copying a bag clones every value.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace lq::Utility {

class PropertyValueAbs {
public:
    virtual ~PropertyValueAbs() = default;
    virtual std::unique_ptr<PropertyValueAbs> Clone() const = 0;
};

template <class T>
class PropertyValue final : public PropertyValueAbs {
public:
    explicit PropertyValue(T value) : m_value(std::move(value)) {}
    std::unique_ptr<PropertyValueAbs> Clone() const override { return std::make_unique<PropertyValue>(m_value); }
    const T& Get() const { return m_value; }

private:
    T m_value;
};

template <class Key, class Less = std::less<Key>>
class PropertyBag {
public:
    // Sorted by key. A tag's address bag holds a handful of entries and every registered tag
    // makes one: a flat row costs one allocation where a tree costs one per entry.
    using Entries = std::vector<std::pair<Key, std::unique_ptr<PropertyValueAbs>>>;
    using const_iterator = typename Entries::const_iterator;

    PropertyBag() = default;
    PropertyBag(const PropertyBag& other) : m_stored(other.m_stored)
    {
        m_entries.reserve(other.m_entries.size());
        for (const auto& [key, value] : other.m_entries) {
            m_entries.emplace_back(key, value ? value->Clone() : nullptr);
        }
    }
    PropertyBag(PropertyBag&&) noexcept = default;
    PropertyBag& operator=(const PropertyBag& other)
    {
        if (this != &other) {
            PropertyBag copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    PropertyBag& operator=(PropertyBag&&) noexcept = default;
    ~PropertyBag() = default;

    // Stores (or replaces) the value of a key; a null value is not stored.
    void Set(const Key& key, std::unique_ptr<PropertyValueAbs> value)
    {
        if (!value) {
            return;
        }
        if (m_entries.empty()) {
            m_entries.reserve(kFirstCapacity);
        }
        const auto it = m_entries.begin() + (LowerBound(key) - m_entries.cbegin());
        if (it != m_entries.end() && !Less()(key, it->first)) {
            it->second = std::move(value);
        } else {
            m_entries.emplace(it, key, std::move(value));
        }
        m_stored = true;
    }
    template <class T>
    void SetValue(const Key& key, T value)
    {
        Set(key, std::make_unique<PropertyValue<T>>(std::move(value)));
    }

    const PropertyValueAbs* Find(const Key& key) const
    {
        if constexpr (std::is_pointer_v<Key>) {
            // Keys are named by the same static strings nearly always: the same pointer is the
            // same key without comparing the texts.
            for (const auto& [stored, value] : m_entries) {
                if (stored == key) {
                    return value.get();
                }
            }
        }
        const auto it = LowerBound(key);
        return it == m_entries.end() || Less()(key, it->first) ? nullptr : it->second.get();
    }
    // The value of a key when it is stored with type T, else null.
    template <class T>
    const T* Get(const Key& key) const
    {
        // PropertyValue is final: its exact type is the only one a cast could find.
        const PropertyValueAbs* value = Find(key);
        if (value == nullptr || typeid(*value) != typeid(PropertyValue<T>)) {
            return nullptr;
        }
        return &static_cast<const PropertyValue<T>*>(value)->Get();
    }

    // True while no entry was ever stored.
    bool IsEmpty() const { return !m_stored; }
    std::size_t Size() const { return m_entries.size(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    // Room for an address bag's keys at the first store.
    static constexpr std::size_t kFirstCapacity = 8;

    const_iterator LowerBound(const Key& key) const
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                [](const auto& entry, const Key& wanted) { return Less()(entry.first, wanted); });
    }

    Entries m_entries;
    bool m_stored = false;
};

// The bag a communication is created from: setting names to texts.
using CommunicationProperties = PropertyBag<std::string>;

// The text of a setting, or the fallback when the bag has none.
inline std::string GetText(const CommunicationProperties& bag, const std::string& key, const std::string& fallback = {})
{
    const std::string* text = bag.Get<std::string>(key);
    return text ? *text : fallback;
}

} // namespace lq::Utility
