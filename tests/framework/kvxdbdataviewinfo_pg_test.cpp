// The data view description on the PostgreSQL test server: the rights check against the rights
// rows of fixture 061 (user 8), and one record of NVIEW64 (fixture 060, codes beyond 32 bits)
// opened, added and deleted through a test edit form answered by the scripted modal runner.

#include "framework/grid/KvxDBDataViewInfo.h"

#include "KvxConnectionFixture.h"
#include "KvxScriptedBoxes.h"
#include "WideCodes.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "platform/toolkit/Application.h"
#include "tests/support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using KvxDBTables::g_CurrentUserID;

// Just above the signed 32-bit maximum of 2147483647; cut to 32 bits it would turn into
// -2147483643.
constexpr qint64 kCode31 = 2147483653; // 2^31 + 5

// The widest mode, from which the rights can only take operations away.
const TKvxDBEditMode kEveryEditMode =
    TKvxDBEditMode(eoAdd | eoAddChild | eoView | eoEdit | eoDelete);

// The view's edit form in the tests; what it is handed is checked while it is up.
class TViewInfoPgEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    // Sets only a size. The tests change the master table directly, so the form needs no controls
    // of its own.
    void BuildComponents() override { SetBounds(0, 0, 320, 200); }
};

// Holds one view description wired as in use: a connection, the master work table, the description
// that ties them to an edit form, and the browsing view. Results are read over the separate Admin
// connection.
class KvxViewInfoPgTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        // A skip in the base SetUp ends only that function, so this one has to return too before
        // it uses the server.
        if (IsSkipped())
            return;
        Conn = NewConnection(QStringLiteral("FIRMA1"));
        KvxMent32Global::g_CurrentConnection = Conn.get();
        TSQLQuery temps(nullptr);
        temps.SetConnection(Conn.get());
        // Must run on Conn, the connection of the master table, before that table is opened.
        temps.SQL()->SetText(QStringLiteral("CALL firma1.create_nview64_temps()"));
        temps.ExecSQL();
        // The edit forms keep their settings here.
        ASSERT_TRUE(Settings.isValid());
        SavedConfigFolder = ConfigFolder;
        // The temporary path comes without a final separator, so one is added for a folder name.
        ConfigFolder = Settings.path() + u'/';
        g_CurrentUserID = 8;
        // Loads the user's rights, which InitDrepturi later checks the permission name against;
        // ClearRightsTable drops them in TearDown.
        GetDrepturi(8);
        Boxes = std::make_unique<TKvxScriptedBoxes>();

        Master = std::make_unique<TKvxDBMasterTable>(nullptr);
        Master->SetConnection(Conn.get());
        Master->SetTableName(QStringLiteral("TMP_NVIEW64"));

        Info = new TKvxDBDataViewInfo(&Module);
        Info->Package = QStringLiteral("PKG_NVIEW64");
        Info->SetSQLConnection(Conn.get());
        Info->SetTable(Master.get());
        Info->SetEditMode(kEveryEditMode);
        // This permission allows every operation, so a test that is not about rights starts
        // without limits.
        Info->SetPermissionName(QStringLiteral("VW_63"));
        Info->SetEditClass<TViewInfoPgEditForm>();
        Info->SetViewMode(vmQuery);
        Info->SetSQLText(QStringLiteral("SELECT * FROM firma1.nview64 ORDER BY cod"));

        // The view the table edits from: a plain view, opened, the table's current view.
        View.reset(static_cast<TKvxDBSQLTable *>(Info->GetView(1)));
        // The fixture owns the returned view. These are fatal checks because the lines after them
        // use the pointer.
        ASSERT_NE(View, nullptr);
        ASSERT_TRUE(View->Active());
        ASSERT_EQ(Master->CurrentViewDataset(), View.get());
    }
    // The view, the master table and the description go before the connection they work on. After
    // a skipped SetUp the pointers are still null, which reset and delete accept.
    void TearDown() override
    {
        Boxes.reset();
        View.reset();
        Master.reset();
        delete Info;
        ConfigFolder = SavedConfigFolder;
        ClearRightsTable();
        g_CurrentUserID = 0;
        // One test switches rights off globally, so they are put back on for the next.
        g_UseRights = true;
        Conn.reset();
        KvxPgConnectionTest::TearDown();
    }

    // max() yields one row even when no record matches, and coalesce turns its null into "-", so a
    // deleted or absent code reads as "-". Reading over Admin shows a change only once it is
    // committed.
    QString Name(qint64 code) const
    {
        return Value(QStringLiteral("SELECT coalesce(max(denumire), '-') FROM firma1.nview64 "
                                    "WHERE cod = ") +
                     QString::number(code))
            .toString();
    }
    QVariant Value(const QString &sql) const { return Scalar(*Admin, sql); }

    // The next modal window is the edit form: edit runs while it is up, then it closes.
    void AnswerForm(std::function<void(TViewInfoPgEditForm &)> edit)
    {
        // The answer is stored and runs later, when the form opens, so edit is captured by value.
        // A failed assertion in here leaves only this function, before the form is counted.
        Boxes->Runner->Answer([this, edit](TCustomForm &form) {
            auto *editForm = qobject_cast<TViewInfoPgEditForm *>(&form);
            ASSERT_NE(editForm, nullptr);
            ++FormsShown;
            edit(*editForm);
            // Setting the result ends the modal loop; without it the call under test would not
            // return.
            form.SetModalResult(mrOk);
        });
    }

    QTemporaryDir Settings;
    QString SavedConfigFolder;
    std::unique_ptr<TKvxSQLConnection> Conn;
    std::unique_ptr<TKvxScriptedBoxes> Boxes;
    std::unique_ptr<TKvxDBMasterTable> Master;
    TComponent Module{nullptr};
    TKvxDBDataViewInfo *Info = nullptr;
    std::unique_ptr<TKvxDBSQLTable> View;
    int FormsShown = 0;
};

} // namespace

