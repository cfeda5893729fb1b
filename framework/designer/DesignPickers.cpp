// The data-binding pickers the inspector asks the surface for: a pick list (or the ordering check
// list for lookup display fields) under the inspector's anchor button, whose Tag carries the
// lookup code of the control being edited between the picks.

#include "framework/data/DesignFiles.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/DesignRoutines.h"
#include "framework/designer/SelAndMove.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/Field.h"

#include <memory>

namespace {

// The template codes offered as lookup sources, each between commas.
const QString OfferedTemplates = QStringLiteral(
    ",1,2,3,4,5,6,7,9,1,2,3,4,5,6,7,9,12,13,14,15,16,19,20,26,21,23,24,18,8,44,43,53,92,94,27,10,");

// A pick-list row that carries a lookup code.
class TCodedItem : public TKvxListDlgItem
{
public:
    // The row carries its own code because the position in a sorted list says nothing about what
    // was picked. SetLookupSource fills it with n for a standard connection, IDDocument for a form
    // of the user's own, and the template code plus 100 for a template.
    TCodedItem(const QString &display, qint64 code, bool current)
        : TKvxListDlgItem(display)
        , Code(code)
        , Current(current)
    {}
    qint64 Code;
    // Marks the row to preselect; SetLookupSource looks for it once every row is in the list.
    bool Current;
};

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The index of the first item named name (any case), else -1.
int IndexOfPick(const TKvxListDlg &list, const QString &name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (SameName(list.GetItem(i)->Display, name))
            return i;
    return -1;
}

// Shows list under the anchor; the picked item, or nullptr. An empty list offers nothing to pick
// and is not shown.
TKvxListDlgItem *Pick(TKvxListDlg &list, TControl *anchor)
{
    if (list.Count() == 0)
        return nullptr;
    const int picked = list.Execute(anchor, 200);
    return picked >= 0 ? list.GetItem(picked) : nullptr;
}

// Shows names under the anchor in a "Fields" list, current (any case) preselected; the picked
// name, or current when none is picked.
QString PickField(const QStringList &names, const QString &current, TControl *anchor)
{
    const std::unique_ptr<TKvxListDlg> list =
        TDesignForm::NewPickList(QStringLiteral("Fields"), 15);
    for (const QString &name : names)
        list->Add(name, nullptr);
    // A current name that is not among the rows gives -1 here, and closing the list without a pick
    // still returns that name unchanged.
    list->SetSelectedIndex(IndexOfPick(*list, current));
    const TKvxListDlgItem *item = Pick(*list, anchor);
    return item ? item->Display : current;
}

// Reads the field definitions rather than the rows, so an open query that returned no rows still
// yields its column names.
QStringList FieldDefNames(TDataSet &set)
{
    QStringList names;
    for (int i = 0; i < set.FieldDefs().Count(); ++i)
        names << set.FieldDefs()[i].Name;
    return names;
}

// The column names of the query sql on the current connection; a database error is passed on.
QStringList QueryColumns(const QString &sql)
{
    TKvxDBSQLTable query(nullptr);
    query.SetConnection(KvxMent32Global::g_CurrentConnection.data());
    query.SQL()->SetText(sql);
    query.Open();
    return FieldDefNames(query);
}

// The columns of the family table of a template's lookup code; none for a code of no family.
QStringList FamilyColumns(qint64 code)
{
    // The code goes in with its offset of 100, which DocTypeFamily takes off itself: 112 becomes
    // 12 and gives "Transf".
    const QString family = DocTypeFamily(int(code));
    if (family.isEmpty())
        return {};
    // The condition is false for every row, so the query brings back the column definitions and no
    // data.
    return QueryColumns(QStringLiteral(" SELECT * FROM ") + family + QStringLiteral(" WHERE 1=0"));
}

} // namespace

std::unique_ptr<TKvxListDlg> TDesignForm::NewPickList(const QString &caption, int rows, bool sorted)
{
    auto list = std::make_unique<TKvxListDlg>(nullptr);
    list->SetCaption(caption);
    list->GridFont()->SetStyle({fsBold});
    list->SetVisibleItems(rows);
    list->Sorted = sorted;
    return list;
}

