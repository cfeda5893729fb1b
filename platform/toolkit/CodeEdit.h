#pragma once
// A source-code editor (TCodeEditor) with keyword highlighting and a line-number gutter, and
// a completion list (TCompletionProposal) that opens on a short cut or shortly after a
// trigger character. Positions follow Text, where a line break is the two characters CR LF,
// as in the memo; the key events come before the character enters the text.

#include "platform/rtl/Strings.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Controls.h"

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

enum TCodeHighlighter { hlNone, hlSQL };
Q_ENUM_NS(TCodeHighlighter)

enum TCompletionKind { ctCode, ctHint, ctParams };
Q_ENUM_NS(TCompletionKind)
} // namespace CodeEditTypes

using CodeEditTypes::TCodeHighlighter;
using enum CodeEditTypes::TCodeHighlighter;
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
    void EditorChanged();
    int ToBytes(int chars) const;
    int ToChars(int bytes) const;

    QString FText; // kept while no handle exists
    int FSelStart = 0;
    int FSelLength = 0;
    bool FReadOnly = false;
    bool FGutter = true;
    TCodeHighlighter FHighlighter = hlNone;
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

    std::unique_ptr<TStringList> FItemList;
    std::unique_ptr<TStringList> FInsertList;
    TShortCut FShortCut = 0;
    QString FTriggerChars;
    QPointer<TCustomCodeEditor> FEditor;
    TTimer *FTimer = nullptr;
    std::unique_ptr<QListWidget> FList;
};
