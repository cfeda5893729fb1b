/*
 * Wraps a QScintilla editor as a toolkit control and adds a pop-up completion list to it. The
 * control keeps text, selection, marks and options in its own fields, so they can be set before
 * the window exists; creating the window pushes them into the editor, whose change signal then
 * keeps the text copy current. Selections are in characters outside and UTF-8 bytes inside,
 * converted through that copy. Keys reach the linked completion proposal first for its shortcut
 * and afterwards for its trigger characters; a pick replaces the token before the caret through
 * the control.
 */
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

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>

#include <utility>

namespace {

// Where a list of the given size opens under a caret whose line ends at at: on the screen the
// caret is on, moved left at the screen's right edge and, below the screen's bottom, above the
// caret's line instead.
QPoint PlaceOnScreen(QPoint at, QSize size, int lineHeight)
{
    const QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return at;
    const QRect area = screen->availableGeometry();
    QPoint place = at;
    if (place.x() + size.width() > area.right() + 1)
        place.setX(area.right() + 1 - size.width());
    if (place.y() + size.height() > area.bottom() + 1)
        place.setY(at.y() - lineHeight - size.height());
    // These limits come last, so a list larger than the screen keeps its left and top edges in
    // view.
    place.setX(std::max(place.x(), area.left()));
    place.setY(std::max(place.y(), area.top()));
    return place;
}

QString WithCrLf(const QString &text)
{
    QString result = text;
    // Pairs are folded to a single line feed first; if lone carriage returns went first, each pair
    // would turn into two line breaks. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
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

// The Oracle dialect's words, lower case as the lexer compares them.
constexpr const char *kOracleKeywords =
    "access add all alter and any as asc audit begin between body by case cast check close "
    "cluster column comment commit compress connect constant constraint create cross current "
    "cursor declare default delete desc distinct drop else elsif end exception exclusive "
    "execute exists exit extract fetch file for foreign from full function grant group having "
    "identified if immediate in increment index initial inner insert intersect into is join "
    "key left level like lock loop merge minus mode modify natural nocompress not nowait null "
    "of offline on online open option or order outer package pragma primary prior privileges "
    "procedure public raise references rename resource return returning revoke right "
    "rollback row rowid rownum rows savepoint select session set share size some start "
    "successful synonym sysdate systimestamp table then to trigger truncate type uid union "
    "unique update user using validate values view when whenever where while with";
constexpr const char *kOracleDataTypes =
    "bfile binary_double binary_float binary_integer blob boolean char character clob date "
    "dec decimal double float int integer interval long nchar nclob number numeric nvarchar2 "
    "pls_integer precision raw real rowtype smallint timestamp urowid varchar varchar2 "
    "xmltype year month day hour minute second zone";

// The SQL lexer with the Oracle dialect's keywords and, as a set of their own, its data types.
class TOracleSQLLexer : public QsciLexerSQL
{
public:
    using QsciLexerSQL::QsciLexerSQL;
    // QScintilla asks for keyword sets by number, counted from 1. Set 5 is coloured with the
    // KeywordSet5 style, the one TokenLexerStyles gives for tkDataType, so the two must change
    // together. A null result leaves a set empty.
    const char *keywords(int set) const override
    {
        if (set == 1)
            return kOracleKeywords;
        if (set == 5)
            return kOracleDataTypes;
        return nullptr;
    }
};

// The lexer's styles of each kind of token.
QList<int> TokenLexerStyles(TCodeToken token)
{
    switch (token) {
    case tkKeyword:
        return {QsciLexerSQL::Keyword};
    case tkDataType:
        return {QsciLexerSQL::KeywordSet5};
    case tkIdentifier:
        return {QsciLexerSQL::Identifier, QsciLexerSQL::QuotedIdentifier};
    case tkNumber:
        return {QsciLexerSQL::Number};
    case tkString:
        return {QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString};
    case tkSymbol:
        return {QsciLexerSQL::Operator};
    }
    return {};
}

// The gutter's margins and markers.
constexpr int kNumberMargin = 0;
constexpr int kMarkMargin = 1;
constexpr int kFoldMargin = 2;
constexpr int kChangeMargin = 3;
constexpr int kMarkMarker = 0;
constexpr int kChangeMarker = 1;

// The list closes on Escape and when it loses the keyboard; Tab and Enter pick.
class TCompletionList : public QListWidget
{
public:
    std::function<void()> OnEscape;
    std::function<void(int row)> OnPick;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && OnEscape) {
            OnEscape();
            return;
        }
        // A pick does not go on to the base class, which would report Enter as an item activation
        // too and so pick a second time. An empty list gives row -1, which Pick refuses.
        const bool picks = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter;
        if (picks && OnPick) {
            OnPick(currentRow());
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    // Tab is a pick here, never a move of the focus.
    bool focusNextPrevChild(bool) override { return false; }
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
    // The signals are cut while this object is still whole. The editor widget could otherwise
    // report a change during teardown, and the handlers would run on members already destroyed.
    Destroying();
    if (QsciScintilla *editor = Editor())
        disconnect(editor, nullptr, this, nullptr);
}

QWidget *TCustomCodeEditor::CreateWidget(QWidget *parentWidget)
{
    auto *editor = new QsciScintilla(parentWidget);
    // UTF-8 mode makes the editor's positions byte offsets, which ToBytes and ToChars rely on. The
    // Windows line ends match what WithCrLf produces, so typed and assigned text break lines
    // alike.
    editor->setUtf8(true);
    editor->setEolMode(QsciScintilla::EolWindows);
    return editor;
}

// Moves the state held in the fields into the new editor. The text goes first, because marks and
// selection refer to its lines and positions, and the signals are connected last, so that loading
// the text raises no OnChange.
void TCustomCodeEditor::CreateWnd()
{
    QsciScintilla *editor = Editor();
    ForwardEventsFrom(editor->viewport());
    ++FProgramEdits;
    editor->setText(FText);
    --FProgramEdits;
    editor->setReadOnly(FReadOnly);
    ApplyHighlighter();
    ApplyMargins();
    ApplyTabs();
    // The list is emptied as it is read: from here on the editor's own markers hold the marks, and
    // SetLineMarked writes to them.
    for (const int line : std::exchange(FMarkedLines, {}))
        SetLineMarked(line, true);
    // Both values are copied first because SetSelStart sets FSelLength to zero.
    const int start = FSelStart;
    const int length = FSelLength;
    SetSelStart(start);
    SetSelLength(length);
    connect(editor, &QsciScintilla::textChanged, this,
            [this] { ExceptionBoundary(this, [&] { EditorChanged(); }); });
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int modification, const char *, int length, int, int, int, int,
                   int, int) {
                ExceptionBoundary(this, [&] { EditorModified(position, modification, length); });
            });
    connect(editor, &QsciScintilla::marginClicked, this,
            [this](int margin, int line, Qt::KeyboardModifiers) {
                ExceptionBoundary(this, [&] {
                    if (margin == kMarkMargin && FGutterMarks)
                        SetLineMarked(line, !LineMarked(line));
                });
            });
}

