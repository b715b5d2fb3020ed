#include "compiler/arith.h"

#include <bit>

namespace ternok::tools {

void OutOfLine::Emit(Assembler& as) {
    // A part may add parts of its own.
    for (size_t i = 0; i < parts_.size(); ++i) {
        as.Row(parts_[i].row);
        auto code = parts_[i].code; // a part that adds one moves the others
        code(as);
    }
    parts_.clear();
}

// ---- Moves, addition, subtraction ----

void Load(Assembler& as, Reg dst, Operand src) {
    if (src.kind == Operand::Immediate) return as.MovImm(dst, src.value);
    as.Mov(Operand::R(dst), src);
}

namespace {

// An immediate that an instruction cannot take goes through rdx.
Operand Takeable(Assembler& as, Operand src) {
    if (src.kind != Operand::Immediate || FitsInt32(src.value)) return src;
    as.MovImm(RDX, src.value);
    return Operand::R(RDX);
}

uint64_t Magnitude(int64_t v) {
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

} // namespace

void AddTo(Assembler& as, Reg acc, Operand src) {
    as.Op(Alu::Add, Operand::R(acc), Takeable(as, src));
}

void SubtractFrom(Assembler& as, Reg acc, Operand src) {
    as.Op(Alu::Sub, Operand::R(acc), Takeable(as, src));
}

// ---- Multiplication ----

void MultiplyByConstant(Assembler& as, Reg acc, Operand src, int64_t c) {
    if (c == 0) return as.MovImm(acc, 0);
    uint64_t magnitude = Magnitude(c);
    int k = std::countr_zero(magnitude);
    uint64_t odd = magnitude >> k;
    bool lea = odd == 3 || odd == 5 || odd == 9;
    if (c > 0 && (odd == 1 || lea)) {
        if (lea) {
            if (!src.IsReg()) Load(as, acc, src), src = Operand::R(acc);
            as.Lea(acc, Mem{src.reg(), src.reg(), static_cast<int>(odd - 1), 0});
        } else {
            Load(as, acc, src);
        }
        if (k == 1) return as.Op(Alu::Add, Operand::R(acc), Operand::R(acc));
        if (k > 1) as.Shl(acc, k);
        return;
    }
    // 2^k - 1: a shift and a subtraction take two cycles, imul three.
    if (c > 7 && std::has_single_bit(magnitude + 1) && c != INT64_MAX) {
        int shift = std::countr_zero(magnitude + 1);
        if (!src.IsReg()) Load(as, acc, src), src = Operand::R(acc);
        Reg t = src.IsReg(acc) ? RDX : acc;
        as.Mov(Operand::R(t), src);
        as.Shl(t, shift);
        as.Op(Alu::Sub, Operand::R(t), src);
        return as.Mov(Operand::R(acc), Operand::R(t));
    }
    if (c == 7) {
        if (!src.IsReg()) Load(as, acc, src), src = Operand::R(acc);
        Reg t = src.IsReg(acc) ? RDX : acc;
        as.Lea(t, Mem{NoReg, src.reg(), 8, 0});
        as.Op(Alu::Sub, Operand::R(t), src);
        return as.Mov(Operand::R(acc), Operand::R(t));
    }
    if (c < 0 && odd == 1) { // -2^k; INT64_MIN too, whose negation is itself
        Load(as, acc, src);
        if (k > 0) as.Shl(acc, k);
        return as.Neg(Operand::R(acc));
    }
    if (FitsInt32(c)) return as.Imul(acc, src, static_cast<int32_t>(c));
    as.MovImm(RDX, c);
    Load(as, acc, src);
    as.Imul(acc, Operand::R(RDX));
}

// ---- Division ----

namespace {

struct DivMagic {
    int64_t multiplier;
    int shift;
};

// The multiplier and shift that turn n / d into a high multiply for a
// constant d with |d| >= 2 that is not a power of two (the classic signed
// method of Granlund and Montgomery).
DivMagic MagicFor(int64_t d) {
    constexpr uint64_t Two63 = uint64_t{1} << 63;
    uint64_t ad = Magnitude(d);
    uint64_t t = Two63 + (static_cast<uint64_t>(d) >> 63);
    uint64_t anc = t - 1 - t % ad;
    int p = 63;
    uint64_t q1 = Two63 / anc, r1 = Two63 - q1 * anc;
    uint64_t q2 = Two63 / ad, r2 = Two63 - q2 * ad;
    uint64_t delta = 0;
    do {
        ++p;
        q1 *= 2;
        r1 *= 2;
        if (r1 >= anc) ++q1, r1 -= anc;
        q2 *= 2;
        r2 *= 2;
        if (r2 >= ad) ++q2, r2 -= ad;
        delta = ad - r2;
    } while (q1 < delta || (q1 == delta && r1 == 0));
    uint64_t m = q2 + 1;
    if (d < 0) m = 0 - m;
    return {static_cast<int64_t>(m), p - 64};
}

// rdx = the bias that makes an arithmetic shift of acc by k truncate toward
// zero: 2^k - 1 for a negative acc, 0 otherwise.
void RoundingBias(Assembler& as, Reg acc, int k) {
    as.Mov(Operand::R(RDX), Operand::R(acc));
    if (k > 1) as.Sar(RDX, 63);
    as.Shr(RDX, 64 - k);
}

} // namespace

// n / d for 0 <= n < 2^bits, bits <= 31, and d >= 2: with l = ceil(log2 d)
// and m = ceil(2^(bits+l) / d), m d - 2^(bits+l) < d <= 2^l, so n m / 2^(bits+l)
// rounded down is n / d exactly; n m stays below 2^64.
void DivideSmall(Assembler& as, Reg acc, uint64_t d, int bits) {
    int l = std::bit_width(d - 1);
    __extension__ typedef unsigned __int128 Exact;
    Exact power = Exact{1} << (bits + l);
    uint64_t m = static_cast<uint64_t>((power + d - 1) / d);
    if (FitsInt32(static_cast<int64_t>(m))) {
        as.Imul(acc, Operand::R(acc), static_cast<int32_t>(m));
    } else {
        as.MovImm(RAX, static_cast<int64_t>(m));
        as.Imul(acc, Operand::R(RAX));
    }
    as.Shr(acc, bits + l);
}

void DivideByConstant(Assembler& as, Reg acc, int64_t d, bool never_negative, int64_t acc_max) {
    if (d == 1) return;
    if (d == -1) return as.Neg(Operand::R(acc));
    uint64_t magnitude = Magnitude(d);
    if (never_negative && magnitude > static_cast<uint64_t>(acc_max)) return as.MovImm(acc, 0);
    if (never_negative && acc_max < (int64_t{1} << 31) && !std::has_single_bit(magnitude)) {
        DivideSmall(as, acc, magnitude,
                    std::max(1, static_cast<int>(std::bit_width(static_cast<uint64_t>(acc_max)))));
        if (d < 0) as.Neg(Operand::R(acc));
        return;
    }
    if (std::has_single_bit(magnitude)) {
        int k = std::countr_zero(magnitude);
        if (!never_negative) {
            RoundingBias(as, acc, k);
            as.Op(Alu::Add, Operand::R(acc), Operand::R(RDX));
        }
        as.Sar(acc, k);
        if (d < 0) as.Neg(Operand::R(acc));
        return;
    }
    DivMagic magic = MagicFor(d);
    as.MovImm(RAX, magic.multiplier);
    as.ImulWide(Operand::R(acc));
    if (d > 0 && magic.multiplier < 0) as.Op(Alu::Add, Operand::R(RDX), Operand::R(acc));
    if (d < 0 && magic.multiplier > 0) as.Op(Alu::Sub, Operand::R(RDX), Operand::R(acc));
    if (magic.shift > 0) as.Sar(RDX, magic.shift);
    // One more when the estimate was rounded down: for a positive divisor,
    // when the dividend is negative, which is known early.
    if (d > 0 && never_negative) return as.Mov(Operand::R(acc), Operand::R(RDX));
    if (d > 0) {
        as.Sar(acc, 63);
        as.Op(Alu::Sub, Operand::R(RDX), Operand::R(acc));
        return as.Mov(Operand::R(acc), Operand::R(RDX));
    }
    as.Mov(Operand::R(acc), Operand::R(RDX));
    as.Shr(RDX, 63);
    as.Op(Alu::Add, Operand::R(acc), Operand::R(RDX));
}

void RemainderByPowerOfTwo(Assembler& as, Reg acc, int k, bool never_negative) {
    if (never_negative && k <= 31)
        return as.Op(Alu::And, Operand::R(acc), Operand::I((int64_t{1} << k) - 1));
    if (never_negative) {
        as.Shl(acc, 64 - k);
        return as.Shr(acc, 64 - k);
    }
    RoundingBias(as, acc, k);
    as.Lea(RAX, Mem{acc, RDX, 1, 0});
    if (k <= 31) {
        as.Op(Alu::And, Operand::R(RAX), Operand::I(-(int64_t{1} << k)));
    } else {
        as.Sar(RAX, k);
        as.Shl(RAX, k);
    }
    as.Op(Alu::Sub, Operand::R(acc), Operand::R(RAX));
}

namespace {

// The division of 64-bit values that both lie in [0, 2^32) by the 32-bit
// division, which takes a third less time; the divisor is a register, and
// any other pair takes the wide path, out of line. The divisor 0 goes to the
// stop at once; a zero in the high halves of both is tested in one step.
void NarrowDivide(Assembler& as, OutOfLine& cold, Reg acc, Operand dividend, Reg divisor,
                  int div_zero, Reg result, DivisionFacts facts,
                  std::function<void(Assembler&)> wide) {
    Load(as, RAX, dividend);
    int wide_path = as.NewLabel(), back = as.NewLabel();
    if (!facts.narrow) {
        as.Mov(Operand::R(RDX), Operand::R(RAX));
        as.Op(Alu::Or, Operand::R(RDX), Operand::R(divisor));
        as.Shr(RDX, 32);
        as.Jcc(Cc::Ne, wide_path);
    }
    if (facts.zero_or_minus_one) {
        as.Test(Operand::R(divisor), divisor);
        as.Jcc(Cc::E, div_zero);
    }
    as.MovImm(RDX, 0);
    as.Div32(divisor);
    as.Mov(Operand::R(acc), Operand::R(result));
    as.Bind(back);
    if (facts.narrow) return;
    cold.Add(as, [=](Assembler& a) {
        a.Bind(wide_path);
        wide(a);
        a.Jmp(back);
    });
}

// What a division by a register or memory leaves in acc: rax's quotient or
// rdx's remainder; the divisors 0 and -1 go out of line, where -1 gives what
// `by_minus_one` makes of the dividend.
void WideDivide(Assembler& as, OutOfLine& cold, Reg acc, Operand dividend, Operand divisor,
                int div_zero, Reg result, DivisionFacts facts,
                std::function<void(Assembler&)> by_minus_one) {
    if (!facts.zero_or_minus_one) {
        Load(as, RAX, dividend);
        as.Cqo();
        as.Idiv(divisor);
        return as.Mov(Operand::R(acc), Operand::R(result));
    }
    // divisor + 1 <= 1 as unsigned: the divisor is 0 or -1.
    if (divisor.IsReg()) {
        as.Lea(RDX, Mem{divisor.reg(), NoReg, 1, 1});
    } else {
        as.Mov(Operand::R(RDX), divisor);
        as.Op(Alu::Add, Operand::R(RDX), Operand::I(1));
    }
    as.Op(Alu::Cmp, Operand::R(RDX), Operand::I(1));
    int special = as.NewLabel(), back = as.NewLabel();
    as.Jcc(Cc::Be, special);
    Load(as, RAX, dividend);
    as.Cqo();
    as.Idiv(divisor);
    as.Mov(Operand::R(acc), Operand::R(result));
    as.Bind(back);
    cold.Add(as, [=](Assembler& a) {
        a.Bind(special);
        a.Op(Alu::Cmp, divisor, Operand::I(0));
        a.Jcc(Cc::E, div_zero);
        by_minus_one(a);
        a.Jmp(back);
    });
}

void DivideAndTake(Assembler& as, OutOfLine& cold, Reg acc, Operand dividend, Operand divisor,
                   int div_zero, Reg result, DivisionFacts facts,
                   std::function<void(Assembler&)> by_minus_one) {
    // The dividend is in rax by the time the wide path starts.
    if (divisor.IsReg() && !divisor.IsReg(RAX) && !divisor.IsReg(RDX))
        return NarrowDivide(as, cold, acc, dividend, divisor.reg(), div_zero, result, facts,
                            [=, &cold](Assembler& a) {
                                WideDivide(a, cold, acc, Operand::R(RAX), divisor, div_zero, result,
                                           facts, by_minus_one);
                            });
    WideDivide(as, cold, acc, dividend, divisor, div_zero, result, facts, by_minus_one);
}

} // namespace

void Divide(Assembler& as, OutOfLine& cold, Reg acc, Operand dividend, Operand divisor,
            int div_zero, DivisionFacts facts) {
    // By -1 the processor would trap on INT64_MIN; negation wraps instead.
    DivideAndTake(as, cold, acc, dividend, divisor, div_zero, RAX, facts, [=](Assembler& a) {
        if (!dividend.IsReg(acc)) Load(a, acc, dividend);
        a.Neg(Operand::R(acc));
    });
}

void TakeRemainder(Assembler& as, OutOfLine& cold, Reg acc, Operand dividend, Operand divisor,
                   int div_zero, DivisionFacts facts) {
    DivideAndTake(as, cold, acc, dividend, divisor, div_zero, RDX, facts,
                  [=](Assembler& a) { a.MovImm(acc, 0); });
}

} // namespace ternok::tools
