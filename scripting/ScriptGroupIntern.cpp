// Group 0: flow, copy, the start gate and the assignment with its operations.

#include "scripting/ScriptInterpreter.h"

#include "project/RecipeManagerAbs.h"
#include "scripting/ScriptContext.h"
#include "scripting/ScriptError.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "platform/os/Tick.h"
#include "tags/NumericConversion.h"
#include "tags/TagValue.h"
#include "tags/ValueFormatting.h"
#include "utility/LockedPointerSet.h"
#include "utility/StringUtilities.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// The system value that both the start gate (command 5) and operation 38 read as a truth value.
constexpr std::uint32_t kGateValue = 112;

// The order matters twice: IsComparison takes everything up to LessEqual as a comparison, so a new
// operator that yields a number or combines bits must come after it. The first eight also stand in
// the order of the codes 4 to 35.
enum class Operator { Greater, Equal, NotEqual, Less, GreaterEqual, LessEqual, And, Or, Plus, Minus, Times, Divide,
                      Modulo, Power };

// Operand layouts: tag A and tag B, tag A and constant B, constant A and tag B, two constants.
enum Layout { TagTag = 0, TagConst = 1, ConstTag = 2, ConstConst = 3 };

// The layout holds a Layout value as a plain int because it is computed from the offset of a code
// within its run.
struct Operation {
    Operator op;
    int layout;
};

// The two-operand codes of operation group 1; false for a code without operands.
bool DecodeTwoOperand(std::uint8_t code, Operation& operation)
{
    // Each operator owns four consecutive codes, one for each layout. Code 21 gives (21 - 4) / 4 =
    // 4, GreaterEqual, and (21 - 4) % 4 = 1, tag A with constant B.
    static constexpr Operator kCompare[8] = {Operator::Greater,      Operator::Equal,     Operator::NotEqual,
                                             Operator::Less,         Operator::GreaterEqual, Operator::LessEqual,
                                             Operator::And,          Operator::Or};
    if (code >= 4 && code <= 35) {
        operation = {kCompare[(code - 4) / 4], (code - 4) % 4};
        // The symmetric operators have no layout "constant A, tag B".
        const bool symmetric = operation.op == Operator::Equal || operation.op == Operator::NotEqual ||
                               operation.op == Operator::And || operation.op == Operator::Or;
        // Code 10, for example, would be Equal with constant A and tag B. It is refused here, and
        // GroupOne then treats it as a code without operands: nothing is read and nothing is
        // written.
        return !(symmetric && operation.layout == ConstTag);
    }
    // Plus and Times have three codes each, since swapping their operands changes nothing. Their
    // layouts therefore skip ConstTag and cannot be computed from the offset as in the runs below.
    switch (code) {
    case 55: operation = {Operator::Plus, TagTag}; return true;
    case 56: operation = {Operator::Plus, TagConst}; return true;
    case 57: operation = {Operator::Plus, ConstConst}; return true;
    case 62: operation = {Operator::Times, TagTag}; return true;
    case 63: operation = {Operator::Times, TagConst}; return true;
    case 64: operation = {Operator::Times, ConstConst}; return true;
    default: break;
    }
    struct Run {
        std::uint8_t first;
        Operator op;
    };
    // Here the order of the operands counts, so all four layouts exist and the offset in the run
    // is the layout: code 67 is 65 + 2, a constant A divided by a tag B.
    static constexpr Run kRuns[] = {{58, Operator::Minus}, {65, Operator::Divide}, {78, Operator::Modulo},
                                    {82, Operator::Power}};
    for (const Run& run : kRuns) {
        if (code >= run.first && code < run.first + 4) {
            operation = {run.op, code - run.first};
            return true;
        }
    }
    return false;
}

// The kind byte stands before the constant and has to be read first, because it selects the
// scratch value. The result is never null and belongs to the runtime, not to the caller.
TagValue* ReadConstant(ScriptContext& context, ScriptRuntime::Operand operand)
{
    const std::uint8_t kind = context.ReadByte();
    TagValue& scratch = context.Runtime().Scratch(operand, kind);
    context.ReadConstantInto(scratch, kind);
    return &scratch;
}

// One operand of a two-operand operation: a tag value (null when the tag is missing), or an
// integer constant kept as its 64 bits. A 64-bit scratch value of the constant's kind would hold
// it unchanged and convert it with these same saturating conversions, so the constant skips the
// scratch value's virtual setter and getter, which cost a loop more than its arithmetic.
// Floating-point and text constants still go through their scratch values.
class OperandValue {
public:
    static OperandValue Of(TagValue* value) { return OperandValue(Kind::Value, value, 0); }
    static OperandValue Signed(std::uint64_t bits) { return OperandValue(Kind::Signed, nullptr, bits); }
    static OperandValue Unsigned(std::uint64_t bits) { return OperandValue(Kind::Unsigned, nullptr, bits); }

