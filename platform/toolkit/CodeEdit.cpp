#include "platform/toolkit/CodeEdit.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QListWidget>

namespace {

QString WithCrLf(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result.replace(u'\n', QStringLiteral("\r\n"));
}

// The start of the run of word characters that ends at caret.
int WordStart(const QString &text, int caret)
{
    int start = qBound(0, caret, int(text.size()));
    while (start > 0 && IsLetterDigitOrUnderscore(text.at(start - 1)))
        --start;
    return start;
}

// The list closes on Escape and when it loses the keyboard; Enter picks.
class TCompletionList : public QListWidget
{
public:
    std::function<void()> OnEscape;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && OnEscape) {
            OnEscape();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomCodeEditor

TCustomCodeEditor::TCustomCodeEditor(TComponent *owner)
    : TWinControl(owner)
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

TCustomCodeEditor::~TCustomCodeEditor()
{
    Destroying();
    if (QsciScintilla *editor = Editor())
        disconnect(editor, nullptr, this, nullptr);
}

QWidget *TCustomCodeEditor::CreateWidget(QWidget *parentWidget)
{
    auto *editor = new QsciScintilla(parentWidget);
    editor->setUtf8(true);
    editor->setEolMode(QsciScintilla::EolWindows);
    return editor;
}

void TCustomCodeEditor::CreateWnd()
{
    QsciScintilla *editor = Editor();
    ForwardEventsFrom(editor->viewport());
    ++FProgramEdits;
    editor->setText(FText);
    --FProgramEdits;
    editor->setReadOnly(FReadOnly);
    ApplyHighlighter();
    SetGutter(FGutter);
    const int start = FSelStart;
    const int length = FSelLength;
    SetSelStart(start);
    SetSelLength(length);
    connect(editor, &QsciScintilla::textChanged, this,
            [this] { ExceptionBoundary(this, [&] { EditorChanged(); }); });
}

QsciScintilla *TCustomCodeEditor::Editor() const
{
    auto *self = const_cast<TCustomCodeEditor *>(this);
    return self->HandleAllocated() ? static_cast<QsciScintilla *>(self->Handle()) : nullptr;
}

bool TCustomCodeEditor::WantsKey(WORD key) const
{
    return key == VK_RETURN || TWinControl::WantsKey(key);
}

void TCustomCodeEditor::EditorChanged()
{
    FText = Editor()->text();
    Change();
}

void TCustomCodeEditor::Change()
{
    if (OnChange)
        OnChange(this);
}

QString TCustomCodeEditor::Text() const
{
    return FText;
}

void TCustomCodeEditor::SetText(const QString &value)
{
    const QString text = WithCrLf(value);
    if (text == FText)
        return;
    if (QsciScintilla *editor = Editor()) {
        editor->setText(text); // reported through textChanged
        return;
    }
    FText = text;
    FSelStart = 0;
    FSelLength = 0;
    Change();
}

void TCustomCodeEditor::SetReadOnly(bool value)
{
    FReadOnly = value;
    if (QsciScintilla *editor = Editor())
        editor->setReadOnly(value);
}

void TCustomCodeEditor::SetGutter(bool value)
{
    FGutter = value;
    if (QsciScintilla *editor = Editor()) {
        editor->setMarginType(0, QsciScintilla::NumberMargin);
        editor->setMarginLineNumbers(0, value);
        editor->setMarginWidth(0, value ? QStringLiteral("00000") : QString());
        if (!value)
            editor->setMarginWidth(0, 0);
    }
}

void TCustomCodeEditor::SetHighlighter(TCodeHighlighter value)
{
    FHighlighter = value;
    ApplyHighlighter();
}

void TCustomCodeEditor::ApplyHighlighter()
{
    QsciScintilla *editor = Editor();
    if (!editor)
        return;
    QsciLexer *old = editor->lexer();
    editor->setLexer(FHighlighter == hlSQL ? new QsciLexerSQL(editor) : nullptr);
    delete old;
}

// Scintilla counts positions in bytes of UTF-8; the control counts characters.
int TCustomCodeEditor::ToBytes(int chars) const
{
    return int(FText.left(qMax(chars, 0)).toUtf8().size());
}

int TCustomCodeEditor::ToChars(int bytes) const
{
    return int(QString::fromUtf8(FText.toUtf8().left(qMax(bytes, 0))).size());
}

int TCustomCodeEditor::SelStart() const
{
    QsciScintilla *editor = Editor();
    if (!editor)
        return FSelStart;
    const long pos = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long anchor = editor->SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    return ToChars(int(qMin(pos, anchor)));
}

int TCustomCodeEditor::SelLength() const
{
    QsciScintilla *editor = Editor();
    if (!editor)
        return FSelLength;
    const long pos = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long anchor = editor->SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    return ToChars(int(qMax(pos, anchor))) - ToChars(int(qMin(pos, anchor)));
}

void TCustomCodeEditor::SetSelStart(int value)
{
    FSelStart = qBound(0, value, int(FText.size()));
    FSelLength = 0;
    if (QsciScintilla *editor = Editor()) {
        const int at = ToBytes(FSelStart);
        editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, at, at);
    }
}

void TCustomCodeEditor::SetSelLength(int value)
{
    const int start = SelStart();
    FSelStart = start;
    FSelLength = qBound(0, value, int(FText.size()) - start);
    if (QsciScintilla *editor = Editor())
        editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, ToBytes(start),
                              ToBytes(start + FSelLength));
}

QString TCustomCodeEditor::SelText() const
{
    return FText.mid(SelStart(), SelLength());
}

