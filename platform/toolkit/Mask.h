#pragma once
// TMaskEdit: an edit that takes input through an edit mask of the platform's syntax (not
// Qt's input masks). A mask has up to three fields separated by ";": the mask itself, "0" to
// drop the literals from Text (anything else keeps them), and the blank character shown in
// empty positions ("_" by default).
//
// In the mask: "0" a required digit, "9" an optional digit, "#" an optional digit or sign,
// "L"/"l" a required/optional letter, "A"/"a" a required/optional letter or digit, "C"/"c" a
// required/optional character, ">" upper case and "<" lower case for what follows ("<>" ends
// either), "\" takes the next character as a literal, "/" and ":" are the format settings'
// date and time separators, "_" a blank literal, "!" puts the blanks of a field before its
// characters in Text rather than after them; anything else is a literal.
//
// EditText is what the control shows (literals and blank characters included); Text is what
// the mask gives back (blanks as spaces, literals only when they are saved).

#include "platform/toolkit/StdEdits.h"

#include <vector>

class EMaskError : public Exception
{
public:
    using Exception::Exception;
};

// The edit text of a masked editor with its selection, as typing and editing keys change it.
struct TMaskEditing
{
    QString EditText;
    int SelStart = 0;
    int SelLength = 0;
};

// True for the keys a masked editor handles itself instead of its Qt editor: Backspace,
// Delete, and Ctrl with X, V or Z (cut, paste and undo would break the literals).
bool IsMaskEditKey(WORD key, TShiftState shift);

class TEditMask
{
public:
    TEditMask() = default;
    explicit TEditMask(const QString &mask);

    bool IsEmpty() const { return FPositions.empty(); }
    int Length() const { return static_cast<int>(FPositions.size()); }
    bool SaveLiterals() const { return FSaveLiterals; }
    QChar Blank() const { return FBlank; }
    bool IsLiteral(int pos) const;
    bool IsRequired(int pos) const;
    // True when ch may stand at pos (a literal position takes its own character only).
    bool Accepts(int pos, QChar ch) const;
    // ch in the case the mask asks for at pos.
    QChar Convert(int pos, QChar ch) const;
    // The first editable position at or after pos (Length() when none).
    int NextEditable(int pos) const;
    int PreviousEditable(int pos) const;
    // The first literal position at or after pos (Length() when none).
    int NextLiteral(int pos) const;

    // The edit text with every position empty.
    QString EmptyEditText() const;
    // The edit text for a Text value: with saved literals the value is read position by
    // position, otherwise its characters fill the editable positions in order. Characters the
    // mask refuses leave their position blank.
    QString FormatText(const QString &text) const;
    // Text for an edit text.
    QString ExtractText(const QString &editText) const;
    // True when every required position of editText is filled.
    bool IsComplete(const QString &editText) const;

    // Types ch over the selection: false when the mask refuses it (a selection is cleared
    // even then). The caret ends after what was typed.
    bool TypeChar(TMaskEditing &state, QChar ch) const;
    // Runs one of the keys IsMaskEditKey names; pasted is the clipboard text for Ctrl+V. The
    // caller copies the selection before a cut.
    void EditKey(TMaskEditing &state, WORD key, const QString &pasted) const;
    // Blanks the editable positions of the range.
    void ClearRange(QString &editText, int start, int length) const;

private:
    enum TKind { mkLiteral, mkDigit, mkDigitOrSign, mkLetter, mkAlphaNum, mkAnyChar };
    enum TCase { mcNone, mcUpper, mcLower };
    struct TPosition
    {
        TKind Kind = mkLiteral;
        bool Required = false;
        QChar Literal;
        TCase Case = mcNone;
    };
    bool IsFilled(const QString &editText, int pos) const;
    std::vector<TPosition> FPositions;
    bool FSaveLiterals = true;
    bool FLeadingBlanks = false;
    QChar FBlank = QLatin1Char('_');
};

class TCustomMaskEdit : public TCustomEdit
{
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(QString EditText READ EditText WRITE SetEditText)
public:
    explicit TCustomMaskEdit(TComponent *owner);

    QString EditMask() const { return FEditMask; }
    // Keeps the current Text through the new mask.
    void SetEditMask(const QString &value);
    bool IsMasked() const { return !FMask.IsEmpty(); }
    const TEditMask &Mask() const { return FMask; }

    QString Text() const override;
    void SetText(const QString &value) override;
    QString EditText() const { return TCustomEdit::Text(); }
    void SetEditText(const QString &value);

    // Raises EMaskError when a required position is empty.
    virtual void ValidateEdit();
    // Asked before every change the user makes; false refuses the change. Data-aware
    // descendants put their record into edit mode here.
    virtual bool EditCanModify();

    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

protected:
    void DoExit() override;
    void CreateWnd() override;

private:
    TMaskEditing Editing() const;
    void ApplyEditing(const TMaskEditing &state);
    QString FEditMask;
    TEditMask FMask;
};

class TMaskEdit : public TCustomMaskEdit
{
    Q_OBJECT
public:
    using TCustomMaskEdit::TCustomMaskEdit;
};
