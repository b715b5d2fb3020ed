// Status codes of the translator tools. The environment explains each code
// that it knows with a Russian text; the codes 240 to 243 are ours,
// for faults that its table has no line for, and the tool's own diagnostic
// explains them.
#pragma once

namespace ternok::tools {

enum Code : int {
    kOk = 0,
    kTooManyTokens = 145,
    kCannotRead = 201,
    kDoesNotFit = 202,
    kCannotWrite = 203,
    kUnknownChar = 240,
    kNumberTooLarge = 241,
    kOpenComment = 242,
    kNoOperand = 243,
    kNoBegin = 245,
    kNoEnd = 246,
    kNotEndingOnEnd = 247,
    kNoSemicolon = 249,
    kBadStatement = 250,
    kNoOutputOpen = 251,
    kNoOutputClose = 252,
    kNoDo = 253,
    kNoOd = 254,
    kNoCloseParen = 255,
    kBadComparison = 256,
    kNoThen = 257,
    kNoFi = 258,
};

// Exit statuses are bytes, so the three codes above 255 leave the process as
// 1, 2 and 3; the environment reads those back as 256, 257 and 258.
constexpr int ExitStatusFor(int code) { return code > 255 ? code - 255 : code; }

// The limits of the program text that the environment can write.
constexpr int kMaxRows = 108;
constexpr int kRowWidth = 78;
constexpr int kMaxTokens = 500;

} // namespace ternok::tools