// Gives null until the window exists, and the other methods take that as the sign to work on the
// fields alone. HandleAllocated is asked first so that Handle is called only for an existing
// window.
QsciScintilla *TCustomCodeEditor::Editor() const
{
    auto *self = const_cast<TCustomCodeEditor *>(this);
    return self->HandleAllocated() ? static_cast<QsciScintilla *>(self->Handle()) : nullptr;
}

bool TCustomCodeEditor::WantsKey(WORD key) const
{
    return key == VK_RETURN || (key == VK_TAB && FWantTabs) || TWinControl::WantsKey(key);
}

void TCustomCodeEditor::EditorChanged()
{
    // The copy is renewed before OnChange runs, so a handler that reads Text or the selection sees
    // the new content and offsets that fit it.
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

// Lines an edit touched get the change bar; a text set whole starts without any.
void TCustomCodeEditor::EditorModified(int position, int modification, int length)
{
    QsciScintilla *editor = Editor();
    const bool edit = modification &
                      (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT);
    // FProgramEdits is above zero while the control itself loads a whole text, and such a load
    // must not mark every line as changed.
    if (!editor || !edit || !FChangeTracking || FProgramEdits > 0)
        return;
    const auto lineAt = [editor](long at) {
        return int(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, at));
    };
    const int first = lineAt(position);
    const bool inserted = modification & QsciScintillaBase::SC_MOD_INSERTTEXT;
    const int last = inserted ? lineAt(position + length) : first;
    // Scintilla would add a second copy of a marker already on the line, so the line is checked
    // first.
    for (int line = first; line <= last; ++line)
        if (!(editor->markersAtLine(line) & (1u << kChangeMarker)))
            editor->markerAdd(line, kChangeMarker);
}

