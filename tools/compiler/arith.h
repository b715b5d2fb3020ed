// The language's arithmetic on a register, in the instructions an optimising
// compiler picks for it. Each keeps the language's meaning exactly: values
// wrap at 64 bits, division truncates toward zero, INT64_MIN / -1 is
// INT64_MIN, and a division by zero stops the program.
//
// `acc` is never rax or rdx: those two are scratch for every routine here.
#pragma once

#include <functional>
#include <vector>

#include "compiler/x86.h"

namespace ternok::tools {

// Code kept out of the way of the usual path, emitted after the program. A
// part keeps the row of the code it was added from; the stack's depth comes
// with the jump to it.
class OutOfLine {
  public:
    void Add(const Assembler& as, std::function<void(Assembler&)> code) {
        parts_.push_back({as.row(), std::move(code)});
    }
    void Emit(Assembler& as);

  private:
    struct Part {
        int row;
        std::function<void(Assembler&)> code;
    };
    std::vector<Part> parts_;
};

// `dst` = `src`: an immediate of any size, a register or memory.
void Load(Assembler& as, Reg dst, Operand src);

// acc = acc + src, acc = acc - src: src of any kind, an immediate of any size.
void AddTo(Assembler& as, Reg acc, Operand src);
void SubtractFrom(Assembler& as, Reg acc, Operand src);

// acc = src * c: shifts and lea for 2^k times 1, 3, 5 or 9, a shift and a
// subtraction for 2^k - 1, imul otherwise.
// src is a register (acc itself too) or memory.
void MultiplyByConstant(Assembler& as, Reg acc, Operand src, int64_t c);

// acc = acc / d for d other than 0: shifts with the sign fix for ±2^k, a
// multiplication by the reciprocal for other constants; without the fixes
// for negative values when acc is known never to be negative, and by one
// 64-bit multiplication when it is known to lie in [0, 2^31) (acc_max its
// greatest value).
void DivideByConstant(Assembler& as, Reg acc, int64_t d, bool never_negative = false,
                      int64_t acc_max = INT64_MAX);

// acc = acc - acc / 2^k * 2^k, for 1 <= k <= 63: a mask alone when acc is
// known never to be negative.
void RemainderByPowerOfTwo(Assembler& as, Reg acc, int k, bool never_negative = false);

// What is known of a division's operands beforehand (ranges.h).
struct DivisionFacts {
    bool zero_or_minus_one = true; // the divisor can be 0 or -1
    bool narrow = false;           // both lie in [0, 2^32)
};

// acc = dividend / divisor, where the divisor is a register (acc itself too)
// or memory and the dividend anything. The divisors 0 and -1 are caught by
// one test and handled out of line.
void Divide(Assembler& as, OutOfLine& cold, Reg acc, Operand dividend, Operand divisor,
            int div_zero, DivisionFacts facts = {});

// acc = dividend - dividend / divisor * divisor, from the remainder idiv
// leaves in rdx; by -1 it is 0. Operands as for Divide.
void TakeRemainder(Assembler& as, OutOfLine& cold, Reg acc, Operand dividend, Operand divisor,
                   int div_zero, DivisionFacts facts = {});

} // namespace ternok::tools
