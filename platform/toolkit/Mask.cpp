#include "platform/toolkit/Mask.h"

#include "platform/rtl/FormatSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

// ---------------------------------------------------------------------------------------------
// TEditMask

TEditMask::TEditMask(const QString &mask)
{
    // Split off the save-literals and blank fields: the last unescaped ";" separators.
    QString body;
    QStringList fields;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && i + 1 < mask.size()) {
            body += c;
            body += mask.at(++i);
        } else if (c == u';') {
            fields << body;
            body.clear();
        } else {
            body += c;
        }
    }
    fields << body;
    const QString pattern = fields.value(0);
    if (fields.size() > 1 && !fields.at(1).isEmpty())
        FSaveLiterals = fields.at(1).at(0) != u'0';
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        FBlank = fields.at(2).at(0);

    TCase current = mcNone;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        TPosition p;
        p.Case = current;
        switch (c.unicode()) {
        case u'!':
            FLeadingBlanks = true;
            continue;
        case u'>':
            current = mcUpper;
            continue;
        case u'<':
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'>') {
                ++i;
                current = mcNone;
            } else {
                current = mcLower;
            }
            continue;
        case u'\\':
            if (i + 1 < pattern.size())
                p.Literal = pattern.at(++i);
            break;
        case u'0':
            p.Kind = mkDigit;
            p.Required = true;
            break;
        case u'9':
            p.Kind = mkDigit;
            break;
        case u'#':
            p.Kind = mkDigitOrSign;
            break;
        case u'L':
        case u'l':
            p.Kind = mkLetter;
            p.Required = c == u'L';
            break;
        case u'A':
        case u'a':
            p.Kind = mkAlphaNum;
            p.Required = c == u'A';
            break;
        case u'C':
        case u'c':
            p.Kind = mkAnyChar;
            p.Required = c == u'C';
            break;
        case u'/':
            p.Literal = FormatSettings.DateSeparator;
            break;
        case u':':
            p.Literal = FormatSettings.TimeSeparator;
            break;
        case u'_':
            p.Literal = QLatin1Char(' ');
            break;
        default:
            p.Literal = c;
            break;
        }
        FPositions.push_back(p);
    }
}

bool TEditMask::IsLiteral(int pos) const
{
    return pos >= 0 && pos < Length() && FPositions[pos].Kind == mkLiteral;
}

bool TEditMask::IsRequired(int pos) const
{
    return pos >= 0 && pos < Length() && FPositions[pos].Required;
}

bool TEditMask::Accepts(int pos, QChar ch) const
{
    if (pos < 0 || pos >= Length())
        return false;
    const TPosition &p = FPositions[pos];
    const bool digit = ch >= u'0' && ch <= u'9';
    switch (p.Kind) {
    case mkLiteral:
        return ch == p.Literal;
    case mkDigit:
        return digit;
    case mkDigitOrSign:
        return digit || ch == u'+' || ch == u'-';
    case mkLetter:
        return ch.isLetter();
    case mkAlphaNum:
        return ch.isLetterOrNumber();
    case mkAnyChar:
        return ch.isPrint();
    }
    return false;
}

QChar TEditMask::Convert(int pos, QChar ch) const
{
    if (pos < 0 || pos >= Length())
        return ch;
    switch (FPositions[pos].Case) {
    case mcUpper:
        return ch.toUpper();
    case mcLower:
        return ch.toLower();
    default:
        return ch;
    }
}

int TEditMask::NextEditable(int pos) const
{
    while (pos < Length() && IsLiteral(pos))
        ++pos;
    return pos;
}

int TEditMask::NextLiteral(int pos) const
{
    while (pos < Length() && !IsLiteral(pos))
        ++pos;
    return pos;
}

int TEditMask::PreviousEditable(int pos) const
{
    while (pos >= 0 && IsLiteral(pos))
        --pos;
    return pos;
}

QString TEditMask::EmptyEditText() const
{
    QString text;
    for (const TPosition &p : FPositions)
        text += p.Kind == mkLiteral ? p.Literal : FBlank;
    return text;
}