void TCustomCodeEditor::SetText(const QString &value)
{
    // Line ends are made alike before the comparison, so assigning "a\nb" over a stored "a\r\nb"
    // counts as no change and raises no OnChange.
    const QString text = WithCrLf(value);
    if (text == FText)
        return;
    if (QsciScintilla *editor = Editor()) {
        ++FProgramEdits;
        editor->setText(text); // reported through textChanged
        --FProgramEdits;
        editor->markerDeleteAll(kChangeMarker);
        return;
    }
    // Without a window there is no signal to rely on, so the copy, the selection and the event are
    // handled here.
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
    ApplyMargins();
}

void TCustomCodeEditor::SetGutterMarks(bool value)
{
    FGutterMarks = value;
    ApplyMargins();
}

void TCustomCodeEditor::SetFolding(bool value)
{
    FFolding = value;
    ApplyMargins();
}

void TCustomCodeEditor::SetChangeTracking(bool value)
{
    FChangeTracking = value;
    ApplyMargins();
}

// Each part of the gutter has a margin of its own, shown only while the gutter and the part
// are on: numbers, marks, folding, changes.
void TCustomCodeEditor::ApplyMargins()
{
    // Can be called at any time and as often as needed: it sets every margin anew from the flags
    // and does nothing before the window exists, when CreateWnd will call it. A width of 0 hides a
    // margin, and its markers stay in the editor, so marks and change bars reappear when the part
    // is switched on again.
    QsciScintilla *editor = Editor();
    if (!editor)
        return;
    editor->setMarginType(kNumberMargin, QsciScintilla::NumberMargin);
    editor->setMarginLineNumbers(kNumberMargin, FGutter);
    editor->setMarginMarkerMask(kNumberMargin, 0);
    if (FGutter)
        editor->setMarginWidth(kNumberMargin, QStringLiteral("00000"));
    else
        editor->setMarginWidth(kNumberMargin, 0);

    editor->markerDefine(QsciScintilla::Circle, kMarkMarker);
    editor->setMarkerBackgroundColor(QColor(Qt::blue), kMarkMarker);
    editor->setMarginType(kMarkMargin, QsciScintilla::SymbolMargin);
    // The mask limits the margin to one marker. Without it the change marker would show up here as
    // well.
    editor->setMarginMarkerMask(kMarkMargin, 1 << kMarkMarker);
    editor->setMarginSensitivity(kMarkMargin, FGutter && FGutterMarks);
    editor->setMarginWidth(kMarkMargin, FGutter && FGutterMarks ? 16 : 0);

    editor->setFolding(FGutter && FFolding ? QsciScintilla::BoxedTreeFoldStyle
                                           : QsciScintilla::NoFoldStyle,
                       kFoldMargin);

    editor->markerDefine(QsciScintilla::FullRectangle, kChangeMarker);
    editor->setMarkerBackgroundColor(QColor(Qt::darkYellow), kChangeMarker);
    editor->setMarginType(kChangeMargin, QsciScintilla::SymbolMargin);
    editor->setMarginMarkerMask(kChangeMargin, 1 << kChangeMarker);
    editor->setMarginWidth(kChangeMargin, FGutter && FChangeTracking ? 4 : 0);
}

