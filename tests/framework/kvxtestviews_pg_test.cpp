// The view test run of the search forms over a data module of three views on the PostgreSQL
// test database (fixture 067): one whose SQL names a missing table, one decoded from "vDec" and
// one from "XDec". Every window (the choice list, the search forms, the error boxes) is
// answered by the scripted runner; the markers are read through the trace listener and the
// error file from a temporary check folder.

#include "KvxSearchFormFixture.h"
#include "framework/data/KvxHolder.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxGridHooks.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/grid/KvxSearchForm.h"
#include "platform/db/DataSet.h"
#include "platform/toolkit/Grids.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class KvxTestViewsPgTest : public KvxSearchFormPgFixture
{
protected:
    void SetUp() override
    {
        KvxSearchFormPgFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(Checks.isValid());
        SavedFolder = PGActionsFolder;
        PGActionsFolder = Checks.path();
        SavedFactory = KvxGridHooks::CreateSearchForm.Installed();
        KvxGridHooks::CreateSearchForm.Install(
            [](KvxGridHooks::TSearchFormKind, TComponent *owner) -> TForm * {
                return TForm::Create<TKvxSForm>(owner);
            });
        g_TraceListener = std::make_unique<TTraceListener>();
        g_TraceListener->OnTrace = [this](QObject *, const QString &text) {
            if (IsMarker(text))
                Trace << text;
        };
        Module->SetName(QStringLiteral("DMViews"));
        const QString rows =
            QStringLiteral("SELECT * FROM firma1.sform150 <where_filter> ORDER BY cod");
        Own = AddView("Proprie", rows);
        AddView("Gresit", QStringLiteral("SELECT * FROM firma1.nu_exista <where_filter>"));
        for (const auto &[name, table] :
             {std::pair{"Decodat", "vDec"}, std::pair{"Extern", "XDec"}}) {
            TKvxDBDataViewInfo *info = AddView(name, rows);
            info->SetDecodeFromServerObj(true);
            info->SetInfoDecodeTable(QLatin1String(table));
        }
        AddView("Detaliu", rows)->SetDetailed(true);
        OwnView.reset(Own->GetView(1));
        Form.reset(TForm::Create<TKvxSForm>(nullptr));
        Form->SetView(GetDataViewProps(OwnView.get()));
        // Every window the run opens: the choice list takes Choice, the rest are closed.
        for (int i = 0; i < 60; ++i)
            Boxes->Runner->Answer([this](TCustomForm &form) { AnswerWindow(form); });
    }
    void TearDown() override
    {
        Form.reset();
        OwnView.reset();
        g_TraceListener.reset();
        KvxGridHooks::CreateSearchForm.Install(SavedFactory);
        PGActionsFolder = SavedFolder;
        PGCheckListOn = false;
        KvxSearchFormPgFixture::TearDown();
    }

    TKvxDBDataViewInfo *AddView(const char *name, const QString &sql)
    {
        auto *info = new TKvxDBDataViewInfo(Module.get());
        info->SetName(QLatin1String(name));
        info->SetCaption(QLatin1String(name));
        info->SetViewMode(vmQuery);
        info->SetSQLFiltered(true);
        info->SetGetViewClosed(true);
        info->SetSQLText(sql);
        info->SetEditMode(TKvxDBEditMode());
        info->AddColumn(QStringLiteral("COD"), QStringLiteral("Cod"), 90);
        return info;
    }
    static bool IsMarker(const QString &text)
    {
        return text.startsWith(QLatin1String("BEGIN")) || text.startsWith(QLatin1String("END")) ||
               text.startsWith(QLatin1String("InfoDecodeTables")) ||
               text.startsWith(QLatin1String("select '")) || text == QLatin1String("End decode") ||
               text == QLatin1String("vDec") || text == QLatin1String("XDec");
    }
    void AnswerWindow(TCustomForm &form)
    {
        if (auto *list = qobject_cast<TKvxListDialogFrm *>(&form)) {
            TKvxListDlg *dialog = list->Dlg.data();
            ListShown = 0;
            if (dialog) {
                ListShown = dialog->Count();
                ListCaption = dialog->Caption();
                for (int i = 0; i < dialog->Count(); ++i)
                    if (dialog->GetItem(i)->Display == Choice)
                        list->Grid->SetRow(i);
            }
            if (Choice.isEmpty())
                form.SetModalResult(mrCancel);
            else
                list->ChooseCurrentRow();
            return;
        }
        Windows << QString::fromLatin1(form.metaObject()->className());
        form.SetModalResult(mrCancel);
    }
    QString ErrorFile() const
    {
        return QDir(Checks.path())
            .filePath(QStringLiteral("?_") + ModuleClass() + QStringLiteral(".txt"));
    }
    QString ErrorFileText() const
    {
        QFile file(ErrorFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void RunWith(const QString &choice)
    {
        Choice = choice;
        Trace.clear();
        Windows.clear();
        Form->TestViews(nullptr);
    }
    // The markers of one view's test that opened, with its decode table.
    QString Markers(const char *name, const char *table) const
    {
        const QString view = ModuleClass() + QLatin1Char('.') + QLatin1String(name);
        return QStringLiteral("BEGIN ==========") + view + QLatin1Char('|') + QLatin1String(table) +
               QStringLiteral("|END ----------") + view + QLatin1Char('|');
    }
    QString ModuleClass() const { return QString::fromLatin1(Module->metaObject()->className()); }
    QString Traced() const { return Trace.join(u'|') + u'|'; }

    QTemporaryDir Checks;
    QString SavedFolder;
    std::function<TForm *(KvxGridHooks::TSearchFormKind, TComponent *)> SavedFactory;
    TKvxDBDataViewInfo *Own = nullptr;
    std::unique_ptr<TDataSet> OwnView;
    std::unique_ptr<TKvxSForm> Form;
    QString Choice;
    int ListShown = -1;
    QString ListCaption;
    QStringList Trace;
    QStringList Windows;
};

} // namespace

TEST_F(KvxTestViewsPgTest, RunsAllTheFailedOnesOrOneViewAndKeepsTheErrorFile)
{
    const QString decodeLines =
        QStringLiteral("InfoDecodeTables|select 'Decodat' V, X.* from vDec x;|End decode|");
    const QString failing =
        QStringLiteral("BEGIN ==========") + ModuleClass() + QStringLiteral(".Gresit|");
    // Every view: the failing one is listed; the check list's switch comes back.
    PGCheckListOn = true;
    RunWith(QStringLiteral("....Toate   "));
    EXPECT_TRUE(PGCheckListOn);
    EXPECT_EQ(ListShown, 5) << "the two choices and the three views, not the own or detailed";
    EXPECT_EQ(ListCaption, QStringLiteral("DMViews"));
    const QString all = Traced();
    EXPECT_TRUE(all.startsWith(failing)) << qPrintable(all);
    EXPECT_TRUE(all.endsWith(Markers("Decodat", "vDec") + Markers("Extern", "XDec") + decodeLines))
        << qPrintable(all);
    EXPECT_EQ(ErrorFileText(), QStringLiteral("Gresit\n"));
    EXPECT_TRUE(Windows.contains(QStringLiteral("TKvxSForm"))) << qPrintable(Windows.join(u' '));

    // The failed ones only: the one view again.
    RunWith(QStringLiteral("....Toate din lista cu erori..."));
    EXPECT_TRUE(Traced().startsWith(failing));
    EXPECT_FALSE(Traced().contains(QStringLiteral("Extern|"))) << qPrintable(Traced());
    EXPECT_EQ(ErrorFileText(), QStringLiteral("Gresit\n"));

    // One view by name that opens: the error file goes.
    RunWith(QStringLiteral("Extern"));
    EXPECT_EQ(Traced(), Markers("Extern", "XDec") + decodeLines);
    EXPECT_FALSE(QFile::exists(ErrorFile()));

    // Without an error file the failed ones are none; a cancelled choice runs nothing.
    RunWith(QStringLiteral("....Toate din lista cu erori..."));
    EXPECT_EQ(Traced(), decodeLines);
    RunWith(QString());
    EXPECT_TRUE(Trace.isEmpty());
    EXPECT_EQ(Own->Caption(), QStringLiteral("Proprie")) << "the form's own view is never tested";
}

// A run that raises (the trace listener fails at the decode lines) reaches the caller with the
// check list's switch given back; while the run went on the switch was off.
TEST_F(KvxTestViewsPgTest, ARunThatRaisesGivesTheCheckListSwitchBack)
{
    QList<bool> switchWhileRunning;
    g_TraceListener->OnTrace = [&](QObject *, const QString &text) {
        switchWhileRunning << PGCheckListOn;
        if (text == QLatin1String("InfoDecodeTables"))
            throw std::runtime_error("trace refused");
    };
    PGCheckListOn = true;
    EXPECT_THROW(RunWith(QStringLiteral("Extern")), std::runtime_error);
    EXPECT_TRUE(PGCheckListOn);
    ASSERT_FALSE(switchWhileRunning.isEmpty());
    EXPECT_FALSE(switchWhileRunning.contains(true));
}
