// The save's validation of a master table on the server's invoice document (FACT with its lines
// FACTLIN, document type 1500): required fields from the field dictionary, the configured
// rules run on local copies and on the server, what is shown in the version form and when the
// save stops.

#include "KvxInvoiceFixture.h"
#include "KvxRulesFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/shell/KvxView.h"
#include "platform/db/DataSource.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"
#include "support/qt_printers.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace KvxDBTables;

namespace {

// An interactive session whose message boxes the test answers, keeping of each box its title,
// type, text and whether it offered "do not show again".
class TAnsweredBoxes : public TKvxScriptedBoxes
{
public:
    void Answer(TModalResult result)
    {
        Runner->Answer([this, result](TCustomForm &form) {
            auto &box = static_cast<TMessageForm &>(form);
            Seen << box.Titlu->Caption() + u'|' + QString::number(box.Tip) + u'|' +
                        box.CurrentMess + u'|' + QString::number(box.CheckNuMaiAfisa->Visible());
            form.SetModalResult(result);
        });
    }
    // Answers the next form (not a message box) with answer.
    void Then(TScriptedModalRunner::TAnswer answer) { Runner->Answer(std::move(answer)); }

    QStringList Seen;
};

class KvxMasterValidateTest : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        // The rules' report shows in the version form, as in the program.
        KvxViewInit();
        KvxHooks::ShowRulesReport.Install(ShowRulesReportForm);
        KvxMent32Global::g_CurrentConnection = Conn.get();
        Master->SetPackageName(QStringLiteral("PKG_FACT"));
        Master->TipDocTbl = 1500;

        Dictionaries = std::make_unique<TKvxRulesDictionaries>(Admin.get());
        SetModalRunner(std::make_unique<TVersionFormRunner>(this));

        // The document type has only the rules a test adds.
        ClearRules();
        // An invoice with the lines 1 and 2 (quantities 2 and 7), opened for editing.
        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (1, 7, 'F-1', current_date, 0)"));
        Exec(QStringLiteral("INSERT INTO firma1.factlin VALUES (11, 1, 1, 100, 2, 2.5), "
                            "(12, 1, 2, 100, 7, 2.5)"));
        View->Open();
        Master->SetCurrentView(Props);
        Props->SetTable(Master.get());
        Master->Open();
        Master->NetEdit();
    }

    void TearDown() override
    {
        SetModalRunner(nullptr);
        KvxHooks::ShowRulesReport.Restore();
        Dictionaries.reset();
        KvxInvoiceTest::TearDown();
    }

    // A configured action of the invoice (kind 1 local, 2 server; type 1 warning, 2 error).
    void AddRule(int kind, int type, const QString &sql, const QString &message)
    {
        static int code = 100;
        ++code;
        Exec(
            QStringLiteral("INSERT INTO vurevero.cfgactions VALUES (%1, 1500, %2, %3, 0, $q$%4$q$, "
                           "$q$%5$q$)")
                .arg(code)
                .arg(kind)
                .arg(type)
                .arg(sql, message));
    }

    void ClearRules() const { Exec(QStringLiteral("DELETE FROM vurevero.cfgactions")); }

    void SetHead(const char *field, const QVariant &value)
    {
        TField *const f = Master->FieldByName(QLatin1String(field));
        value.isValid() ? f->SetAsVariant(value) : f->Clear();
    }

    // Sets a field of every line.
    void SetLines(const char *field, const QVariant &value)
    {
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            Lines->Edit();
            TField *const f = Lines->FieldByName(QLatin1String(field));
            value.isValid() ? f->SetAsVariant(value) : f->Clear();
            Lines->Post();
        }
    }

    // A line kept only in the document's change log.
    void AppendLine(int nrcrt, double quantity)
    {
        Lines->Append();
        Lines->FieldByName(QStringLiteral("nrcrt"))->SetAsInteger(nrcrt);
        Lines->FieldByName(QStringLiteral("codarticol"))->SetAsLargeInt(100);
        Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(quantity);
        Lines->Post();
    }

    // Runs the check: what the version form showed ("label|kind|text"), then "abort" when the
    // save was refused.
    QStringList Check()
    {
        Shown.clear();
        try {
            Master->ValidateExtensii();
        } catch (const EAbort &) {
            Shown << QStringLiteral("abort");
        }
        return Shown;
    }

    // Notes what a version form shows ("label|kind|text") and closes it with the next answer.
    TScriptedModalRunner::TAnswer VersionFormAnswer()
    {
        return [this](TCustomForm &form) {
            auto &view = dynamic_cast<TKvxViewFrm &>(form);
            Shown << view.LabelURL->Caption().mid(1) + u'|' + QString::number(view.TipNotificare) +
                         u'|' + view.Mesaj;
            form.SetModalResult(Answers.isEmpty() ? mrCancel : Answers.takeFirst());
        };
    }
    // Answers every version form the save opens.
    class TVersionFormRunner : public TModalRunner
    {
    public:
        explicit TVersionFormRunner(KvxMasterValidateTest *test)
            : Test(test)
        {}
        void Run(TCustomForm &form, QEventLoop &loop) override
        {
            QPointer<TCustomForm> guard(&form);
            QTimer::singleShot(0, &form, [this, guard] {
                if (guard)
                    Test->VersionFormAnswer()(*guard);
            });
            loop.exec();
        }

    private:
        KvxMasterValidateTest *Test;
    };

    std::unique_ptr<TKvxRulesDictionaries> Dictionaries;
    QStringList Shown;
    // The version form's answers, in order; 2 (closed) when none is left.
    QList<int> Answers;
};