TEST_F(KvxViewInfoPgTest, RightsNarrowTheEditModeForGood)
{
    // Being let in and being given operations are separate: VW_1 is allowed but leaves no
    // operation, and VW_33 only turns FiltruVid on. In these cases the numbers act as sums of
    // bits: 17 = 16 + 1 leaves deleting, while 62, which lacks the 1, is refused in spite of all
    // its other bits.
    const struct
    {
        const char *Code;
        bool Allowed;
        TKvxDBEditMode Mode;
        bool FiltruVid;
    } cases[] = {
        {"VW_0", false, kEveryEditMode, false},
        {"VW_62", false, kEveryEditMode, false},
        {"NIMIC", false, kEveryEditMode, false},
        {"VW_1", true, {}, false},
        {"VW_3", true, eoView, false},
        {"VW_5", true, TKvxDBEditMode(eoAdd | eoAddChild), false},
        {"VW_9", true, eoEdit, false},
        {"VW_17", true, eoDelete, false},
        {"VW_33", true, {}, true},
        {"VW_63", true, kEveryEditMode, true},
    };
    for (const auto &c : cases) {
        // Narrowing lasts, so each case has to start again from the full mode.
        Info->SetEditMode(kEveryEditMode);
        // Starts from the opposite of the expected value, so that the check sees a real
        // assignment, or none after a refusal.
        Info->FiltruVid = !c.FiltruVid;
        Info->SetPermissionName(QString::fromLatin1(c.Code));
        // A refusal opens a message box inside InitDrepturi, so its answer must be queued before
        // the call.
        if (!c.Allowed)
            Boxes->Answer(mrOk);
        // Filled beforehand to show that the call empties it, allowed or not.
        QString supliment = QStringLiteral("x");
        EXPECT_EQ(Info->InitDrepturi(supliment), c.Allowed) << c.Code;
        EXPECT_TRUE(supliment.isEmpty());
        EXPECT_EQ(Info->EditMode(), c.Mode) << c.Code;
        if (c.Allowed)
            EXPECT_EQ(Info->FiltruVid, c.FiltruVid) << c.Code;
        else
            EXPECT_EQ(Info->FiltruVid, !c.FiltruVid) << c.Code << ": a refusal changes nothing";
    }
    // Three of the ten cases are refused, and only they show a box.
    ASSERT_EQ(Boxes->Shown.size(), 3u);
    EXPECT_EQ(Boxes->Shown[0].Caption, QStringLiteral("Sistem de securitate"));

    // Without a function code: refused.
    Info->SetPermissionName(QString());
    Boxes->Answer(mrOk);
    QString supliment;
    EXPECT_FALSE(Info->InitDrepturi(supliment));

    // Once removed, an operation stays removed: a higher level later gives nothing back.
    Info->SetEditMode(kEveryEditMode);
    // VW_17 leaves only deleting. VW_63 then allows everything, but it is applied to what is left,
    // so the mode remains eoDelete.
    Info->SetPermissionName(QStringLiteral("VW_17"));
    EXPECT_TRUE(Info->InitDrepturi(supliment));
    Info->SetPermissionName(QStringLiteral("VW_63"));
    EXPECT_TRUE(Info->InitDrepturi(supliment));
    EXPECT_EQ(Info->EditMode(), TKvxDBEditMode(eoDelete));
}

