// The data-binding pickers of the design surface, answered as a user answers their lists: the
// data source and field of a control, its lookup source among the standard connections, the
// forms of the user's own and the templates on the server, its key and display fields, and the
// ordering check list the display fields are ticked and ordered in.

#include "ChooserUser.h"
#include "DesignFormFixture.h"
#include "KvxConnectionFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/SelAndMove.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/ButtonClick.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/support/MouseInput.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// What a pick list offered and which row it had preselected.
struct TOffer
{
    QString Caption;
    QStringList Items;
    QString Preselected;
};

// Answers the next pick list: records its offer, then picks the row named pick, or closes it
// without a pick when pick is empty.
void AnswerList(TKvxScriptedBoxes &boxes, TOffer &offer, const QString &pick)
{
    boxes.Runner->Answer([&offer, pick](TCustomForm &form) {
        auto *list = dynamic_cast<TKvxListDialogFrm *>(&form);
        ASSERT_NE(list, nullptr) << form.Name().toStdString();
        offer.Caption = list->Caption();
        offer.Items.clear();
        for (int i = 0; i < list->Dlg->Count(); ++i)
            offer.Items << list->Dlg->GetItem(i)->Display;
        const int row = list->Grid->Row();
        offer.Preselected =
            row >= 0 && row < list->Dlg->Count() ? list->Dlg->GetItem(row)->Display : QString();
        if (pick.isEmpty()) {
            list->SetModalResult(mrCancel);
            return;
        }
        list->Grid->SetRow(int(offer.Items.indexOf(pick)));
        list->ChooseCurrentRow();
    });
}

// What the ordering check list showed: each line with its tick.
QStringList DialogLines(const TESelAndMove &dialog)
{
    QStringList lines;
    for (int i = 0; i < dialog.ListaOptiuni->Count(); ++i)
        lines << dialog.ListaOptiuni->Items()->Strings(i) +
                     (dialog.ListaOptiuni->Checked(i) ? QStringLiteral("+") : QStringLiteral("-"));
    return lines;
}

// The center of line i of the ordering list, in screen coordinates, right of its box.
QPoint LinePoint(TCheckListBox *list, int i)
{
    const QRect line = list->ItemRect(i);
    return list->ClientToScreen(QPoint(line.left() + 60, line.center().y()));
}

// The surface over a sample form, with the anchor button the pickers open their lists under.
class TPickerSurface
{
protected:
    void Open(TMemTable &data)
    {
        ASSERT_TRUE(Folder.isValid());
        Form = MakeSampleDesignForm(data, Folder);
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->InitDesign(Form.get());
        Anchor = new TButton(Surface.get());
        Anchor->SetParent(Surface.get());
        Anchor->SetBounds(20, 20, 60, 20);
    }
    void Close()
    {
        KvxDBDataView::g_DataConnectionProvider = nullptr;
        Surface.reset();
        Form.reset();
    }

    QTemporaryDir Folder;
    std::unique_ptr<TSampleDesignForm> Form;
    std::unique_ptr<TDesignForm> Surface;
    TButton *Anchor = nullptr;
};

class DesignPickersTest : public testing::Test, protected TPickerSurface
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        Open(Data);
        Clients = AddSource("DsClienti", Data);
        Other.FieldDefs().Add(QStringLiteral("Id"), ftInteger);
        Other.FieldDefs().Add(QStringLiteral("Oras"), ftString, 20);
        Other.CreateDataSet();
        Extra = AddSource("DsExtra", Other);
    }
    void TearDown() override { Close(); }

    TKvxDBDataSource *AddSource(const char *name, TMemTable &set)
    {
        auto *source = new TKvxDBDataSource(Form.get());
        source->SetName(QString::fromLatin1(name));
        source->SetDataSet(&set);
        Form->DSDesignList->Add(source);
        return source;
    }

    TMemTable Data{nullptr};
    TMemTable Other{nullptr};
    TKvxDBDataSource *Clients = nullptr;
    TKvxDBDataSource *Extra = nullptr;
};

