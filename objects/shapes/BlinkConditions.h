#pragma once
// The two optional conditions that make a drawn shape blink: each always holds, or holds while
// its tag has the expected value (0 or 1). While one holds the shape is in the blink set.

#include <cstdint>

class ScreenObjectCommon;
class TagValue;
namespace DataModel {
class DataAbs;
}

class BlinkConditions {
public:
    BlinkConditions() = default;
    ~BlinkConditions();
    BlinkConditions(const BlinkConditions&) = delete;
    BlinkConditions& operator=(const BlinkConditions&) = delete;

    // Flags from bits 1 to 6 of the style byte: 1 condition 1 used, 2 by tag, 3 expected value;
    // 4, 5, 6 the same for condition 2.
    static void FromRecord(BlinkConditions& into, ScreenObjectCommon* common, uint8_t styleByte, int32_t tagId1,
                           int32_t tagId2);
    void Resolve();
    void OnTagChanged(const DataModel::DataAbs* changed);

    bool IsActive1() const { return m_active1; }
    bool IsActive2() const { return m_active2; }

private:
    struct Condition {
        bool enabled = false;
        bool byTag = false;
        uint8_t expected = 0;
        int32_t tagId = -1;
        TagValue* tag = nullptr;
    };
    void Apply(const Condition& condition, bool& result);
    void AddOwner();

    Condition m_c1;
    Condition m_c2;
    bool m_active1 = false;
    bool m_active2 = false;
    ScreenObjectCommon* m_common = nullptr;
};
