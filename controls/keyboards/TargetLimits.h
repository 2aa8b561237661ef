#pragma once
// The current minimum and maximum of a numeric tag of any type, copied exactly into values of a
// wide type (signed or unsigned 64-bit, double).

class TagValue;

// False when the tag is not a numeric value with limits (the two values are left alone).
bool CopyTargetLimits(const TagValue& target, TagValue& minimum, TagValue& maximum);