TEST_F(KvxViewInfoPgTest, WithoutRightsNothingIsCheckedOrNarrowed)
{
    g_UseRights = false;
    // With rights on, these three would be refused, stripped of editing, and refused again.
    for (const char *code : {"VW_0", "VW_1", ""}) {
        Info->SetEditMode(eoEdit);
        Info->FiltruVid = true;
        Info->SetPermissionName(QString::fromLatin1(code));
        QString supliment;
        EXPECT_TRUE(Info->InitDrepturi(supliment)) << code;
        EXPECT_EQ(Info->EditMode(), TKvxDBEditMode(eoEdit));
        EXPECT_TRUE(Info->FiltruVid);
    }
    EXPECT_TRUE(Boxes->Shown.empty());
}

TEST_F(KvxViewInfoPgTest, EditsTheRecordWithA64BitCode)
{
    TForm allign(nullptr);
    allign.SetBounds(100, 50, 600, 400);
    // The checks run while the form is up, because the master table is in edit state only between
    // opening and closing it.
    AnswerForm([&](TViewInfoPgEditForm &form) {
        EXPECT_EQ(Master->NetState(), dsNetEdit);
        // The first field must hold the whole code; a cut one would open record 7 instead.
        EXPECT_EQ(Master->Fields()[0]->AsLargeInt(), Code32);
        // The second argument of EditOneRecord reaches both the form's tag and, as checked below,
        // the owning module's.
        EXPECT_EQ(form.Tag(), 2);
        EXPECT_TRUE(form.SkipNavigate);
        EXPECT_EQ(form.EventProxy()->Stub(), Info->EventStub());
        EXPECT_EQ(form.MainSource->DataSet(), Master.get());
        EXPECT_EQ(form.LogTableName, QStringLiteral("TMP_NVIEW64"));
        EXPECT_EQ(form.Owner(), Application.Get());
        Master->FieldByName(QStringLiteral("DENUMIRE"))->SetAsString(QStringLiteral("Schimbat"));
        // The posting is done here, as the form has no button for it.
        Master->NetPost();
    });
    Info->EditOneRecord(0, 2, &allign, 0, Code32, true, false, nullptr);
    EXPECT_EQ(FormsShown, 1);
    EXPECT_EQ(Name(Code32), QStringLiteral("Schimbat"));
    // 7 has the same low 32 bits as Code32, so it is the record that a cut code would have
    // overwritten.
    EXPECT_EQ(Name(7), QStringLiteral("Sapte"));
    EXPECT_EQ(Module.Tag(), 2);
    // Master table and view are both closed again once the form is gone.
    EXPECT_FALSE(Master->Active());
    EXPECT_FALSE(View->Active());
    EXPECT_TRUE(Boxes->Runner->Unanswered().isEmpty());
}

