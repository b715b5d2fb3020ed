// The places where a phase of one's own most often goes wrong, each in a
// program of its own whose title names it: comments that do not nest, a `}`
// outside one, the bytes the preprocessor leaves alone; names that begin
// like keywords, operators of two signs apart, numbers at the limit; the
// division that overflows, names that differ only at their end.
#include <string>

#include "check/corpus.h"
#include "check/text.h"

namespace ternok::check {

namespace {

constexpr size_t RowWidth = 78;

// The bytes from `first` to `last` that are not in `left_out`.
std::string Bytes(int first, int last, std::string_view left_out = "") {
    std::string bytes;
    for (int b = first; b <= last; ++b)
        if (left_out.find(static_cast<char>(b)) == std::string_view::npos)
            bytes += static_cast<char>(b);
    return bytes;
}

// `row` with `last` in the row's last columns.
std::string EndingAtLastColumn(std::string row, const std::string& last) {
    row.append(RowWidth - row.size() - last.size(), ' ');
    return row + last;
}

std::vector<Case> PreprocessorCases() {
    return {
        // The first `}` ends a comment, whatever `{` it holds.
        TextCase("{ внутри комментария", {"begin { a { b } x := 1;", "  { { } output(x) end"}),
        // ... and a `}` after it is the scanner's to refuse.
        TextCase("} после комментария", {"begin x := 1 { a { b } c } end"}),
        TextCase("комментарий на нескольких строках",
                 {Cp866("begin x := 1; { комментарий с конца строки"),
                  Cp866("  НА ЧЕТЫРЁХ строках: begin end"), "  x := 100",
                  EndingAtLastColumn("} x := x + 1;", "{"), Cp866("}output(x) { в конце строки }"),
                  Cp866("{ в начале строки } end")}),
        // Only A to Z change: not the Russian capitals, nor the bytes beside.
        TextCase("знаки 33–255 вне комментария",
                 {Bytes(33, 95, "{}"), Bytes(96, 126, "{}"), Bytes(128, 191), Bytes(192, 255)}),
    };
}

std::vector<Case> ScannerCases() {
    return {
        TextCase("имена, похожие на ключевые слова",
                 {"begin dox := 1; iff := 2; ender := 3; od1 := 4; fif := 5; thenx := 6;",
                  "  elsex := 7; outputs := 8; whiled := 9; beginend := 10; done := 11;",
                  "  d := 1; o := 2; e := 3; en := 4; els := 5; whil := 6; outpu := 7;",
                  "  output(DoX + iff + ender + od1 + fif + thenx + elsex + outputs);",
                  "  output(whiled + beginend + done + d + o + e + en + els + whil + outpu);",
                  "  a_b_1 := 1; x__ := a_b_1 + 1; output(x__)", "end"}),
        // Blanks between the two signs make two operators; so does a row's end.
        TextCase("знаки из двух символов и через пробел",
                 {"begin x:=1; x : = 1; x<>1; x< >1; x<=1; x< =1; x>=1; x> =1; x<>=1;",
                  "x:==1; x><1; x=<1; x=>1; x:;1; x :", "= 1; x <", "> 1 end"}),
        TextCase("числа на пределе",
                 {"begin x := 9223372036854775807; y := 00000009223372036854775807;",
                  "  z := -9223372036854775807 - 1; output(x); output(y); output(z);",
                  "  output(x + 1); output(z - 1); output(007); output(0)", "end"}),
        // Modulo 2^64 it would fit.
        TextCase("число 99999999999999999999", {"begin x := 99999999999999999999 end"}),
    };
}

std::vector<Case> CompilerCases() {
    std::string name = "abcdefghijklmnopqrstuvwxyz_0123456789_abcdefghijklmnopqrstuvwxyz_012";
    std::string longest(RowWidth, 'n');
    return {
        TextCase("деление -9223372036854775808 на -1",
                 {"begin x := -9223372036854775807 - 1; y := -1;",
                  "  output(x / y); output(x - x / y * y); output(x * y); output(-x);",
                  "  output(x / 1); output(x / 2); output(x / x); output(-7 / 2)", "end"}),
        // Names that fill output( ), and the longest a row holds.
        TextCase("длинные имена, разные только в конце",
                 {"begin abcdefgh1 := 1; abcdefgh2 := 2;", name + "1 := 3;", name + "2 := 4;",
                  longest, ":= 5; x :=", longest, "+ 1;", "output(abcdefgh1); output(abcdefgh2);",
                  "output(" + name + "1);", "output(" + name + "2);", "output(x)", "end"}),
    };
}

} // namespace

std::vector<Case> SlipCases() {
    std::vector<Case> cases = PreprocessorCases();
    for (auto part : {ScannerCases(), CompilerCases()})
        cases.insert(cases.end(), part.begin(), part.end());
    return cases;
}

} // namespace ternok::check