TEST_F(DesignPickersTest, ADataSourceIsPickedAmongTheFormsAndAGlassButtonsAmongBaseDSOrNone)
{
    struct TCase
    {
        const char *Name;
        qint64 Kind;
        const char *Value;
        const char *Pick; // empty: no pick
        const char *Preselected;
        int Expected; // 0 the old source, 1 DsClienti, 2 DsExtra, 3 the main source, 4 none
    };
    const TCase cases[] = {
        {"a design source by name", 5, "dsclienti", "DsExtra", "DsClienti", 2},
        {"no pick keeps the old", 5, "DsExtra", "", "DsExtra", 0},
        {"glass button: BaseDS", 10, "basEDS", "BaseDS", "BaseDS", 3},
        {"glass button: none", 10, "BaseDS", "...", "BaseDS", 4},
        {"glass button: no pick", 10, "", "", "...", 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TKvxScriptedBoxes boxes(true);
        TOffer offer;
        AnswerList(boxes, offer, QString::fromLatin1(c.Pick));
        TDataSource *old = Clients;
        TDataSource *got =
            Surface->SetDatasource(old, QString::fromLatin1(c.Value), Anchor, c.Kind);
        TDataSource *const expected[] = {old, Clients, Extra, Form->MainSource.data(), nullptr};
        EXPECT_EQ(got, expected[c.Expected]);
        EXPECT_EQ(offer.Caption, QStringLiteral("DS"));
        EXPECT_EQ(offer.Items, c.Kind == 10 ? QStringList({"...", "BaseDS"})
                                            : QStringList({"DsClienti", "DsExtra"}));
        EXPECT_EQ(offer.Preselected, QString::fromLatin1(c.Preselected));
    }

    // A form with one design source takes it without a list (an unanswered list would fail).
    Form->DSDesignList->Delete(1);
    TKvxScriptedBoxes boxes;
    EXPECT_EQ(Surface->SetDatasource(nullptr, QString(), Anchor, 5), Clients);
}

TEST_F(DesignPickersTest, AFieldIsPickedAmongTheSourcesFieldsButItsFirst)
{
    TKvxScriptedBoxes boxes(true);
    TOffer offer;
    AnswerList(boxes, offer, QStringLiteral("Oras"));
    EXPECT_EQ(Surface->SetField(QStringLiteral("dsextra"), QStringLiteral("ORAS"), Anchor),
              QStringLiteral("Oras"));
    EXPECT_EQ(offer.Caption, QStringLiteral("Fields"));
    EXPECT_EQ(offer.Items, QStringList{"Oras"});
    EXPECT_EQ(offer.Preselected, QStringLiteral("Oras"));

    AnswerList(boxes, offer, QString());
    EXPECT_EQ(Surface->SetField(QStringLiteral("DsClienti"), QStringLiteral("Den"), Anchor),
              QStringLiteral("Den"))
        << "no pick keeps the field";
    EXPECT_EQ(offer.Items, QStringList{"Den"});
    // An unknown source shows nothing and keeps the field.
    EXPECT_EQ(Surface->SetField(QStringLiteral("DsNimic"), QStringLiteral("X"), Anchor),
              QStringLiteral("X"));
}

// A standard connection over a table of the columns COD, DEN and X.
class DesignDisplayPickerTest : public DesignPickersTest
{
protected:
    void SetUp() override
    {
        DesignPickersTest::SetUp();
        for (const char *name : {"COD", "DEN", "X"})
            Columns.FieldDefs().Add(QString::fromLatin1(name), ftString, 10);
        Columns.CreateDataSet();
        // A plain table stands for the connection's view.
        Connection.TDataSource::SetDataSet(&Columns);
        KvxDBDataView::g_DataConnectionProvider = [this](qint64 n) -> TKvxDBDataConnection * {
            Asked << n;
            return n == 2 ? &Connection : nullptr;
        };
    }

    TMemTable Columns{nullptr};
    TKvxDBDataConnection Connection{nullptr};
    QList<qint64> Asked;
};

TEST_F(DesignDisplayPickerTest, DisplayFieldsAreTickedAndOrderedByDraggingALine)
{
    TKvxScriptedBoxes boxes(true);
    QStringList shown;
    QString caption;
    boxes.Runner->Answer([&](TCustomForm &form) {
        auto *dialog = dynamic_cast<TESelAndMove *>(&form);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->Caption();
        shown = DialogLines(*dialog);
        TCheckListBox *list = dialog->ListaOptiuni;
        // The third line, ticked first by a click on its box, is dragged onto the first.
        ClickListBox(list, 2);
        TestMouse::Drag(list->Handle(), LinePoint(list, 2), LinePoint(list, 0));
        shown << DialogLines(*dialog);
        dialog->btOK->Perform(BM_CLICK);
    });
    EXPECT_EQ(
        Surface->SetLookupDisplay(QStringLiteral("dcpart"), QStringLiteral("den;Cod"), Anchor),
        QStringLiteral("X;DEN;COD"));
    EXPECT_EQ(caption, QStringLiteral("Selecteaza coloane "));
    EXPECT_EQ(shown, (QStringList{"DEN+", "COD+", "X-", "X+", "DEN+", "COD+"}));
    EXPECT_EQ(Asked, QList<qint64>{2});
}

TEST_F(DesignDisplayPickerTest, CancelledOrUntickedDisplayFields)
{
    TKvxScriptedBoxes boxes(true);
    // Cancel keeps the fields as they were.
    boxes.Runner->Answer(
        [](TCustomForm &form) { static_cast<TESelAndMove &>(form).BRefacere->Perform(BM_CLICK); });
    EXPECT_EQ(Surface->SetLookupDisplay(QStringLiteral("DcPart"), QStringLiteral("DEN"), Anchor),
              QStringLiteral("DEN"));
    // "Toate" unticked by a click leaves no field.
    boxes.Runner->Answer([](TCustomForm &form) {
        auto &dialog = static_cast<TESelAndMove &>(form);
        UserClick(dialog.CToate);
        UserClick(dialog.CToate);
        EXPECT_EQ(DialogLines(dialog), (QStringList{"DEN-", "COD-", "X-"}));
        dialog.btOK->Perform(BM_CLICK);
    });
    EXPECT_EQ(
        Surface->SetLookupDisplay(QStringLiteral("DcPart"), QStringLiteral("DEN;COD"), Anchor),
        QString());
    // A lookup code below 100 with no standard connection named offers nothing.
    Anchor->SetTag(7);
    EXPECT_EQ(Surface->SetLookupDisplay(QStringLiteral("DcAltceva"), QStringLiteral("A"), Anchor),
              QStringLiteral("A"));
    EXPECT_EQ(Surface->SetLookupField(QStringLiteral("DcAltceva"), QStringLiteral("A"), Anchor),
              QStringLiteral("A"));
}

// The lookup pickers over the server's forms of the user's own and templates.
class DesignLookupPickerTest : public KvxPgConnectionTest, protected TPickerSurface
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        Connection->VS.g_FirmaCurenta = 1;
        KvxMent32Global::g_CurrentConnection = Connection.get();
        Open(Data);
    }
    void TearDown() override
    {
        Close();
        KvxMent32Global::g_CurrentConnection = nullptr;
        Connection.reset();
        KvxPgConnectionTest::TearDown();
    }

    TMemTable Data{nullptr};
    std::unique_ptr<TKvxSQLConnection> Connection;
};