const QString Missing = QStringLiteral("``Nu ai completat campurile:\r\n");
const QString Refused = QStringLiteral("abort");

} // namespace

TEST_F(KvxMasterValidateTest, RequiredFieldsOfTheHeadAndOfEveryLine)
{
    Dictionaries->Install(false, false, true);
    const QString required = QStringLiteral("Error: ExtensionValidate|0|");

    // A "0" typed into a text field is a value.
    SetHead("nrdoc", QStringLiteral("0"));
    EXPECT_EQ(Check(), QStringList());

    // Empty fields, listed by caption in order.
    const QVariant date = Master->FieldByName(QStringLiteral("datadoc"))->AsVariant();
    SetHead("nrdoc", QVariant());
    SetHead("datadoc", QVariant());
    EXPECT_EQ(Check(), QStringList({required + QStringLiteral("Master: ( FACT ) ") + Missing +
                                        QStringLiteral("Data document\r\nNumar document\r\n"),
                                    Refused}));
    SetHead("nrdoc", QStringLiteral("F-1"));
    SetHead("datadoc", date);

    // A number of 0 is missing only in a field the dictionary types "D".
    Exec(QStringLiteral(
        "UPDATE vurevero.dictcampuri SET \"Obligatoriu\" = 1 WHERE \"CAMP\" = 'TOTAL'"));
    Dictionaries->Reload();
    SetHead("total", 0);
    EXPECT_EQ(Check(), QStringList());
    Exec(QStringLiteral("UPDATE vurevero.dictcampuri SET \"Tip\" = 'D' WHERE \"CAMP\" = 'TOTAL'"));
    Dictionaries->Reload();
    EXPECT_EQ(Check(), QStringList({required + QStringLiteral("Master: ( FACT ) ") + Missing +
                                        QStringLiteral("Total\r\n"),
                                    Refused}));
    SetHead("total", 5);

    // The lines: every row is read, a field missing on two lines is listed once, and the cursor
    // stays where it was.
    AppendLine(3, 1);
    SetLines("codarticol", QVariant());
    Lines->First();
    Lines->Next();
    EXPECT_EQ(Check(), QStringList({required + QStringLiteral("Detail: ( FACTLIN ) ") + Missing +
                                        QStringLiteral("Articol\r\n"),
                                    Refused}));
    EXPECT_EQ(Lines->RecNo(), 2);

    // Document types below 1001 keep their fields in extension tables: only those are read.
    Master->TipDocTbl = 700;
    Master->SetTblExtensie(Lines.get());
    SetHead("nrdoc", QVariant());
    EXPECT_EQ(Check(), QStringList({required + QStringLiteral("EXTMaster: ( FACTLIN ) ") + Missing +
                                        QStringLiteral("Articol\r\n"),
                                    Refused}));
}

