// The score server's words on the lose screen and the name panel are broken over lines at spaces.
#include <gtest/gtest.h>

#include "game/scores/RunCheckNote.h"

namespace {

TEST(RunCheckNoteTest, LongLinesBreakAtSpacesAndLongWordsStayWhole) {
    struct Case {
        const char* text;
        int length;
        const char* lines;
    };
    const Case cases[] = {
        {"Checking your run\u2026", 40, "Checking your run\u2026"},
        {"Not ranked: the name \"Ada\" belongs to another player", 24,
         "Not ranked: the name\n\"Ada\" belongs to another\nplayer"},
        {"a verylongwordthatdoesnotfit here", 10, "a\nverylongwordthatdoesnotfit\nhere"},
        {"", 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vs::RunCheckNote::wrapped(c.text, c.length), c.lines) << c.text;
}

}  // namespace