TEST_F(DesignLookupPickerTest,
       AFormOfTheUsersOwnPastThirtyTwoBitsIsListedPickedAndItsColumnsOffered)
{
    const qint64 wide = (qint64(1) << 32) + 7;
    TKvxDBDataConnection provided(nullptr);
    QList<qint64> asked;
    KvxDBDataView::g_DataConnectionProvider = [&](qint64 n) -> TKvxDBDataConnection * {
        asked << n;
        return &provided;
    };
    TKvxScriptedBoxes boxes(true);
    TOffer offer;
    AnswerList(boxes, offer, QStringLiteral("Clienti proprii"));
    EXPECT_EQ(Surface->SetLookupSource(nullptr, QStringLiteral("DCCUST_4294967303"), Anchor),
              &provided);
    EXPECT_EQ(Anchor->Tag(), wide);
    // The provider is asked for the picked form's whole code.
    EXPECT_EQ(asked, QList<qint64>{wide});
    EXPECT_EQ(offer.Caption, QStringLiteral("DC"));
    EXPECT_EQ(offer.Preselected, QStringLiteral("Clienti proprii"));
    EXPECT_EQ(offer.Items.size(), LookupSourceCount + 3);
    for (const char *name : {"DcPart", "DcClasePart", "Receptie", "Transfer"})
        EXPECT_TRUE(offer.Items.contains(QString::fromLatin1(name))) << name;
    for (const char *name : {"Neoferita", "Alta firma"})
        EXPECT_FALSE(offer.Items.contains(QString::fromLatin1(name))) << name;
    QStringList sorted = offer.Items;
    sorted.sort();
    EXPECT_EQ(offer.Items, sorted);

    // The key field comes from the form's own table.
    AnswerList(boxes, offer, QStringLiteral("denclient"));
    EXPECT_EQ(Surface->SetLookupField(QStringLiteral("DCCUST_4294967303"),
                                      QStringLiteral("CODCLIENT"), Anchor),
              QStringLiteral("denclient"));
    EXPECT_EQ(offer.Items, (QStringList{"codclient", "denclient", "oras"}));
    EXPECT_EQ(offer.Preselected, QStringLiteral("codclient"));
    EXPECT_EQ(Surface->GetLookupField(Anchor), QString()) << "no template";
}