bool TCustomCodeEditor::LineMarked(int line) const
{
    if (QsciScintilla *editor = Editor())
        return editor->markersAtLine(line) & (1u << kMarkMarker);
    return FMarkedLines.contains(line);
}

void TCustomCodeEditor::SetLineMarked(int line, bool value)
{
    QsciScintilla *editor = Editor();
    if (!editor) {
        // Removing the line first keeps it in the list at most once, however often it is marked.
        FMarkedLines.removeAll(line);
        if (value)
            FMarkedLines << line;
        return;
    }
    if (value == LineMarked(line))
        return;
    if (value)
        editor->markerAdd(line, kMarkMarker);
    else
        editor->markerDelete(line, kMarkMarker);
}

// Gives the mark cell of a line in the editor widget's coordinates, or an empty rectangle when
// marks are hidden, the line does not exist or the middle of its cell is scrolled out of view.
QRect TCustomCodeEditor::LineMarkRect(int line) const
{
    QsciScintilla *editor = Editor();
    if (!editor || !FGutter || !FGutterMarks)
        return {};
    const long at = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long top = editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at);
    const int height = int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    // The mark margin lies directly right of the number margin, so that margin's width is its left
    // edge.
    const int left = editor->marginWidth(kNumberMargin);
    const QRect rect(left, int(top), editor->marginWidth(kMarkMargin), height);
    if (at < 0 || !editor->viewport()->rect().contains(rect.center()))
        return {};
    return rect.translated(editor->viewport()->mapTo(editor, QPoint(0, 0)));
}

QList<int> TCustomCodeEditor::LinesWithMarker(int marker) const
{
    QList<int> lines;
    QsciScintilla *editor = Editor();
    // Each search starts one line below the last hit and ends at -1, so the lines come out
    // ascending and without repeats. With no editor the loop starts at -1 and the list is empty.
    for (int line = editor ? editor->markerFindNext(0, 1u << marker) : -1; line >= 0;
         line = editor->markerFindNext(line + 1, 1u << marker))
        lines << line;
    return lines;
}

QList<int> TCustomCodeEditor::ChangedLines() const
{
    return LinesWithMarker(kChangeMarker);
}

void TCustomCodeEditor::SetTabsToSpaces(bool value)
{
    FTabsToSpaces = value;
    ApplyTabs();
}

void TCustomCodeEditor::SetTabWidth(int value)
{
    FTabWidth = qMax(1, value);
    ApplyTabs();
}

void TCustomCodeEditor::SetAutoIndent(bool value)
{
    FAutoIndent = value;
    ApplyTabs();
}

void TCustomCodeEditor::ApplyTabs()
{
    if (QsciScintilla *editor = Editor()) {
        editor->setIndentationsUseTabs(!FTabsToSpaces);
        editor->setTabWidth(FTabWidth);
        editor->setAutoIndent(FAutoIndent);
    }
}

void TCustomCodeEditor::SetHighlighter(TCodeHighlighter value)
{
    FHighlighter = value;
    ApplyHighlighter();
}

void TCustomCodeEditor::SetTokenStyle(TCodeToken token, TColor color, bool bold)
{
    FTokenStyles.insert(token, {color, bold});
    ApplyHighlighter();
}

