// Faults in the program text: the status of the tool that finds them and its
// diagnostic, which names the line and stays within the 80-column screen.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>

#include "workdir.h"

namespace tooltest {
namespace {

// The tools, by the faults they find.
constexpr const char* Pre = "preproc.exe";
constexpr const char* Scan = "scaner.exe";
constexpr const char* Comp = "compiler.exe";

struct Slip {
    const char* name;
    const char* tool;  // the tool that finds the fault
    int code;          // as the environment reads it
    int line, col;     // the place the diagnostic names
    const char* says;  // words the message holds
    std::string text;  // the program, its rows ended by "\n"
    bool utf8 = false; // the text saved as UTF-8 by another editor, not CP866
};

void PrintTo(const Slip& c, std::ostream* os) { *os << c.name; }

// "begin", blank rows, and `last` on the last of the 108 rows.
std::string AtRow108(const std::string& last) { return "begin" + std::string(107, '\n') + last; }

std::vector<std::string> RowsOf(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

// `head`, blanks, and `last` starting in column 78.
std::string AtColumn78(const std::string& head, const std::string& last) {
    return head + std::string(static_cast<size_t>(77 - Columns(head)), ' ') + last;
}

// Each slip a student makes, at the top, at the bottom and at the right of
// the text and inside nested blocks, with the status whose explanation
// agrees with the message, and the words that say what to do.
const Slip FaultyPrograms[] = {
    // Where the text has no begin or no end.
    {"EmptyText", Comp, 245, 1, 1, "текст пуст", ""},
    {"OnlyComments", Comp, 245, 1, 1, "текст пуст", "{ nothing }\n  { here }"},
    {"NoBegin", Comp, 245, 2, 1, "отсутствует begin", "\nx := 1; output(x)\nend"},
    {"TextEndsBeforeEnd", Comp, 246, 3, 12, "отсутствует end", "begin\n  x := 1;\n  output(x)"},
    {"WrongCloserAtTop", Comp, 246, 3, 1, "отсутствует end", "begin\n  x := 1\nod"},
    {"TextAfterEnd", Comp, 247, 4, 1, "после end программы ничего не пишут (кроме комментариев)",
     "begin\n  x := 1\nend\noutput(x)"},
    {"SecondProgram", Comp, 247, 4, 1, "после end программы ничего не пишут",
     "begin\n  x := 1\nend\nbegin\n  y := 2\nend"},
    {"SemicolonAfterEnd", Comp, 247, 1, 17, "кончается на end, ; после него не нужна",
     "begin x := 1 end;"},
    {"SemicolonAndMoreAfterEnd", Comp, 247, 1, 17, "после end программы ничего не пишут",
     "begin x := 1 end; x := 2 end"},
    // What may follow a statement.
    {"NoSemicolon", Comp, 249, 2, 9, "ожидается ; или end", "begin\n  x := 1\n  y := 2\nend"},
    {"NoSemicolonBeforeOutput", Comp, 249, 1, 14, "ожидается ; или end",
     "begin x := 1 output(x) end"},
    {"NoSemicolonInLoop", Comp, 249, 3, 15, "ожидается ; или od",
     "begin\n  while x < 5 do\n    x := x + 1\n  output(x)\nend"},
    {"NoSemicolonInThen", Comp, 249, 2, 23, "ожидается ;, else или fi",
     "begin\n  if x > 1 then x := 1\n  output(x) fi\nend"},
    {"NoSemicolonInElse", Comp, 249, 1, 39, "ожидается ; или fi",
     "begin if x > 1 then x := 1 else x := 2\n  output(x) fi end"},
    // A row that a token fills has no column after it: the place is the
    // next token, or the row's end when the text ends there.
    {"NoSemicolonAfterAFullRow", Comp, 249, 2, 3, "ожидается ; или end",
     AtColumn78("begin x := 1; y :=", "4") + "\n  z := 2\nend"},
    {"NameCutAtTheRowsEnd", Comp, 250, 2, 1,
     "нужно :=", AtColumn78("begin", "s") + "\numma := 1 end"},
    {"TextEndsAtAFullRow", Comp, 246, 1, 78, "в конце строки: отсутствует end",
     AtColumn78("begin x := 1; y :=", "7")},
    {"ElseAfterFi", Comp, 246, 3, 31, "else после fi: else стоит до fi, который закрывает if",
     "begin\n  x := 1;\n  if x >= 5 then output(x) fi else output(0)\nend"},
    {"ElseAfterFiAndSemicolonInLoop", Comp, 254, 4, 5, "else стоит до fi",
     "begin\n  while x < 1 do\n    if x > 5 then output(x) fi;\n    else x := 1 fi\n  od\nend"},
    {"SecondElse", Comp, 246, 1, 36, "отсутствует end",
     "begin if x > 5 then else x := 1 fi else end"},
    {"ColonForSemicolon", Comp, 249, 2, 9, "двоеточие вместо ;?",
     "begin\n  x := 1:\n  y := 2\nend"},
    {"TwoAssignments", Comp, 249, 1, 14, "одно присваивание в операторе: y := ...; x := y",
     "begin x := y := 1 end"},
    {"TwoAssignmentsOfLongNames", Comp, 249, 1, 39, "одно присваивание в операторе: b_lon...",
     "begin a_long_name_here := b_long_name := 1 end"},
    {"ComparisonAssigned", Comp, 249, 1, 14, "сравнение пишется только в условии if и while",
     "begin x := 3 < 4 end"},
    {"ComparisonInOutput", Comp, 252, 1, 16, "сравнение пишется только в условии",
     "begin output(x = 1) end"},
    // The statements themselves.
    {"NameWithoutAssign", Comp, 250, 2, 5, "нужно :=", "begin\n  x = 1\nend"},
    {"ColonAlone", Comp, 250, 2, 5, "нужно :=", "begin\n  x : 1\nend"},
    {"ShortNameIsNoSlipForIf", Comp, 250, 1, 9, "нужно :=", "begin i = 1 end"},
    {"NumberAssignedTo", Comp, 250, 2, 3, "присваивание начинается с имени",
     "begin\n  5 := x\nend"},
    {"OperatorStartsStatement", Comp, 244, 1, 7, "не может начаться оператор", "begin + x end"},
    {"IncrementAsInC", Comp, 250, 1, 8, "++ нет: пишется x := x + 1", "begin x++ end"},
    {"CompoundAssignment", Comp, 250, 2, 7, "+= нет: пишется sum := sum + i",
     "begin\n  sum += i\nend"},
    {"OutputWithoutOpen", Comp, 251, 2, 10, "отсутствует символ ( в output",
     "begin\n  output 5\nend"},
    {"OutputWithoutClose", Comp, 252, 2, 11, "отсутствует символ ) в output",
     "begin\n  output(5\nend"},
    {"WhileWithoutDo", Comp, 253, 2, 14, "отсутствует do",
     "begin\n  while x < 1\n    x := 1 od\nend"},
    {"IfWithoutThen", Comp, 257, 2, 11, "отсутствует then",
     "begin\n  if x < 1\n    x := 1 fi\nend"},
    {"ExpressionWithoutClose", Comp, 255, 2, 18, "отсутствует символ )",
     "begin\n  x := (1 + 2 * 3;\nend"},
    {"MissingOperand", Comp, 243, 2, 12, "ожидается число, имя или (", "begin\n  x := 1 + ;\nend"},
    {"UnaryPlus", Comp, 243, 1, 12, "унарного плюса нет", "begin x := +1 end"},
    {"ParenWithoutOpen", Comp, 243, 1, 14, ") без открывающей (", "begin x := 1 ) end"},
    {"ParenWithoutOpenOnTheNextRow", Comp, 243, 3, 6, ") без открывающей (",
     "begin\n  output((x + 1)\n    ))\nend"},
    {"ParenWithoutOpenInCondition", Comp, 243, 1, 15, ") без открывающей (",
     "begin if x > 1) then output(1) fi end"},
    {"EmptyParentheses", Comp, 243, 2, 10, "ожидается число, имя или (", "begin\n  output()\nend"},
    {"ConditionWithoutComparison", Comp, 256, 2, 8, "в условии нужно сравнение: if x <> 0 then",
     "begin\n  if x then x := 1 fi\nend"},
    {"WhileConditionWithoutComparison", Comp, 256, 1, 19,
     "нужно сравнение: =, <>, <, >, <= или >=", "begin while x - 1 do x := 1 od end"},
    {"NotInCondition", Comp, 256, 1, 10, "not в языке нет: вместо not a = b пишут a <> b",
     "begin if not x = 1 then output(1) fi end"},
    {"AssignInCondition", Comp, 256, 2, 11, "неверная операция сравнения",
     "begin\n  while x := 1 do od\nend"},
    // Habits of other languages.
    {"DoubleEquals", Comp, 243, 1, 13,
     "сравнение пишется одним знаком =", "begin if x == 1 then output(1) fi end"},
    {"ConditionInBrackets", Comp, 256, 1, 13, "if a < b then",
     "begin if (x < 1) then output(1) fi end"},
    {"ConditionInBracketsUnclosed", Comp, 256, 1, 13, "без скобок", "begin if (x < 1 then fi end"},
    {"WhileConditionInBrackets", Comp, 256, 1, 20, "while a < b do",
     "begin while (x + 1 > 1) do x := 1 od end"},
    {"LessOrEqualReversed", Comp, 243, 1, 13,
     "меньше или равно пишется <=", "begin if x =< 1 then output(1) fi end"},
    {"GreaterOrEqualReversed", Comp, 243, 1, 16,
     "больше или равно пишется >=", "begin while x => 1 do x := x - 1 od end"},
    {"NotEqualsAsInC", Scan, 240, 1, 12, "не равно пишется <>",
     "begin if x != 1 then output(1) fi end"},
    {"NumberBeforeName", Comp, 243, 1, 13, "нужен знак, 2 * x", "begin x := 2x end"},
    {"NumberBeforeNameInOutput", Comp, 243, 1, 16, "нужен знак, 10 * y", "begin output(10y) end"},
    {"Hexadecimal", Comp, 243, 1, 13, "только десятичными цифрами", "begin x := 0x1F end"},
    {"Exponent", Comp, 243, 1, 13, "только десятичными цифрами", "begin x := 1e3 end"},
    {"NegativeExponent", Comp, 243, 1, 13, "только десятичными цифрами", "begin x := 1e-3 end"},
    {"ModAsInOtherLanguages", Comp, 249, 1, 14, "mod в языке нет: остаток от a / b пишется",
     "begin x := 7 mod 3 end"},
    {"DivInCondition", Comp, 256, 1, 12, "div в языке нет",
     "begin if a div 2 = 1 then a := 1 fi end"},
    {"PowerAsInOtherLanguages", Comp, 243, 1, 14, "степени нет: её пишут умножением, 2 * 2 * 2",
     "begin x := 2 ** 3 end"},
    {"CommentAsInC", Comp, 243, 2, 10, "комментарий пишется { ... }",
     "begin\n  x := 5 // five\nend"},
    {"BlockCommentAsInC", Comp, 244, 2, 3, "комментарий пишется { ... }",
     "begin\n  /* comment */\n  x := 1\nend"},
    {"CommentAsInCOnTheNextRow", Comp, 243, 3, 3, "комментарий пишется { ... }",
     "begin\n  x := 1\n  // one\nend"},
    {"ElseifAsInOtherLanguages", Comp, 249, 1, 28, "elseif в языке нет: пишут else if ... fi fi",
     "begin if x = 1 then x := 2 elseif x = 2 then x := 3 fi end"},
    {"ElsifAfterSemicolon", Comp, 249, 2, 3, "elsif в языке нет",
     "begin if x = 1 then x := 2;\n  elsif x = 2 then x := 3 fi fi end"},
    {"ProgramHeading", Comp, 245, 1, 1, "program не нужен: программа начинается с begin",
     "program p;\nbegin\n  x := 1\nend"},
    {"PrintAsInOtherLanguages", Comp, 250, 2, 3, "print в языке нет: вывод пишется output(...)",
     "begin\n  print(1)\nend"},
    {"WritelnWithoutBrackets", Comp, 250, 1, 7, "writeln в языке нет", "begin writeln x end"},
    {"Declaration", Comp, 250, 2, 3, "переменные не объявляются: сразу x := ...",
     "begin\n  int x;\n  x := 1\nend"},
    {"DeclarationInTwoWords", Comp, 250, 1, 7, "переменные не объявляются: сразу n := ...",
     "begin unsigned long n; n := 1 end"},
    {"NameBeforeNameIsNoDeclaration", Comp, 250, 1, 9,
     "неверное присваивание: нужно :=", "begin x y := 1 end"},
    {"ForAsInOtherLanguages", Comp, 250, 2, 3,
     "for в языке нет: цикл пишется while условие do ... od",
     "begin\n  for i := 1 to 10 do output(i) od\nend"},
    {"ForWithBrackets", Comp, 250, 1, 7, "цикл пишется while условие do ... od",
     "begin for (i := 0; i < 3; i := i + 1) output(i) end"},
    {"RepeatUntil", Comp, 250, 1, 7, "repeat ... until в языке нет: цикл пишется while",
     "begin repeat x := x + 1 until x > 3 end"},
    {"ReturnAtRow108", Comp, 250, 108, 1, "return в языке нет: программа кончается на end",
     AtRow108("return -1 end")},
    {"SwitchInLoop", Comp, 250, 3, 5, "switch в языке нет: выбор пишется if ... then ... else",
     "begin\n  while a < 3 do\n    switch a\n  od\nend"},
    {"GotoALabel", Comp, 250, 1, 7, "goto в языке нет", "begin goto 10 end"},
    {"WordOfOtherLanguageAssignedWithEq", Comp, 250, 2, 8,
     "неверное присваивание: нужно :=", "begin\n  loop = 1\nend"},
    {"DeclarationOfTwo", Scan, 240, 2, 8, "запятой в языке нет", "begin\n  int x, y;\nend"},
    {"AndInIf", Comp, 256, 1, 16, "and и or нет", "begin if x > 1 and x < 5 then output(1) fi end"},
    {"OrInWhile", Comp, 256, 1, 19, "and и or нет", "begin while x > 1 or x < 5 do x := 1 od end"},
    {"AndForAComparison", Comp, 256, 1, 12, "and и or нет",
     "begin if x and y then output(1) fi end"},
    {"BeginAfterDo", Comp, 244, 2, 18, "между do и od",
     "begin\n  while x < 3 do begin\n    x := x + 1\n  end od\nend"},
    {"BeginAfterThen", Comp, 244, 1, 21, "между then и fi",
     "begin if x < 3 then begin x := 1 end fi end"},
    {"SecondBegin", Comp, 244, 1, 7, "только в начале программы", "begin begin x := 1 end end"},
    // Misspelt keywords, said with the status of the place.
    {"WhileMisspelt", Comp, 250, 1, 7, "может быть, while?",
     "begin whle i < 3 do i := i + 1 od end"},
    {"OutputMisspelt", Comp, 250, 2, 3, "может быть, output?", "begin\n  outptu(x)\nend"},
    {"IfMisspeltInLoop", Comp, 250, 3, 5, "может быть, if?",
     "begin\n  while a < 3 do\n    iff a = 1 then output(a) fi;\n    a := a + 1\n  od\nend"},
    {"BeginMisspelt", Comp, 245, 1, 1, "может быть, begin?", "begn x := 1 end"},
    {"DoMisspelt", Comp, 253, 1, 19, "может быть, do?", "begin while x < 1 doo x := 1 od end"},
    {"DoMisspeltAtColumn78", Comp, 253, 1, 78, "может быть, do?",
     AtColumn78("begin while x < 1", "d") + "\n  x := 1 od end"},
    {"ThenMisspeltAtRow108", Comp, 257, 108, 10, "может быть, then?",
     AtRow108("if x < 1 thn output(x) fi end")},
    {"EndMisspelt", Comp, 246, 1, 15, "может быть, end?", "begin x := 1; ed"},
    {"OdMisspeltInNestedLoop", Comp, 254, 3, 31, "может быть, od?",
     "begin\n  while a < 3 do\n    while b < 3 do b := b + 1 odd;\n    a := a + 1\n  od\nend"},
    {"ElseMisspelt", Comp, 249, 1, 28, "может быть, else?",
     "begin if x < 1 then x := 1 esle x := 2 fi end"},
    {"FiMisspeltAtRow108", Comp, 258, 108, 22, "может быть, fi?",
     AtRow108("if x < 1 then x := 1 fii end")},
    // Closers written backwards, said with the status of the closer missing.
    {"DoForOd", Comp, 254, 4, 3, "do вместо od? цикл закрывается словом od",
     "begin\n  while x < 3 do\n    x := x + 1\n  do\nend"},
    {"DoForOdAfterSemicolon", Comp, 254, 3, 32, "do вместо od?",
     "begin\n  while a < 3 do\n    while b < 3 do b := b + 1; do;\n    a := a + 1\n  od\nend"},
    {"IfForFiAfterElse", Comp, 258, 3, 3, "if вместо fi? if закрывается словом fi",
     "begin\n  if x < 3 then x := 1 else x := 2\n  if\nend"},
    {"IfForFiAtRow108", Comp, 258, 108, 22, "if вместо fi?",
     AtRow108("if x < 1 then x := 1 if end")},
    {"OdForDo", Comp, 253, 1, 19, "od вместо do? тело цикла открывается словом do",
     "begin while x < 3 od x := x + 1 od end"},
    // Closers of other languages, said with the status of the closer missing.
    {"DoneForOd", Comp, 254, 4, 3, "done в языке нет: цикл закрывается словом od",
     "begin\n  while x < 3 do\n    x := x + 1\n  done\nend"},
    {"WendAfterSemicolon", Comp, 254, 1, 34, "wend в языке нет",
     "begin while x < 3 do x := x + 1; wend; output(x) end"},
    {"EndWhileForOd", Comp, 254, 3, 3, "end while в языке нет: цикл закрывается словом od",
     "begin\n  while x < 3 do x := x + 1\n  end while\nend"},
    {"NextInNestedLoopAtRow108", Comp, 254, 108, 42, "next в языке нет",
     AtRow108("while a < 3 do while b < 3 do b := b + 1 next od end")},
    {"EndifForFi", Comp, 258, 1, 28, "endif в языке нет: if закрывается словом fi",
     "begin if x < 3 then x := 1 endif end"},
    {"EndIfForFiAfterElse", Comp, 258, 3, 3, "end if в языке нет: if закрывается словом fi",
     "begin\n  if x < 3 then x := 1 else x := 2\n  end if\nend"},
    // Keywords written as names.
    {"KeywordAssignedTo", Comp, 250, 2, 3, "do: ключевое слово", "begin x := 1;\n  do := 2 end"},
    {"CloserAssignedToInLoop", Comp, 250, 2, 5, "od: ключевое слово",
     "begin while x < 1 do\n    od := 2\n  od end"},
    {"KeywordAsOperand", Comp, 243, 1, 12, "then: ключевое слово", "begin x := then + 1 end"},
    {"KeywordAsOperandAtRow108", Comp, 243, 108, 8, "else: ключевое слово",
     AtRow108("output(else) end")},
    // Blocks left open: the message names the while or if that is not closed.
    {"WhileWithoutOd", Comp, 254, 4, 1, "od у while из строки 2, столбца 3",
     "begin\n  while x < 1 do\n    x := 1\nend"},
    {"WhileEndsWithFi", Comp, 254, 1, 29, "od у while из строки 1, столбца 7",
     "begin while x < 1 do x := 1 fi end"},
    {"TextEndsInWhile", Comp, 254, 2, 25, "od у while из строки 2, столбца 3",
     "begin\n  while x < 1 do x := 1;"},
    {"OuterWhileOpen", Comp, 254, 6, 1, "od у while из строки 2, столбца 3",
     "begin\n  while a < 1 do\n    while b < 1 do\n      x := 1\n  od\nend"},
    {"IfInLoopWithoutFi", Comp, 258, 4, 3, "fi у if из строки 3, столбца 5",
     "begin\n  while a < 1 do\n    if b < 1 then x := 1\n  od\nend"},
    {"IfWithoutFi", Comp, 258, 3, 1, "fi у if из строки 2, столбца 3",
     "begin\n  if x < 1 then x := 1\nend"},
    {"ElseWithoutFi", Comp, 258, 2, 36, "fi у if из строки 2, столбца 3",
     "begin\n  if x < 1 then x := 1 else x := 2 od\nend"},
    {"WhileAtRow108Open", Comp, 254, 108, 22, "od у while из строки 108, столбца 1",
     AtRow108("while x < 1 do x := 1")},
    // Characters the language lacks, each with its advice.
    {"Percent", Scan, 240, 1, 14, "знака % нет: остаток от a / b пишется a - a / b * b",
     "begin x := 7 % 2 end"},
    {"Caret", Scan, 240, 1, 14, "степени нет", "begin x := 2 ^ 3 end"},
    {"CommentAsInCWithRussian", Scan, 240, 2, 11, "комментарий пишется { ... }",
     "begin\n  x := 1; // единица\nend"},
    {"PercentAtRow108", Scan, 240, 108, 8, "a - a / b * b", AtRow108("x := 7 % 2 end")},
    {"Quote", Scan, 240, 1, 14, "output печатает только числа", "begin output(\"hello\") end"},
    {"CommaInOutput", Scan, 240, 2, 11, "output(a); output(b)", "begin\n  output(a, b)\nend"},
    {"DecimalComma", Scan, 240, 1, 13, "только целые", "begin x := 3,5 end"},
    {"DecimalPoint", Scan, 240, 1, 13, "только целые", "begin x := 3.5 end"},
    {"DotAfterEnd", Scan, 240, 3, 4, "кончается на end, точка не нужна", "begin\n  x := 1\nend."},
    {"DotAfterEndAtColumn78", Scan, 240, 2, 78, "точка не нужна",
     "begin x := 1\n" + AtColumn78("end", ".")},
    {"Ampersands", Scan, 240, 1, 16, "&& и and нет", "begin if x > 1 && x < 5 then x := 1 fi end"},
    {"Hash", Scan, 240, 2, 10, "символа # (код 35) в языке нет", "begin\n  x := 1 # 2\nend"},
    {"StrayClosingBrace", Scan, 240, 1, 14, "} без открывающей {", "begin x := 1 }\nend"},
    {"UnderscoreFirst", Scan, 240, 2, 3, "латинской буквы", "begin\n  _x := 1\nend"},
    {"RussianLookAlike", Scan, 240, 2, 3, "русская буква с (код 225), с виду как латинская c",
     "begin\n  сount := 1\nend"},
    {"RussianLookAlikeAtColumn78", Scan, 240, 1, 78, "русская буква С (код 145)",
     AtColumn78("begin x := 1;", "С") + "\nend"},
    {"RussianLetterInAName", Scan, 240, 2, 8, "русская буква ж (код 166): имена пишутся латинскими",
     "begin\n  countж := 1\nend"},
    {"RussianLetterAtRow108", Scan, 240, 108, 1, "русская буква и (код 168)",
     AtRow108("икс := 1 end")},
    // A text typed in another editor, in UTF-8: each Russian letter is two
    // bytes, which the editor shows as two characters.
    {"Utf8RussianLetter", Scan, 240, 3, 3,
     "русская буква х в UTF-8: файл набран в другом редакторе",
     "{ Сумма }\nbegin\n  х := 1;\n  output(х)\nend", true},
    {"Utf8RussianLetterInANameAtRow108", Scan, 240, 108, 6, "буква ж в UTF-8",
     AtRow108("countж := 1 end"), true},
    // Other characters in UTF-8: the mark at the start of a file, and what
    // a word processor or a web page puts for a minus, a blank or a quote.
    {"Utf8MarkAtTheStart", Scan, 240, 1, 1, "метка UTF-8 в начале файла: сохраните его в CP866",
     "\uFEFFbegin\n  x := 1\nend", true},
    {"Utf8MarkInsideTheText", Scan, 240, 2, 3, "невидимый знак (U+FEFF) в UTF-8",
     "begin\n  \uFEFFx := 1\nend", true},
    {"Utf8EnDash", Scan, 240, 2, 10, "тире (U+2013) в UTF-8: минус пишется -",
     "begin\n  z := 2 – 1\nend", true},
    {"Utf8MinusSignAtRow108", Scan, 240, 108, 8, "знак минуса (U+2212) в UTF-8: минус пишется -",
     AtRow108("z := 2 − 1 end"), true},
    {"Utf8NoBreakSpace", Scan, 240, 1, 11, "неразрывный пробел (U+00A0) в UTF-8: нужен обычный",
     "begin z :=\u00A02 end", true},
    {"Utf8Quotes", Scan, 240, 1, 14, "кавычка (U+00AB) в UTF-8: строк в языке нет",
     "begin output(«2») end", true},
    {"Utf8OtherSign", Scan, 240, 1, 14, "знак (U+2026) в UTF-8: файл набран в другом редакторе",
     "begin x := 1 … end", true},
    // A Russian word in CP866 whose bytes are a character of UTF-8 as well.
    {"RussianWordThatIsAlsoUtf8", Scan, 240, 2, 3, "русская буква т (код 226)",
     "begin\n  там := 1\nend"},
    // Numbers, comments and the number of tokens.
    {"NumberTooLarge", Scan, 241, 2, 8, "число больше 9223372036854775807",
     "begin\n  x := 9223372036854775808\nend"},
    {"SmallestNumber", Scan, 241, 1, 15, "наименьшее число пишется -9223372036854775807 - 1",
     "begin output(-9223372036854775808) end"},
    {"UnclosedComment", Pre, 242, 2, 3, "комментарий { не закрыт",
     "begin\n  { no end\n  x := 1\nend"},
};

// A diagnostic starts on a line of its own: the screen's cursor stands after
// the environment's title when a tool starts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // With a start position of 0, rfind can match at index 0 alone, so this asks whether the text
    // begins with a newline. The check does not stop the function, so the next line must cope with
    // an empty text.
    EXPECT_EQ(text.rfind('\n', 0), 0u) << text;
    // Drops the leading newline. On an empty text substr(1) would throw, hence the 0; the result
    // is then an empty list, which the callers catch by asserting at least three lines before they
    // index.
    std::istringstream in(text.substr(text.empty() ? 0 : 1));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The head names the place twice: as row and column, and as the editor's
// position indicator shows it, column:row with three digits each.
struct Head {
    int line = 0, col = 0;
};

// Gives nothing when the line has another form or when its two positions disagree, so callers
// assert on the result before they use it.
std::optional<Head> ParseHead(const std::string& line) {
    static const std::regex HeadPattern(
        "Строка ([0-9]+), столбец ([0-9]+) \\(в редакторе ([0-9]{3}):([0-9]{3})\\):");
    std::smatch m;
    // regex_match has to cover the whole line, so extra text after the final colon is refused as
    // well.
    if (!std::regex_match(line, m, HeadPattern)) return std::nullopt;
    int row = std::stoi(m[1]), col = std::stoi(m[2]);
    // The groups are crossed on purpose: the editor's form puts the column first. For row 43 and
    // column 12 it reads 012:043, so group 3 is held against the column and group 4 against the
    // row; stoi reads the padded digits as decimal.
    if (std::stoi(m[3]) != col || std::stoi(m[4]) != row) return std::nullopt;
    return Head{row, col};
}

class Slips : public testing::TestWithParam<Slip> {};

// The status, the place in the head, the caret under that column, the
// words, and every line within the screen's 80 columns.
TEST_P(Slips, StatusPlaceAndAdvice) {
    const Slip& c = GetParam();
    Workdir dir;
    if (c.utf8)
        dir.WriteProgramBytes(RowsOf(c.text));
    else
        dir.WriteProgram(RowsOf(c.text));
    CompileResult r = dir.Compile();
    EXPECT_EQ(r.failed, c.tool);
    EXPECT_EQ(r.result.signal, 0);
    EXPECT_EQ(r.result.status, c.code > 255 ? c.code - 255 : c.code);
    std::vector<std::string> lines = Lines(r.result.out);
    ASSERT_GE(lines.size(), 3u) << r.result.out;
    EXPECT_LE(lines.size(), 4u) << r.result.out;
    std::optional<Head> head = ParseHead(lines[0]);
    ASSERT_TRUE(head) << lines[0];
    EXPECT_EQ(head->line, c.line) << r.result.out;
    EXPECT_EQ(head->col, c.col) << r.result.out;
    size_t caret = lines[2].find('^');
    ASSERT_NE(caret, std::string::npos) << r.result.out;
    EXPECT_EQ(Columns(lines[2].substr(0, caret)), c.col - 1) << r.result.out;
    EXPECT_NE(r.result.out.find(c.says), std::string::npos) << r.result.out;
    for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    EXPECT_FALSE(dir.Exists("Zero.com"));
}

INSTANTIATE_TEST_SUITE_P(Tools, Slips, testing::ValuesIn(FaultyPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// The row stands on a line of its own as the student typed it (capitals,
// comments, Russian in them), and the caret under the column the head
// names, in the tools' faults and the compiler's warnings alike.
TEST(Diagnostic, TheRowAsTypedWithTheCaretUnderThePlace) {
    struct Case {
        std::vector<std::string> rows;
        int line, col;
    } cases[] = {
        {{"begin x := 1 y := 2 end"}, 1, 14},
        {{"BEGIN {comment} X := 1 Y := 2 END"}, 1, 24},
        {{"begin", "  x := 1 { первый } y := 2", "end"}, 2, 21},
        {{"begin { a comment", "  over rows } X := 1 Y := 2", "end"}, 2, 22},
        {{"begin x := 1; { in { nested? } }", "end"}, 1, 32},
        {{"Begin { Сумма }", "  S := Summ + 1", "End"}, 2, 8},
        {{"begin x := 1;" + std::string(45, ' ') + "y := 2 z := 3 end"}, 1, 66},
        {{"begin x := 1;" + std::string(52, ' ') + "y := 2 z := 3"}, 1, 73},
    };
    for (const Case& c : cases) {
        Workdir dir;
        CompileResult r = dir.Compile(c.rows);
        std::vector<std::string> lines = Lines(r.result.out);
        ASSERT_GE(lines.size(), 3u) << r.result.out;
        std::optional<Head> head = ParseHead(lines[0]);
        ASSERT_TRUE(head) << lines[0];
        EXPECT_EQ(head->line, c.line) << r.result.out;
        EXPECT_EQ(head->col, c.col) << r.result.out;
        std::string typed = c.rows[static_cast<size_t>(c.line - 1)];
        EXPECT_EQ(lines[1], typed.substr(0, typed.find_last_not_of(' ') + 1)) << r.result.out;
        size_t caret = lines[2].find('^');
        ASSERT_NE(caret, std::string::npos);
        EXPECT_EQ(Columns(lines[2].substr(0, caret)), c.col - 1) << r.result.out;
        for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    }
}

// A ProgText.tmp that is not the text translated (the tools run by hand, a
// phase of one's own between them) is not shown: the row is the line the
// tool read, comments blanked.
TEST(Diagnostic, AnotherTextBesideShowsTheLineRead) {
    Workdir dir;
    ASSERT_TRUE(dir.Scanned({"begin x := 1 { first } y := 2 end"}));
    dir.WriteProgram({"begin x := 1 { second } y := 2 end"});
    dir.Write("FileName.tmp", "Zero.com");
    RunResult r = dir.Tool("compiler.exe");
    EXPECT_EQ(r.status, 249);
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[1], "begin x := 1 " + std::string(9, ' ') + " y := 2 end");
}

// A row wider than the screen (a hand-made token file can hold one) is cut
// to a window around the column and marked where it is cut; the caret still
// stands under the column.
TEST(Diagnostic, ARowCutToTheScreenIsMarked) {
    std::string row(150, ' ');
    for (size_t i = 0; i < row.size(); i += 10) row[i] = static_cast<char>('a' + i / 10 % 26);
    struct Case {
        int col;
        bool left, right;
    } cases[] = {{3, false, true}, {75, true, true}, {149, true, false}};
    for (const Case& c : cases) {
        row[static_cast<size_t>(c.col - 1)] = 'Z';
        Workdir dir;
        dir.Write("FileName.tmp", "Zero.com");
        dir.Write("Phase02.tmp", "ternok tokens\nlines 1\n|" + row + "\ntokens 1\n1 " +
                                     std::to_string(c.col) + " ;\n");
        RunResult r = dir.Tool("compiler.exe");
        row[static_cast<size_t>(c.col - 1)] = ' ';
        EXPECT_EQ(r.status, 245);
        std::vector<std::string> lines = Lines(r.out);
        ASSERT_GE(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[1].rfind("◄", 0) == 0, c.left) << lines[1];
        EXPECT_EQ(lines[1].ends_with("►"), c.right) << lines[1];
        // The marks take one column each, like the characters they stand for.
        std::u32string shown;
        for (size_t i = 0; i < lines[1].size(); ++i)
            if ((lines[1][i] & 0xC0) != 0x80) shown += lines[1][i] == 'Z' ? U'Z' : U'.';
        size_t caret = static_cast<size_t>(Columns(lines[2].substr(0, lines[2].find('^'))));
        ASSERT_LT(caret, shown.size()) << r.out;
        EXPECT_EQ(shown[caret], U'Z') << r.out;
        for (const std::string& line : lines) EXPECT_LT(Columns(line), 80) << line;
    }
}

TEST(Diagnostic, AtMost500Tokens) {
    // "begin", then 41 rows of twelve tokens: 493 tokens.
    std::vector<std::string> rows{"begin"};
    // Each row holds two assignments of six tokens, the semicolon included, so 41 rows give 492,
    // and "begin" makes 493. The last row adds 7 tokens for exactly 500, then 8 for 501.
    for (int i = 0; i < 41; ++i) rows.push_back("x := x + 1; y := y + 1;");
    Workdir dir;
    rows.push_back("x := 1;;; end"); // 500
    EXPECT_EQ(dir.Compile(rows).failed, "");
    rows.back() = "x := 1;;;; end"; // 501: the "end" is one too many
    CompileResult r = dir.Compile(rows);
    EXPECT_EQ(r.failed, "scaner.exe");
    EXPECT_EQ(r.result.status, 145);
    // Row 43 is "begin", the 41 rows and the last one. In "x := 1;;;; end" the "end" starts at
    // column 12, so the message names the first token over the limit.
    EXPECT_EQ(r.result.out.rfind("\nСтрока 43, столбец 12 (в редакторе 012:043):\n", 0), 0u)
        << r.result.out;
}

} // namespace
} // namespace tooltest
