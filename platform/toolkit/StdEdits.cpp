#include "platform/toolkit/StdEdits.h"

#include "platform/toolkit/Application.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

QString ApplyCharCase(const QString &text, TEditCharCase charCase)
{
    switch (charCase) {
    case ecUpperCase:
        return text.toUpper();
    case ecLowerCase:
        return text.toLower();
    default:
        return text;
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent *owner)
    : TWinControl(owner)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

QWidget *TCustomEdit::CreateWidget(QWidget *parentWidget)
{
    auto *editor = new QLineEdit(parentWidget);
    connect(editor, &QLineEdit::textChanged, this,
            [this](const QString &text) { ExceptionBoundary(this, [&] { UserEdited(text); }); });
    return editor;
}

void TCustomEdit::CreateWnd()
{
    QLineEdit *editor = Editor();
    editor->setReadOnly(FReadOnly);
    editor->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
    editor->setEchoMode(FPasswordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    editor->setText(TControl::Text());
    ApplySelection();
}

QLineEdit *TCustomEdit::Editor() const
{
    auto *self = const_cast<TCustomEdit *>(this);
    return self->HandleAllocated() ? static_cast<QLineEdit *>(self->Handle()) : nullptr;
}

void TCustomEdit::UserEdited(const QString &text)
{
    if (text == TControl::Text())
        return;
    FModified = true;
    TWinControl::SetText(text);
}

void TCustomEdit::SetText(const QString &value)
{
    QString text = ApplyCharCase(value, FCharCase);
    if (FMaxLength > 0)
        text.truncate(FMaxLength);
    TWinControl::SetText(text);
}

void TCustomEdit::TextChanged()
{
    if (QLineEdit *editor = Editor(); editor && editor->text() != TControl::Text())
        editor->setText(TControl::Text());
    TWinControl::TextChanged();
    Change();
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::KeyPress(QChar &key)
{
    TWinControl::KeyPress(key);
    if (!key.isNull() && key.isPrint() && FCharCase != ecNormal)
        key = ApplyCharCase(QString(key), FCharCase).at(0);
}

void TCustomEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    if (QLineEdit *editor = Editor())
        editor->setReadOnly(value);
}

void TCustomEdit::SetMaxLength(int value)
{
    FMaxLength = std::max(0, value);
    if (QLineEdit *editor = Editor())
        editor->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TCustomEdit::SetPasswordChar(QChar value)
{
    FPasswordChar = value;
    if (QLineEdit *editor = Editor())
        editor->setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TCustomEdit::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    SetText(Text());
}

int TCustomEdit::SelStart() const
{
    if (QLineEdit *editor = Editor())
        return editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    return FSelStart;
}

int TCustomEdit::SelLength() const
{
    if (QLineEdit *editor = Editor())
        return editor->hasSelectedText() ? editor->selectionLength() : 0;
    return FSelLength;
}

void TCustomEdit::SetSelStart(int value)
{
    FSelStart = std::clamp(value, 0, static_cast<int>(TControl::Text().size()));
    FSelLength = 0;
    ApplySelection();
}

void TCustomEdit::SetSelLength(int value)
{
    FSelStart = SelStart();
    FSelLength = std::clamp(value, 0, static_cast<int>(TControl::Text().size()) - FSelStart);
    ApplySelection();
}

void TCustomEdit::ApplySelection()
{
    QLineEdit *editor = Editor();
    if (!editor)
        return;
    if (FSelLength > 0)
        editor->setSelection(FSelStart, FSelLength);
    else
        editor->setCursorPosition(FSelStart);
}

QString TCustomEdit::SelText() const
{
    return TControl::Text().mid(SelStart(), SelLength());
}

void TCustomEdit::SetSelText(const QString &value)
{
    const int start = SelStart();
    QString text = Text();
    text.replace(start, SelLength(), value);
    SetText(text);
    SetSelStart(start + static_cast<int>(value.size()));
}

void TCustomEdit::SelectAll()
{
    FSelStart = 0;
    FSelLength = static_cast<int>(TControl::Text().size());
    ApplySelection();
}

void TCustomEdit::CopyToClipboard()
{
    if (QLineEdit *editor = Editor())
        editor->copy();
}

// ---------------------------------------------------------------------------------------------
// TMemoStrings

TMemoStrings::TMemoStrings(TCustomMemo *memo)
    : FMemo(memo)
{}

QStringList TMemoStrings::Lines() const
{
    const QString text = FMemo->PlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

void TMemoStrings::SetLines(const QStringList &lines)
{
    FMemo->SetText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + u'\n');
}

void TMemoStrings::CheckIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int TMemoStrings::Count() const
{
    return static_cast<int>(Lines().size());
}

QString TMemoStrings::Strings(int index) const
{
    const QStringList lines = Lines();
    CheckIndex(index, static_cast<int>(lines.size()));
    return lines.at(index);
}

void TMemoStrings::SetStrings(int index, const QString &value)
{
    QStringList lines = Lines();
    CheckIndex(index, static_cast<int>(lines.size()));
    lines[index] = value;
    SetLines(lines);
}

void TMemoStrings::InsertObject(int index, const QString &s, QObject *object)
{
    Q_UNUSED(object);
    QStringList lines = Lines();
    CheckIndex(index, static_cast<int>(lines.size()) + 1);
    lines.insert(index, QString(s).replace(QRegularExpression(QStringLiteral("\r\n|\r")),
                                           QStringLiteral("\n")));
    SetLines(lines);
}

void TMemoStrings::Delete(int index)
{
    QStringList lines = Lines();
    CheckIndex(index, static_cast<int>(lines.size()));
    lines.removeAt(index);
    SetLines(lines);
}

void TMemoStrings::Clear()
{
    FMemo->SetText(QString());
}

void TMemoStrings::SetText(const QString &value)
{
    FMemo->SetText(value);
}

// ---------------------------------------------------------------------------------------------
// TCustomMemo

TCustomMemo::TCustomMemo(TComponent *owner)
    : TWinControl(owner)
    , FLines(std::make_unique<TMemoStrings>(this))
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

QWidget *TCustomMemo::CreateWidget(QWidget *parentWidget)
{
    auto *editor = new QPlainTextEdit(parentWidget);
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] {
        ExceptionBoundary(this, [&] {
            const QString text = editor->toPlainText();
            if (text != PlainText())
                TWinControl::SetText(text);
        });
    });
    return editor;
}

void TCustomMemo::CreateWnd()
{
    ForwardEventsFrom(Editor()->viewport());
    UpdateEditor();
    Editor()->setPlainText(PlainText());
    SetSelStart(FSelStart);
    SetSelLength(FSelLength);
}

QPlainTextEdit *TCustomMemo::Editor() const
{
    auto *self = const_cast<TCustomMemo *>(this);
    return self->HandleAllocated() ? static_cast<QPlainTextEdit *>(self->Handle()) : nullptr;
}

void TCustomMemo::UpdateEditor()
{
    QPlainTextEdit *editor = Editor();
    if (!editor)
        return;
    editor->setReadOnly(FReadOnly);
    editor->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const bool horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
    editor->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    editor->setTabChangesFocus(!FWantTabs);
}

QString TCustomMemo::Text() const
{
    return QString(PlainText()).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void TCustomMemo::SetText(const QString &value)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r"));
    QString text = QString(value).replace(breaks, QStringLiteral("\n"));
    if (FMaxLength > 0)
        text.truncate(FMaxLength);
    TWinControl::SetText(text);
}

void TCustomMemo::TextChanged()
{
    if (QPlainTextEdit *editor = Editor(); editor && editor->toPlainText() != PlainText())
        editor->setPlainText(PlainText());
    TWinControl::TextChanged();
    Change();
}

void TCustomMemo::Change()
{
    if (OnChange)
        OnChange(this);
}

bool TCustomMemo::WantsKey(WORD key) const
{
    if (key == VK_RETURN)
        return FWantReturns;
    if (key == VK_TAB)
        return FWantTabs;
    return TWinControl::WantsKey(key);
}

void TCustomMemo::SetReadOnly(bool value)
{
    FReadOnly = value;
    UpdateEditor();
}

void TCustomMemo::SetWordWrap(bool value)
{
    FWordWrap = value;
    UpdateEditor();
}

void TCustomMemo::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    UpdateEditor();
}