QString TEditMask::FormatText(const QString &text) const
{
    QString edit = EmptyEditText();
    int source = 0;
    for (int pos = 0; pos < Length(); ++pos) {
        if (IsLiteral(pos)) {
            // Saved literals are in the text; a text without them is still read.
            if (FSaveLiterals && source < text.size() && text.at(source) == edit.at(pos))
                ++source;
            continue;
        }
        if (source >= text.size())
            break;
        const QChar c = text.at(source++);
        if (c != u' ' && c != FBlank && Accepts(pos, c))
            edit[pos] = Convert(pos, c);
    }
    return edit;
}

bool TEditMask::IsFilled(const QString &editText, int pos) const
{
    return pos < editText.size() && editText.at(pos) != FBlank && editText.at(pos) != u' ';
}

QString TEditMask::ExtractText(const QString &editText) const
{
    QString text;
    int pos = 0;
    while (pos < Length()) {
        if (IsLiteral(pos)) {
            if (FSaveLiterals)
                text += FPositions[pos].Literal;
            ++pos;
            continue;
        }
        // One field: a run of editable positions between literals.
        QString filled;
        int width = 0;
        for (; pos < Length() && !IsLiteral(pos); ++pos, ++width) {
            if (IsFilled(editText, pos))
                filled += editText.at(pos);
            else if (!FLeadingBlanks)
                filled += QLatin1Char(' ');
        }
        if (FLeadingBlanks)
            filled = filled.rightJustified(width, QLatin1Char(' '));
        text += filled;
    }
    return text;
}

bool TEditMask::IsComplete(const QString &editText) const
{
    for (int pos = 0; pos < Length(); ++pos) {
        if (IsRequired(pos) && !IsFilled(editText, pos))
            return false;
    }
    return true;
}

bool IsMaskEditKey(WORD key, TShiftState shift)
{
    if (key == VK_BACK || key == VK_DELETE)
        return true;
    return (shift & ssCtrl) && (key == 'V' || key == 'X' || key == 'Z');
}

void TEditMask::ClearRange(QString &editText, int start, int length) const
{
    for (int pos = std::max(0, start); pos < start + length && pos < Length(); ++pos) {
        if (!IsLiteral(pos) && pos < editText.size())
            editText[pos] = FBlank;
    }
}

bool TEditMask::TypeChar(TMaskEditing &state, QChar ch) const
{
    // Worked on a copy: a refused character leaves the text and its selection alone.
    TMaskEditing typed = state;
    int pos = typed.SelStart;
    if (typed.SelLength > 0) {
        ClearRange(typed.EditText, pos, typed.SelLength);
        typed.SelLength = 0;
    }
    // Typing the literal that stands at the caret steps over it.
    if (IsLiteral(pos) && Accepts(pos, ch)) {
        typed.SelStart = pos + 1;
        state = typed;
        return true;
    }
    pos = NextEditable(pos);
    if (pos < Length() && !Accepts(pos, ch)) {
        // A separator typed in a field that is not full closes the field.
        const int literal = NextLiteral(pos);
        if (literal < Length() && Accepts(literal, ch)) {
            typed.SelStart = literal + 1;
            state = typed;
            return true;
        }
    }
    if (pos >= Length() || pos >= typed.EditText.size() || !Accepts(pos, ch))
        return false;
    typed.EditText[pos] = Convert(pos, ch);
    typed.SelStart = NextEditable(pos + 1);
    state = typed;
    return true;
}