    bool IsMissing() const { return m_kind == Kind::Value && m_value == nullptr; }
    // The text value, or null.
    const TagValue* Text() const { return !IsConstant() && !IsMissing() && m_value->IsString() ? m_value : nullptr; }

    // Double, signed or unsigned 64-bit; not for a missing tag.
    template <class T>
    T As() const
    {
        // Constants are answered here without touching m_value, which is null for them. A tag
        // falls through to its getter, so TwoOperands tests IsMissing on both operands before it
        // converts either.
        switch (m_kind) {
        case Kind::Signed: return TagConversion::Saturate<T>(static_cast<std::int64_t>(m_bits));
        case Kind::Unsigned: return TagConversion::Saturate<T>(m_bits);
        default: break;
        }
        // The getter is chosen at compile time; any type other than double and std::int64_t ends
        // at the unsigned one.
        if constexpr (std::is_same_v<T, double>) {
            return m_value->AsDouble();
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return m_value->AsInt64();
        } else {
            return m_value->AsUInt64();
        }
    }

private:
    // The kind tells which member counts: m_value for Value, m_bits for the two constant kinds.
    enum class Kind { Value, Signed, Unsigned };

    bool IsConstant() const { return m_kind != Kind::Value; }

    OperandValue(Kind kind, TagValue* value, std::uint64_t bits) : m_kind(kind), m_value(value), m_bits(bits) {}

    Kind m_kind;
    TagValue* m_value;
    std::uint64_t m_bits;
};

// The constant kinds as ScriptContext::ReadConstantInto takes them: 1 signed, 2 double, 3 text,
// any other unsigned.
OperandValue ReadConstantOperand(ScriptContext& context, ScriptRuntime::Operand operand)
{
    // Signed and unsigned constants take the same bits from the code and differ only in how As
    // reads them: with all bits set, the value is -1 as signed and 18446744073709551615 as
    // unsigned.
    const std::uint8_t kind = context.ReadByte();
    if (kind == 1) {
        return OperandValue::Signed(context.ReadQuad());
    }
    if (kind != 2 && kind != 3) {
        return OperandValue::Unsigned(context.ReadQuad());
    }
    TagValue& scratch = context.Runtime().Scratch(operand, kind);
    context.ReadConstantInto(scratch, kind);
    return OperandValue::Of(&scratch);
}

bool IsComparison(Operator op) { return op <= Operator::LessEqual; }

// Called only after IsComparison, so the default branch stands for LessEqual alone. For doubles, a
// NaN on either side makes every comparison false except NotEqual.
template <class T>
bool Compare(Operator op, T a, T b)
{
    switch (op) {
    case Operator::Greater: return a > b;
    case Operator::Equal: return a == b;
    case Operator::NotEqual: return a != b;
    case Operator::Less: return a < b;
    case Operator::GreaterEqual: return a >= b;
    default: return a <= b;
    }
}

// A comparison writes a truth value even into a floating-point destination. Division and modulo by
// zero give 0 instead of an infinity or NaN, and And and Or leave the destination as it was. The
// default branch is Power.
void ComputeDouble(Operator op, double a, double b, TagValue& destination)
{
    if (IsComparison(op)) {
        destination.SetFromBool(Compare(op, a, b));
        return;
    }
    switch (op) {
    case Operator::And:
    case Operator::Or: return; // no truth values in the floating-point domain
    case Operator::Plus: destination.SetFromDouble(a + b); return;
    case Operator::Minus: destination.SetFromDouble(a - b); return;
    case Operator::Times: destination.SetFromDouble(a * b); return;
    case Operator::Divide: destination.SetFromDouble(b == 0.0 ? 0.0 : a / b); return;
    case Operator::Modulo: destination.SetFromDouble(b == 0.0 ? 0.0 : std::fmod(a, b)); return;
    default: destination.SetFromDouble(std::pow(a, b)); return;
    }
}

