#include "platform/toolkit/StdEdits.h"

#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Graphics.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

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

bool TCustomEdit::QtEvent(QWidget *widget, QEvent *event)
{
    // An edit keeps its selection while another window is active, so that the first key typed
    // when its window comes back replaces a selected value. Under load the window system can
    // take the activation away and give it back right after a window shows, and the line
    // editor may drop its selection in between; what it held is given back on return.
    if (QLineEdit *editor = Editor(); editor && widget == editor) {
        const auto type = event->type();
        if (type == QEvent::FocusOut || type == QEvent::FocusIn) {
            const bool byWindow =
                static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason;
            if (type == QEvent::FocusOut) {
                FKeptSelection.reset();
                if (byWindow && editor->hasSelectedText())
                    FKeptSelection = TKeptSelection{editor->text(), editor->selectionStart(),
                                                    editor->selectionLength()};
            } else {
                if (byWindow && FKeptSelection && FKeptSelection->Text == editor->text() &&
                    !editor->hasSelectedText())
                    editor->setSelection(FKeptSelection->Start, FKeptSelection->Length);
                FKeptSelection.reset();
            }
        }
    }
    return TWinControl::QtEvent(widget, event);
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

namespace {

// CR LF and lone CR become LF, the document's line break.
QString WithLineFeeds(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r"));
    return text.contains(u'\r') ? QString(text).replace(breaks, QStringLiteral("\n")) : text;
}

// One past the last character of the block, before its line break.
int BlockEnd(const QTextBlock &block)
{
    return block.position() + block.length() - 1;
}

// Whether a document would give a text back as it was given: characters it takes as breaks
// between blocks or frames, or as objects, would come back changed.
bool HoldsAsPlainText(const QString &text)
{
    for (const QChar c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator ||
            c == QChar::ObjectReplacementCharacter || c == QChar(0xFDD0) || c == QChar(0xFDD1) ||
            c == QChar::Null)
            return false;
    return true;
}

} // namespace

TMemoStrings::TMemoStrings(TCustomMemo *memo)
    : FMemo(memo)
{}

void TMemoStrings::CheckIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// A final line break ends the last line; it does not start another. So the document's last
// block counts as a line only when it holds text.
int TMemoStrings::Count() const
{
    const QTextDocument *document = FMemo->DocumentWithoutHeldLines();
    return document->blockCount() - (document->lastBlock().length() == 1 ? 1 : 0) +
           FMemo->FHeldLineCount;
}

QString TMemoStrings::Strings(int index) const
{
    CheckIndex(index, Count());
    return FMemo->Document()->findBlockByNumber(index).text();
}

void TMemoStrings::SetStrings(int index, const QString &value)
{
    CheckIndex(index, Count());
    const QTextBlock block = FMemo->Document()->findBlockByNumber(index);
    FMemo->ReplaceRange(block.position(), BlockEnd(block), WithLineFeeds(value));
}

void TMemoStrings::InsertObject(int index, const QString &s, QObject *object)
{
    Q_UNUSED(object);
    const int count = Count();
    CheckIndex(index, count + 1);
    const QString line = WithLineFeeds(s);
    if (index == count && FMemo->FUpdating) {
        FMemo->HoldLine(line);
        return;
    }
    QTextDocument *document = FMemo->Document();
    if (index < count) {
        const int at = document->findBlockByNumber(index).position();
        FMemo->ReplaceRange(at, at, line + u'\n');
    } else {
        // After the last line: into the empty block that a final line break leaves, or
        // behind a last line that has none.
        const QTextBlock last = document->lastBlock();
        const bool open = last.length() == 1;
        const int at = BlockEnd(last);
        FMemo->ReplaceRange(at, at, open ? line + u'\n' : u'\n' + line + u'\n');
    }
}

void TMemoStrings::Delete(int index)
{
    CheckIndex(index, Count());
    const QTextBlock block = FMemo->Document()->findBlockByNumber(index);
    const QTextBlock next = block.next();
    FMemo->ReplaceRange(block.position(), next.isValid() ? next.position() : BlockEnd(block),
                        QString());
}

void TMemoStrings::Clear()
{
    FMemo->SetText(QString());
}

void TMemoStrings::SetText(const QString &value)
{
    FMemo->SetText(value);
}

void TMemoStrings::SetUpdateState(bool updating)
{
    FMemo->SetUpdating(updating);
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

TCustomMemo::~TCustomMemo()
{
    // The editor outlives this destructor (the base class deletes it) and must neither show
    // a document that is gone nor report changes to a control that is.
    Destroying();
    if (FDocument)
        disconnect(FDocument.get(), nullptr, this, nullptr);
    if (QPlainTextEdit *editor = Editor()) {
        disconnect(editor, nullptr, this, nullptr);
        editor->setDocument(nullptr);
    }
    FCursor.reset();
}

QWidget *TCustomMemo::CreateWidget(QWidget *parentWidget)
{
    auto *editor = new QPlainTextEdit(parentWidget);
    Document();
    if (!FDocumentLaidOut) {
        FDocument->setDocumentLayout(new QPlainTextDocumentLayout(FDocument.get()));
        FDocumentLaidOut = true;
    }
    editor->setDocument(FDocument.get());
    return editor;
}

void TCustomMemo::CreateWnd()
{
    ForwardEventsFrom(Editor()->viewport());
    UpdateEditor();
    Editor()->setTextCursor(*FCursor);
    if (FUpdating)
        Editor()->setUpdatesEnabled(false);
}

QTextDocument *TCustomMemo::Document() const
{
    auto *self = const_cast<TCustomMemo *>(this);
    self->DocumentWithoutHeldLines();
    self->InsertHeldLines();
    return FDocument.get();
}

QTextDocument *TCustomMemo::DocumentWithoutHeldLines() const
{
    if (!FDocument)
        const_cast<TCustomMemo *>(this)->MakeDocument();
    return FDocument.get();
}

void TCustomMemo::HoldLine(const QString &line)
{
    DocumentWithoutHeldLines();
    ProgramEdit([&] {
        FHeldLines += line;
        FHeldLines += u'\n';
        FHeldLineCount += int(line.count(u'\n')) + 1;
        FChangedByProgram = true;
    });
}

void TCustomMemo::InsertHeldLines()
{
    if (FHeldLineCount == 0)
        return;
    const QString lines = std::exchange(FHeldLines, QString());
    FHeldLineCount = 0;
    // Each line was reported as it was held: going into the document is no change of its own.
    const bool changed = FChangedByProgram;
    ++FProgramEdits;
    const auto reported = qScopeGuard([&] {
        --FProgramEdits;
        FChangedByProgram = changed;
    });
    // After the last line: into the empty block that a final line break leaves, or behind a
    // last line that has none.
    const QTextBlock last = FDocument->lastBlock();
    QTextCursor cursor(FDocument.get());
    cursor.setPosition(BlockEnd(last));
    cursor.beginEditBlock();
    cursor.insertText(last.length() == 1 ? lines : u'\n' + lines, InsertFormat(cursor));
    cursor.endEditBlock();
}

void TCustomMemo::MakeDocument()
{
    // Filled before it is connected: the held text is the memo's already, no change.
    FDocument = std::make_unique<QTextDocument>();
    if (!FHeldText.isEmpty())
        FDocument->setPlainText(std::exchange(FHeldText, QString()));
    // The document gets its layout with the editor that shows it: laying out lines that no
    // window shows costs more than holding the text, and a form full of memos pays it for
    // each one. A held text's caret is at its beginning, where a new text puts it.
    FCursor = std::make_unique<QTextCursor>(FDocument.get());
    FDocument->setUndoRedoEnabled(!FReadOnly);
    // A change the program makes is reported when it is complete, to the caller's own
    // exception handling; a change the user makes arrives here from Qt.
    connect(FDocument.get(), &QTextDocument::contentsChanged, this, [this] {
        if (FProgramEdits > 0)
            FChangedByProgram = true;
        else
            ExceptionBoundary(this, [&] { DocumentChanged(); });
    });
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
    // The memo's colour fills it, and a memo that publishes a border style (a stand-in for a
    // label) draws no frame when it has none: it reads as the text it shows, not as an input.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, ColorToQColor(Color()));
    editor->setPalette(palette);
    const QVariant border = property("BorderStyle");
    editor->setFrameShape(border.isValid() && border.toInt() == bsNone ? QFrame::NoFrame
                                                                       : QFrame::StyledPanel);
}

void TCustomMemo::SetUpdating(bool updating)
{
    FUpdating = updating;
    if (!updating && FHeldLineCount > 0)
        Document(); // the held lines go in, laid out once
    if (QPlainTextEdit *editor = Editor())
        editor->setUpdatesEnabled(!updating);
}

QString TCustomMemo::PlainText() const
{
    if (!FDocument)
        return FHeldText;
    // The raw text keeps characters such as non-breaking spaces as they are; blocks are
    // separated by the paragraph separator there.
    return Document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

QString TCustomMemo::Text() const
{
    return PlainText().replace(u'\n', QStringLiteral("\r\n"));
}

int TCustomMemo::TextLength() const
{
    if (!FDocument)
        return int(FHeldText.size() + FHeldText.count(u'\n'));
    const QTextDocument *document = Document();
    return document->characterCount() - 1 + document->blockCount() - 1;
}

void TCustomMemo::SetText(const QString &value)
{
    QString text = WithLineFeeds(value);
    if (FMaxLength > 0)
        text.truncate(FMaxLength);
    if (text == PlainText())
        return;
    if (!FDocument && HoldsAsPlainText(text)) {
        ProgramEdit([&] {
            FHeldText = std::move(text);
            FChangedByProgram = true;
        });
        return;
    }
    ProgramEdit([&] {
        Document()->setPlainText(text);
        // A new text starts with the caret at its beginning.
        SetTextCursor(QTextCursor(FDocument.get()));
    });
}

void TCustomMemo::DocumentChanged()
{
    TextChanged();
    Perform(CM_TEXTCHANGED);
}

void TCustomMemo::TextChanged()
{
    TWinControl::TextChanged();
    Change();
}

void TCustomMemo::Change()
{
    if (OnChange)
        OnChange(this);
}

QTextCharFormat TCustomMemo::InsertFormat(const QTextCursor &at) const
{
    return at.charFormat();
}

void TCustomMemo::ProgramEdit(const std::function<void()> &edit)
{
    ++FProgramEdits;
    try {
        edit();
    } catch (...) {
        --FProgramEdits;
        throw;
    }
    if (--FProgramEdits == 0 && FChangedByProgram) {
        FChangedByProgram = false;
        DocumentChanged();
    }
}

void TCustomMemo::ReplaceRange(int from, int to, const QString &text)
{
    ProgramEdit([&] {
        QTextCursor cursor(Document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.beginEditBlock();
        if (text.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(text, InsertFormat(cursor));
        cursor.endEditBlock();
    });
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
    // Nobody can undo in a read-only memo, and a log that the program appends to and trims for
    // months would keep every line it ever held in the history.
    if (FDocument)
        FDocument->setUndoRedoEnabled(!value);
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

QTextCursor TCustomMemo::TextCursor() const
{
    if (QPlainTextEdit *editor = Editor())
        return editor->textCursor();
    Document();
    return *FCursor;
}

void TCustomMemo::SetTextCursor(const QTextCursor &cursor)
{
    Document();
    *FCursor = cursor;
    if (QPlainTextEdit *editor = Editor())
        editor->setTextCursor(cursor);
}

int TCustomMemo::ToTextPosition(int documentPosition) const
{
    return documentPosition + Document()->findBlock(documentPosition).blockNumber();
}

int TCustomMemo::ToDocumentPosition(int textPosition) const
{
    textPosition = std::clamp(textPosition, 0, TextLength());
    // The last line whose start in Text lies at or before the position; a line's start in
    // Text is its start in the document plus one for each line break before it.
    int low = 0;
    int high = Document()->blockCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (FDocument->findBlockByNumber(middle).position() + middle <= textPosition)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = FDocument->findBlockByNumber(low);
    const int column = textPosition - (block.position() + low);
    if (column > block.length() - 1)
        return block.next().position(); // between CR and LF
    return block.position() + column;
}

int TCustomMemo::SelStart() const
{
    return ToTextPosition(TextCursor().selectionStart());
}

int TCustomMemo::SelLength() const
{
    const QTextCursor cursor = TextCursor();
    return ToTextPosition(cursor.selectionEnd()) - ToTextPosition(cursor.selectionStart());
}

void TCustomMemo::SetSelStart(int value)
{
    QTextCursor cursor = TextCursor();
    cursor.setPosition(ToDocumentPosition(value));
    SetTextCursor(cursor);
}

void TCustomMemo::SetSelLength(int value)
{
    const int start = SelStart();
    QTextCursor cursor = TextCursor();
    cursor.setPosition(ToDocumentPosition(start));
    cursor.setPosition(ToDocumentPosition(start + std::max(0, value)), QTextCursor::KeepAnchor);
    SetTextCursor(cursor);
}

QString TCustomMemo::SelText() const
{
    return TextCursor().selectedText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

void TCustomMemo::SetSelText(const QString &value)
{
    QTextCursor cursor = TextCursor();
    QString text = WithLineFeeds(value);
    if (FMaxLength > 0) {
        const int room = FMaxLength - (Document()->characterCount() - 1) +
                         (cursor.selectionEnd() - cursor.selectionStart());
        text.truncate(std::max(0, room));
    }
    ProgramEdit([&] {
        cursor.beginEditBlock();
        cursor.insertText(text, InsertFormat(cursor));
        cursor.endEditBlock();
    });
    SetTextCursor(cursor);
}

void TCustomMemo::SelectAll()
{
    QTextCursor cursor = TextCursor();
    cursor.select(QTextCursor::Document);
    SetTextCursor(cursor);
}

void TCustomMemo::CopyToClipboard()
{
    if (QPlainTextEdit *editor = Editor())
        editor->copy();
}

QPoint TCustomMemo::CaretPos() const
{
    const int start = TextCursor().selectionStart();
    const QTextBlock block = Document()->findBlock(start);
    return {start - block.position(), block.blockNumber()};
}
