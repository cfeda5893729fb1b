/*
 * Keeps a text as one string and treats it as a table only on demand: a line access splits the
 * string into a temporary list, and a cell access looks for apostrophes within one line. Writing a
 * cell goes through the line writer, which joins the list back into the field. The module half
 * makes texts as named, owned components, so finding and walking them uses the component list and
 * needs no separate index.
 */
#include "framework/base/MlText.h"

#include "platform/rtl/Strings.h"

#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The text split into lines the way a string list splits it.
std::unique_ptr<TStringList> SplitLines(const QString &text)
{
    auto lines = std::make_unique<TStringList>();
    lines->SetText(text);
    return lines;
}

// The positions of the apostrophes around cell `cell` of `line`; false when the line has no
// such cell (too few apostrophes, or the cell's closing one missing).
bool FindCell(const QString &line, int cell, qsizetype &open, qsizetype &close)
{
    if (cell < 0)
        return false;
    // Cell 0 opens at apostrophe 1 and cell 1 at apostrophe 3: in 'a','b' cell 1 gives positions 4
    // and 6. The product is 64-bit so that a large cell number cannot overflow.
    const qint64 opening = 2 * qint64(cell) + 1;
    qint64 seen = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != QLatin1Char('\''))
            continue;
        ++seen;
        if (seen == opening) {
            // May be set even when the result is false, so callers must test the result first.
            open = i;
        } else if (seen == opening + 1) {
            close = i;
            return true;
        }
    }
    return false;
}

} // namespace

TmlText::TmlText(TComponent *owner)
    : TComponent(owner)
{}

void TmlText::SetText(const QString &value)
{
    FText = value;
    // A lone CR LF becomes an empty text; a text ending in two pairs keeps one.
    if (FText.size() > 1 && FText.endsWith(CrLf))
        FText.chop(2);
}

QString TmlText::GetLinie(int index) const
{
    return SplitLines(FText)->Strings(index);
}

void TmlText::SetLinie(int index, const QString &value)
{
    const auto lines = SplitLines(FText);
    lines->SetStrings(index, value);
    // Straight into the field: the setter would take the last line's CR LF away again.
    FText = lines->Text();
}

QString TmlText::GetCelula(int x, int y) const
{
    const QString line = GetLinie(x);
    qsizetype open = 0;
    qsizetype close = 0;
    if (!FindCell(line, y, open, close))
        return QString();
    // Two adjacent apostrophes give an empty string, the same answer as a missing cell.
    return line.mid(open + 1, close - open - 1);
}

void TmlText::SetCelula(int x, int y, const QString &value)
{
    QString line = GetLinie(x);
    qsizetype open = 0;
    qsizetype close = 0;
    if (FindCell(line, y, open, close))
        line.replace(open + 1, close - open - 1, value);
    else
        line.prepend(value);
    SetLinie(x, line);
}

int TmlText::RowCount() const
{
    // Blank lines at either end do not count, but blank lines between others do: CR LF, a, CR LF,
    // b, CR LF gives 2.
    qsizetype first = 0;
    qsizetype last = FText.size();
    while (first < last && FText[first].unicode() <= 32)
        ++first;
    while (last > first && FText[last - 1].unicode() <= 32)
        --last;
    return SplitLines(FText.mid(first, last - first))->Count();
}

int TmlText::ColCount() const
{
    qsizetype end = 0;
    while (end < FText.size() && FText[end] != QLatin1Char('\r') && FText[end] != QLatin1Char('\n'))
        ++end;
    // Nothing is trimmed first, and an unpaired apostrophe is dropped: 'a','b' has four, so 2
    // cells, and a fifth would still give 2.
    return int(QStringView(FText).first(end).count(QLatin1Char('\'')) / 2);
}

// ---------------------------------------------------------------------------------------------

TMlTextModule::TMlTextModule(TComponent *owner)
    : TDataModule(owner)
{}

TmlText *TMlTextModule::FindText(const QString &key) const
{
    return qobject_cast<TmlText *>(FindComponent(key));
}

QList<TmlText *> TMlTextModule::Texts() const
{
    QList<TmlText *> texts;
    for (int i = 0; i < ComponentCount(); ++i) {
        // Components of other types are skipped.
        if (auto *text = qobject_cast<TmlText *>(Components(i)))
            texts << text;
    }
    return texts;
}

TmlText *TMlTextModule::AddText(const QString &key, const QString &text)
{
    // Owned by the module, so the text lives as long as the module and must not be deleted through
    // the key's member.
    auto *item = new TmlText(this);
    item->SetName(key);
    item->SetText(text);
    return item;
}
