/*
 * Implements the shared button and token lists, the designer's resize hit test, menu and text
 * formatting, ini access and the completion of typed dates. KvxCtrl32GlobalInit makes the token
 * list that ReplaceTokens reads, so replacement has an effect only from then until
 * KvxCtrl32GlobalDone. Ini values are changed in memory and reach the disk through UpdateFile. The
 * routines that read or write a single string swallow standard exceptions and call FailureHook,
 * while OpenProgramIni lets them reach its caller.
 */
#include "framework/base/KvxCtrl32Global.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdCtrls.h"

#include <QDir>

// --- TKvxButtonList -------------------------------------------------------------------------

void TKvxButtonList::Add(TButton *button, bool enabled)
{
    // FCount is the index the new entry would get, so 8193 entries fit (0 to 8192). Testing before
    // the resize leaves the list untouched when this throws.
    if (FCount > MaxIndex)
        throw ERangeError();
    // The storage usually runs ahead of the entries in use, which is why InRange tests against
    // FCount and not the vector's size.
    if (FCount == Capacity())
        FArray.resize(FArray.size() + GrowBy);
    FArray[FCount] = {button, enabled};
    ++FCount;
}

void TKvxButtonList::Delete(int index)
{
    // Only the pointer is cleared: removing the entry would shift the later ones and make indexes
    // held by callers point at other buttons.
    if (InRange(index))
        FArray[index].Button = nullptr;
}

TButton *TKvxButtonList::GetButton(int index) const
{
    return InRange(index) ? FArray[index].Button.data() : nullptr;
}

bool TKvxButtonList::GetEnabled(int index) const
{
    return InRange(index) && FArray[index].Enabled;
}

void TKvxButtonList::SetEnabled(int index, bool value)
{
    if (InRange(index))
        FArray[index].Enabled = value;
}

// --- TCstParsingTokens ----------------------------------------------------------------------

namespace {

// Add and Del build the stored name here, while GetItemValue and SetItemValue take it as given: a
// token added as "X" with mark is read back as "<<X>>".
QString TokenName(const QString &item, bool mark)
{
    return mark ? QStringLiteral("<<") + item + QStringLiteral(">>") : item;
}

} // namespace

TCstParsingTokens::TCstParsingTokens()
    : FItems(std::make_unique<TStringList>())
{
    FItems->SetCaseSensitive(false);
}

TCstParsingTokens::~TCstParsingTokens() = default;

void TCstParsingTokens::Add(const QString &item, const QString &value, bool mark)
{
    const QString name = TokenName(item, mark);
    if (FItems->IndexOfName(name) >= 0)
        throw Exception(QStringLiteral("TCstParsingTokens.Add: Item already exists!"));
    FItems->Add(name + FItems->NameValueSeparator() + value);
}

void TCstParsingTokens::Del(const QString &item, bool mark)
{
    const int index = FItems->IndexOfName(TokenName(item, mark));
    if (index >= 0)
        FItems->Delete(index);
}

void TCstParsingTokens::Clear()
{
    FItems->Clear();
}

QString TCstParsingTokens::GetItemValue(const QString &item) const
{
    return FItems->Values(item);
}

void TCstParsingTokens::SetItemValue(const QString &item, const QString &value)
{
    // A new name is appended directly because setting an empty value through SetValues removes the
    // line instead of keeping it.
    if (FItems->IndexOfName(item) < 0)
        FItems->Add(item + FItems->NameValueSeparator() + value);
    else
        FItems->SetValues(item, value);
}

QString TCstParsingTokens::GetItems(int index) const
{
    return index >= 0 && index < Count() ? FItems->Names(index) : QString();
}

int TCstParsingTokens::Count() const
{
    return FItems->Count();
}

void TCstParsingTokens::ReplaceTokens(QString &target)
{
    if (!ParsingTokens)
        return;
    const TStringList &items = *ParsingTokens->FItems;
    // Each pass works on the result of the one before, so the order of the lines matters: with A=B
    // followed by B=C the text "A" ends as "C", but with the two lines swapped it ends as "B".
    for (int i = 0; i < items.Count(); ++i) {
        const QString name = items.Names(i);
        // An empty name would match between every two characters.
        if (!name.isEmpty())
            target.replace(name, items.ValueFromIndex(i), Qt::CaseInsensitive);
    }
}