TEST_F(KvxMasterValidateTest, RulesNeedTheDictionaryAndTheValidatedDocumentType)
{
    AddRule(2, 2, QStringLiteral("SELECT <FACT.CODFACT> AS cod"), QStringLiteral("Refuzat <COD>"));
    SetHead("nrdoc", QVariant());

    // No field dictionary: nothing is checked.
    Dictionaries->Install(true, true, false);
    EXPECT_EQ(Check(), QStringList());

    // No validated document types: only the required fields.
    Dictionaries->Install(true, false, true);
    EXPECT_EQ(Check().size(), 2);
    EXPECT_TRUE(Shown.value(0).startsWith(QStringLiteral("Error: ExtensionValidate|0|Master: ")));
    SetHead("nrdoc", QStringLiteral("F-1"));
    EXPECT_EQ(Check(), QStringList());

    // With both, the rule runs; a document type that is not validated runs none.
    Dictionaries->Install();
    EXPECT_EQ(Check(), QStringList({QStringLiteral("Error!|0|\r\nRefuzat 1\r\n"), Refused}));
    Master->TipDocTbl = 1501;
    EXPECT_EQ(Check(), QStringList());
}

TEST_F(KvxMasterValidateTest, LocalRulesReadCopiesOfTheDocument)
{
    AddRule(1, 1, QStringLiteral("SELECT nrcrt FROM FACTLIN WHERE cantitate > 5 ORDER BY nrcrt"),
            QStringLiteral("Linia <NRCRT>: cantitate mare"));
    AddRule(1, 2, QStringLiteral("SELECT nrdoc FROM FACT WHERE nrdoc = 'X'"),
            QStringLiteral("Documentul <nrdoc> este interzis (<nrdoc>)"));
    Dictionaries->Install();
    // Not yet saved: the rules see the document as edited.
    AppendLine(3, 9);
    SetHead("nrdoc", QStringLiteral("X"));

    // A warning not ignored stops before the errors.
    const QString warning = QStringLiteral("Warning!|2|\r\nLinia 2: cantitate mare\r\n"
                                           "Linia 3: cantitate mare\r\n");
    EXPECT_EQ(Check(), QStringList({warning, Refused}));
    // Ignored, the errors follow; a copy made afresh sees the line changed since.
    Lines->Last();
    Lines->Edit();
    Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(1);
    Lines->Post();
    Answers = {1};
    EXPECT_EQ(
        Check(),
        QStringList({QStringLiteral("Warning!|2|\r\nLinia 2: cantitate mare\r\n"),
                     QStringLiteral("Error!|0|\r\nDocumentul X este interzis (X)\r\n"), Refused}));
    SetHead("nrdoc", QStringLiteral("F-1"));
    Answers = {1};
    EXPECT_EQ(Check(), QStringList({QStringLiteral("Warning!|2|\r\nLinia 2: cantitate mare\r\n")}));
}

