#pragma once
// TRichEdit: a memo with coloured and styled text that finds text. Positions follow Text, a
// line break counting as its two characters CR LF, as SelStart and SelLength do, so a match
// found here can be selected directly.

#include "platform/toolkit/StdEdits.h"

#include <QFlags>
#include <QObject>
#include <QTextCharFormat>

namespace RichEditTypes {
Q_NAMESPACE

enum TSearchType { stWholeWord = 1, stMatchCase = 2 };
Q_DECLARE_FLAGS(TSearchTypes, TSearchType)
Q_FLAG_NS(TSearchTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSearchTypes)
} // namespace RichEditTypes

using RichEditTypes::TSearchType;
using enum RichEditTypes::TSearchType;
using RichEditTypes::TSearchTypes;

class TCustomRichEdit;

// The colour and style of the selected text. Written while text is selected, they change that
// text; written while nothing is selected, they become the attributes of the text inserted next
// (typed, SelText or through Lines) until they are written again.
class TTextAttributes : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
public:
    explicit TTextAttributes(TCustomRichEdit *edit);

    TColor Color() const;
    void SetColor(TColor value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles value);

private:
    TCustomRichEdit *FEdit;
};

class TCustomRichEdit : public TCustomMemo
{
    Q_OBJECT
public:
    explicit TCustomRichEdit(TComponent *owner);
    ~TCustomRichEdit() override;

    TTextAttributes *SelAttributes() const { return FSelAttributes.get(); }

    // The position of the first match of searchStr lying wholly within length characters from
    // startPos (a negative length: to the end of the text); -1 when there is none. Without
    // stMatchCase the case is ignored; with stWholeWord a match must not touch a letter, digit
    // or underscore on either side.
    int FindText(const QString &searchStr, int startPos, int length, TSearchTypes options) const;

protected:
    void CreateWnd() override;
    QTextCharFormat InsertFormat(const QTextCursor &at) const override;

private:
    friend class TTextAttributes;
    // The format of the selection, or of the text to come when nothing is selected.
    QTextCharFormat SelectionFormat() const;
    void ApplyFormat(const QTextCharFormat &change);

    std::unique_ptr<TTextAttributes> FSelAttributes;
    QTextCharFormat FInsertFormat;
};

class TRichEdit : public TCustomRichEdit
{
    Q_OBJECT
public:
    using TCustomRichEdit::TCustomRichEdit;
};
