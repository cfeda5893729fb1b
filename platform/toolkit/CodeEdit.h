#pragma once
// A source-code editor (TCodeEditor) with keyword highlighting, a gutter of line numbers, marks
// the user sets by a click, folding and a bar beside the lines changed since the text was set,
// and a completion list (TCompletionProposal) that opens on a short cut or shortly after a
// trigger character. Positions follow Text, where a line break is the two characters CR LF,
// as in the memo; the key events come before the character enters the text.

#include "platform/rtl/Strings.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Controls.h"

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QsciScintilla;
class QListWidget;
class TTimer;
class TCompletionProposal;

namespace CodeEditTypes {
Q_NAMESPACE

// hlOracleSQL: SQL with the Oracle dialect's keywords and data types.
enum TCodeHighlighter { hlNone, hlSQL, hlOracleSQL };
Q_ENUM_NS(TCodeHighlighter)

// What a highlighter tells apart, each drawn in a style of its own.
enum TCodeToken { tkKeyword, tkDataType, tkIdentifier, tkNumber, tkString, tkSymbol };
Q_ENUM_NS(TCodeToken)

enum TCompletionKind { ctCode, ctHint, ctParams };
Q_ENUM_NS(TCompletionKind)
} // namespace CodeEditTypes

using CodeEditTypes::TCodeHighlighter;
using enum CodeEditTypes::TCodeHighlighter;
using CodeEditTypes::TCodeToken;
using enum CodeEditTypes::TCodeToken;
using CodeEditTypes::TCompletionKind;
using enum CodeEditTypes::TCompletionKind;

class TCustomCodeEditor : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength)
    Q_PROPERTY(bool Gutter READ Gutter WRITE SetGutter)
    Q_PROPERTY(CodeEditTypes::TCodeHighlighter Highlighter READ Highlighter WRITE SetHighlighter)
    Q_PROPERTY(bool GutterMarks READ GutterMarks WRITE SetGutterMarks)
    Q_PROPERTY(bool Folding READ Folding WRITE SetFolding)
    Q_PROPERTY(bool ChangeTracking READ ChangeTracking WRITE SetChangeTracking)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(bool TabsToSpaces READ TabsToSpaces WRITE SetTabsToSpaces)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(bool AutoIndent READ AutoIndent WRITE SetAutoIndent)
public:
    explicit TCustomCodeEditor(TComponent *owner);
    ~TCustomCodeEditor() override;

    // CR LF line breaks; the setter takes CR LF, LF or CR.
    QString Text() const override;
    void SetText(const QString &value) override;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool Gutter() const { return FGutter; }
    void SetGutter(bool value);
    TCodeHighlighter Highlighter() const { return FHighlighter; }
    void SetHighlighter(TCodeHighlighter value);
    // The colour and weight of one kind of token; kept across a change of highlighter.
    void SetTokenStyle(TCodeToken token, TColor color, bool bold);

    // A column of marks beside the line numbers: a click in it sets or clears the line's mark.
    bool GutterMarks() const { return FGutterMarks; }
    void SetGutterMarks(bool value);
    // Lines count from 0.
    bool LineMarked(int line) const;
    void SetLineMarked(int line, bool value);
    // Where a click sets or clears a line's mark, in client coordinates; empty while the line
    // is not shown or the column is off.
    QRect LineMarkRect(int line) const;
    bool Folding() const { return FFolding; }
    void SetFolding(bool value);
    // A bar beside each line typed into since the text was last set whole (SetText).
    bool ChangeTracking() const { return FChangeTracking; }
    void SetChangeTracking(bool value);
    QList<int> ChangedLines() const;
    // Tab is typed into the text instead of moving the focus.
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    // A typed Tab becomes blanks up to the next tab stop.
    bool TabsToSpaces() const { return FTabsToSpaces; }
    void SetTabsToSpaces(bool value);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int value);
    // A new line starts at the indentation of the one before it.
    bool AutoIndent() const { return FAutoIndent; }
    void SetAutoIndent(bool value);

    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    // Replaces the selection; the caret ends after the new text.
    void SetSelText(const QString &value);
    void SelectAll();
    void CopyToClipboard();
    // Replaces the run of letters, digits and "_" before the caret with text.
    void ReplaceWordBeforeCaret(const QString &text);
    // Replaces the text from start to the caret with text.
    void ReplaceBeforeCaret(int start, const QString &text);
    // The caret's bottom-left point, in screen coordinates.
    QPoint CaretScreenPoint() const;

    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

    TNotifyEvent OnChange;

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void CreateWnd() override;
    bool WantsKey(WORD key) const override;
    virtual void Change();
    QsciScintilla *Editor() const;