// Comparisons are settled first; the rest follows 64-bit integer rules, so 7 / 2 is 3 and -7
// modulo 3 is -1. A zero divisor gives 0, where the plain C++ operators would be undefined.
void ComputeSigned(Operator op, std::int64_t a, std::int64_t b, TagValue& destination)
{
    if (IsComparison(op)) {
        destination.SetFromBool(Compare(op, a, b));
        return;
    }
    const auto ua = static_cast<std::uint64_t>(a);
    const auto ub = static_cast<std::uint64_t>(b);
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    switch (op) {
    case Operator::And: destination.SetFromBool(static_cast<std::int64_t>(ua & ub) > 0); return;
    case Operator::Or: destination.SetFromBool(static_cast<std::int64_t>(ua | ub) > 0); return;
    // Two's-complement wrap-around, computed unsigned so that no overflow is undefined.
    case Operator::Plus: destination.SetFromInt64(static_cast<std::int64_t>(ua + ub)); return;
    case Operator::Minus: destination.SetFromInt64(static_cast<std::int64_t>(ua - ub)); return;
    case Operator::Times: destination.SetFromInt64(static_cast<std::int64_t>(ua * ub)); return;
    case Operator::Divide:
        // The one quotient that does not fit (the most negative value by -1) wraps to itself.
        destination.SetFromInt64(b == 0 ? 0 : (a == kMin && b == -1) ? kMin : a / b);
        return;
    // Any remainder by -1 is 0, and answering it without dividing avoids the most negative value
    // by -1, which C++ leaves undefined.
    case Operator::Modulo: destination.SetFromInt64(b == 0 || b == -1 ? 0 : a % b); return;
    default:
        // Power is the one signed operation that leaves the integers: operands beyond 2 to the
        // 53rd can lose low bits, and a negative exponent gives a fraction, 2 to the -1 being 0.5
        // before the destination takes it.
        destination.SetFromDouble(std::pow(static_cast<double>(a), static_cast<double>(b)));
        return;
    }
}

// Results wrap modulo 2 to the 64th, so 3 - 5 gives 18446744073709551614.
void ComputeUnsigned(Operator op, std::uint64_t a, std::uint64_t b, TagValue& destination)
{
    if (IsComparison(op)) {
        destination.SetFromBool(Compare(op, a, b));
        return;
    }
    switch (op) {
    // The bits are combined, not the truth values of the operands: 2 And 1 is 0 and gives false,
    // though neither operand is zero.
    case Operator::And: destination.SetFromBool((a & b) != 0); return;
    case Operator::Or: destination.SetFromBool((a | b) != 0); return;
    case Operator::Plus: destination.SetFromUInt64(a + b); return;
    case Operator::Minus: destination.SetFromUInt64(a - b); return;
    case Operator::Times: destination.SetFromUInt64(a * b); return;
    case Operator::Divide: destination.SetFromUInt64(b == 0 ? 0 : a / b); return;
    case Operator::Modulo: destination.SetFromUInt64(b == 0 ? 0 : a % b); return;
    default:
        destination.SetFromDouble(std::pow(static_cast<double>(a), static_cast<double>(b)));
        return;
    }
}

// Both operands are read from the code before anything is decided, because the next command starts
// right behind them. A missing destination or tag therefore ends the operation only after the
// reading.
void TwoOperands(ScriptContext& context, const Operation& operation, TagValue* destination)
{
    using Operand = ScriptRuntime::Operand;
    auto tag = [&context] { return OperandValue::Of(context.ReadTag()); };
    // A always stands before B in the code, whatever the layout, so these two initialisations must
    // keep their order.
    const OperandValue a = operation.layout == TagTag || operation.layout == TagConst
                               ? tag()
                               : ReadConstantOperand(context, Operand::A);
    const OperandValue b = operation.layout == TagTag || operation.layout == ConstTag
                               ? tag()
                               : ReadConstantOperand(context, Operand::B);
    const bool equality = operation.op == Operator::Equal || operation.op == Operator::NotEqual;
    // Texts are compared only when both sides are text; a text against a number goes on to the
    // numeric path below. This test stands before the IsNumeric check, so a destination that is
    // not numeric can still be given the result of a text comparison.
    if (equality && a.Text() != nullptr && b.Text() != nullptr) {
        if (destination != nullptr) {
            const bool equal = a.Text()->ToString() == b.Text()->ToString();
            destination->SetFromBool(operation.op == Operator::Equal ? equal : !equal);
        }
        return;
    }
    if (destination == nullptr || a.IsMissing() || b.IsMissing() || !destination->IsNumeric()) {
        return;
    }
    // The destination alone chooses the domain; B is converted before A.
    if (destination->IsFloatingPoint()) {
        // The same operands can give different results: tags holding 7 and 2 divide to 3.5 for a
        // floating-point destination and to 3 for an integer one. The operands are converted
        // before the calculation, not the result after it.
        const double vb = b.As<double>();
        ComputeDouble(operation.op, a.As<double>(), vb, *destination);
    } else if (destination->IsSigned()) {
        const std::int64_t vb = b.As<std::int64_t>();
        ComputeSigned(operation.op, a.As<std::int64_t>(), vb, *destination);
    } else {
        const std::uint64_t vb = b.As<std::uint64_t>();
        ComputeUnsigned(operation.op, a.As<std::uint64_t>(), vb, *destination);
    }
}

