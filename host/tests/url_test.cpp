// Request argument decoding and the shared path check.
#include <gtest/gtest.h>

#include <string>

#include "host/core/project_paths.h"
#include "common/url.h"

namespace {

using namespace std::string_literals;

// U+FFFD, the Unicode replacement character, written as its three UTF-8 bytes.
const std::string kReplacement = "\xEF\xBF\xBD";

struct DecodeCase {
  // Used as the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string encoded;
  std::string decoded;
};

// GoogleTest finds this by argument lookup and shows the case's name on a failure; without it the
// raw bytes of the struct would be printed.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class UrlDecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// Escapes are decoded to bytes first, and bytes that are not UTF-8 are then replaced. A percent
// sign with two characters after it uses up both, even when they are not hex, and the value is
// what was read up to the first bad one: "%4G!" gives 4 and then "!", and "%G4" gives 0. In "%%41"
// the pair is "%4", which gives 0 and leaves the "1".
TEST_P(UrlDecodeTable, DecodesAsThePageEncodes) {
  EXPECT_EQ(common::UrlDecode(GetParam().encoded), GetParam().decoded);
}

// Each bad byte gets its own replacement mark: four for "%C0%AE%C0%AE", three for the surrogate
// and one for the cut-off "%C3". Expected texts with a zero byte need the s suffix, since a plain
// literal would end at that byte. The "\0"s and "1" are split because "\01" would be read as one
// octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlDecodeTable,
    ::testing::Values(DecodeCase{"plain_text_is_unchanged", "Images/logo.png", "Images/logo.png"},
                      DecodeCase{"plus_is_a_blank", "my+project", "my project"},
                      DecodeCase{"encoded_plus_stays_a_plus", "a%2Bb", "a+b"},
                      DecodeCase{"escapes_in_either_case", "%2f%2F%41", "//A"},
                      DecodeCase{"two_byte_character", "Caf%C3%A9", "Caf\xC3\xA9"},
                      DecodeCase{"three_byte_character", "%E2%82%AC", "\xE2\x82\xAC"},
                      DecodeCase{"four_byte_character", "%F0%9F%98%80", "\xF0\x9F\x98\x80"},
                      DecodeCase{"raw_utf8_passes", "Caf\xC3\xA9", "Caf\xC3\xA9"},
                      DecodeCase{"lone_percent_at_end_is_dropped", "100%", "100"},
                      DecodeCase{"percent_with_one_character_left_drops_only_the_percent", "100%4", "1004"},
                      DecodeCase{"second_character_not_hex_keeps_the_first_digit", "%4G!", "\x04!"},
                      DecodeCase{"no_hex_digit_gives_a_zero_byte", "a%zzb", "a\0b"s},
                      DecodeCase{"first_character_not_hex_gives_a_zero_byte", "%G4", "\0"s},
                      DecodeCase{"percent_after_percent_is_read_as_a_digit_pair", "%%41",
                                 "\0"s
                                 "1"},
                      DecodeCase{"encoded_dots", "%2e%2e%2Fsecret", "../secret"},
                      DecodeCase{"byte_that_is_not_utf8", "%FF", kReplacement},
                      DecodeCase{"truncated_sequence", "a%C3", "a" + kReplacement},
                      // Overlong forms of "." must not become a real "..".
                      DecodeCase{"overlong_dot_is_replaced", "%C0%AE%C0%AE",
                                 kReplacement + kReplacement + kReplacement + kReplacement},
                      DecodeCase{"surrogate_is_replaced", "%ED%A0%80", kReplacement + kReplacement + kReplacement}),
    [](const auto& info) { return std::string(info.param.name); });

