// The factory's column set of an added grid and the predefined values of an added combo.

#include "framework/designer/DesignRoutines.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/Strings.h"

namespace {

// A published property by its text form, a dotted path reaching into the column's title.
void Put(QObject *o, const QString &path, const QString &value)
{
    if (IsPublishedProp(o, path))
        SetPropAsString(o, path, value);
}

void Put(QObject *o, const QString &path, bool value)
{
    Put(o, path, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void Put(QObject *o, const QString &path, int value)
{
    Put(o, path, QString::number(value));
}

} // namespace

void TDesignTool::ComboSteps(TControl *X, const QString &storedField)
{
    TDataSource *ds = qobject_cast<TDataSource *>(GetObjectProp(X, QStringLiteral("DataSource")));
    if (!ds)
        return;
    bool isList = false;
    int readOnlyMode = -1;
    const QString lines = FieldPredefinedValues(ds, storedField, isList, readOnlyMode);
    Put(X, QStringLiteral("Items"), lines);
    Put(X, QStringLiteral("TranslateValue"), isList);
    Put(X, QStringLiteral("Style"),
        readOnlyMode == 1 ? QStringLiteral("csDropDownList") : QStringLiteral("csDropDown"));
}

void TDesignTool::CreateGridColums(TControl *FGrid)
{
    auto *grid = qobject_cast<TKvxDBGrid *>(FGrid);
    if (!grid)
        return;
    KvxDBDataView::CallGridHook(grid);
    grid->SetReadOnly(false);
    Put(grid, QStringLiteral("Options"),
        QStringLiteral("dgTitles,dgIndicator,dgColLines,dgRowLines,dgTabs,dgRowSelect,"
                       "dgAlwaysShowSelection,dgConfirmDelete"));

    TKvxDBColumn *number = grid->AddColumn(QStringLiteral("Autonumbering"));
    Put(number, QStringLiteral("Alignment"), QStringLiteral("taCenter"));
    Put(number, QStringLiteral("IsAutonumbering"), true);
    Put(number, QStringLiteral("ReadOnly"), true);
    Put(number, QStringLiteral("Title.Caption"), QStringLiteral("#"));
    Put(number, QStringLiteral("Title.Alignment"), QStringLiteral("taCenter"));
    Put(number, QStringLiteral("Width"), 14);
    Put(number, QStringLiteral("Visible"), true);
    Put(number, QStringLiteral("OldVisible"), true);
    Put(number, QStringLiteral("DynamicWidth"), false);
    Put(number, QStringLiteral("InvisibleWidth"), 14);
    Put(number, QStringLiteral("DataType"), 0);

    TDataSource *ds = grid->DataSource();
    TDataSet *set = ds ? ds->DataSet() : nullptr;
    if (!set)
        return;
    const int fields = set->FieldDefs().Count();
    for (int n = 2; n < fields; ++n) {
        const QString name = set->FieldDefs().Items(n).Name;
        TKvxDBColumn *column = grid->AddColumn(name);
        Put(column, QStringLiteral("Title.Caption"), name);
        Put(column, QStringLiteral("Title.Alignment"), QStringLiteral("taCenter"));
        Put(column, QStringLiteral("ReadOnly"), false);
        Put(column, QStringLiteral("Width"), 50);
        Put(column, QStringLiteral("InvisibleWidth"), 50);
        Put(column, QStringLiteral("OldVisible"), true);
        TField *field = set->FindField(name);
        switch (set->FieldDefs().Items(n).DataType) {
        case ftSmallint:
        case ftInteger:
            Put(column, QStringLiteral("Alignment"), QStringLiteral("taRightJustify"));
            Put(column, QStringLiteral("DataType"), 1);
            if (field)
                field->SetDisplayFormat(QStringLiteral("###0"));
            break;
        case ftFloat:
        case ftBCD:
        case ftFMTBcd:
            Put(column, QStringLiteral("Alignment"), QStringLiteral("taRightJustify"));
            Put(column, QStringLiteral("DataType"), 1);
            if (field) {
                field->SetDisplayFormat(QStringLiteral("#,##0.###"));
                field->SetValidChars(QStringLiteral("+-0123456789") +
                                     FormatSettings.DecimalSeparator);
            }
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            Put(column, QStringLiteral("Alignment"), QStringLiteral("taCenter"));
            Put(column, QStringLiteral("DataType"), 2);
            if (field)
                field->SetEditMask(QStringLiteral("99.99.9999"));
            break;
        default:
            Put(column, QStringLiteral("Alignment"), QStringLiteral("taLeftJustify"));
            break;
        }
        KvxDBDataView::CallDataSourceHook(ds, QVariant::fromValue<QObject *>(column));
    }

    TKvxDBColumn *selector = grid->AddColumn(QStringLiteral("Selectie"));
    Put(selector, QStringLiteral("Alignment"), QStringLiteral("taCenter"));
    selector->SetExpanded(false);
    Put(selector, QStringLiteral("ReadOnly"), true);
    Put(selector, QStringLiteral("Title.Alignment"), QStringLiteral("taCenter"));
    const QString button = QStringLiteral("Title.ButtonProps.");
    Put(selector, button + QStringLiteral("Active"), true);
    Put(selector, button + QStringLiteral("Align"), QStringLiteral("alRight"));
    Put(selector, button + QStringLiteral("Left"), 0);
    Put(selector, button + QStringLiteral("Top"), 0);
    Put(selector, button + QStringLiteral("Width"), 14);
    Put(selector, button + QStringLiteral("Height"), 10);
    Put(selector, button + QStringLiteral("Alignment"), QStringLiteral("taRightJustify"));
    Put(selector, button + QStringLiteral("CtrlType"), QStringLiteral("ctctButton"));
    Put(selector, button + QStringLiteral("ShowHint"), true);
    Put(selector, button + QStringLiteral("Hint"), QStringLiteral("Coloane#SECUNDARE#<F3>"));
    Put(selector, button + QStringLiteral("Enabled"), true);
    Put(selector, QStringLiteral("Width"), 14);
    Put(selector, QStringLiteral("Visible"), true);
    Put(selector, QStringLiteral("ColBold"), 0);
    Put(selector, QStringLiteral("TitluBold"), 0);
    Put(selector, QStringLiteral("TranslateValue"), false);
    Put(selector, QStringLiteral("Hidden"), false);
    Put(selector, QStringLiteral("UseZebraColor"), false);
    Put(selector, QStringLiteral("IsSelector"), true);
    Put(selector, QStringLiteral("IsSecondary"), false);
    Put(selector, QStringLiteral("IsTertiary"), false);
    Put(selector, QStringLiteral("DynamicWidth"), false);
    Put(selector, QStringLiteral("LookupStyle"), QStringLiteral("lcsView"));
    Put(selector, QStringLiteral("Separator"), QStringLiteral(";"));
    Put(selector, QStringLiteral("DataType"), 0);
    Put(selector, QStringLiteral("Lockable"), false);
    Put(selector, QStringLiteral("LockableCheck"), false);
    Put(selector, QStringLiteral("OldVisible"), true);
    Put(selector, QStringLiteral("CanSelect"), true);

    for (int n = 0; n < grid->Columns()->Count(); ++n)
        if (grid->Column(n)->IsSelector()) {
            grid->SeparatorMode = smsPrincipale;
            grid->SetSeparatorColumn(n);
            break;
        }
    grid->InitRunTimeConfig(SourceFrm ? SourceFrm->SaveName : QString(), QString(),
                            QStringLiteral("?"));
    grid->SetStateDataSource(SourceFrm ? SourceFrm->MainSource.data() : nullptr);
}