// Builds a fresh lexer for the chosen dialect and puts the stored token styles on it. The styles
// are kept in FTokenStyles because colours and fonts belong to the lexer and go with it when it is
// replaced.
void TCustomCodeEditor::ApplyHighlighter()
{
    QsciScintilla *editor = Editor();
    if (!editor)
        return;
    QsciLexerSQL *lexer = nullptr;
    if (FHighlighter == hlSQL)
        lexer = new QsciLexerSQL(editor);
    else if (FHighlighter == hlOracleSQL)
        lexer = new TOracleSQLLexer(editor);
    if (lexer) {
        for (auto style = FTokenStyles.cbegin(); style != FTokenStyles.cend(); ++style) {
            for (const int lexerStyle : TokenLexerStyles(style.key())) {
                lexer->setColor(ColorToQColor(style.value().first), lexerStyle);
                // Starting from the lexer's own font keeps its family and size; only the weight
                // changes.
                QFont font = lexer->font(lexerStyle);
                font.setBold(style.value().second);
                lexer->setFont(font, lexerStyle);
            }
        }
    }
    // The old lexer is deleted only after the editor has let go of it. With no highlighter chosen,
    // lexer is null and the editor goes back to plain text.
    QsciLexer *old = editor->lexer();
    editor->setLexer(lexer);
    delete old;
    // A lexer brings its own margin font and folding; the gutter is set again over it.
    ApplyMargins();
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
    // The caret may stand at either end of a selection. Dragging back from character 7 to 3 puts
    // the anchor at 7 and the caret at 3; the smaller is the start, and the length is 4.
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
    // Setting the start drops the selection, so a caller must set the start first and the length
    // after it.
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
    // The length is cut at the end of the text: with 10 characters and a start of 8, asking for 5
    // selects 2.
    FSelLength = qBound(0, value, int(FText.size()) - start);
    if (QsciScintilla *editor = Editor())
        editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, ToBytes(start),
                              ToBytes(start + FSelLength));
}

QString TCustomCodeEditor::SelText() const
{
    return FText.mid(SelStart(), SelLength());
}

// Replaces the selection, or inserts at the caret when nothing is selected. With a window, the
// editor's change signal renews FText and raises OnChange; without one, both are done here and the
// caret ends up behind the new text.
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
    // With nothing selected the clipboard keeps what it held.
    if (SelLength() > 0)
        Clipboard()->SetAsText(SelText());
}

void TCustomCodeEditor::ReplaceWordBeforeCaret(const QString &text)
{
    ReplaceBeforeCaret(WordStart(FText, SelStart() + SelLength()), text);
}

// Selects from start to the caret, taken as the end of any selection, and replaces that. In
// "select na" with the caret at 9, start 7 replaces "na". A start beyond the caret is pulled back
// to it, which leaves a plain insertion.
void TCustomCodeEditor::ReplaceBeforeCaret(int start, const QString &text)
{
    const int caret = SelStart() + SelLength();
    SetSelStart(qMin(start, caret));
    SetSelLength(caret - qMin(start, caret));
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
    // One line height is added so that the point lies under the caret's line. PlaceOnScreen takes
    // the same height off again when the list has to open above.
    return editor->viewport()->mapToGlobal(QPoint(int(x), int(y + line)));
}

void TCustomCodeEditor::KeyDown(WORD &key, TShiftState shift)
{
    if (FCompletion && FCompletion->EditorKeyDown(key, shift)) {
        // Zeroing the key marks it as used, so the shortcut does not act in the editor as well.
        key = 0;
        return;
    }
    TWinControl::KeyDown(key, shift);
}

void TCustomCodeEditor::KeyPress(QChar &key)
{
    // The base class goes first because it can clear the key; a key cleared there must not start
    // the completion.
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
        // The timer is stopped before the list opens, so each trigger leads to a single activation
        // instead of one at every interval.
        FTimer->SetEnabled(false);
        Activate();
    };
}

TCompletionProposal::~TCompletionProposal()
{
    // Takes this object out of the editor's FCompletion, which would otherwise be used at the next
    // key press.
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
    // The link runs both ways. The editor's side is cleared only if it still points here, since
    // another proposal may have taken the editor over in the meantime.
    if (FEditor && FEditor->FCompletion == this)
        FEditor->FCompletion = nullptr;
    FEditor = editor;
    if (editor)
        editor->FCompletion = this;
    // A waiting trigger came from the previous editor and must not open a list over the new one.
    FTimer->SetEnabled(false);
}

