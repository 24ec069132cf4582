// Case mapping, reduction to printable ASCII and newlines to spaces.
#include <gtest/gtest.h>

#include <string>

#include "gis.h"

// Each case gives one input and the expected result of four in-place rewrites, and every rewrite
// starts again from a fresh copy of that input.
TEST(Text, EachRewriteInPlace) {
    struct Case {
        const char *what;
        std::string in, lower, upper, ascii, one_line;
    };
    const Case cases[] = {
        {"empty", "", "", "", "", ""},
        {"letters and their neighbours", "Az@[`{09 My.Map", "az@[`{09 my.map", "AZ@[`{09 MY.MAP",
         "Az@[`{09 My.Map", "Az@[`{09 My.Map"},
        {"bytes above 127 are never letters", "\xC4\xE4 \xC9t\xE9", "\xC4\xE4 \xC9t\xE9",
         "\xC4\xE4 \xC9T\xE9", " t", "\xC4\xE4 \xC9t\xE9"},
        {"a line of a text file", "Line\r\n", "line\r\n", "LINE\r\n", "Line", "Line\r "},
        {"tab, DEL and tilde", "a\tb\x7F~", "a\tb\x7F~", "A\tB\x7F~", "a b~", "a\tb\x7F~"},
        {"only control bytes", "\x01\x1B\x1F\x7F\n", "\x01\x1B\x1F\x7F\n", "\x01\x1B\x1F\x7F\n", "",
         "\x01\x1B\x1F\x7F "},
        {"several line breaks", "one\ntwo\n\nthree\n", "one\ntwo\n\nthree\n", "ONE\nTWO\n\nTHREE\n",
         "onetwothree", "one two  three "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string s = c.in;
        // The case functions return the pointer they were given, so the result can be chained or
        // ignored.
        EXPECT_EQ(G_tolcase(s.data()), s.data());
        EXPECT_EQ(s.c_str(), c.lower);
        s = c.in;
        EXPECT_EQ(G_toucase(s.data()), s.data());
        EXPECT_EQ(s.c_str(), c.upper);
        s = c.in;
        // Comparing c_str() rather than s counts only the bytes before the first terminator, so a
        // rewrite that shortens the string by writing a terminator still matches the shorter
        // expected text.
        EXPECT_EQ(G_ascii_check(s.data()), 0);
        EXPECT_EQ(s.c_str(), c.ascii);  // shortened by its terminator
        s = c.in;
        EXPECT_EQ(G_newlines_to_spaces(s.data()), 0);
        EXPECT_EQ(s.c_str(), c.one_line);
    }
}

TEST(Text, EveryByteValueFollowsTheFixedRules) {
    // Locale-free: the same answer for all 255 bytes, whatever the locale.
    for (int b = 1; b < 256; ++b) {
        // Byte 0 is left out because it would end the one-character string at once.
        char s[2] = {static_cast<char>(b), '\0'};
        G_tolcase(s);
        // For example 'A' (65) must become 97 ('a'), while 200 stays 200.
        EXPECT_EQ(static_cast<unsigned char>(s[0]), b >= 'A' && b <= 'Z' ? b + 32 : b) << b;
        s[0] = static_cast<char>(b);
        G_toucase(s);
        EXPECT_EQ(static_cast<unsigned char>(s[0]), b >= 'a' && b <= 'z' ? b - 32 : b) << b;
        s[0] = static_cast<char>(b);
        G_ascii_check(s);
        // A tab is kept but turns into a space, so b = 9 expects " ", while b = 0x7F or 0x1F
        // expects "".
        bool kept = (b >= 0x20 && b <= 0x7E) || b == '\t';
        EXPECT_EQ(std::string(s), kept ? std::string(1, b == '\t' ? ' ' : static_cast<char>(b)) : "")
            << b;
    }
}

// The two case functions hand back null, and the other two return 0.
TEST(Text, NullStringsAreLeftAlone) {
    EXPECT_EQ(G_tolcase(nullptr), nullptr);
    EXPECT_EQ(G_toucase(nullptr), nullptr);
    EXPECT_EQ(G_ascii_check(nullptr), 0);
    EXPECT_EQ(G_newlines_to_spaces(nullptr), 0);
}
