// Status codes of the translator tools. The environment explains each code
// that it knows with a Russian text; the codes 240 to 244 are ours,
// for faults that its table has no line for, and the tool's own diagnostic
// explains them.
#pragma once

namespace ternok::tools {

enum Code : int {
    Ok = 0,
    TooManyTokens = 145,
    CannotRead = 201,
    DoesNotFit = 202,
    CannotWrite = 203,
    UnknownChar = 240,
    NumberTooLarge = 241,
    OpenComment = 242,
    NoOperand = 243,
    NotAStatement = 244,
    NoBegin = 245,
    NoEnd = 246,
    NotEndingOnEnd = 247,
    NoSemicolon = 249,
    BadStatement = 250,
    NoOutputOpen = 251,
    NoOutputClose = 252,
    NoDo = 253,
    NoOd = 254,
    NoCloseParen = 255,
    BadComparison = 256,
    NoThen = 257,
    NoFi = 258,
};

// Exit statuses are bytes, so the three codes above 255 leave the process as
// 1, 2 and 3; the environment reads those back as 256, 257 and 258.
constexpr int ExitStatusFor(int code) { return code > 255 ? code - 255 : code; }

// Statuses of a tool run by hand, which the environment never meets: an
// argument that is neither its blanks nor a documented option (2, as for
// most commands), and a fault of the translator itself (70, an internal
// software error as <sysexits.h> numbers it). Neither is a code of the
// table above, nor 128 + a signal.
constexpr int UsageStatus = 2;
constexpr int TranslatorFault = 70;

// The limits of the program text that the environment can write.
constexpr int MaxRows = 108;
constexpr int RowWidth = 78;
constexpr int MaxTokens = 500;
// What the scanner says of the token past them (and the compiler, of a
// hand-made token file).
constexpr const char* TooManyTokensWhat = "лексем более 500, комментарии не в счёт";

// Advice that both tools give, each where it stops: the scanner on % and ^,
// the compiler on mod and **; either on a comment opened as other languages
// open one (// or /*).
constexpr const char* RemainderWhat = "остаток от a / b пишется a - a / b * b";
constexpr const char* NoPowerWhat = "степени нет: её пишут умножением, 2 * 2 * 2";
constexpr const char* CommentWhat = "комментарий пишется { ... }";

} // namespace ternok::tools