private:
    friend class TCompletionProposal;
    void ApplyHighlighter();
    void ApplyMargins();
    void ApplyTabs();
    void EditorChanged();
    void EditorModified(int position, int modification, int length);
    QList<int> LinesWithMarker(int marker) const;
    int ToBytes(int chars) const;
    int ToChars(int bytes) const;

    QString FText; // kept while no handle exists
    int FSelStart = 0;
    int FSelLength = 0;
    bool FReadOnly = false;
    bool FGutter = true;
    TCodeHighlighter FHighlighter = hlNone;
    QMap<TCodeToken, QPair<TColor, bool>> FTokenStyles;
    bool FGutterMarks = false;
    bool FFolding = false;
    bool FChangeTracking = false;
    bool FWantTabs = false;
    bool FTabsToSpaces = false;
    int FTabWidth = 8;
    bool FAutoIndent = false;
    // Marks set before the window exists, applied when it is made.
    QList<int> FMarkedLines;
    int FProgramEdits = 0;
    QPointer<TCompletionProposal> FCompletion;
};

class TCodeEditor : public TCustomCodeEditor
{
    Q_OBJECT
public:
    using TCustomCodeEditor::TCustomCodeEditor;
};

// Raised before the list opens: the handler fills ItemList and may move or cancel it.
using TCompletionExecuteEvent =
    std::function<void(TCompletionKind kind, QObject *sender, QString &currentInput, int &x, int &y,
                       bool &canExecute)>;

class TCompletionProposal : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TStrings *ItemList READ ItemList WRITE SetItemList)
    Q_PROPERTY(TStrings *InsertList READ InsertList WRITE SetInsertList)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(QString TriggerChars READ TriggerChars WRITE SetTriggerChars)
    Q_PROPERTY(int TimerInterval READ TimerInterval WRITE SetTimerInterval)
    Q_PROPERTY(QString EndOfTokenChr READ EndOfTokenChr WRITE SetEndOfTokenChr)
    Q_PROPERTY(TCustomCodeEditor *Editor READ Editor WRITE SetEditor)
public:
    Q_INVOKABLE explicit TCompletionProposal(TComponent *owner);
    ~TCompletionProposal() override;

    TStrings *ItemList() const;
    void SetItemList(TStrings *value);
    TStrings *InsertList() const;
    void SetInsertList(TStrings *value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(int value) { FShortCut = TShortCut(value); }
    QString TriggerChars() const { return FTriggerChars; }
    void SetTriggerChars(const QString &value) { FTriggerChars = value; }
    int TimerInterval() const;
    void SetTimerInterval(int value);
    // The characters that end the token before the caret (with tabs and line breaks), which
    // the input names and a pick replaces; empty: the token is the run of letters, digits and
    // "_".
    QString EndOfTokenChr() const { return FEndOfTokenChr; }
    void SetEndOfTokenChr(const QString &value) { FEndOfTokenChr = value; }
    // The editor the list opens on; nullptr unlinks it.
    TCustomCodeEditor *Editor() const { return FEditor; }
    void SetEditor(TCustomCodeEditor *editor);

    // Raises OnExecute and opens the list when it may and has items.
    void Activate();
    bool ListVisible() const;
    // The list's items as shown, and a pick of one of them.
    QStringList ShownItems() const;
    void Pick(int index);
    void CloseList();

    TCompletionExecuteEvent OnExecute;

private:
    friend class TCustomCodeEditor;
    // From the editor: true when the key opened the list.
    bool EditorKeyDown(WORD key, TShiftState shift);
    void EditorKeyPress(QChar key);
    // Where the token before the caret starts.
    int TokenStart() const;

    std::unique_ptr<TStringList> FItemList;
    std::unique_ptr<TStringList> FInsertList;
    TShortCut FShortCut = 0;
    QString FTriggerChars;
    QString FEndOfTokenChr;
    QPointer<TCustomCodeEditor> FEditor;
    TTimer *FTimer = nullptr;
    std::unique_ptr<QListWidget> FList;
};