// --- Designer hit test ----------------------------------------------------------------------

std::vector<TDesignGrip> DesignGrips(const QPoint &clientOrigin, int width, int height)
{
    // A control 24 pixels wide gets grips of 8, one 90 wide gets 10 instead of 30. The third keeps
    // a middle part free for dragging even on small controls.
    const int gw = std::min(width / 3, 10);
    const int gh = std::min(height / 3, 10);
    const int x0 = clientOrigin.x();
    const int y0 = clientOrigin.y();
    const int w = width;
    const int h = height;
    // Corners first, so that where a corner and an edge overlap the corner answers.
    return {
        {QRect(x0, y0, gw, gh), HTTOPLEFT},
        {QRect(x0 + w - gw, y0, gw, gh), HTTOPRIGHT},
        {QRect(x0, y0 + h - gh, gw, gh), HTBOTTOMLEFT},
        {QRect(x0 + w - gw, y0 + h - gh, gw, gh), HTBOTTOMRIGHT},
        {QRect(x0 + gw, y0 + h - gh, w - 2 * gw, gh), HTBOTTOM},
        {QRect(x0 + w - gw, y0 + gh, gw, h - gh), HTRIGHT},
        {QRect(x0 + gw, y0, w - 2 * gw, gh), HTTOP},
        {QRect(x0, y0 + gh, gw, h - 2 * gh), HTLEFT},
    };
}

void DesignHitTest(TWinControl *control, TMessage &message)
{
    // The point is in screen coordinates, and so are the grips, since they are built from the
    // control's ClientOrigin.
    const QPoint point = SmallPointToPoint(message.LParam);
    message.Result = HTCAPTION;
    for (const TDesignGrip &grip :
         DesignGrips(control->ClientOrigin(), control->Width(), control->Height())) {
        if (grip.Rect.contains(point)) {
            message.Result = grip.Code;
            return;
        }
    }
}

// --- Text routines --------------------------------------------------------------------------

int DrawTextInRect(TCanvas *canvas, const QString &text, QRect &rect, unsigned format)
{
    // The text is a copy: nothing may write an ellipsis back into the caller's string.
    constexpr unsigned DT_MODIFYSTRING = 0x10000;
    return canvas->DrawText(text, rect, format & ~DT_MODIFYSTRING);
}

QString PadNumber(int minLength, QChar padChar, qint64 value)
{
    // A number longer than minLength is kept whole, not cut. Padding goes before the sign: -5
    // padded with "0" to 4 characters gives "00-5".
    return QString::number(value).rightJustified(minLength, padChar);
}

// Tag 7 turns "Open" into " 7 - Open". The prefix goes in front of whatever the caption holds, so
// a second call on the same menu would add it again.
void NumberMenuItems(TMenuItem *items)
{
    for (int i = 0; i < items->Count(); ++i) {
        TMenuItem *item = items->Items(i);
        if (item->Count() > 0)
            NumberMenuItems(item);
        else if (item->Tag() != 0)
            item->SetCaption(PadNumber(2, u' ', item->Tag()) + QStringLiteral(" - ") +
                             item->Caption());
    }
}

void SetGridFontSize(QObject *, TFont *font)
{
    font->SetSize(8);
    if (LargeFonts)
        font->SetSize(ControlFontSize);
}

// --- Ini files ------------------------------------------------------------------------------

namespace {

bool HasPathSeparator(const QString &fileName)
{
    return fileName.contains(u'\\') || fileName.contains(u'/');
}

// A name with a separator is a path of its own, relative to the current folder unless it is
// absolute.
QString GivenPath(const QString &fileName)
{
    return ResolvePath(QDir::currentPath(), fileName);
}

QString IniToRead(const QString &fileName)
{
    return HasPathSeparator(fileName) ? GivenPath(fileName) : ProgramFileToRead(fileName);
}

} // namespace

// Unlike ReadIniString, this does not look for a separator in the name: it always resolves through
// ProgramFileToRead.
QString ReadProgramIniString(const QString &section, const QString &ident, const QString &fileName)
{
    try {
        return TMemIniFile(ProgramFileToRead(fileName)).ReadString(section, ident, QString());
    } catch (const std::exception &) {
        FailureHook();
        return QString();
    }
}