TEST_F(DesignLookupPickerTest, ATemplateLeadsToItsFamilyTableAndCancelKeepsTheSource)
{
    KvxDBDataView::g_DataConnectionProvider = nullptr;
    TKvxScriptedBoxes boxes(true);
    TOffer offer;
    // Without a provider the pick still sets the code but gives no source.
    AnswerList(boxes, offer, QStringLiteral("Receptie"));
    TKvxDBDataConnection old(nullptr);
    EXPECT_EQ(Surface->SetLookupSource(&old, QStringLiteral("DcPart"), Anchor), nullptr);
    EXPECT_EQ(offer.Preselected, QStringLiteral("DcPart"));
    EXPECT_EQ(Anchor->Tag(), 101);
    EXPECT_EQ(Surface->GetLookupField(Anchor), QStringLiteral("codintrari"));
    AnswerList(boxes, offer, QString());
    EXPECT_EQ(Surface->SetLookupField(QStringLiteral("Receptie"), QStringLiteral("NRDOC"), Anchor),
              QStringLiteral("NRDOC"));
    EXPECT_EQ(offer.Items, (QStringList{"codintrari", "nrdoc", "datadoc"}));

    // Cancel keeps the old source and the code.
    AnswerList(boxes, offer, QString());
    EXPECT_EQ(Surface->SetLookupSource(&old, QStringLiteral("DcPart"), Anchor), &old);
    EXPECT_EQ(Anchor->Tag(), 101);
}

TEST_F(DesignLookupPickerTest, ARefusedListingQueryIsRaised)
{
    Connection->ExecuteDirect(
        QStringLiteral("ALTER TABLE vurevero.maketeproprii RENAME TO mp_gone"));
    TKvxScriptedBoxes boxes;
    EXPECT_ANY_THROW(Surface->SetLookupSource(nullptr, QString(), Anchor));
    Connection->ExecuteDirect(
        QStringLiteral("ALTER TABLE vurevero.mp_gone RENAME TO maketeproprii"));
}

} // namespace
