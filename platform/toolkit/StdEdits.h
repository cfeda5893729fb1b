#pragma once
// Text editors: TEdit (one line, a QLineEdit handle) and TMemo (many lines, a QPlainTextEdit
// handle over the memo's own document). The control's text is kept while no handle exists and
// follows every change the user makes; each change of it, by user or program, passes Change()
// and OnChange.

#include "platform/rtl/Strings.h"
#include "platform/toolkit/Controls.h"

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace StdEditsTypes {
Q_NAMESPACE

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)
} // namespace StdEditsTypes

using StdEditsTypes::TEditCharCase;
using enum StdEditsTypes::TEditCharCase;

// The text in the case the control keeps.
QString ApplyCharCase(const QString &text, TEditCharCase charCase);

class TCustomEdit : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength)
    Q_PROPERTY(StdEditsTypes::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
public:
    explicit TCustomEdit(TComponent *owner);

    void SetText(const QString &value) override;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    // Replaces the selection (or inserts at the caret).
    void SetSelText(const QString &value);
    void SelectAll();
    void Clear() { SetText(QString()); }
    void CopyToClipboard();

    void KeyPress(QChar &key) override;

    TNotifyEvent OnChange;

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void CreateWnd() override;
    bool QtEvent(QWidget *widget, QEvent *event) override;
    void TextChanged() override;
    // Raised after every change of the text.
    virtual void Change();
    QLineEdit *Editor() const;
    // Moves the caret (and selection) as the control keeps it to the handle.
    void ApplySelection();

private:
    void UserEdited(const QString &text);
    bool FReadOnly = false;
    int FMaxLength = 0;
    QChar FPasswordChar;
    TEditCharCase FCharCase = ecNormal;
    bool FModified = false;
    int FSelStart = 0;
    int FSelLength = 0;
    // The selection as the window left it when another window was activated.
    struct TKeptSelection
    {
        QString Text;
        int Start = 0;
        int Length = 0;
    };
    std::optional<TKeptSelection> FKeptSelection;
};

class TEdit : public TCustomEdit
{
    Q_OBJECT
public:
    using TCustomEdit::TCustomEdit;
};

// ---------------------------------------------------------------------------------------------

class TCustomMemo;

// The memo's lines as a string list over the memo's document: every change works on the
// lines it touches, so an append costs the same for a long memo as for a short one and leaves
// the caret, the scroll position and the undo history alone (a caret at the very end stays at
// the end, so a log memo follows its tail). BeginUpdate holds the memo's repaints until the
// last EndUpdate, and the lines added at the end meanwhile: they go into the document together
// when the last EndUpdate comes (or sooner, when something reads or changes the document), so
// the editor lays them out once, as one step of the undo history. Each is reported as a change
// when it is added, as it is outside an update.
class TMemoStrings : public TStrings
{
    Q_OBJECT
public:
    explicit TMemoStrings(TCustomMemo *memo);
    int Count() const override;
    QString Strings(int index) const override;
    void SetStrings(int index, const QString &value) override;
    void InsertObject(int index, const QString &s, QObject *object) override;
    void Delete(int index) override;
    void Clear() override;
    void SetText(const QString &value) override;

protected:
    void SetUpdateState(bool updating) override;

private:
    void CheckIndex(int index, int count) const;
    TCustomMemo *FMemo;
};

// A memo keeps its text in a document that lives as long as the control, with or without a
// handle; the editor shows it. Until something needs more than the whole text (lines, a
// selection, an editor), the memo holds the text alone: a form of many memos that only set and
// read their texts then builds no document at all. Positions (SelStart, SelLength, CaretPos's
// columns) follow Text, where a line break is the two characters CR LF: the text cut from Text at
// SelStart and SelLength is the selection. A position inside a CR LF pair stands for the one after
// it. A read-only memo keeps no undo history.
class TCustomMemo : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(TStrings *Lines READ Lines WRITE SetLines)
    Q_PROPERTY(ControlsTypes::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
public:
    explicit TCustomMemo(TComponent *owner);
    ~TCustomMemo() override;

    // Lines joined by CR LF, as the platform's memo reports them.
    QString Text() const override;
    // Takes CR LF, LF or CR line breaks. Replacing the whole text starts a new undo history.
    void SetText(const QString &value) override;
    TStrings *Lines() const { return FLines.get(); }
    void SetLines(TStrings *value) { FLines->Assign(value); }
    // The length of Text, without building it.
    int TextLength() const;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value; }

    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    // Replaces the selection (one undo step); the caret ends after the new text.
    void SetSelText(const QString &value);
    void SelectAll();
    void CopyToClipboard();
    // Caret as (column, line).
    QPoint CaretPos() const;
    void Clear() { SetText(QString()); }

    TNotifyEvent OnChange;

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void CreateWnd() override;
    void TextChanged() override;
    bool WantsKey(WORD key) const override;
    virtual void Change();
    QPlainTextEdit *Editor() const;
    // The text with LF line breaks, as the document holds it.
    QString PlainText() const;
    // Made from the held text the first time it is asked for; lines held back by an update
    // go into it first.
    QTextDocument *Document() const;
    // The caret and selection: the editor's while it exists, else the memo's own.
    QTextCursor TextCursor() const;
    void SetTextCursor(const QTextCursor &cursor);
    // The character format for text that the program inserts (lines, SelText); the plain memo
    // takes the format found where the text goes.
    virtual QTextCharFormat InsertFormat(const QTextCursor &at) const;
    // Between Text positions (CR LF counted as two) and document positions (one per break).
    int ToDocumentPosition(int textPosition) const;
    int ToTextPosition(int documentPosition) const;
    // Runs a change of the document, reporting it (Change, OnChange) once it is complete.
    void ProgramEdit(const std::function<void()> &edit);

private:
    friend class TMemoStrings;
    void UpdateEditor();
    void DocumentChanged();
    void SetUpdating(bool updating);
    // The document as it stands, without the lines an update holds back.
    QTextDocument *DocumentWithoutHeldLines() const;
    // Holds a line (LF breaks) for the end of the document until the update ends.
    void HoldLine(const QString &line);
    void InsertHeldLines();
    // Replaces a range of the document with text with LF breaks, as one undo step.
    void ReplaceRange(int from, int to, const QString &text);
    void MakeDocument();

    std::unique_ptr<TMemoStrings> FLines;
    std::unique_ptr<QTextDocument> FDocument;
    std::unique_ptr<QTextCursor> FCursor;
    // The text (LF breaks) while there is no document.
    QString FHeldText;
    // Lines added during an update, each ended by LF, and how many lines they make.
    QString FHeldLines;
    int FHeldLineCount = 0;
    int FProgramEdits = 0;
    bool FDocumentLaidOut = false;
    bool FChangedByProgram = false;
    bool FUpdating = false;
    bool FReadOnly = false;
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    int FMaxLength = 0;
};

class TMemo : public TCustomMemo
{
    Q_OBJECT
public:
    using TCustomMemo::TCustomMemo;
};
