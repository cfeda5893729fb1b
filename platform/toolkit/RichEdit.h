#pragma once
// TRichEdit: a memo that finds text. Positions count characters with one per line break, as
// SelStart and SelLength do, so a match found here can be selected directly.

#include "platform/toolkit/StdEdits.h"

#include <QFlags>
#include <QObject>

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

class TCustomRichEdit : public TCustomMemo
{
    Q_OBJECT
public:
    using TCustomMemo::TCustomMemo;

    // The position of the first match of searchStr lying wholly within length characters from
    // startPos (a negative length: to the end of the text); -1 when there is none. Without
    // stMatchCase the case is ignored; with stWholeWord a match must not touch a letter, digit
    // or underscore on either side.
    int FindText(const QString &searchStr, int startPos, int length, TSearchTypes options) const;
};

class TRichEdit : public TCustomRichEdit
{
    Q_OBJECT
public:
    using TCustomRichEdit::TCustomRichEdit;
};