void TCustomCodeEditor::SetSelText(const QString &value)
{
    const QString text = WithCrLf(value);
    if (QsciScintilla *editor = Editor()) {
        editor->replaceSelectedText(text);
        return;
    }
    FText.replace(FSelStart, FSelLength, text);
    FSelStart += int(text.size());
    FSelLength = 0;
    Change();
}

void TCustomCodeEditor::SelectAll()
{
    SetSelStart(0);
    SetSelLength(int(FText.size()));
}

void TCustomCodeEditor::CopyToClipboard()
{
    if (SelLength() > 0)
        Clipboard()->SetAsText(SelText());
}

void TCustomCodeEditor::ReplaceWordBeforeCaret(const QString &text)
{
    const int caret = SelStart() + SelLength();
    const int start = WordStart(FText, caret);
    SetSelStart(start);
    SetSelLength(caret - start);
    SetSelText(text);
}

QPoint TCustomCodeEditor::CaretScreenPoint() const
{
    QsciScintilla *editor = Editor();
    if (!editor)
        return ClientToScreen(QPoint(0, 0));
    const long pos = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long x = editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos);
    const long y = editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos);
    const long line = editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    return editor->viewport()->mapToGlobal(QPoint(int(x), int(y + line)));
}

void TCustomCodeEditor::KeyDown(WORD &key, TShiftState shift)
{
    if (FCompletion && FCompletion->EditorKeyDown(key, shift)) {
        key = 0;
        return;
    }
    TWinControl::KeyDown(key, shift);
}

void TCustomCodeEditor::KeyPress(QChar &key)
{
    TWinControl::KeyPress(key);
    if (!key.isNull() && FCompletion)
        FCompletion->EditorKeyPress(key);
}

// ---------------------------------------------------------------------------------------------
// TCompletionProposal

TCompletionProposal::TCompletionProposal(TComponent *owner)
    : TComponent(owner)
    , FItemList(std::make_unique<TStringList>())
    , FInsertList(std::make_unique<TStringList>())
    , FTimer(new TTimer(this))
{
    FTimer->SetEnabled(false);
    FTimer->SetInterval(100);
    FTimer->OnTimer = [this](QObject *) {
        FTimer->SetEnabled(false);
        Activate();
    };
}

TCompletionProposal::~TCompletionProposal()
{
    SetEditor(nullptr);
}

TStrings *TCompletionProposal::ItemList() const
{
    return FItemList.get();
}

void TCompletionProposal::SetItemList(TStrings *value)
{
    FItemList->Assign(value);
}

TStrings *TCompletionProposal::InsertList() const
{
    return FInsertList.get();
}

void TCompletionProposal::SetInsertList(TStrings *value)
{
    FInsertList->Assign(value);
}

int TCompletionProposal::TimerInterval() const
{
    return FTimer->Interval();
}

void TCompletionProposal::SetTimerInterval(int value)
{
    FTimer->SetInterval(value);
}

void TCompletionProposal::SetEditor(TCustomCodeEditor *editor)
{
    if (FEditor == editor)
        return;
    if (FEditor && FEditor->FCompletion == this)
        FEditor->FCompletion = nullptr;
    FEditor = editor;
    if (editor)
        editor->FCompletion = this;
    FTimer->SetEnabled(false);
}

bool TCompletionProposal::EditorKeyDown(WORD key, TShiftState shift)
{
    if (FShortCut == 0 || ::ShortCut(key, shift) != FShortCut)
        return false;
    FTimer->SetEnabled(false);
    Activate();
    return true;
}

void TCompletionProposal::EditorKeyPress(QChar key)
{
    FTimer->SetEnabled(false);
    if (FTriggerChars.contains(key))
        FTimer->SetEnabled(true);
}

void TCompletionProposal::Activate()
{
    if (!FEditor)
        return;
    const QString text = FEditor->Text();
    const int caret = FEditor->SelStart() + FEditor->SelLength();
    QString input = text.mid(WordStart(text, caret), caret - WordStart(text, caret));
    const QPoint at = FEditor->CaretScreenPoint();
    int x = at.x();
    int y = at.y();
    bool canExecute = true;
    if (OnExecute)
        OnExecute(ctCode, this, input, x, y, canExecute);
    if (!canExecute || FItemList->Count() == 0 || !FEditor)
        return;
    if (!FList) {
        auto *list = new TCompletionList;
        list->setWindowFlags(Qt::Popup);
        list->OnEscape = [this] { CloseList(); };
        connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
            ExceptionBoundary(this, [&] { Pick(FList->row(item)); });
        });
        FList.reset(list);
    }
    FList->clear();
    int current = 0;
    for (int i = 0; i < FItemList->Count(); ++i) {
        const QString item = FItemList->Strings(i);
        FList->addItem(item);
        if (current == 0 && !input.isEmpty() && item.startsWith(input, Qt::CaseInsensitive))
            current = i;
    }
    FList->setCurrentRow(current);
    FList->resize(260, 180);
    FList->move(x, y);
    FList->show();
    FList->setFocus();
}

bool TCompletionProposal::ListVisible() const
{
    return FList && FList->isVisible();
}

QStringList TCompletionProposal::ShownItems() const
{
    QStringList items;
    if (ListVisible())
        for (int i = 0; i < FList->count(); ++i)
            items << FList->item(i)->text();
    return items;
}

void TCompletionProposal::Pick(int index)
{
    if (!FList || index < 0 || index >= FList->count())
        return;
    const QString text = FList->item(index)->text();
    CloseList();
    if (FEditor) {
        FEditor->ReplaceWordBeforeCaret(text);
        FEditor->SetFocus();
    }
}

void TCompletionProposal::CloseList()
{
    if (FList)
        FList->hide();
}