TEST_F(KvxViewInfoPgTest, ACodeNotFoundOrARefusalShowsOnlyItsMessage)
{
    // Not found, for editing and deleting.
    Boxes->Answer(mrOk);
    Info->EditOneRecord(0, 2, nullptr, 0, 99, false, false, nullptr);
    Boxes->Answer(mrOk);
    Info->DeleteOneRecord(0, 99);
    ASSERT_EQ(Boxes->Shown.size(), 2u);
    // The message ends with the code searched for, so the user sees which one is missing.
    for (const auto &shown : Boxes->Shown)
        EXPECT_TRUE(shown.Text.startsWith(QStringLiteral("Nu gasesc codul pentru editare")) &&
                    shown.Text.endsWith(QStringLiteral("99")))
            << qPrintable(shown.Text);

    // Refused: a right without viewing, adding or deleting.
    Boxes->Shown.clear();
    // VW_1 passes the rights check itself but removes all operations, so each call below must stop
    // at its own missing operation.
    Info->SetPermissionName(QStringLiteral("VW_1"));
    for (int i = 0; i < 3; ++i)
        Boxes->Answer(mrOk);
    Info->EditOneRecord(0, 2, nullptr, 0, Code32, true, false, nullptr);
    // -1 is the answer when no record was added.
    EXPECT_EQ(Info->AddOneRecord(0, 2, nullptr, false, nullptr), -1);
    Info->DeleteOneRecord(0, kCode31);
    ASSERT_EQ(Boxes->Shown.size(), 3u);
    for (const auto &shown : Boxes->Shown)
        EXPECT_EQ(shown.Caption, QStringLiteral("Sistem de securitate"));

    EXPECT_EQ(FormsShown, 0);
    EXPECT_FALSE(Master->Active());
    EXPECT_EQ(Master->NetState(), dsNetInactive);
    // Neither the deletion of this record nor the change of the next one got through, and five
    // rows are still there.
    EXPECT_EQ(Name(kCode31), QStringLiteral("Peste 2^31"));
    EXPECT_EQ(Name(Code32), QStringLiteral("Peste 2^32"));
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM firma1.nview64")).toInt(), 5);
}

TEST_F(KvxViewInfoPgTest, AddsARecordAndAnswersIts64BitCode)
{
    AnswerForm([&](TViewInfoPgEditForm &form) {
        // The form opens on a record already being inserted, so the test only fills in and posts.
        EXPECT_EQ(Master->NetState(), dsNetInsert);
        EXPECT_EQ(form.Tag(), 3);
        Master->FieldByName(QStringLiteral("DENUMIRE"))->SetAsString(QStringLiteral("Nou"));
        Master->NetPost();
    });
    // The caller gets the new code back in full width, and the server is then asked for the record
    // under that same code.
    EXPECT_EQ(Info->AddOneRecord(0, 3, nullptr, false, nullptr), FirstNewNView64Code);
    EXPECT_EQ(FormsShown, 1);
    EXPECT_EQ(Name(FirstNewNView64Code), QStringLiteral("Nou"));
    EXPECT_EQ(Module.Tag(), 3);
    EXPECT_FALSE(Master->Active());
}

TEST_F(KvxViewInfoPgTest, DeletesTheRecordWithA64BitCodeOnly)
{
    // One code lies beyond the signed 32-bit range, the other beyond 32 bits altogether; after
    // each deletion the namesake record 7 must still be there.
    for (const qint64 code : {kCode31, Code32}) {
        Info->DeleteOneRecord(0, code);
        EXPECT_EQ(Name(code), QStringLiteral("-"));
        EXPECT_EQ(Name(7), QStringLiteral("Sapte"));
        EXPECT_FALSE(Master->Active());
    }
    // Two of the five records are gone and no others.
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM firma1.nview64")).toInt(), 3);
    // DeleteOneRecord itself asks for no confirmation on success; a caller that wants one has to
    // ask first.
    EXPECT_TRUE(Boxes->Shown.empty());
}

#include "kvxdbdataviewinfo_pg_test.moc"