// The relative-path check and the one name rule, side by side: every name from a page, a request, a
// dialog, the command line or the store (projects, loader files) passes IsPlainName or is refused.
struct PathCase {
  const char* name;
  std::string path;
  // Ok means that the path does not step out of its base folder, not that it is a single name:
  // "Images/icons/a.png" and "." are both Ok here and yet no plain names.
  common::PathCheck relative;  // CheckRelativePath
  bool plain_name;             // IsPlainName
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class PathAndNameRules : public ::testing::TestWithParam<PathCase> {};

// Both checks get the same text, so a row shows where they part. The path check lets slashes and
// control characters through; the name rule refuses both, as well as "." and the empty text. In
// this table whatever the path check refuses is refused as a name too.
TEST_P(PathAndNameRules, RefuseEverythingThatLeavesItsFolder) {
  EXPECT_EQ(common::CheckRelativePath(GetParam().path), GetParam().relative);
  EXPECT_EQ(IsPlainName(GetParam().path), GetParam().plain_name);
}

// The rows built with UrlDecode tie the decoder to the checks: "a%zz" becomes "a" and a zero byte
// and is refused as Nul. The overlong dots turn into replacement marks, so no parent step remains,
// and only the slash stops the text from being a plain name. "a\x7F" and "b" are separate literals
// because b is a hex digit and would be taken into the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathAndNameRules,
    ::testing::Values(
        PathCase{"name", "Demo", common::PathCheck::Ok, true},
        PathCase{"name_with_blanks_and_brackets", "My Project (2)", common::PathCheck::Ok, true},
        PathCase{"name_with_quotes", "O'Brien \"x\"", common::PathCheck::Ok, true},
        PathCase{"name_outside_ascii", "Caf\xC3\xA9", common::PathCheck::Ok, true},
        PathCase{"dots_inside_a_name", "a..b.png", common::PathCheck::Ok, true},
        PathCase{"hidden_file", ".thumb.png", common::PathCheck::Ok, true},
        PathCase{"three_dots_is_a_name", "...", common::PathCheck::Ok, true},
        PathCase{"nested_path", "Images/icons/a.png", common::PathCheck::Ok, false},
        PathCase{"empty", "", common::PathCheck::Empty, false},
        PathCase{"single_dot", ".", common::PathCheck::Ok, false},
        PathCase{"parent", "..", common::PathCheck::ParentStep, false},
        PathCase{"parent_first", "../secret.txt", common::PathCheck::ParentStep, false},
        PathCase{"parent_inside", "Images/../../secret.txt", common::PathCheck::ParentStep, false},
        PathCase{"parent_last", "Images/..", common::PathCheck::ParentStep, false},
        PathCase{"absolute", "/etc/passwd", common::PathCheck::Absolute, false},
        PathCase{"backslash_parent", "..\\secret.txt", common::PathCheck::Backslash, false},
        PathCase{"backslash_in_name", "a\\b", common::PathCheck::Backslash, false},
        PathCase{"nul_cuts_nothing", "notes.txt\0.png"s, common::PathCheck::Nul, false},
        PathCase{"line_break_in_name", "new\nline", common::PathCheck::Ok, false},
        PathCase{"tab_in_name", "tab\there", common::PathCheck::Ok, false},
        PathCase{"delete_character_in_name",
                 "a\x7F"
                 "b",
                 common::PathCheck::Ok, false},
        // The forms a request uses, checked after decoding as every route does.
        PathCase{"encoded_parent", common::UrlDecode("%2e%2e%2Fsecret.txt"), common::PathCheck::ParentStep, false},
        PathCase{"encoded_absolute", common::UrlDecode("%2Fetc%2Fpasswd"), common::PathCheck::Absolute, false},
        PathCase{"encoded_nul", common::UrlDecode("notes.txt%00.png"), common::PathCheck::Nul, false},
        PathCase{"escape_without_digits_is_a_nul", common::UrlDecode("a%zz"), common::PathCheck::Nul, false},
        PathCase{"encoded_backslash", common::UrlDecode("..%5Csecret.txt"), common::PathCheck::Backslash, false},
        PathCase{"overlong_parent_is_harmless", common::UrlDecode("%C0%AE%C0%AE/x"), common::PathCheck::Ok, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The refused texts cover a sequence cut short, an overlong form, a surrogate, a code point above
// U+10FFFF, a byte that UTF-8 never uses and a continuation byte with no lead byte.
TEST(Utf8, IsCheckedStrictlyAndRepairedForShowing) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},         {"Ünï cödé Ω 漢字 😀", true}, {"\xC3", false}, {"\xC0\xAF", false},  // overlong "/"
      {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false}, {"a\x80", false},
  };
  for (const auto& [text, ok] : cases) {
    EXPECT_EQ(common::IsUtf8(text), ok) << text;
    // Repair must give valid text for good and bad input alike, so a caller may apply it without
    // checking first.
    EXPECT_TRUE(common::IsUtf8(common::RepairUtf8(text))) << text;
  }
  // The byte E9 announces a three-byte character, but a dot follows. Only that one byte is
  // replaced, and the extension after it survives.
  EXPECT_EQ(common::RepairUtf8("caf\xE9.txt"), "caf\xEF\xBF\xBD.txt");
}