void TEditMask::EditKey(TMaskEditing &state, WORD key, const QString &pasted) const
{
    if (key == 'V') {
        for (const QChar ch : pasted) {
            if (!TypeChar(state, ch))
                break;
        }
        return;
    }
    if (key == 'Z')
        return;
    const int start = state.SelStart;
    if (state.SelLength > 0) {
        ClearRange(state.EditText, start, state.SelLength);
        state.SelLength = 0;
        return;
    }
    if (key == VK_BACK) {
        const int pos = PreviousEditable(start - 1);
        if (pos < 0)
            return;
        ClearRange(state.EditText, pos, 1);
        state.SelStart = pos;
    } else if (key == VK_DELETE) {
        ClearRange(state.EditText, start, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomMaskEdit

TCustomMaskEdit::TCustomMaskEdit(TComponent *owner)
    : TCustomEdit(owner)
{}

void TCustomMaskEdit::SetEditMask(const QString &value)
{
    if (value == FEditMask)
        return;
    const QString text = Text();
    FEditMask = value;
    FMask = TEditMask(value);
    if (QLineEdit *editor = Editor())
        editor->setContextMenuPolicy(IsMasked() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    SetText(text);
}

void TCustomMaskEdit::CreateWnd()
{
    TCustomEdit::CreateWnd();
    if (IsMasked())
        Editor()->setContextMenuPolicy(Qt::NoContextMenu);
}

QString TCustomMaskEdit::Text() const
{
    if (!IsMasked())
        return TCustomEdit::Text();
    return FMask.ExtractText(EditText());
}

void TCustomMaskEdit::SetText(const QString &value)
{
    if (!IsMasked()) {
        TCustomEdit::SetText(value);
        return;
    }
    TCustomEdit::SetText(FMask.FormatText(value));
}

void TCustomMaskEdit::SetEditText(const QString &value)
{
    if (!IsMasked()) {
        TCustomEdit::SetText(value);
        return;
    }
    // An edit text of another length or with refused characters is read as such.
    QString edit = FMask.EmptyEditText();
    for (int pos = 0; pos < FMask.Length() && pos < value.size(); ++pos) {
        if (!FMask.IsLiteral(pos) && FMask.Accepts(pos, value.at(pos)))
            edit[pos] = FMask.Convert(pos, value.at(pos));
    }
    TCustomEdit::SetText(edit);
}

bool TCustomMaskEdit::EditCanModify()
{
    return !ReadOnly();
}

void TCustomMaskEdit::ValidateEdit()
{
    if (IsMasked() && !FMask.IsComplete(EditText()))
        throw EMaskError(QStringLiteral("The value \"%1\" does not fill the mask \"%2\"")
                             .arg(EditText(), FEditMask));
}

void TCustomMaskEdit::DoExit()
{
    if (IsMasked() && Modified())
        ValidateEdit();
    TCustomEdit::DoExit();
}

TMaskEditing TCustomMaskEdit::Editing() const
{
    return {EditText(), SelStart(), SelLength()};
}

void TCustomMaskEdit::ApplyEditing(const TMaskEditing &state)
{
    if (state.EditText != EditText()) {
        SetModified(true);
        TCustomEdit::SetText(state.EditText);
    }
    // A refused key keeps the selection it found.
    if (state.SelLength == 0)
        SetSelStart(std::min(state.SelStart, FMask.Length()));
}

void TCustomMaskEdit::KeyDown(WORD &key, TShiftState shift)
{
    TCustomEdit::KeyDown(key, shift);
    if (!IsMasked() || !IsMaskEditKey(key, shift))
        return;
    const WORD pressed = key;
    // The mask edit makes these changes itself; the editor never sees them.
    key = 0;
    if (!EditCanModify())
        return;
    TMaskEditing state = Editing();
    if (pressed == 'X' && state.SelLength > 0)
        CopyToClipboard();
    FMask.EditKey(state, pressed, pressed == 'V' ? QApplication::clipboard()->text() : QString());
    ApplyEditing(state);
}

void TCustomMaskEdit::KeyPress(QChar &key)
{
    TCustomEdit::KeyPress(key);
    if (!IsMasked() || key.isNull() || !key.isPrint())
        return;
    const QChar typed = key;
    key = QChar();
    if (!EditCanModify())
        return;
    TMaskEditing state = Editing();
    FMask.TypeChar(state, typed);
    ApplyEditing(state);
}
