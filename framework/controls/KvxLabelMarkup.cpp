/*
 * Splits a caption with inline codes into runs of text that each carry one font, shadow and blink
 * state. A single pass gathers plain characters in FRun; a code first closes that run under the
 * state so far and only then changes the state, so it affects just the text after it. For example,
 * "a$1b" gives "a" in the label's style and "b" with bold added.
 */
#include "framework/controls/KvxLabelMarkup.h"

#include "framework/controls/KvxMarkupNumber.h"

namespace KvxLabelMarkup {

namespace {

bool IsCode(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
    case u'$':
    case u'%':
    case u'&':
    case u'@':
    case u'^':
    case u'~':
        return true;
    default:
        return false;
    }
}

// Anything but 1 to 3 means strikeout, so the caller must check for 1 to 4 first.
TFontStyle StyleOfDigit(QChar digit)
{
    switch (digit.unicode()) {
    case u'1':
        return fsBold;
    case u'2':
        return fsItalic;
    case u'3':
        return fsUnderline;
    default:
        return fsStrikeOut;
    }
}

class TReader
{
public:
    TReader(const QString &caption, TFontStyles labelStyle)
        : FCaption(caption)
    {
        FFont.Style = labelStyle;
    }

    TLabelMarkupText Read()
    {
        const qsizetype last = FCaption.size() - 1;
        qsizetype pos = 0;
        while (pos <= last) {
            const QChar c = FCaption.at(pos);
            // A code in the last position is plain text, so "50%" keeps its percent sign. This
            // also lets ReadCode read one character past the code without a bounds check.
            if (IsCode(c) && pos < last) {
                EndRun(c == u'\r');
                pos = ReadCode(pos);
                continue;
            }
            if (c == u'\\') {
                // The next character is text, whatever it is; a final backslash is dropped.
                if (++pos > last)
                    break;
            }
            FRun += FCaption.at(pos);
            ++pos;
        }
        EndRun(false);
        // The result is moved out, so a reader serves for one Read only.
        return std::move(FResult);
    }

private:
    void AddRun(const QString &text, bool newRow)
    {
        TLabelRun run;
        run.Text = text;
        run.Font = FFont;
        run.Shadow = newRow ? false : FShadow;
        run.Blinking = newRow ? false : FBlinking;
        run.NewRow = newRow;
        FResult.Runs.push_back(std::move(run));
        // Counts the runs of the current row; the blank that opens a new row is its first, hence
        // the restart at 1.
        FRowRuns = newRow ? 1 : FRowRuns + 1;
    }

    // A line break ends even an empty run, as a blank, so that the row it leaves has a height.
    void EndRun(bool lineBreak)
    {
        if (lineBreak && FRun.isEmpty())
            FRun = QStringLiteral(" ");
        if (FRun.isEmpty())
            return;
        AddRun(FRun, false);
        FRun.clear();
    }

    // Applies the code at pos (not the caption's last character); answers the position after it.
    qsizetype ReadCode(qsizetype pos)
    {
        const QChar code = FCaption.at(pos++);
        switch (code.unicode()) {
        case u'\r':
            AddRun(QStringLiteral(" "), true);
            ++FRow;
            return pos;
        case u'$': {
            const QChar next = FCaption.at(pos++);
            // Digits add up, so "$1$2" gives bold italic. Any other character is consumed too and
            // clears all styles, including the label's own.
            if (next >= u'1' && next <= u'4')
                FFont.Style |= StyleOfDigit(next);
            else
                FFont.Style = {};
            return pos;
        }
        case u'%':
            FShadow = !FShadow;
            return pos;
        case u'~':
            FBlinking = !FBlinking;
            return pos;
        case u'&':
            // The index the row's next run takes, the one-blank run of a new row counted.
            FResult.ShortcutRow = FRow;
            // The text before the code is already stored as a run, so "ab&cd" gives row 0, column
            // 1. A later code overwrites an earlier one.
            FResult.ShortcutColumn = FRowRuns;
            return pos;
        case u'@':
            // A number of ColorRowCount or more leaves the colour row unchanged, whereas a font
            // size is clamped.
            if (const auto row = KvxMarkupNumber::Read(FCaption, pos); row && *row < ColorRowCount)
                FFont.ColorRow = *row;
            return pos;
        default: // '^'
            if (const auto size = KvxMarkupNumber::Read(FCaption, pos))
                FFont.Size = KvxMarkupNumber::ClampFontSize(*size);
            return pos;
        }
    }

    // Only a reference, so the caption must outlive the reader.
    const QString &FCaption;
    TLabelMarkupText FResult;
    TLabelRunFont FFont;
    bool FShadow = false;
    bool FBlinking = false;
    QString FRun;
    int FRow = 0;
    int FRowRuns = 0;
};

} // namespace

TLabelMarkupText Read(const QString &caption, TFontStyles labelStyle)
{
    return TReader(caption, labelStyle).Read();
}

} // namespace KvxLabelMarkup
