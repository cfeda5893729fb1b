/*
 * Drives a rich edit through its public calls and checks what it answers and what it paints. The
 * first test searches one text and then uses a found position as a selection start, so both must
 * count characters the same way. The second sets attributes with and without a selection and looks
 * for the colours in a grab of the viewport, taken after the form is shown.
 */
#include "EditorForm.h"
#include "platform/toolkit/RichEdit.h"

#include <QImage>
#include <QPlainTextEdit>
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
    // In Text the line break is CR LF, so noua takes 9 to 12, versiunea starts at 15, VERSIUNE_X
    // at 27 and the last versiune at 38. A length of 12 from 0 stops before noua's final letter,
    // while 13 just holds it.
    const Case cases[] = {
        {"any case from the start", "versiune", 0, -1, {}, 0},
        {"matching case", "versiune", 0, -1, stMatchCase, 15},
        {"from a later position", "versiune", 1, -1, {}, 15},
        {"whole word skips longer words", "versiune", 1, -1, stWholeWord, 38},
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

    // The found place selects the match: CR LF counts two, as SelStart counts.
    const QString upper = edit.Text().toUpper();
    TRichEdit copy(nullptr);
    copy.SetText(upper);
    const int at = copy.FindText(QStringLiteral("VERSIUNEA"), 0, -1, stMatchCase);
    ASSERT_EQ(at, 15);
    edit.SetSelStart(at);
    edit.SetSelLength(9);
    EXPECT_EQ(edit.SelText(), QStringLiteral("versiunea"));
}

namespace {

// The rows of the editor's viewport that hold a pixel of the colour.
QList<int> RowsWithColour(EditorForm<TRichEdit> &f, TColor colour)
{
    const QImage shot = f.Widget()->viewport()->grab().toImage();
    QList<int> rows;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Only an exact match counts, so blended pixels at the edges of letters are passed
            // over.
            if (shot.pixelColor(x, y) == ColorToQColor(colour)) {
                rows << y;
                // One hit is enough for a row, so the list ascends without duplicates and its ends
                // are top and bottom.
                break;
            }
        }
    }
    return rows;
}

} // namespace

TEST(RichEdit, ColoursTheSelectionAndTheTextAddedNext)
{
    EditorForm<TRichEdit> f;
    TRichEdit &edit = f.edit;
    edit.Font()->SetSize(14);
    f.form.Show();

    edit.Lines()->Add(QStringLiteral("plain first line"));
    edit.SelAttributes()->SetColor(clRed);
    edit.SelAttributes()->SetStyle(fsBold);
    edit.Lines()->Add(QStringLiteral("RED AND BOLD"));
    // Without this reset the third line would be added red and bold as well.
    edit.SelAttributes()->SetColor(clBlack);
    edit.SelAttributes()->SetStyle({});
    edit.Lines()->Add(QStringLiteral("third, to be blue"));
    EXPECT_EQ(edit.SelAttributes()->Color(), clBlack);

    const QList<int> red = RowsWithColour(f, clRed);
    ASSERT_FALSE(red.isEmpty());
    const int lineHeight = red.last() - red.first();
    EXPECT_GT(lineHeight, 5);
    EXPECT_TRUE(RowsWithColour(f, clBlue).isEmpty());

    // Selecting the third line and colouring it leaves the others as they are.
    edit.SetSelStart(edit.Text().indexOf(QStringLiteral("third")));
    edit.SetSelLength(17);
    edit.SelAttributes()->SetColor(clBlue);
    EXPECT_EQ(edit.SelAttributes()->Color(), clBlue);
    EXPECT_EQ(edit.SelAttributes()->Style(), TFontStyles());
    // Moving the caret drops the selection, whose highlight would otherwise cover the blue
    // letters.
    edit.SetSelStart(0);
    const QList<int> blue = RowsWithColour(f, clBlue);
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_GT(blue.first(), red.last()) << "blue lies below the red line";
    EXPECT_EQ(RowsWithColour(f, clRed), red);

    edit.SetSelStart(edit.Text().indexOf(QStringLiteral("RED")));
    // Blue was the last colour set, so reading red and bold here shows that the attributes come
    // from the selected text.
    edit.SetSelLength(3);
    EXPECT_EQ(edit.SelAttributes()->Color(), clRed);
    EXPECT_EQ(edit.SelAttributes()->Style(), TFontStyles(fsBold));
}
