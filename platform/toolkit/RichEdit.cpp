#include "platform/toolkit/RichEdit.h"

#include "platform/rtl/SysUtils.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TTextAttributes

TTextAttributes::TTextAttributes(TCustomRichEdit *edit)
    : FEdit(edit)
{}

TColor TTextAttributes::Color() const
{
    const QTextCharFormat format = FEdit->SelectionFormat();
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        return QColorToColor(format.foreground().color());
    return FEdit->Font()->Color();
}

void TTextAttributes::SetColor(TColor value)
{
    QTextCharFormat change;
    change.setForeground(ColorToQColor(value));
    FEdit->ApplyFormat(change);
}

TFontStyles TTextAttributes::Style() const
{
    const QTextCharFormat format = FEdit->SelectionFormat();
    TFontStyles style;
    style.setFlag(fsBold, format.fontWeight() >= QFont::Bold);
    style.setFlag(fsItalic, format.fontItalic());
    style.setFlag(fsUnderline, format.fontUnderline());
    style.setFlag(fsStrikeOut, format.fontStrikeOut());
    return style;
}

void TTextAttributes::SetStyle(TFontStyles value)
{
    QTextCharFormat change;
    change.setFontWeight(value & fsBold ? QFont::Bold : QFont::Normal);
    change.setFontItalic(value & fsItalic);
    change.setFontUnderline(value & fsUnderline);
    change.setFontStrikeOut(value & fsStrikeOut);
    FEdit->ApplyFormat(change);
}

// ---------------------------------------------------------------------------------------------
// TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent *owner)
    : TCustomMemo(owner)
    , FSelAttributes(std::make_unique<TTextAttributes>(this))
{}

TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::CreateWnd()
{
    TCustomMemo::CreateWnd();
    Editor()->setCurrentCharFormat(FInsertFormat);
}

QTextCharFormat TCustomRichEdit::InsertFormat(const QTextCursor &at) const
{
    Q_UNUSED(at);
    return FInsertFormat;
}

QTextCharFormat TCustomRichEdit::SelectionFormat() const
{
    const QTextCursor selection = TextCursor();
    if (!selection.hasSelection())
        return FInsertFormat;
    // A cursor reports the format of the character before it: that of the first selected one.
    QTextCursor first(Document());
    first.setPosition(selection.selectionStart() + 1);
    return first.charFormat();
}

void TCustomRichEdit::ApplyFormat(const QTextCharFormat &change)
{
    Document(); // lines an update holds back keep the format they were added with
    QTextCursor cursor = TextCursor();
    if (cursor.hasSelection()) {
        ProgramEdit([&] { cursor.mergeCharFormat(change); });
        return;
    }
    FInsertFormat.merge(change);
    if (QPlainTextEdit *editor = Editor())
        editor->setCurrentCharFormat(FInsertFormat);
}

int TCustomRichEdit::FindText(const QString &searchStr, int startPos, int length,
                              TSearchTypes options) const
{
    const QString text = Text();
    if (searchStr.isEmpty() || startPos < 0 || startPos > text.size())
        return -1;
    const int end = length < 0 ? text.size() : std::min<int>(text.size(), startPos + length);
    const Qt::CaseSensitivity cs = options & stMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int at = text.indexOf(searchStr, startPos, cs); at >= 0 && at + searchStr.size() <= end;
         at = text.indexOf(searchStr, at + 1, cs)) {
        if (!(options & stWholeWord))
            return at;
        const int after = at + static_cast<int>(searchStr.size());
        const bool startsWord = at == 0 || !IsLetterDigitOrUnderscore(text.at(at - 1));
        const bool endsWord = after >= text.size() || !IsLetterDigitOrUnderscore(text.at(after));
        if (startsWord && endsWord)
            return at;
    }
    return -1;
}