TDataSource *TDesignForm::SetDatasource(TDataSource *OldDS, const QString &Value, TControl *B,
                                        qint64 Tag)
{
    // A data-aware glass button binds to the form's main source or to none.
    if (Tag == 10) {
        const std::unique_ptr<TKvxListDlg> list = NewPickList(QStringLiteral("DS"), 5);
        list->Add(QStringLiteral("..."), nullptr);
        list->Add(QStringLiteral("BaseDS"), nullptr);
        // The indexes follow the order of the two Add calls above: 0 is "...", 1 is "BaseDS".
        list->SetSelectedIndex(SameName(Value, QStringLiteral("BASEDS")) ? 1 : 0);
        const TKvxListDlgItem *item = Pick(*list, B);
        // Closing the list and choosing "..." differ: the first keeps OldDS, the second unbinds
        // the control by returning nullptr.
        if (!item)
            return OldDS;
        if (item->Display == QStringLiteral("BaseDS"))
            return SourceFrm ? SourceFrm->MainSource.data() : nullptr;
        return nullptr;
    }
    TList<TDataSource> *sources = SourceFrm ? SourceFrm->DSDesignList.get() : nullptr;
    if (!sources || sources->Count() == 0)
        return OldDS;
    // With a single design source there is nothing to choose, so it is returned without a list,
    // even when OldDS was another one.
    if (sources->Count() == 1)
        return sources->Items(0);
    const std::unique_ptr<TKvxListDlg> list = NewPickList(QStringLiteral("DS"), 5);
    for (int i = 0; i < sources->Count(); ++i)
        list->Add(sources->Items(i)->Name(), nullptr);
    list->SetSelectedIndex(IndexOfPick(*list, Value));
    const TKvxListDlgItem *item = Pick(*list, B);
    if (!item)
        return OldDS;
    // The row holds only the name, so the source is found again by it; of two sources with the
    // same name in any case, the first in DSDesignList wins.
    TDataSource *picked = DesignSourceNamed(item->Display);
    return picked ? picked : OldDS;
}

TDataSource *TDesignForm::DesignSourceNamed(const QString &name) const
{
    TList<TDataSource> *sources = SourceFrm ? SourceFrm->DSDesignList.get() : nullptr;
    for (int i = 0; sources && i < sources->Count(); ++i)
        if (SameName(sources->Items(i)->Name(), name))
            return sources->Items(i);
    return nullptr;
}

QString TDesignForm::SetField(const QString &Source, const QString &Value, TControl *B)
{
    TDataSource *source = DesignSourceNamed(Source);
    TDataSet *set = source ? source->DataSet() : nullptr;
    if (!set)
        return Value;
    // The first field of a source is its key, never bound by hand.
    QStringList names = FieldDefNames(*set);
    // A source with one field leaves an empty list here; PickField then shows nothing and returns
    // Value.
    if (!names.isEmpty())
        names.removeFirst();
    return PickField(names, Value, B);
}

TKvxDBDataConnection *TDesignForm::SetLookupSource(TKvxDBDataConnection *OldLS,
                                                   const QString &Value, TControl *B)
{
    const std::unique_ptr<TKvxListDlg> list = NewPickList(QStringLiteral("DC"), 5, true);
    // Standard connections are numbered from 1, and that number is also the code that
    // CallDataConnectionProvider receives below.
    for (int n = 1; n <= LookupSourceCount; ++n)
        list->Add(std::make_unique<TCodedItem>(LookupSourceName(n), n,
                                               SameName(LookupSourceName(n), Value)));
    qint64 currentForm = 0;
    // The prefix is 7 characters long, so "DCCUST_1234" gives 1234; a rest that is not a number
    // gives 0.
    if (Value.startsWith(QStringLiteral("DCCUST_"), Qt::CaseInsensitive))
        currentForm = Value.mid(7).toLongLong();
    // Without a connection the list offers the standard connections alone.
    if (KvxMent32Global::g_CurrentConnection) {
        TKvxDBSQLTable query(nullptr);
        query.SetConnection(KvxMent32Global::g_CurrentConnection.data());
        query.SQL()->SetText(
            QStringLiteral("SELECT DISTINCT Caption, IDDocument FROM VUREVERO.MaketeProprii "
                           "WHERE CodFirma = ") +
            QString::number(KvxSQLConnection::GetFirmaCurenta(nullptr)));
        query.Open();
        for (; !query.Eof(); query.Next()) {
            const qint64 form = query.Fields().Fields(1)->AsLargeInt();
            list->Add(std::make_unique<TCodedItem>(query.Fields().Fields(0)->AsString(), form,
                                                   form == currentForm));
        }
        // The same query object serves both statements, so the first is closed before its text is
        // replaced.
        query.Close();
        query.SQL()->SetText(QStringLiteral("SELECT CodMacheta, NumeExt from <OWNER>.TMP_MACHETE"));
        query.Open();
        for (; !query.Eof(); query.Next()) {
            const qint64 code = query.Fields().Fields(0)->AsLargeInt();
            // The commas on both sides make the match exact: code 11 is looked for as ",11," and
            // is not found, although "1" occurs in many entries.
            if (OfferedTemplates.contains(QStringLiteral(",") + QString::number(code) +
                                          QStringLiteral(",")))
                list->Add(std::make_unique<TCodedItem>(query.Fields().Fields(1)->AsString(),
                                                       code + 100, false));
        }
    }
    // The index is taken from the filled list, not counted while adding, so it fits the order the
    // list holds. The cast holds because every row added above is a TCodedItem. If several rows
    // are marked, the last one is selected.
    for (int i = 0; i < list->Count(); ++i)
        if (static_cast<TCodedItem *>(list->GetItem(i))->Current)
            list->SetSelectedIndex(i);
    const auto *item = static_cast<const TCodedItem *>(Pick(*list, B));
    if (!item)
        return OldLS;
    // The Tag is how the code reaches GetLookupField and LookupColumns later, so it changes only
    // after a pick; closing the list leaves the former code in place.
    if (B)
        B->SetTag(item->Code);
    return KvxDBDataView::CallDataConnectionProvider(item->Code);
}

