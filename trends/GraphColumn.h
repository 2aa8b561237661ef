#pragma once
// One column of curve values that a trend graph reads by age (0 = the newest entry): the tag
// samplers and time-stamp columns of a graph block, the columns of tag-array data. The curve
// painter that reads a column registers itself as its owner; its point limit bounds what a
// tag-array column shows.

#include <cstdint>
#include <limits>

class TagValue;

class GraphColumnOwner {
public:
    static constexpr std::uint32_t Unlimited = 0xFFFFFFFF;
    virtual ~GraphColumnOwner() = default;
    virtual std::uint32_t GetPointLimit() const = 0;
};

class GraphColumn {
public:
    static constexpr double Lowest = -std::numeric_limits<double>::max();
    static constexpr double Highest = std::numeric_limits<double>::max();

    virtual ~GraphColumn() = default;
    virtual double GetValue(std::uint32_t age) const = 0;
    virtual TagValue* GetLowLimitTag() const { return nullptr; }
    virtual TagValue* GetHighLimitTag() const { return nullptr; }
    virtual void GetLimitRange(double& low, double& high) const
    {
        low = Lowest;
        high = Highest;
    }
    virtual void GetValueRange(double& minimum, double& maximum) const
    {
        minimum = Lowest;
        maximum = Highest;
    }
    virtual std::uint32_t GetCount() const = 0;
    virtual std::uint32_t GetCapacity() const = 0;
    virtual bool IsSegmentStart(std::uint32_t) const { return false; }
    virtual bool IsTimeColumn() const { return false; }
    virtual bool IsValueColumn() const { return false; }
    virtual std::int32_t GetNameId() const { return -1; }
    virtual void SetOwner(const GraphColumnOwner* owner) { m_owner = owner; }
    virtual std::uint32_t AgeToSlot(std::uint32_t age) const = 0;

    const GraphColumnOwner* GetOwner() const { return m_owner; }
    // The owner's point limit; unlimited without an owner.
    std::uint32_t PointLimit() const { return m_owner != nullptr ? m_owner->GetPointLimit() : GraphColumnOwner::Unlimited; }

private:
    const GraphColumnOwner* m_owner = nullptr;
};
