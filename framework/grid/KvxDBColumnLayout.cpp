// A column's rows of its grid's per-user layout (docs/formats/grid-layout.md): fifteen
// properties under the grid's key + "@" + field name, written in a fixed order and read back in
// the order that lets a stored text, switch or colour fall back to the designed one.

#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxDBColumns.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString BoolText(bool value)
{
    return value ? kTrue : kFalse;
}

// A layout Boolean: the words "True" and "False" as written here, and "-1" and "0" as the search
// forms write them. Anything else is a damaged row.
bool ParseBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(kTrue, Qt::CaseInsensitive) == 0 || t == QLatin1String("-1"))
        return true;
    if (t.compare(kFalse, Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

// A switch written empty while unset (below 0).
QString SwitchText(int value)
{
    return value < 0 ? QString() : IntToStr(value);
}

// A colour equal to the designed one is left out, so that it follows later design changes,
// unless the designed colours were restored on purpose.
QString ColorText(TColor color, TColor designed, bool explicitRow)
{
    return color == designed && !explicitRow ? QString() : IntToStr(static_cast<int>(color));
}

// Widths beyond this are damaged rows: no screen shows them and the grid's sums would overflow.
constexpr int kMaxStoredWidth = 32767;

} // namespace

void IKvxDBColumnsGrid::AdoptSortedColumn(TKvxDBColumn *column, int direction)
{
    column->SetSortedWay(direction);
}

void TKvxDBColumn::WriteChildObj(const QString &parentKey, IKvxWriter *writer)
{
    const QString key = parentKey + QLatin1Char('@') + FieldName();
    const auto row = [&](const char *prop, const QString &value) {
        writer->WriteProperty(key, QLatin1String(prop), value);
    };
    row("Index", IntToStr(Index()));
    row("Width", IntToStr(Visible() && Width() > 0 ? Width() : InvisibleWidth));
    row("SortedWay", IntToStr(FSortedWay));
    row("Visible", BoolText(Visible()));
    row("OldVisible", BoolText(OldVisible));
    row("IsSecondary", BoolText(FIsSecondary));
    row("IsTertiary", BoolText(FIsTertiary));
    row("Observatii", FObservatii);
    row("TitluBold", SwitchText(FTitluBold));
    row("TitluLeft", SwitchText(FTitluLeft));
    row("ColBold", SwitchText(FColBold));
    row("Titlu", FTitlu);
    row("DisplayFormat", FDisplayFormat);
    row("Color", ColorText(Color(), FOldColColor, ColorsRestored));
    row("TitleColor", ColorText(Title()->Color(), FOldTitleColor, ColorsRestored));
}

void TKvxDBColumn::ReadChildObj(const QString &parentKey, IKvxReader *reader)
{
    const QString key = parentKey + QLatin1Char('@') + FieldName();
    const auto read = [&](const char *prop) {
        QString value;
        reader->ReadProperty(key, QLatin1String(prop), value);
        return value;
    };

    if (LookupField() != LookupField().toUpper())
        SetLookupField(LookupField());
    if (LookupDisplay() != LookupDisplay().toUpper().trimmed())
        SetLookupDisplay(LookupDisplay());

    const QString visible = read("Visible");
    const QString index = read("Index");
    const QString width = read("Width");
    const QString sortedWay = read("SortedWay");
    const QString oldVisible = read("OldVisible");
    const QString observatii = read("Observatii");
    const QString titlu = read("Titlu");
    const QString displayFormat = read("DisplayFormat");
    const QString titluBold = read("TitluBold");
    const QString titluLeft = read("TitluLeft");
    const QString colBold = read("ColBold");

    // Browse forms keep the grid's rows in their own settings; their colours are the form's.
    const bool viewKey = parentKey.startsWith(QLatin1String("View@"));
    const QString color = read("Color");
    if (!viewKey && !color.isEmpty())
        SetColor(StrToInt(color));
    const QString titleColor = read("TitleColor");
    if (!viewKey && !titleColor.isEmpty())
        Title()->SetColor(StrToInt(titleColor));

    DesignedColBold = Font()->Style().testFlag(fsBold) ? 1 : 0;
    DesignedTitluBold = Title()->Font()->Style().testFlag(fsBold) ? 1 : 0;
    DesignedTitluLeft = Title()->Alignment() == taLeftJustify ? 1 : 0;
    DesignedCaption = Title()->Caption();
    DesignedObservatii = FObservatii;

    ResetLayoutSwitches();
    for (const auto &[text, setter] : {std::pair{titluBold, &TKvxDBColumn::SetTitluBold},
                                       std::pair{titluLeft, &TKvxDBColumn::SetTitluLeft},
                                       std::pair{colBold, &TKvxDBColumn::SetColBold}}) {
        if (text.isEmpty())
            continue;
        const int value = StrToInt(text);
        if (value >= 0)
            (this->*setter)(value);
    }

    // A stored text replaces the designed one; a missing row never clears it.
    if (FObservatii.isEmpty() || !observatii.isEmpty())
        SetObservatii(observatii);
    if (FTitlu.isEmpty() || !titlu.isEmpty())
        SetTitlu(titlu);
    if (FDisplayFormat.isEmpty() || !displayFormat.isEmpty())
        SetDisplayFormat(displayFormat);

    if (!oldVisible.isEmpty()) {
        try {
            OldVisible = ParseBool(oldVisible);
        } catch (const EConvertError &) {
            // Judged again below, where the grid's kind decides whether it counts.
        }
    }

    if (IKvxDBColumnsGrid *grid = KvxGrid()) {
        if (grid->UsesColumnSets()) {
            const QString secondary = read("IsSecondary");
            if (!secondary.isEmpty())
                SetIsSecondary(ParseBool(secondary));
            const QString tertiary = read("IsTertiary");
            if (!tertiary.isEmpty())
                SetIsTertiary(ParseBool(tertiary));
        } else if (!oldVisible.isEmpty()) {
            OldVisible = ParseBool(oldVisible);
            SetVisible(OldVisible);
        } else {
            OldVisible = Visible();
        }
    } else if (!visible.isEmpty()) {
        SetVisible(ParseBool(visible));
    }

    int number = 0;
    if (!width.isEmpty() && TryStrToInt(width, number) && number >= 0 &&
        number <= kMaxStoredWidth) {
        InvisibleWidth = number;
        if (Visible())
            SetWidth(number);
    }
    if (Width() < 10)
        SetWidth(10);

    if (!index.isEmpty() && TryStrToInt(index, number))
        InternalIndex = number;

    if (Sortable && !sortedWay.isEmpty()) {
        const QChar first = sortedWay.at(0);
        if (first == u'1' || first == u'2') {
            const int direction = first.digitValue();
            if (IKvxDBColumnsGrid *grid = KvxGrid())
                grid->AdoptSortedColumn(this, direction);
            else
                SetSortedWay(direction);
        }
    }

    if (IsSelector()) {
        InvisibleWidth = 14;
        SetWidth(14);
    }
}
