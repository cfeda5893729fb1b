/*
 * Splits a caption into lines of segments in one pass. The reader holds the current font changes
 * and shadow flag; text goes to the last segment of the last line, and a code that changes an
 * attribute starts a new segment when that one has text. Attributes outlast a line break: "a%b",
 * CR, "c" gives a plain "a", then "b" and "c" both shadowed.
 */
#include "framework/controls/KvxFmtMarkup.h"

#include "framework/controls/KvxMarkupNumber.h"

namespace KvxFmtMarkup {

const std::array<TColor, 37> FmtLabelPalette = {
    clBlack,        clMaroon,      clGreen,         clOlive,
    clNavy,         clPurple,      clTeal,          clGray,
    clSilver,       clRed,         clLime,          clYellow,
    clBlue,         clFuchsia,     clAqua,          clWhite,
    clScrollBar,    clBackground,  clActiveCaption, clInactiveCaption,
    clMenu,         clWindow,      clWindowFrame,   clMenuText,
    clWindowText,   clCaptionText, clActiveBorder,  clInactiveBorder,
    clAppWorkSpace, clHighlight,   clHighlightText, clBtnFace,
    clBtnShadow,    clGrayText,    clBtnText,       clInactiveCaptionText,
    clBtnHighlight,
};

namespace {

// An empty result means an unknown number, which differs from the empty style of 0, which clears
// even the label's own bold.
std::optional<TFontStyles> StyleOfNumber(int number)
{
    switch (number) {
    case 0:
        return TFontStyles();
    case 1:
        return TFontStyles(fsItalic);
    case 2:
        return TFontStyles(fsBold);
    case 3:
        return fsBold | fsItalic;
    default:
        return std::nullopt;
    }
}

class TReader
{
public:
    TReader(const QString &caption, TFontStyles labelStyle)
        : FCaption(caption)
    {
        FFont.Style = labelStyle;
        // Must follow the style, which it copies into the first segment. It also gives Append and
        // Changed a segment to work on, so an empty caption yields one line with one empty
        // segment.
        NewLine();
    }

    std::vector<TFmtLine> Read()
    {
        qsizetype pos = 0;
        while (pos < FCaption.size()) {
            const QChar c = FCaption.at(pos++);
            switch (c.unicode()) {
            case u'\r':
                NewLine();
                break;
            case u'$':
            case u'&':
            case u'@':
                if (const auto number = KvxMarkupNumber::Read(FCaption, pos))
                    ApplyNumberCode(c, *number);
                break;
            case u'%':
                FShadow = !FShadow;
                Changed();
                break;
            case u'\\':
                // A backslash at the end, or before another backslash, stays text.
                if (pos < FCaption.size() && IsEscapable(FCaption.at(pos)))
                    Append(FCaption.at(pos++));
                else
                    Append(c);
                break;
            default:
                Append(c);
                break;
            }
        }
        // Empties the reader, so Read works once per object.
        return std::move(FLines);
    }

private:
    static bool IsEscapable(QChar c) { return c == u'$' || c == u'%' || c == u'&' || c == u'@'; }

    void ApplyNumberCode(QChar code, int number)
    {
        if (code == u'$') {
            const auto style = StyleOfNumber(number);
            if (!style)
                return;
            FFont.Style = *style;
        } else if (code == u'&') {
            FFont.Size = KvxMarkupNumber::ClampFontSize(number);
        } else {
            if (number >= static_cast<int>(FmtLabelPalette.size()))
                return;
            FFont.Color = FmtLabelPalette[static_cast<size_t>(number)];
        }
        Changed();
    }

    TFmtSegment Segment() const { return TFmtSegment{QString(), FFont, FShadow}; }
    void NewLine() { FLines.push_back(TFmtLine{Segment()}); }
    void Append(QChar c) { FLines.back().back().Text += c; }

    // A segment with text keeps its attributes and a new one starts; an empty one takes the
    // change itself.
    void Changed()
    {
        // "%%a" therefore yields one unshadowed segment, while "a%" ends in an empty one.
        TFmtSegment &last = FLines.back().back();
        if (last.Text.isEmpty())
            last = Segment();
        else
            FLines.back().push_back(Segment());
    }

    // A reference: the caption must outlive the reader.
    const QString &FCaption;
    std::vector<TFmtLine> FLines;
    TFmtSegmentFont FFont;
    bool FShadow = false;
};

} // namespace

std::vector<TFmtLine> Read(const QString &caption, TFontStyles labelStyle)
{
    return TReader(caption, labelStyle).Read();
}

} // namespace KvxFmtMarkup