QString TDesignForm::GetLookupField(TControl *B)
{
    const qint64 code = B ? B->Tag() : 0;
    // Only template codes have a family table to propose from: lower codes are standard
    // connections, and codes from 1000 up are forms of the user's own.
    if (code < 101 || code > 999)
        return {};
    const QStringList columns = FamilyColumns(code);
    return columns.isEmpty() ? QString() : columns.first();
}

bool TDesignForm::LookupColumns(const QString &Source, TControl *B, QStringList &columns)
{
    // The name is tried before the Tag, so a standard connection is recognised whatever code B
    // carries. The answer is true even when the connection has no data set; columns then stays as
    // it came in, empty from both callers, and the pickers return Value.
    if (const int number = LookupSourceNumber(Source)) {
        TKvxDBDataConnection *connection = KvxDBDataView::CallDataConnectionProvider(number);
        TDataSet *set = connection ? connection->DataSet() : nullptr;
        if (set) {
            // The set must be open for its field definitions to be read; it is the connection's
            // own set and is left open.
            set->Open();
            columns = FieldDefNames(*set);
        }
        return true;
    }
    const qint64 code = B ? B->Tag() : 0;
    if (code < 100)
        return false;
    if (code >= 1000) {
        TKvxDBSQLTable form(nullptr);
        form.SetConnection(KvxMent32Global::g_CurrentConnection.data());
        form.SQL()->SetText(
            QStringLiteral(" SELECT * FROM VUREVERO.MaketeProprii WHERE IDDocument = ") +
            QString::number(code));
        form.Open();
        // Column 8, counted from one (index 7), holds the form's table name.
        const QString table = !form.Eof() && form.Fields().Count() >= 8
                                  ? form.Fields().Fields(7)->AsString()
                                  : QString();
        // A form without a row or a table name leaves columns empty but still answers true, so the
        // caller ends with Value and no list.
        if (!table.trimmed().isEmpty())
            columns = QueryColumns(QStringLiteral(" SELECT * FROM ") + table +
                                   QStringLiteral(" WHERE 1=0"));
        return true;
    }
    if (code > 100)
        columns = FamilyColumns(code);
    return true;
}

QString TDesignForm::SetLookupField(const QString &Source, const QString &Value, TControl *B)
{
    QStringList columns;
    if (!LookupColumns(Source, B, columns))
        return Value;
    return PickField(columns, Value, B);
}

QString TDesignForm::SetLookupDisplay(const QString &Source, const QString &Value, TControl *B)
{
    // Names are compared in upper case throughout, and empty parts are dropped: "Cod;;Den;" gives
    // COD and DEN.
    const QStringList current = Value.toUpper().split(u';', Qt::SkipEmptyParts);
    QStringList columns;
    if (!LookupColumns(Source, B, columns))
        return Value;
    for (QString &column : columns)
        column = column.toUpper();
    QList<TOrderedItem> items;
    // Ticked names come first, in their stored order, and those the source no longer has are
    // dropped; the remaining columns follow unticked in source order. With "Den;Cod" and columns
    // Cod, Den, Pret the list reads DEN, COD, PRET, the first two ticked.
    for (const QString &name : current)
        if (columns.contains(name))
            items.push_back({name, true});
    for (const QString &name : columns)
        if (!current.contains(name))
            items.push_back({name, false});
    QString text;
    // When the check list is not confirmed, Value goes back untouched, in its original letter
    // case.
    if (!SelectAndOrderItems(items, QStringLiteral("Selecteaza coloane "), text))
        return Value;
    return text;
}