TEST_F(KvxMasterValidateTest, ServerRulesRunThroughTheTablesTheirMarkersName)
{
    // Without a marker of the master or a line, no server rule runs: not one that names
    // another table, nor one without markers.
    AddRule(2, 2, QStringLiteral("SELECT 1 AS x"), QStringLiteral("Fara marcaje <X>"));
    AddRule(2, 2, QStringLiteral("SELECT 1 AS x WHERE <PARTENERI.COD> = 1"),
            QStringLiteral("Alt tabel"));
    Dictionaries->Install();
    EXPECT_EQ(Check(), QStringList());

    // The head's rules run once, on its current values: a null TOTAL as 0.
    ClearRules();
    AddRule(2, 1, QStringLiteral("SELECT 'gol' AS stare WHERE <FACT.TOTAL> = 0"),
            QStringLiteral("Total <STARE>"));
    Dictionaries->Install();
    Master->ResetReplaceFldList();
    SetHead("total", QVariant());
    Answers = {1};
    EXPECT_EQ(Check(), QStringList({QStringLiteral("Warning!|2|\r\nTotal gol\r\n")}));

    // A line's rules run once per line, the line's own values filled in (also of a line not
    // yet saved), and every rule of the pass runs in each of those runs; the lines' cursor
    // stays where it was.
    ClearRules();
    AddRule(2, 2, QStringLiteral("SELECT <FACTLIN.NRCRT> AS nr WHERE <FACTLIN.CANTITATE> > 5"),
            QStringLiteral("Linia <NR> depaseste"));
    AddRule(2, 2, QStringLiteral("SELECT 1 AS x"), QStringLiteral("Fara marcaje <X>"));
    Dictionaries->Install();
    Master->ResetReplaceFldList();
    AppendLine(3, 9);
    Lines->First();
    EXPECT_EQ(Check(), QStringList({QStringLiteral("Error!|0|\r\nFara marcaje 1\r\n"
                                                   "Linia 2 depaseste\r\nFara marcaje 1\r\n"
                                                   "Linia 3 depaseste\r\nFara marcaje 1\r\n"),
                                    Refused}));
    EXPECT_EQ(Lines->RecNo(), 1);
}

TEST_F(KvxMasterValidateTest, ARefusedSaveWritesNothing)
{
    AddRule(1, 2, QStringLiteral("SELECT nrdoc FROM FACT WHERE nrdoc = 'X'"),
            QStringLiteral("Documentul <NRDOC> este interzis"));
    Dictionaries->Install();
    Master->OnValidatePost = [](QObject *, bool &) {};
    SetHead("nrdoc", QStringLiteral("X"));
    AppendLine(3, 1);

    EXPECT_THROW(Master->NetPost(), EAbort);
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 1")),
              QStringLiteral("F-1"));
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM firma1.factlin")).toInt(), 2);

    SetHead("nrdoc", QStringLiteral("F-2"));
    Master->NetPost();
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 1")),
              QStringLiteral("F-2"));
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM firma1.factlin")).toInt(), 3);
}

TEST_F(KvxMasterValidateTest, AnUnreadableDictionaryIsShownAndTheRulesGoOn)
{
    AddRule(1, 2, QStringLiteral("SELECT nrdoc FROM FACT"), QStringLiteral("Regula <NRDOC>"));
    Dictionaries->Install();
    // A dictionary without the "Tip" column.
    TKvxDBMemTable broken(nullptr);
    broken.FieldDefs().Add(QStringLiteral("TABELA"), ftWideString, 60);
    broken.FieldDefs().Add(QStringLiteral("CAMP"), ftWideString, 60);
    broken.FieldDefs().Add(QStringLiteral("Obligatoriu"), ftInteger);
    broken.FieldDefs().Add(QStringLiteral("Caption"), ftWideString, 60);
    broken.CreateDataSet();
    broken.SetIndexFieldNames(QStringLiteral("TABELA;CAMP"));
    SetFieldsDictionaryProvider([&broken](bool) -> TMemTable * { return &broken; });

    TAnsweredBoxes boxes;
    boxes.Answer(mrOk);
    boxes.Then(VersionFormAnswer());
    EXPECT_EQ(Check(), QStringList({QStringLiteral("Error!|0|\r\nRegula F-1\r\n"), Refused}));
    EXPECT_EQ(boxes.Seen, QStringList({QStringLiteral("Eroare !|1|ExtensionValidate error...|1")}));
}