bool TCompletionProposal::EditorKeyDown(WORD key, TShiftState shift)
{
    // A shortcut of 0 means that none is set. The result tells the editor's KeyDown whether to
    // swallow the key.
    if (FShortCut == 0 || ::ShortCut(key, shift) != FShortCut)
        return false;
    FTimer->SetEnabled(false);
    Activate();
    return true;
}

void TCompletionProposal::EditorKeyPress(QChar key)
{
    // Every key cancels a waiting activation, and a trigger character starts the wait afresh. With
    // "." as a trigger, typing "." and then "a" within the interval opens nothing.
    FTimer->SetEnabled(false);
    if (FTriggerChars.contains(key))
        FTimer->SetEnabled(true);
}

// Finds where the token before the caret begins; FEditor must be set. With a space and a dot as
// end characters, "from emp.na" with the caret at 11 gives 9, the start of "na"; with the space
// alone it gives 5. Tabs and line ends stop the search in either case.
int TCompletionProposal::TokenStart() const
{
    const QString text = FEditor->Text();
    const int caret = FEditor->SelStart() + FEditor->SelLength();
    if (FEndOfTokenChr.isEmpty())
        return WordStart(text, caret);
    int start = qBound(0, caret, int(text.size()));
    while (start > 0) {
        const QChar ch = text.at(start - 1);
        if (FEndOfTokenChr.contains(ch) || ch == u'\t' || ch == u'\r' || ch == u'\n')
            break;
        --start;
    }
    return start;
}

void TCompletionProposal::Activate()
{
    if (!FEditor)
        return;
    const int caret = FEditor->SelStart() + FEditor->SelLength();
    const int start = TokenStart();
    QString input = FEditor->Text().mid(start, caret - start);
    const QPoint at = FEditor->CaretScreenPoint();
    int x = at.x();
    int y = at.y();
    bool canExecute = true;
    // The handler may fill the item list, change the input or the position, or refuse. It may also
    // detach the editor, so FEditor is tested again after the call.
    if (OnExecute)
        OnExecute(ctCode, this, input, x, y, canExecute);
    if (!canExecute || FItemList->Count() == 0 || !FEditor)
        return;
    if (!FList) {
        // The widget is made at first use, without a parent, and FList owns it; later activations
        // refill the same one.
        auto *list = new TCompletionList;
        list->setWindowFlags(Qt::Popup);
        list->OnEscape = [this] { CloseList(); };
        list->OnPick = [this](int row) { Pick(row); };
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
    // Without input or a matching item the first row is current.
    FList->setCurrentRow(current);
    FList->resize(260, 180);
    FList->move(x, y);
    FList->show();
    // Placed once shown, by the size of its whole window, frame included.
    const QsciScintilla *editor = FEditor->Editor();
    const int line = editor ? int(const_cast<QsciScintilla *>(editor)->SendScintilla(
                                  QsciScintillaBase::SCI_TEXTHEIGHT, 0UL))
                            : 0;
    const QPoint place = PlaceOnScreen(QPoint(x, y), FList->frameGeometry().size(), line);
    FList->move(place);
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
    // Also turns away the row -1 that the list reports when no row is current.
    if (!FList || index < 0 || index >= FList->count())
        return;
    // The text is read before the list closes, and the token's start is worked out anew from the
    // editor's present text and caret, not kept from the time the list opened.
    const QString text = FList->item(index)->text();
    CloseList();
    if (FEditor) {
        FEditor->ReplaceBeforeCaret(TokenStart(), text);
        FEditor->SetFocus();
    }
}

void TCompletionProposal::CloseList()
{
    if (FList)
        FList->hide();
}