int TCustomMemo::SelStart() const
{
    if (QPlainTextEdit *editor = Editor())
        return editor->textCursor().selectionStart();
    return FSelStart;
}

int TCustomMemo::SelLength() const
{
    if (QPlainTextEdit *editor = Editor()) {
        const QTextCursor cursor = editor->textCursor();
        return cursor.selectionEnd() - cursor.selectionStart();
    }
    return FSelLength;
}

void TCustomMemo::SetSelStart(int value)
{
    FSelStart = std::clamp(value, 0, static_cast<int>(PlainText().size()));
    FSelLength = 0;
    if (QPlainTextEdit *editor = Editor()) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(FSelStart);
        editor->setTextCursor(cursor);
    }
}

void TCustomMemo::SetSelLength(int value)
{
    FSelStart = SelStart();
    FSelLength = std::clamp(value, 0, static_cast<int>(PlainText().size()) - FSelStart);
    if (QPlainTextEdit *editor = Editor()) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(FSelStart);
        cursor.setPosition(FSelStart + FSelLength, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
}

QString TCustomMemo::SelText() const
{
    return PlainText().mid(SelStart(), SelLength());
}

void TCustomMemo::SetSelText(const QString &value)
{
    const int start = SelStart();
    QString text = PlainText();
    text.replace(start, SelLength(), value);
    SetText(text);
    SetSelStart(start + static_cast<int>(value.size()));
}

void TCustomMemo::SelectAll()
{
    SetSelStart(0);
    SetSelLength(static_cast<int>(PlainText().size()));
}

void TCustomMemo::CopyToClipboard()
{
    if (QPlainTextEdit *editor = Editor())
        editor->copy();
}

QPoint TCustomMemo::CaretPos() const
{
    const QString before = PlainText().left(SelStart());
    const int line = static_cast<int>(before.count(QLatin1Char('\n')));
    const int column = static_cast<int>(before.size() - before.lastIndexOf(QLatin1Char('\n')) - 1);
    return {column, line};
}