// Runs one operation of operation group 1. Codes with two operands are decoded by table and go to
// TwoOperands; the switch handles those with one operand or none. Each case reads its operand
// before it tests the destination, so that the position moves on even when nothing can be written.
void GroupOne(ScriptContext& context, TagValue* destination)
{
    const std::uint8_t code = context.command;
    Operation operation{};
    if (DecodeTwoOperand(code, operation)) {
        TwoOperands(context, operation, destination);
        return;
    }
    ScriptRuntime& runtime = context.Runtime();
    switch (code) {
    // Logical not of a tag: true exactly when its unsigned 64-bit reading is 0.
    case 36: {
        TagValue* a = context.ReadTag();
        if (destination != nullptr && a != nullptr) {
            destination->SetFromBool(a->AsUInt64() == 0);
        }
        return;
    }
    // The same for a constant. The result is first put into the scratch value, replacing the
    // constant, and reaches the destination through AssignTo.
    case 37: {
        TagValue* a = ReadConstant(context, ScriptRuntime::Operand::A);
        a->SetFromBool(a->AsInt64() == 0);
        if (destination != nullptr) {
            a->AssignTo(*destination);
        }
        return;
    }
    case 38:
        if (destination != nullptr) {
            TagValue* gate = runtime.Host().GetSystemValue(kGateValue);
            destination->SetFromBool(gate != nullptr && gate->AsBool());
        }
        return;
    case 69:
        if (destination != nullptr) {
            destination->SetFromUInt16(runtime.Host().GetCurrentScreenId());
        }
        return;
    case 70: {
        TagValue* a = context.ReadTag();
        if (destination != nullptr && a != nullptr) {
            // Moves the value half a unit away from zero, 2.6 to 3.1 and -2.6 to -3.1. Nothing is
            // cut here, so a whole number comes out only if the destination drops the fraction.
            const double x = a->AsDouble();
            destination->SetFromDouble(x < 0 ? x - 0.5 : x + 0.5);
        }
        return;
    }
    case 71: {
        TagValue* a = context.ReadTag();
        if (destination != nullptr && a != nullptr) {
            // The value passes through a 64-bit integer even when both tags are floating-point.
            destination->SetFromInt64(a->AsInt64());
        }
        return;
    }
    case 72:
        if (destination != nullptr) {
            // A 32-bit millisecond count starts again from 0 after about 49.7 days, so a script
            // should work with differences of two readings rather than compare them directly.
            destination->SetFromUInt32(GetMillisecondTicks());
        }
        return;
    default:
        return; // the codes without operands write nothing
    }
}

// The answer to an unknown code in the operation groups 2, 3 and 6: the destination gets false, so
// it does not keep an old result, and the command is reported. The operands are not read, as their
// layout is unknown.
void Undefined(ScriptContext& context, TagValue* destination)
{
    if (destination != nullptr) {
        destination->SetFromBool(false);
    }
    ScriptInterpreter::ReportBadCommand(context, ScriptTexts::kBadOperand);
}

void GroupTagState(ScriptContext& context, TagValue* destination)
{
    switch (context.command) {
    case 9: {
        TagValue* a = context.ReadTag();
        if (destination != nullptr && a != nullptr) {
            // The set is asked for the tag's data pointer, not for the address of the tag value.
            destination->SetFromBool(LockedPointerSet::Instance().Contains(a->GetData()));
        }
        return;
    }
    case 27: {
        TagValue* a = context.ReadTag();
        // The bit number is read even when the tag is missing, to keep the position right. It is
        // tested against 64 before the shift, because C++ leaves a shift by 64 or more undefined.
        const std::uint8_t bit = context.ReadByte();
        if (destination != nullptr && a != nullptr) {
            // Bits beyond the 64-bit value read false.
            destination->SetFromBool(bit < 64 && ((a->AsUInt64() >> bit) & 1u) != 0);
        }
        return;
    }
    default:
        Undefined(context, destination);
    }
}

