#include "platform/toolkit/RichEdit.h"

#include <gtest/gtest.h>

TEST(RichEdit, FindsTextWithinTheSpanByTheSearchTypes)
{
    TRichEdit edit(nullptr);
    edit.Lines()->SetText(QStringLiteral("Versiune noua\nversiunea 2 VERSIUNE_X versiune"));
    struct Case
    {
        const char *name;
        const char *text;
        int start;
        int length;
        TSearchTypes options;
        int expected;
    };
    const Case cases[] = {
        {"any case from the start", "versiune", 0, -1, {}, 0},
        {"matching case", "versiune", 0, -1, stMatchCase, 14},
        {"from a later position", "versiune", 1, -1, {}, 14},
        {"whole word skips longer words", "versiune", 1, -1, stWholeWord, 37},
        {"underscore joins a word", "VERSIUNE", 1, -1, stWholeWord | stMatchCase, -1},
        {"a match must end within the span", "noua", 0, 12, {}, -1},
        {"ends exactly at the span's end", "noua", 0, 13, {}, 9},
        {"empty text finds nothing", "", 0, -1, {}, -1},
        {"start past the end", "versiune", 200, -1, {}, -1},
        {"negative start", "versiune", -1, -1, {}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(edit.FindText(QString::fromUtf8(c.text), c.start, c.length, c.options),
                  c.expected)
            << c.name;

    // The found place selects the match: one character per line break, as SelStart counts.
    const QString upper = edit.Text().toUpper();
    TRichEdit copy(nullptr);
    copy.SetText(upper);
    const int at = copy.FindText(QStringLiteral("VERSIUNEA"), 0, -1, stMatchCase);
    ASSERT_EQ(at, 14);
    edit.SetSelStart(at);
    edit.SetSelLength(9);
    EXPECT_EQ(edit.SelText(), QStringLiteral("versiunea"));
}
