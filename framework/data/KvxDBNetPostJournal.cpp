// The post journal of master tables: while "TestNetPost.dat" lies beside the program, a save
// first writes the values of the master record and of every detail row into "NetPOST/" +
// journal name + ".FDS", and after the save compares what the server read back with them.
// Each difference is put to the tester, who adds the field to the master's ignore file or has
// the difference written to the console. The journal only watches: whatever goes wrong with
// its files is reported and the save goes on as if there were no journal.

#include "framework/base/KvxUserTalk.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Forms.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString JournalFolder = QStringLiteral("NetPOST/");
const QString IgnoreWholeTable = QStringLiteral("IGNORE");

// The table's name after its first "TMP_" (any case); empty without one.
QString JournalName(const TKvxDBTable &table)
{
    const QString tableName = table.TableName();
    const qsizetype tmp = tableName.indexOf(QLatin1String("TMP_"), 0, Qt::CaseInsensitive);
    return tmp < 0 ? QString() : tableName.mid(tmp + 4);
}

QString JournalFile(const QString &journalName)
{
    return JournalFolder + journalName + QStringLiteral(".FDS");
}

QString IgnoreFile(const QString &journalName)
{
    return JournalFolder + journalName + QStringLiteral("_IGNORE.TXT");
}

void ReportJournalError(const QString &file, const Exception &error)
{
    KvxUserTalk::Ask(QStringLiteral("NetPOST: ") + file + QStringLiteral("#") + error.Message(),
                     QString(), mtError, {mbOK}, mbOK, 0);
}

// Walks a dataset's rows with its controls quiet and puts the cursor back where it was.
class TRowWalk
{
public:
    explicit TRowWalk(TDataSet &dataSet)
        : FDataSet(dataSet)
        , FRecNo(dataSet.RecNo())
    {
        FDataSet.DisableControls();
    }
    ~TRowWalk()
    {
        try {
            if (FRecNo > 0 && FRecNo <= FDataSet.RecordCount())
                FDataSet.SetRecNo(FRecNo);
        } catch (...) {
            // Only the position is lost; the rows are as they were.
        }
        FDataSet.EnableControls();
    }
    TRowWalk(const TRowWalk &) = delete;
    TRowWalk &operator=(const TRowWalk &) = delete;

private:
    TDataSet &FDataSet;
    const int FRecNo;
};

std::unique_ptr<TMemTable> NewJournal()
{
    auto journal = std::make_unique<TMemTable>(nullptr);
    journal->FieldDefs().Add(QStringLiteral("FN"), ftString, 50);
    journal->FieldDefs().Add(QStringLiteral("FV"), ftString, 500);
    journal->CreateDataSet();
    return journal;
}

// One journal row per field of the dataset's current record, in field order.
void AppendFieldRows(TMemTable &journal, const TDataSet &dataSet)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField *field = dataSet.Fields()[i];
        journal.AppendRecord({field->FieldName(), field->AsString()});
    }
}

// A number's text that reads as zero in any of its written forms ("0", "0,00", "0.000"): the
// fields' text carries their decimals.
bool ZeroText(const QString &text)
{
    static const QRegularExpression zero(QStringLiteral("^-?0+([.,]0*)?$"));
    return zero.match(text).hasMatch();
}

// Whether the value read back differs from the journal's in a way worth a question.
bool ValuesDiffer(const QString &journal, const QString &value)
{
    if (journal == value)
        return false;
    const auto tolerated = [](const QString &empty, const QString &other) {
        return empty.isEmpty() && (ZeroText(other) || other == QLatin1String("?"));
    };
    return !tolerated(journal, value) && !tolerated(value, journal);
}

