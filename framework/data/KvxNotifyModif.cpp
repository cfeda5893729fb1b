// The change journal: the host collects field changes in NotifyModifTable, and a saved record
// writes its table's rows to Pass_MODIF in one block.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

#include <vector>

namespace KvxDBCtrl32Global {

namespace {

// The table's name as the journal keeps it: upper-cased, without what precedes its "TMP_".
QString JournalTableName(const QString &tableName)
{
    QString name = tableName.toUpper();
    const qsizetype tmp = name.indexOf(QStringLiteral("TMP_"));
    if (tmp >= 0)
        name.remove(0, tmp + 4);
    return name;
}

TJournalRow ReadRow(const TDataSet &journal)
{
    const TFields &fields = journal.Fields();
    return {fields[0]->AsString(), fields[2]->AsString(), fields[3]->AsString(),
            fields[4]->AsString(), fields[5]->AsString()};
}

void DeleteRows(TDataSet &journal, const std::vector<TBookmark> &rows)
{
    for (const TBookmark &row : rows) {
        if (!journal.BookmarkValid(row))
            continue;
        journal.GotoBookmark(row);
        journal.Delete();
    }
}

void ReportFailure(const QString &table, const QString &message)
{
    TraceMessage(QStringLiteral("NotifyModif ") + table + QStringLiteral(": ") + message,
                 QString());
    const QString text = MLCtrl32 ? MLCtrl32->mlEroareLaSalvareNotifymodifPentruTabelaS->Text()
                                  : QStringLiteral("Eroare la salvare NotifyModif pentru tabela "
                                                   "\"%s\"!#");
    const QString caption =
        MLCtrl32 ? MLCtrl32->mlNotifymodifError->Text() : QStringLiteral("NotifyModif error!");
    KvxUserTalk::Ask(Format(text, {table}), caption, mtError, {mbOK}, mbOK, 0);
}

} // namespace

void NotifyModif(const QString &tableName, qint64 codMaster)
{
    TDataSet *const journal = NotifyModifTable;
    if (!journal || !journal->Active() || journal->IsEmpty())
        return;
    TKvxSQLConnection *const connection = KvxMent32Global::g_CurrentConnection;
    if (!connection)
        return;

    const QString table = JournalTableName(tableName);
    const QString currentTime = KvxDBRoutines::GetSQLCurrentTime();
    QString block = QStringLiteral("BEGIN\r");
    std::vector<TBookmark> written;
    journal->DisableControls();
    try {
        for (journal->First(); !journal->Eof(); journal->Next()) {
            if (journal->Fields()[1]->AsString() != table)
                continue;
            block +=
                JournalInsert(currentTime, ReadRow(*journal), codMaster, table, CurrentUserName);
            written.push_back(journal->GetBookmark());
        }
    } catch (...) {
        journal->EnableControls();
        throw;
    }
    journal->EnableControls();
    block +=
        KvxDBRoutines::g_IsPostgreSQL ? QStringLiteral(" END;") : QStringLiteral("Commit; END;");

    if (NotifyModifDebug)
        KvxUserTalk::Ask(block, QStringLiteral("NotifyModif POST!"), mtInformation, {mbOK}, mbOK,
                         0);
    try {
        connection->ExecuteDirect(block);
    } catch (const Exception &error) {
        // The rows stay for the next save; the user and the console learn why.
        ReportFailure(table, error.Message());
        return;
    } catch (const std::exception &error) {
        ReportFailure(table, QString::fromUtf8(error.what()));
        return;
    }
    journal->DisableControls();
    DeleteRows(*journal, written);
    journal->EnableControls();
}

} // namespace KvxDBCtrl32Global