void GroupRecipeState(ScriptContext& context, TagValue* destination)
{
    if (context.command != 0) {
        Undefined(context, destination);
        return;
    }
    const std::uint16_t recipe = context.ReadWord();
    RecipeManagerAbs* recipes = context.Runtime().Host().GetRecipes();
    // The flag is taken before the destination is tested, so the manager is asked even when there
    // is nowhere to store the answer. Without a recipe manager the answer is false.
    const bool loaded = recipes != nullptr && recipes->TakeLoadedFlag(recipe);
    if (destination != nullptr) {
        destination->SetFromBool(loaded);
    }
}

// Codes 3 and 4 compare two tags, 15 and 16 a tag with a constant text; 3 and 15 ignore case. Tags
// are compared by their formatted text, so a numeric tag can be compared with a text too.
void GroupTextCompare(ScriptContext& context, TagValue* destination)
{
    const std::uint8_t code = context.command;
    if (code != 3 && code != 4 && code != 15 && code != 16) {
        Undefined(context, destination);
        return;
    }
    TagValue* a = context.ReadTag();
    std::string textB;
    // Tells a missing tag B from one whose text is empty: the first writes nothing, the second is
    // compared like any other text.
    bool haveB = true;
    if (code == 3 || code == 4) {
        TagValue* b = context.ReadTag();
        haveB = b != nullptr;
        if (b != nullptr) {
            textB = FormatTagValueText(*b);
        }
    } else {
        textB = context.ReadText();
    }
    if (destination == nullptr || a == nullptr || !haveB) {
        return;
    }
    std::string textA = FormatTagValueText(*a);
    if (code == 3 || code == 15) {
        // Both sides are lowered, so "Pump" and "PUMP" are equal for codes 3 and 15 but not for 4
        // and 16.
        textA = KTN::Utility::StringToLower(textA);
        textB = KTN::Utility::StringToLower(textB);
    }
    destination->SetFromBool(textA == textB);
}

} // namespace

// Runs one command of group 0. Running on, stopping and jumping are expressed only through the
// context: `stop` for the end of the run and the position for the next command.
void ScriptInterpreter::GroupIntern(ScriptContext& context)
{
    switch (context.command) {
    case 0:
        return;
    case 1:
        context.stop = true;
        return;
    case 2: {
        // Taken before the distance is read, because the distance counts from its own first byte:
        // with the field at offset 20, JumpTo gets 20 and not 24. The distance is signed, which
        // allows loops backwards.
        const std::uint32_t from = context.position;
        const auto distance = static_cast<std::int32_t>(context.ReadLong());
        if (!context.JumpTo(from, distance)) {
            ReportBadCommand(context, ScriptTexts::kBadJump);
        }
        return;
    }
    case 3: {
        // The destination stands before the operation in the code. A missing one is passed on as
        // null rather than ending the command here, since the bytes of the operation still have to
        // be read.
        TagValue* destination = context.ReadTag();
        InternOperations(context, destination);
        return;
    }
    case 4: {
        TagValue* target = context.ReadTag();
        TagValue* source = context.ReadTag();
        if (target != nullptr && source != nullptr) {
            AssignTag(context, *target, *source);
        }
        return;
    }
    case 5: {
        ScriptRuntime& runtime = context.Runtime();
        // Once the gate has been found open, the flag in the runtime lets later gate commands pass
        // without looking at the system value again. While it is closed, or the value does not
        // exist, the run ends here and the flag stays unset.
        if (runtime.GetGateFlag()) {
            return;
        }
        TagValue* gate = runtime.Host().GetSystemValue(kGateValue);
        if (gate != nullptr && gate->AsBool()) {
            runtime.SetGateFlag();
        } else {
            context.stop = true;
        }
        return;
    }
    default:
        ReportBadCommand(context, ScriptTexts::kBadCommand);
    }
}

// Replaces the group and command in the context by those of the operation, which the group
// handlers and an error report then read. The bytes 0, 3, destination, 1, 55, A, B thus mean
// destination = A + B: command 3 read the destination, and 1 and 55 select Plus on two tags.
void ScriptInterpreter::InternOperations(ScriptContext& context, TagValue* destination)
{
    context.group = context.ReadByte();
    context.command = context.ReadByte();
    switch (context.group) {
    case 1: GroupOne(context, destination); return;
    case 2: GroupTagState(context, destination); return;
    case 3: GroupRecipeState(context, destination); return;
    case 6: GroupTextCompare(context, destination); return;
    case 4: GroupTime(context, destination); return;
    // An unknown group leaves the destination unchanged, unlike an unknown code inside group 2, 3
    // or 6, which writes false.
    default: ReportBadCommand(context, ScriptTexts::kBadCommand); return;
    }
}