// Compares the dataset (kind 1: the master's current record; kind 2: every detail row) with
// its journal, the first `kind` fields (the key, and a detail's link) left out.
void CompareWithJournal(TDataSet &dataSet, const QString &journalName, int kind,
                        TStringList &ignore)
{
    if (dataSet.IsEmpty() || ignore.IndexOf(journalName + u'.' + IgnoreWholeTable) >= 0)
        return;
    const QString file = ProgramFileToRead(JournalFile(journalName));
    // The write before the save failed and was reported: there is nothing to compare with.
    if (!QFileInfo::exists(file))
        return;
    TMemTable journal(nullptr);
    journal.LoadFromFile(file);
    const TField *fv = journal.FieldByName(QStringLiteral("FV"));
    journal.First();

    TRowWalk walk(dataSet);
    if (kind == 2)
        dataSet.First();
    while (!dataSet.Eof() && !journal.Eof()) {
        for (int i = 0; i < dataSet.FieldCount() && !journal.Eof(); ++i, journal.Next()) {
            const TField *field = dataSet.Fields()[i];
            const QString entry = journalName + u'.' + field->FieldName();
            if (i < kind || ignore.IndexOf(entry) >= 0)
                continue;
            const QString before = fv->AsString();
            // The journal holds values cut to its width; a longer value is compared as cut.
            const QString after = field->AsString().left(fv->Size());
            if (!ValuesDiffer(before, after))
                continue;
            const QString difference =
                QStringLiteral(": [") + before + QStringLiteral("] <> [") + after + u']';
            const TModalResult answer =
                KvxUserTalk::Ask(entry + u'#' + difference + QStringLiteral("...##IGNORE field?#"),
                                 QString(), mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes, 0);
            if (answer == mrYes)
                ignore.Add(entry);
            else
                TraceAlways(QStringLiteral("ErrValue: ") + entry, difference);
        }
        if (kind == 1)
            break;
        dataSet.Next();
    }
    // A detail that gained or lost rows in the save: the rows without a partner are one
    // difference, not a question per field.
    if (kind == 2 && (!dataSet.Eof() || !journal.Eof()))
        TraceAlways(QStringLiteral("ErrValue: ") + journalName,
                    QStringLiteral(": the number of rows differs from the journal"));
}

} // namespace

void TKvxDBMasterTable::WriteNetPostJournal()
{
    QString file = JournalFile(JournalName(*this));
    try {
        const std::unique_ptr<TMemTable> journal = NewJournal();
        AppendFieldRows(*journal, *this);
        journal->SaveToFile(ProgramFileToWrite(file));
        for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails()) {
            if (!detail)
                continue;
            const QString name = JournalName(*detail);
            // A detail without a journal name is never compared; its file would take the
            // place of another table's.
            if (name.isEmpty())
                continue;
            file = JournalFile(name);
            journal->EmptyDataSet();
            TRowWalk walk(*detail);
            for (detail->First(); !detail->Eof(); detail->Next())
                AppendFieldRows(*journal, *detail);
            journal->SaveToFile(ProgramFileToWrite(file));
        }
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &error) {
        // The save goes on; without its journal this save is not compared.
        QFile::remove(ProgramFileToWrite(file));
        ReportJournalError(file, error);
    }
}

void TKvxDBMasterTable::CompareNetPostJournal()
{
    const QString name = JournalName(*this);
    const QString ignoreFile = IgnoreFile(name);
    TStringList ignore;
    ignore.SetSorted(true);
    ignore.SetCaseSensitive(false);
    ignore.SetDuplicates(dupIgnore);
    int loaded = 0;
    try {
        if (const QString path = ProgramFileToRead(ignoreFile); QFileInfo::exists(path))
            ignore.LoadFromFile(path);
        loaded = ignore.Count();
    } catch (const Exception &error) {
        // A damaged ignore list is left for the tester to mend, never overwritten.
        ReportJournalError(ignoreFile, error);
        return;
    }

    QString file = JournalFile(name);
    try {
        CompareWithJournal(*this, name, 1, ignore);
        for (const QPointer<TKvxDBDetailTable> &detail : ListedDetails()) {
            if (!detail)
                continue;
            const QString detailName = JournalName(*detail);
            if (detailName.isEmpty() || detailName.contains(QLatin1String("INITIAL")))
                continue;
            file = JournalFile(detailName);
            CompareWithJournal(*detail, detailName, 2, ignore);
        }
    } catch (const Exception &error) {
        if (!dynamic_cast<const EAbort *>(&error))
            ReportJournalError(file, error);
    }

    if (ignore.Count() <= loaded)
        return;
    try {
        ignore.SaveToFile(ProgramFileToWrite(ignoreFile));
    } catch (const Exception &error) {
        ReportJournalError(ignoreFile, error);
    }
}
