// What the character type in force can show, the question the start-up
// asks of it.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "terminal/terminal_locale.h"

using namespace ternok;

namespace {

// Switches LC_CTYPE for one test and back.
class CharacterType {
  public:
    // A null name only queries; the string it returns may be overwritten by the next setlocale
    // call, so it is copied before the body switches.
    explicit CharacterType(const char* name) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~CharacterType() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string saved_;
    bool ok_ = false;
};

} // namespace

TEST(TerminalLocale, TheCLocaleShowsAsciiOnly) {
    CharacterType c("C");
    ASSERT_TRUE(c.ok());
    EXPECT_FALSE(LocaleIsUtf8());
    EXPECT_FALSE(LocaleHasCyrillic());
    EXPECT_TRUE(LocaleShows('A'));
    EXPECT_TRUE(LocaleShows(' '));
    // Being below 0x80 is not enough: U+001B and U+007F are ASCII control characters and must be
    // refused like the letters and frames outside ASCII.
    for (char32_t u : {U'\x1b', U'\x7f', U'Я', U'═', U'►', U'é'})
        EXPECT_FALSE(LocaleShows(u)) << int(u);
}

TEST(TerminalLocale, AUtf8LocaleShowsEveryGlyphOfOneColumn) {
    CharacterType utf8("C.UTF-8");
    if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale on this machine";
    EXPECT_TRUE(LocaleIsUtf8());
    EXPECT_TRUE(LocaleHasCyrillic());
    for (char32_t u : {U'A', U'Я', U'ё', U'═', U'►', U'█'}) EXPECT_TRUE(LocaleShows(u)) << int(u);
    // Only glyphs one column wide count: U+007F and U+009B are controls, 漢 takes two columns, and
    // U+0301 combines with the letter before it, taking none.
    for (char32_t u : {U'\x7f', U'\x9b', U'漢', U'\u0301'}) EXPECT_FALSE(LocaleShows(u)) << int(u);
}