QString ReadIniString(const QString &section, const QString &ident, const QString &defaultValue,
                      const QString &fileName)
{
    try {
        return TMemIniFile(IniToRead(fileName)).ReadString(section, ident, defaultValue);
    } catch (const std::exception &) {
        FailureHook();
        return defaultValue;
    }
}

void WriteIniString(const QString &section, const QString &ident, const QString &value,
                    const QString &fileName)
{
    try {
        // A name with a separator is read and written at the same path; only a plain name may be
        // read from one folder and saved to another.
        if (HasPathSeparator(fileName)) {
            TMemIniFile ini(GivenPath(fileName));
            ini.WriteString(section, ident, value);
            ini.UpdateFile();
            return;
        }
        // The rest of a file shipped beside the program comes along into the writable copy.
        TMemIniFile ini(ProgramFileToRead(fileName));
        // False keeps the values already loaded instead of reading them again from the new name,
        // so UpdateFile writes them all there together with the changed one.
        ini.Rename(ProgramFileToWrite(fileName), false);
        ini.WriteString(section, ident, value);
        ini.UpdateFile();
    } catch (const std::exception &) {
        FailureHook();
    }
}

// Nothing is written here: changes made by the caller are lost unless it calls UpdateFile before
// releasing the object.
std::unique_ptr<TMemIniFile> OpenProgramIni(const QString &name)
{
    const QString fileName = name + QStringLiteral(".ini");
    auto ini = std::make_unique<TMemIniFile>(ProgramFileToRead(fileName));
    ini->Rename(ProgramFileToWrite(fileName), false);
    return ini;
}

// --- Typed dates ----------------------------------------------------------------------------

namespace {

// The trimmed text before the first separator, which is cut off with it; the whole text when
// there is no separator.
QString TakePart(QString &rest, QChar separator)
{
    // The separator is consumed with the part, so successive calls walk through day and month and
    // leave the year in rest.
    const qsizetype at = rest.indexOf(separator);
    const QString part = (at < 0 ? rest : rest.left(at)).trimmed();
    rest = at < 0 ? QString() : rest.mid(at + 1);
    return part;
}

} // namespace

// With "." as separator, year 2024 and month 7, "5" becomes "5.07.2024" and "5.3" becomes
// "5.03.2024". The day is never padded, and a short year such as "24" stays as typed.
void CompleteDateText(QString &text, int year, int month)
{
    const QChar separator = FormatSettings.DateSeparator;
    const QString whole = text.trimmed();
    // An edit mask left blank, such as "  .  .", must end up empty and not be completed into a
    // date without a day. The removal works on a copy because whole is still needed below.
    if (QString(whole).remove(separator).trimmed().isEmpty()) {
        text.clear();
        return;
    }
    if (whole.startsWith(separator))
        return;
    // A date and time text is "dd.mm.yyyy" followed by the time: only the date is completed,
    // and the time is kept as it was typed.
    constexpr int DateLength = 10;
    // Empty for a text of up to 10 characters. For "05.03.2024 10:15" it is " 10:15", blank
    // included, so it can be appended as it is.
    const QString tail = whole.mid(DateLength);

    QString rest = whole.left(DateLength);
    const QString day = TakePart(rest, separator);
    QString monthText = TakePart(rest, separator);
    if (monthText.isEmpty())
        monthText = QString::number(month);
    if (monthText.size() == 1)
        monthText.prepend(u'0');
    // A blank anywhere in the year counts as not filled in: "12.03.    10:15" leaves four blanks
    // here and takes the default year, and a half-typed "2 24" is replaced whole.
    const QString yearText = !rest.isEmpty() && !rest.contains(u' ') ? rest : QString::number(year);
    text = day + separator + monthText + separator + yearText + tail;
}

void FailureHook() {}

// --- Module ---------------------------------------------------------------------------------

void KvxCtrl32GlobalInit()
{
    // Every nominal size starts out as itself; entry 0 keeps its zero.
    for (int k = 1; k <= 50; ++k)
        PixelSizes[k] = k;
    ParsingTokens = std::make_unique<TCstParsingTokens>();
}

void KvxCtrl32GlobalDone()
{
    ParsingTokens.reset();
}

void SetBoldStyle(TControl *control, bool bold)
{
    // The whole style set is replaced, so italic or underline set earlier is dropped in both
    // cases.
    control->Font()->SetStyle(bold ? TFontStyles(fsBold) : TFontStyles());
    control->Invalidate();
}
