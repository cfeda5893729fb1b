// The macro recorder, player, step panel and macro window, driven as a user drives them: F7
// and F8 on a real edit form over a memory table, the list dialog, the message boxes, the step
// panel and the macro window answered through the scripted modal runner.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/designer/KvxAccel.h"
#include "framework/designer/KvxAccelPanel.h"
#include "framework/designer/KvxMemoEdit.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormsHooks.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ButtonClick.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdEdits.h"
#include "tests/framework/KvxScriptedBoxes.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An edit form like the sample's, over a memory table of one record.
class TMacroSampleForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;
    TMemTable *Table = nullptr;
    TPanel *PFields = nullptr;
    TKvxActiveLabel *LDenumire = nullptr;
    TKvxDBActiveEdit *EDenumire = nullptr;
    TKvxDBActiveMemo *MObs = nullptr;
    TKvxDBActiveCombo *CBCategorie = nullptr;
    TKvxDBActiveCheckBox *CActiv = nullptr;
    TKvxRadioGroup *Group = nullptr;
    TKvxRadioButton *Radio = nullptr;
    TKvxDBLookup *LKClient = nullptr;
    TKvxTabCtrl32 *Tabs = nullptr;
    TTabSheet *PagA = nullptr;
    TTabSheet *PagB = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TKvxDBDefNavigatorToolbar *Navigator = nullptr;
    TButton *BPlain = nullptr;
    TKvxDBGlassButton *BGlass = nullptr;
    TPanel *PlainPanel = nullptr;

protected:
    // Builds the form in code. Its name and caption matter beyond looks: the macro folder is
    // derived from them, here FrmFacturi_Facturinou.
    void BuildComponents() override
    {
        SetName(QStringLiteral("FrmFacturi"));
        SetCaption(QStringLiteral("Facturi 2024 (nou)"));
        // The form lies far to the left of the main form used in the placement test. A panel
        // centred over the main form is thereby told apart from one centred over this form.
        SetBounds(-1500, 100, 700, 560);
        Table = new TMemTable(this);
        Table->FieldDefs().Add(QStringLiteral("DENUMIRE"), ftWideString, 60);
        Table->FieldDefs().Add(QStringLiteral("OBS"), ftWideString, 200);
        Table->FieldDefs().Add(QStringLiteral("CATEGORIE"), ftInteger);
        Table->FieldDefs().Add(QStringLiteral("ACTIV"), ftInteger);
        Table->FieldDefs().Add(QStringLiteral("CODCLIENT"), ftLargeint);
        Table->CreateDataSet();
        // The tests compare against these starting values: "Ana" shows that a default was not
        // written, and 1 in CATEGORIE and 0 in ACTIV show the same for the other two fields.
        Table->AppendRecord({QStringLiteral("Ana"), QString(), 1, 0, 0});
        MainSource->SetDataSet(Table);

        Navigator = new TKvxDBDefNavigatorToolbar(this);
        Navigator->SetParent(this);
        Navigator->SetBounds(500, 30, 152, 66);
        PFields = Make<TPanel>(this, "PFields", {10, 100, 480, 440});
        LDenumire = Make<TKvxActiveLabel>(PFields, "LDenumire", {5, 5, 80, 18});
        LDenumire->SetCaption(QStringLiteral("&Denumire"));
        EDenumire = Make<TKvxDBActiveEdit>(PFields, "EDenumire", {90, 5, 200, 24});
        Bind(EDenumire, "DENUMIRE");
        EDenumire->SetAssocLabel(LDenumire);
        MObs = Make<TKvxDBActiveMemo>(PFields, "MObs", {90, 35, 200, 40});
        Bind(MObs, "OBS");
        CBCategorie = Make<TKvxDBActiveCombo>(PFields, "CBCategorie", {90, 80, 150, 24});
        Bind(CBCategorie, "CATEGORIE");
        CActiv = Make<TKvxDBActiveCheckBox>(PFields, "CActiv", {90, 110, 150, 22});
        CActiv->SetCaption(QStringLiteral("Activ"));
        // The field is an integer while a macro holds its default as text. "1" stands for checked,
        // so a recorded "1" ends up as 1 in ACTIV.
        CActiv->SetValueChecked(QStringLiteral("1"));
        CActiv->SetValueUnchecked(QStringLiteral("0"));
        Bind(CActiv, "ACTIV");
        Group = Make<TKvxRadioGroup>(PFields, "Group", {300, 5, 150, 80});
        // The radio button sits inside Group as its parent, and that is how recording the button
        // can end up recording the group.
        Radio = Make<TKvxRadioButton>(Group, "Radio", {5, 20, 100, 20});
        LKClient = Make<TKvxDBLookup>(PFields, "LKClient", {90, 140, 300, 28});
        LKClient->SetCaption(QStringLiteral("Client"));
        Bind(LKClient, "CODCLIENT");
        Tabs = Make<TKvxTabCtrl32>(PFields, "Tabs", {5, 175, 300, 120});
        PagA = Make<TTabSheet>(Tabs, "PagA", {0, 0, 100, 100});
        PagA->SetPageControl(Tabs);
        PagB = Make<TTabSheet>(Tabs, "PagB", {0, 0, 100, 100});
        PagB->SetPageControl(Tabs);
        Grid = Make<TKvxDBGrid>(PFields, "Grid", {5, 300, 300, 100});
        Grid->SetDataSource(MainSource);
        BPlain = Make<TButton>(PFields, "BPlain", {320, 300, 100, 30});
        BPlain->SetCaption(QStringLiteral("Calculeaza"));
        PlainPanel = Make<TPanel>(PFields, "PlainPanel", {320, 340, 60, 30});
        BGlass = Make<TKvxDBGlassButton>(PFields, "BGlass", {320, 380, 120, 40});
        BGlass->SetCaption(QStringLiteral("Verifica"));
    }

private:
    // Every control is owned by the form, whatever its parent. During play a control moves to the
    // step panel, and this ownership does not change with the parent. The bounds are relative to
    // the parent.
    template<class T>
    T *Make(TWinControl *parent, const char *name, const QRect &bounds)
    {
        auto *control = new T(this);
        control->SetName(QLatin1String(name));
        control->SetParent(parent);
        control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return control;
    }
    template<class T>
    void Bind(T *control, const char *field)
    {
        control->SetDataSource(MainSource);
        control->SetDataField(QLatin1String(field));
    }
};

// A step table of rows {name, type, label, value, isDefault, isModify}.
struct TStepRow
{
    const char *Name;
    // The number of a recType value as it stands in the file; an edit is 5, as the rows read back
    // in the tests show.
    int Type;
    const char *Label;
    const char *Value;
    // With 1, the step writes Value into the control's field during play. With 0, Value may be
    // empty and the field is left alone.
    int IsDefault;
    // With 1, play stops at this step and waits for the user in the panel. With 0, it applies the
    // step and moves on by itself.
    int IsModify;
};

// Gives each test a temporary program folder, scripted answers for modal windows and the
// designer's real makers. Answers are used in the order in which the windows open, so a test
// queues them before the key press that opens the first one, or from inside another answer when
// the windows are nested.
class KvxAccelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // Macro folders are built under the program folder, so macros written by a test land in
        // the temporary directory and go with it.
        SetProgramFolder(Folder.path() + QStringLiteral("/"));
        Screen->SetMetrics(TScreenMetrics{});
        Boxes = std::make_unique<TKvxScriptedBoxes>();
        // The edit forms make their recorders and step panels through the designer's makers.
        KvxAccel::RegisterClasses();
        KvxFormsHooks::NewMacroRecorder.Install(KvxAccel::NewRecorder);
        KvxFormsHooks::NewMacroStepPanel.Install(KvxAccel::NewStepPanel);
    }
    // The form is freed first, while the scripted boxes still exist, in case its end opens a
    // window. ScriptRecorderOn is global and one test switches it on, so it is cleared for the
    // next.
    void TearDown() override
    {
        Form.reset();
        Boxes.reset();
        SetProgramFolder(QString());
        Screen->SetMetrics(std::nullopt);
        ScriptRecorderOn = false;
    }
    TMacroSampleForm *MakeForm()
    {
        Form.reset(TForm::Create<TMacroSampleForm>(nullptr));
        Form->SkipDesignSaveOnClose = true;
        Form->Show();
        QApplication::processEvents();
        // A macro writes its default values into a record being edited.
        Form->Table->Edit();
        return Form.get();
    }
    // The form's macro folder, kept once read, so that it is known after the form went.
    QString MacroFolder() const
    {
        // The path comes from the form's recorder, so the first call needs a living form. Tests
        // that free or release the form call this beforehand, and later calls answer from the kept
        // copy.
        if (FMacroFolder.isEmpty())
            FMacroFolder = Form->GetAccelObj()->TablePath;
        return FMacroFolder;
    }
    QString MacroPath(const QString &name) const
    {
        return MacroFolder() + name + QStringLiteral(".FDS");
    }
    // Writes a macro as the recorder would, with the orders 10, 20, 30 and so on in the sequence
    // of the rows. A file of the same name is replaced.
    void WriteMacro(const QString &name, std::initializer_list<TStepRow> rows)
    {
        TMemTable table(nullptr);
        KvxAccel::MakeStepTable(table, true);
        int order = 10;
        for (const TStepRow &row : rows) {
            table.AppendRecord({order, QLatin1String(row.Name), row.Type,
                                QString::fromUtf8(row.Label), QString::fromUtf8(row.Value),
                                row.IsDefault, row.IsModify});
            order += 10;
        }
        // The folder does not exist until something is saved, so it is made here before the file
        // is written.
        ForceDirectories(MacroFolder());
        table.SaveToFile(MacroPath(name));
    }
    // The rows of a macro file as "Order Name Type Label Value IsDefault IsModify".
    QStringList ReadMacro(const QString &name) const
    {
        TMemTable table(nullptr);
        table.LoadFromFile(MacroPath(name));
        // The rows are sorted by their order before they are read, so the result shows the
        // sequence of play and not that of storage. An empty text appears as nothing between two
        // bars.
        KvxAccel::OrderSteps(table);
        QStringList rows;
        for (table.First(); !table.Eof(); table.Next()) {
            QStringList cells;
            for (int i = 0; i < table.Fields().Count(); ++i)
                cells << table.Fields()[i]->AsString();
            rows << cells.join(u'|');
        }
        return rows;
    }
    // KeyDown takes the key by reference and may change it, so it gets a copy. The call returns
    // after the windows it opened have closed, which is why the answers have to be queued before
    // it.
    void Press(WORD key)
    {
        WORD k = key;
        Form->KeyDown(k, {});
    }
    // Answers the next modal window as the given kind.
    template<class T>
    void Answer(std::function<void(T &)> answer)
    {
        Boxes->Runner->Answer([answer = std::move(answer)](TCustomForm &form) {
            // A window of another kind fails the test by its name, and the answer is skipped
            // instead of running on the wrong type. The assert leaves this lambda only; the test
            // itself goes on.
            auto *typed = dynamic_cast<T *>(&form);
            ASSERT_NE(typed, nullptr) << form.Name().toStdString();
            answer(*typed);
        });
    }
    // Chooses row of the next list dialog.
    void ChooseRow(int row, QStringList *offered = nullptr)
    {
        Answer<TKvxListDialogFrm>([row, offered](TKvxListDialogFrm &list) {
            if (offered)
                for (int i = 0; i < list.Dlg->Count(); ++i)
                    *offered << list.Dlg->GetItem(i)->Display;
            // Row 0 is the entry "...cancel...", so the real choices start at 1. For an edit, 1 is
            // "Editare" and 2 is "Valoare implicita".
            list.Grid->SetRow(row);
            list.ChooseCurrentRow();
        });
    }

    // F7 and "Start#RECORD", then F8 on the edit as "Valoare implicita".
    void RecordTheEdit()
    {
        Answer<TKvxMemoEditFrm>([](TKvxMemoEditFrm &w) { w.BStart->Perform(BM_CLICK); });
        Press(VK_F7);
        ASSERT_TRUE(Form->KX_RecordMODE);
        Form->SetActiveControl(Form->EDenumire);
        ChooseRow(2);
        // Answers the "Inregistrat!" box that follows the choice. It has to be queued after the
        // list's answer because the box opens second.
        Boxes->Answer(mrOk);
        Press(VK_F8);
        ASSERT_EQ(Form->GetAccelObj()->AccelColl.size(), 1u);
    }
    // Hands the form over to its own release (closing frees it); a guard that clears when it went.
    QPointer<TMacroSampleForm> ClosingFrees()
    {
        // The unique pointer lets go before the form closes; otherwise both it and the close
        // action caFree would delete the form. Form is null from here on, so Press, which goes
        // through Form, can no longer be used.
        QPointer<TMacroSampleForm> form(Form.release());
        form->OnClose = [](QObject *, TCloseAction &action) { action = caFree; };
        return form;
    }
    static void WaitGone(const QPointer<TMacroSampleForm> &form)
    {
        // The release arrives as a posted event, so the queue is emptied until the guard clears.
        // The limit of 100 rounds lets a form that never goes fail the caller's check instead of
        // hanging the test.
        for (int i = 0; form && i < 100; ++i)
            QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir Folder;
    std::unique_ptr<TKvxScriptedBoxes> Boxes;
    std::unique_ptr<TMacroSampleForm> Form;
    // Mutable because the const MacroFolder fills it on its first call.
    mutable QString FMacroFolder;
};

// The colour of a control's pixel at p, as drawn.
TColor PixelColor(TWinControl *control, QPoint p)
{
    QApplication::processEvents();
    const QRgb rgb = control->Handle()->grab().toImage().pixel(p);
    // Rearranges Qt's colour into the toolkit's order, with red in the lowest byte: pure red gives
    // 0x0000FF and pure blue 0xFF0000.
    return TColor(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
}

// Whether the control sits where the form built it.
testing::AssertionResult AtHome(TControl *control, TWinControl *parent, QPoint place)
{
    // The parent is checked before the position, because the position is relative to it and would
    // mean nothing on another parent. The message names the parent the control was left on.
    if (control->Parent() != parent)
        return testing::AssertionFailure()
               << control->Name().toStdString() << " is on "
               << (control->Parent() ? control->Parent()->Name().toStdString() : "nothing");
    if (QPoint(control->Left(), control->Top()) != place)
        return testing::AssertionFailure() << control->Name().toStdString() << " moved";
    return testing::AssertionSuccess();
}

} // namespace

// Checks the rules that need no recording: the step type for each control, the folder name, and
// how a list of steps becomes table rows. The form is created but never shown.
TEST(KvxAccelRules, ClassificationFoldersLabelsAndOrders)
{
    std::unique_ptr<TMacroSampleForm> form(TForm::Create<TMacroSampleForm>(nullptr));
    form->SkipDesignSaveOnClose = true;
    const struct
    {
        TComponent *Control;
        recType Type;
        TComponent *Recorded;
    } cases[] = {
        {form->EDenumire, recEdit, form->EDenumire},
        {form->MObs, recEdit, form->MObs},
        {form->CBCategorie, recCombobox, form->CBCategorie},
        {form->CActiv, recCheckbox, form->CActiv},
        {form->Group, recRadio, form->Group},
        {form->Radio, recRadio, form->Group},
        {form->LKClient, recLookup, form->LKClient},
        {form->Tabs, recTab, form->Tabs},
        {form->Grid, recGrid, form->Grid},
        {form->BPlain, recButton, form->BPlain},
        {form->Navigator->BtnAdd(), recButton, form->Navigator->BtnAdd()},
        {form->PlainPanel, recNone, form->PlainPanel},
    };
    for (const auto &c : cases) {
        // InitForRec returns the type and also sets the control that will be recorded. The two
        // differ from a plain lookup for the radio button alone, which is replaced by its group.
        TRecordObj step;
        EXPECT_EQ(step.InitForRec(c.Control), c.Type) << c.Control->Name().toStdString();
        EXPECT_EQ(step.Ctrl, c.Recorded) << c.Control->Name().toStdString();
        EXPECT_EQ(step.CtrlName, c.Recorded->Name());
    }
    TRecordObj none;
    EXPECT_EQ(none.InitForRec(nullptr), recNone);

    // Only the plain Latin letters of the caption remain: "Facturi 2024 (nou)" loses its digits,
    // spaces and brackets and becomes "Facturinou".
    EXPECT_EQ(KvxAccel::MacroFolder(QStringLiteral("/p/"), QStringLiteral("FrmFacturi"),
                                    QStringLiteral("Facturi 2024 (nou)")),
              QStringLiteral("/p/Accel/FrmFacturi_Facturinou/"));
    // Letters with diacritics are dropped and not converted, so "Ţară 2024" leaves "ar". The
    // missing slash after the program folder is added.
    EXPECT_EQ(KvxAccel::MacroFolder(QStringLiteral("/p"), QStringLiteral("Frm"),
                                    QStringLiteral("Ţară 2024")),
              QStringLiteral("/p/Accel/Frm_ar/"));
    // A caption without a single usable letter leaves the part after the underscore empty; the
    // folder is still valid.
    EXPECT_EQ(KvxAccel::MacroFolder(QStringLiteral("/p/"), QStringLiteral("Frm"),
                                    QStringLiteral("2024 ăî")),
              QStringLiteral("/p/Accel/Frm_/"));

    // Orders follow list positions (an emptied entry leaves its gap); the first "&" goes; long
    // texts are cut whole characters at a time.
    TAccellObj recorder(form.get());
    // 49 letters, then one character that takes two UTF-16 units. A cut at 50 would fall between
    // its halves, so the whole character is left out and 49 letters remain.
    const QString longLabel = QString(49, u'a') + QString::fromUtf8("\U0001F600") + u'b';
    for (const QString &label :
         {QStringLiteral("&Salveaza && iesi"), QStringLiteral("gol"), longLabel}) {
        auto step = std::make_unique<TRecordObj>();
        step->CtrlName = QStringLiteral("BPlain");
        step->CtrlType = recButton;
        step->sLabel = label;
        step->Value = QString(120, u'v');
        recorder.AccelColl.push_back(std::move(step));
    }
    // An emptied entry in the middle stays in the list as a null pointer. FillTable has to skip it
    // but still count it, which gives the orders 10 and 30.
    recorder.AccelColl[1].reset();
    TMemTable table(nullptr);
    KvxAccel::MakeStepTable(table, true);
    recorder.FillTable(table);
    QStringList rows;
    for (table.First(); !table.Eof(); table.Next())
        rows << table.FieldByName(QStringLiteral("Order"))->AsString() + u' ' +
                    table.FieldByName(QStringLiteral("Label"))->AsString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("10 Salveaza && iesi"),
                                 QStringLiteral("30 ") + QString(49, u'a')}));
    table.Last();
    // The value was 120 characters long; the table holds its first 100.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Value"))->AsString().size(), 100);
}

// Goes through the whole life of a recording: start, three kinds of step, a recording thrown away,
// and a second one saved under a new name. The recorder keeps the steps in memory, and the macro
// window alone decides whether they reach a file.
TEST_F(KvxAccelTest, RecordingAnEditKeepsItsTextAsTheDefaultAndSavesOnlyWhenKept)
{
    MakeForm();
    Form->SetActiveControl(Form->EDenumire);
    // F7: the macro window in start mode, "Start#RECORD".
    Answer<TKvxMemoEditFrm>([](TKvxMemoEditFrm &w) {
        EXPECT_TRUE(w.BStart->Visible());
        EXPECT_FALSE(w.BSave->Visible());
        w.BStart->Perform(BM_CLICK);
    });
    // F7 opens the window and its answer runs inside this call. Recording is therefore already on
    // when the next line checks it.
    Press(VK_F7);
    ASSERT_TRUE(Form->KX_RecordMODE);

    // F8 on the edit, "Valoare implicita".
    QStringList offered;
    ChooseRow(2, &offered);
    Boxes->Answer(mrOk);
    Press(VK_F8);
    EXPECT_EQ(offered, (QStringList{"...cancel...", "Editare", "Valoare implicita",
                                    "Valoare implicita; Urmeaza editare"}));
    EXPECT_EQ(Boxes->Texts(), QStringList{"Inregistrat!"});
    ASSERT_EQ(Form->GetAccelObj()->AccelColl.size(), 1u);
    const TRecordObj &step = *Form->GetAccelObj()->AccelColl[0];
    // "Valoare implicita" takes the text the edit shows at this moment. The label still has its
    // "&" here; it is removed when the steps are put into a table.
    EXPECT_EQ(step.Value, QStringLiteral("Ana"));
    EXPECT_EQ(step.sLabel, QStringLiteral("&Denumire"));
    EXPECT_TRUE(step.IsValueDefault);
    EXPECT_FALSE(step.IsValueModify);

    // A radio button records its group; a navigator button offers only "Click"; a panel opens
    // no list at all.
    Form->SetActiveControl(Form->Radio);
    ChooseRow(1);
    Boxes->Answer(mrOk);
    Press(VK_F8);
    EXPECT_EQ(Form->GetAccelObj()->AccelColl.back()->Ctrl, Form->Group);
    offered.clear();
    Form->SetActiveControl(Form->Navigator->BtnAdd());
    ChooseRow(1, &offered);
    Boxes->Answer(mrOk);
    Press(VK_F8);
    EXPECT_EQ(offered, (QStringList{"...cancel...", "Click"}));
    // DoRec is called directly on a control of type recNone. No list is answered because none may
    // open, and the count stays at the three steps recorded before.
    Form->GetAccelObj()->DoRec(Form->PlainPanel);
    EXPECT_EQ(Form->GetAccelObj()->AccelColl.size(), 3u);

    // F7 again: the save mode; "Renunt" answered Yes writes nothing.
    Answer<TKvxMemoEditFrm>([this](TKvxMemoEditFrm &w) {
        EXPECT_TRUE(w.BSave->Visible());
        EXPECT_EQ(w.CD->RecordCount(), 3);
        // Queued from inside the window's own answer, since BClose asks its question while that
        // answer is still running. Yes drops the steps.
        Boxes->Answer(mrYes);
        w.BClose->Perform(BM_CLICK);
    });
    Press(VK_F7);
    EXPECT_FALSE(Form->KX_RecordMODE);
    EXPECT_FALSE(QDir(MacroFolder()).exists()) << "nothing was kept";

    // Recording again and "Salveaza ca..." B: A (Default) stays as it was, B holds the steps.
    WriteMacro(QStringLiteral("Default"), {{"EDenumire", recEdit, "Vechi", "X", 1, 0}});
    const QStringList before = ReadMacro(QStringLiteral("Default"));
    Answer<TKvxMemoEditFrm>([](TKvxMemoEditFrm &w) { w.BStart->Perform(BM_CLICK); });
    Press(VK_F7);
    Form->SetActiveControl(Form->EDenumire);
    // Row 1 is "Editare": no value is taken and the step waits for the user, which gives the empty
    // value and the flags 0 and 1 in the file.
    ChooseRow(1);
    Boxes->Answer(mrOk);
    Press(VK_F8);
    Answer<TKvxMemoEditFrm>([this](TKvxMemoEditFrm &w) {
        // The name is asked in the text dialog.
        Boxes->Runner->Answer([](TCustomForm &input) {
            auto *edit = qobject_cast<TCustomEdit *>(input.ActiveControl());
            ASSERT_NE(edit, nullptr);
            edit->SetText(QStringLiteral("B"));
            input.SetModalResult(mrOk);
        });
        w.BSaveAs->Perform(BM_CLICK);
        EXPECT_EQ(w.FNAme, QStringLiteral("B"));
        EXPECT_FALSE(w.Modificat);
        // Saving cleared Modificat, so cancelling asks nothing. No answer is queued for a
        // question, and one would show up as unanswered.
        w.SetModalResult(mrCancel);
    });
    Press(VK_F7);
    EXPECT_EQ(ReadMacro(QStringLiteral("Default")), before);
    EXPECT_EQ(ReadMacro(QStringLiteral("B")),
              (QStringList{"10|EDenumire|5|Vechi|X|1|0", "20|EDenumire|5|Denumire||0|1"}));
    EXPECT_EQ(Form->GetAccelObj()->TableName, QStringLiteral("B"));
    // The last saved name is kept in an index file beside the macros.
    EXPECT_EQ(ReadIniString(QStringLiteral("TEMPLATE"), QStringLiteral("NAME"), QString(),
                            MacroFolder() + QStringLiteral("Wizzard.ini")),
              QStringLiteral("B"));
}

// The recording starts from the steps the macro window shows: those deleted there before
// "Start#RECORD" do not come back with the next save, and those kept stay before the new one.
TEST_F(KvxAccelTest, StepsDeletedBeforeTheRecordingStartsStayDeleted)
{
    MakeForm();
    // Runs once with all steps deleted and once with the first alone. The macro is written anew in
    // each pass, since the previous one was overwritten by the save.
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "Sterge toate" : "-");
        WriteMacro(QStringLiteral("Default"), {{"EDenumire", recEdit, "Unu", "1", 1, 0},
                                               {"EDenumire", recEdit, "Doi", "2", 1, 0}});
        Answer<TKvxMemoEditFrm>([all](TKvxMemoEditFrm &w) {
            ASSERT_EQ(w.CD->RecordCount(), 2);
            if (all) {
                w.KvxNiceButton1->Perform(BM_CLICK);
            } else {
                w.CD->First();
                w.BDelArt->Perform(BM_CLICK);
            }
            w.BStart->Perform(BM_CLICK);
        });
        Press(VK_F7);
        ASSERT_TRUE(Form->KX_RecordMODE);
        // Start#RECORD takes over the rows still in the window: none in the first pass, "Doi" in
        // the second.
        EXPECT_EQ(Form->GetAccelObj()->AccelColl.size(), all ? 0u : 1u);
        Form->SetActiveControl(Form->EDenumire);
        ChooseRow(1);
        Boxes->Answer(mrOk);
        Press(VK_F8);
        Answer<TKvxMemoEditFrm>([](TKvxMemoEditFrm &w) { w.BSave->Perform(BM_CLICK); });
        Press(VK_F7);
        // Orders are given anew on saving. "Doi" had 20 in the original file and gets 10 after the
        // step before it was deleted, and the new step follows with 20.
        EXPECT_EQ(ReadMacro(QStringLiteral("Default")),
                  all ? QStringList{"10|EDenumire|5|Denumire||0|1"}
                      : (QStringList{"10|EDenumire|5|Doi|2|1|0", "20|EDenumire|5|Denumire||0|1"}));
    }
}

// Plays six steps with one answer queued. The button, the edit, the lookup and the tab have their
// second flag at 0 and pass by themselves; "Missing" names no control and is passed over; the
// check box is the one step that waits.
TEST_F(KvxAccelTest, PlayingFillsTheDatasetAndGivesEveryControlBack)
{
    MakeForm();
    WriteMacro(QStringLiteral("Default"), {{"BPlain", recButton, "", "", 0, 0},
                                           {"EDenumire", recEdit, "Nume", "Client nou", 1, 0},
                                           {"Missing", recEdit, "", "x", 1, 0},
                                           {"LKClient", recLookup, "", "4294967303", 1, 0},
                                           {"Tabs", recTab, "", "pagb", 0, 0},
                                           {"CActiv", recCheckbox, "", "1", 1, 1}});
    // Counts the clicks of the plain button. Its step has both flags at 0, so it is clicked
    // directly and never moves into the panel.
    int clicks = 0;
    Form->BPlain->OnClick = [&](QObject *) { ++clicks; };
    // The places are noted before play, because each control is moved into the panel for its step
    // and has to come back to exactly this point.
    const QPoint editPlace(Form->EDenumire->Left(), Form->EDenumire->Top());
    const QPoint lookupPlace(Form->LKClient->Left(), Form->LKClient->Top());
    const QPoint checkPlace(Form->CActiv->Left(), Form->CActiv->Top());
    QList<QPair<QString, TColor>> shown;
    // The edit and the lookup move on by themselves; the check box waits for the user.
    const auto see = [&](TKvxAccelPanelFrm &panel) {
        shown << qMakePair(panel.BLabel->Caption(), panel.PData->Color());
    };
    Answer<TKvxAccelPanelFrm>([&](TKvxAccelPanelFrm &panel) {
        see(panel);
        EXPECT_EQ(panel.RecObj->CtrlName, QStringLiteral("CActiv"));
        // The real control is moved into the panel, not a copy of it. What the user types there
        // goes straight into the form's record.
        EXPECT_EQ(Form->CActiv->Parent(), panel.PData);
        panel.BNext->Perform(BM_CLICK);
    });
    Press(VK_F8);
    EXPECT_EQ(clicks, 1) << "a Click step clicks without the panel";
    EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("DENUMIRE"))->AsString(),
              QStringLiteral("Client nou"));
    // 4294967303 is 2^32 + 7. A path through a 32-bit integer would leave 7, so this shows that
    // the key keeps its full width.
    EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("CODCLIENT"))->AsLargeInt(),
              (qint64(1) << 32) + 7);
    EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("ACTIV"))->AsInteger(), 1);
    // The macro names the page "pagb", so pages are found regardless of case.
    EXPECT_EQ(Form->Tabs->ActivePage(), Form->PagB);
    // The step has no label of its own, so the panel shows the check box's caption. The colour
    // shows that the default had been applied by the time the panel waited.
    EXPECT_EQ(shown, (QList<QPair<QString, TColor>>{
                         {QStringLiteral("Activ"), TKvxAccelPanelFrm::DefaultAppliedColor}}));
    EXPECT_TRUE(AtHome(Form->EDenumire, Form->PFields, editPlace));
    EXPECT_TRUE(AtHome(Form->LKClient, Form->PFields, lookupPlace));
    EXPECT_TRUE(AtHome(Form->CActiv, Form->PFields, checkPlace));
    EXPECT_FALSE(Form->KX_PlayMODE);
    EXPECT_FALSE(Form->RecPanel->Visible());
}

// A click that opens a message box takes the activation away from the panel and later gives it
// back. The step must not take this second activation as a reason to click again.
TEST_F(KvxAccelTest, AButtonWhoseClickOpensABoxIsClickedOncePerStep)
{
    MakeForm();
    WriteMacro(QStringLiteral("Default"), {{"BPlain", recButton, "Calcul", "", 0, 1}});
    int clicks = 0;
    Form->BPlain->OnClick = [&](QObject *) {
        ++clicks;
        KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Calculat"), QString(), mtInformation, 0,
                                            {mbOK}, mbOK, 0);
    };
    // The box opens from the panel's activation; once it closes the panel is active again.
    Boxes->Answer(mrOk);
    Answer<TKvxAccelPanelFrm>([&](TKvxAccelPanelFrm &panel) {
        // Delivers any activation still waiting after the box has closed. A second click would
        // happen here and be counted on the next line.
        QApplication::processEvents();
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(Form->BPlain->Parent(), panel.PData);
        panel.BNext->Perform(BM_CLICK);
    });
    Press(VK_F8);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Boxes->Texts(), QStringList{"Calculat"});
    EXPECT_TRUE(AtHome(Form->BPlain, Form->PFields, {320, 300}));
}

TEST_F(KvxAccelTest, PanelKeysAndButtonsMoveStopAndGoBack)
{
    MakeForm();
    WriteMacro(QStringLiteral("Default"), {{"CActiv", recCheckbox, "Unu", "", 0, 1},
                                           {"MObs", recEdit, "Doi", "", 0, 1},
                                           {"CBCategorie", recCombobox, "Trei", "", 0, 1}});
    QStringList steps;
    // Queues one panel answer that notes the step's label and then acts. The list of labels is
    // shared by reference, while the action is copied because it runs after this call has
    // returned.
    const auto step = [&](std::function<void(TKvxAccelPanelFrm &)> act) {
        Answer<TKvxAccelPanelFrm>([&steps, act](TKvxAccelPanelFrm &panel) {
            steps << panel.BLabel->Caption();
            act(panel);
        });
    };
    const auto key = [](TKvxAccelPanelFrm &panel, Qt::Key k) {
        QTest::keyClick(panel.Handle(), k);
    };
    // "Inapoi" on the first step plays it again; Esc goes on; F8 ends play.
    step([](TKvxAccelPanelFrm &p) { p.BBack->Perform(BM_CLICK); });
    step([&](TKvxAccelPanelFrm &p) { key(p, Qt::Key_Escape); });
    step([&](TKvxAccelPanelFrm &p) { key(p, Qt::Key_F8); });
    Press(VK_F8);
    // "Inapoi" has no earlier step to go to and shows "Unu" again, Esc moves on to "Doi", and F8
    // stops there. "Trei" never appears, and no answer is queued for it.
    EXPECT_EQ(steps, (QStringList{"Unu", "Unu", "Doi"}));
    EXPECT_FALSE(Form->KX_PlayMODE);

    // "Stop" ends play at once; an error box ends it through KillWizard.
    steps.clear();
    step([](TKvxAccelPanelFrm &p) { p.BStop->Perform(BM_CLICK); });
    Press(VK_F8);
    EXPECT_EQ(steps, QStringList{"Unu"});
    steps.clear();
    // KillWizard is called as an error box would call it, with play mode on. The step then ends
    // with mrOk, which would normally lead to "Doi"; the list shows that play stopped all the
    // same.
    step([this](TKvxAccelPanelFrm &p) {
        Boxes->Answer(mrOk);
        Form->KX_PlayMODE = true;
        p.KillWizard();
        p.SetModalResult(mrOk);
    });
    Press(VK_F8);
    EXPECT_EQ(steps, QStringList{"Unu"});
    Boxes->Runner->Answer([](TCustomForm &) {});
    EXPECT_TRUE(AtHome(Form->MObs, Form->PFields, {90, 35}));
}

// Hiding the form while its memo sits in the panel must end play and return the memo, or the
// control would stay on a window that no longer belongs to the step.
TEST_F(KvxAccelTest, TheFormClosingMidStepTakesItsControlBack)
{
    MakeForm();
    WriteMacro(QStringLiteral("Default"), {{"MObs", recEdit, "", "", 0, 1}});
    Answer<TKvxAccelPanelFrm>([this](TKvxAccelPanelFrm &panel) {
        EXPECT_EQ(Form->MObs->Parent(), panel.PData);
        Form->Hide();
    });
    Press(VK_F8);
    EXPECT_TRUE(AtHome(Form->MObs, Form->PFields, {90, 35}));
    EXPECT_FALSE(Form->KX_PlayMODE);
}

TEST_F(KvxAccelTest, PanelSizeAndPlaceFollowTheControlAndTheMainForm)
{
    MakeForm();
    std::unique_ptr<TForm> main(TForm::Create<TForm>(nullptr));
    main->SetBounds(300, 0, 1000, 700);
    // The earlier main form is kept under a guard and put back before the checks. A failing assert
    // therefore cannot leave the application pointing to the local form.
    QPointer<TCustomForm> previousMain = Application->MainForm();
    Application->SetMainForm(main.get());
    Form->Grid->SetWidth(480);
    WriteMacro(QStringLiteral("Default"),
               {{"MObs", recEdit, "", "", 0, 1}, {"Grid", recGrid, "", "", 0, 1}});
    QList<QRect> bounds;
    for (int i = 0; i < 2; ++i)
        Answer<TKvxAccelPanelFrm>([&](TKvxAccelPanelFrm &panel) {
            bounds << panel.BoundsRect();
            panel.SetModalResult(mrOk);
        });
    Press(VK_F8);
    Application->SetMainForm(previousMain);
    ASSERT_EQ(bounds.size(), 2);
    // The memo is 200 wide and the panel keeps its width of 500. Centred over the main form, its
    // left edge is 300 + (1000 - 500) / 2 = 550.
    EXPECT_EQ(bounds[0].width(), 500);
    EXPECT_EQ(bounds[0].left(), 550);
    // The grid needs 480 + 30 = 510, more than the usual 500, so the panel grows with it.
    EXPECT_EQ(bounds[1].width(), 510) << "a 480 wide grid widens the panel";
    EXPECT_EQ(Form->Grid->Parent(), Form->PFields);
}

// One step can be shown without a macro. A grid makes the panel sizeable and fills it, there is no
// way back to an earlier step, and the grid's alignment is put back along with its place.
TEST_F(KvxAccelTest, ExecuteSingleShowsAGridSizeableAndFilled)
{
    MakeForm();
    TRecordObj step;
    step.InitForPlay(Form.get(), QStringLiteral("Grid"), QStringLiteral("Linii"), QString(),
                     recGrid, false, true);
    Answer<TKvxAccelPanelFrm>([&](TKvxAccelPanelFrm &panel) {
        EXPECT_EQ(panel.BorderStyle(), bsSizeable);
        EXPECT_EQ(Form->Grid->Align(), alClient);
        EXPECT_FALSE(panel.BBack->Visible());
        EXPECT_EQ(panel.BLabel->Caption(), QStringLiteral("Linii"));
        panel.SetModalResult(mrOk);
    });
    TControl *before = nullptr;
    // The callback receives the control before the step is shown, and the result is 1 when the
    // step was confirmed.
    EXPECT_EQ(TKvxAccelPanelFrm::ExecuteSingle(&step, [&](TControl *c) { before = c; }), 1);
    EXPECT_EQ(before, Form->Grid);
    EXPECT_TRUE(AtHome(Form->Grid, Form->PFields, {5, 300}));
    EXPECT_EQ(Form->Grid->Align(), alNone);
}

// A file with the wrong shape must be refused as a whole: Load returns false and leaves no steps
// behind, so F8 finds nothing to play. The cases cover a missing field, a wrong field type, a type
// number outside the accepted ones, an empty control name and a file that is no table.
TEST_F(KvxAccelTest, DamagedMacroFilesPlayNothing)
{
    MakeForm();
    ForceDirectories(MacroFolder());
    const auto write = [&](const std::function<void(TMemTable &)> &shape) {
        TMemTable table(nullptr);
        shape(table);
        table.SaveToFile(MacroPath(QStringLiteral("Default")));
    };
    const auto stepTable = [](TMemTable &t) { KvxAccel::MakeStepTable(t, true); };
    const struct
    {
        const char *What;
        std::function<void(TMemTable &)> Shape;
    } cases[] = {
        {"a field missing",
         [](TMemTable &t) {
             t.FieldDefs().Add(QStringLiteral("Order"), ftInteger);
             t.CreateDataSet();
         }},
        {"Type as text",
         [](TMemTable &t) {
             for (const char *name : {"Order", "Name", "Type", "Label", "Value"})
                 t.FieldDefs().Add(QLatin1String(name), ftString, 20);
             t.FieldDefs().Add(QStringLiteral("IsDefault"), ftInteger);
             t.FieldDefs().Add(QStringLiteral("IsModify"), ftInteger);
             t.CreateDataSet();
         }},
        {"Type 10",
         [&](TMemTable &t) {
             stepTable(t);
             t.AppendRecord({10, QStringLiteral("EDenumire"), 10, QString(), QString(), 1, 0});
         }},
        {"an empty name",
         [&](TMemTable &t) {
             stepTable(t);
             t.AppendRecord({10, QString(), 5, QString(), QString(), 1, 0});
         }},
    };
    for (const auto &c : cases) {
        write(c.Shape);
        EXPECT_FALSE(Form->GetAccelObj()->Load()) << c.What;
        EXPECT_TRUE(Form->GetAccelObj()->AccelColl.empty()) << c.What;
    }
    // Plain text under the macro's name, to show that a file which cannot be read at all is
    // refused like one with wrong fields.
    QFile garbage(MacroPath(QStringLiteral("Default")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a table");
    garbage.close();
    EXPECT_FALSE(Form->GetAccelObj()->Load());
    Press(VK_F8);
    EXPECT_FALSE(Form->KX_PlayMODE);

    // The file is found whatever the case of its name; an unreadable index gives "Default".
    QFile::remove(MacroPath(QStringLiteral("Default")));
    WriteMacro(QStringLiteral("default"), {{"EDenumire", recEdit, "", "", 0, 0}});
    // A folder takes the place of the index file, so the index cannot be read and the name falls
    // back to "Default".
    ForceDirectories(MacroFolder() + QStringLiteral("Wizzard.ini"));
    // A new recorder, because the form's own has already settled its table name. This one reads
    // the index anew and must find the file "default" under the name "Default".
    TAccellObj fresh(Form.get());
    EXPECT_EQ(fresh.TableName, QStringLiteral("Default"));
    EXPECT_TRUE(fresh.Load());
}

TEST_F(KvxAccelTest, MacroWindowOpensSavesAndAsksBeforeDropping)
{
    MakeForm();
    const QString folder = MacroFolder();
    QString path = folder;
    QString name = QStringLiteral("M0");
    // Empties the macro folder and writes n macros, M0 to M(n-1). The files of an earlier step
    // therefore do not change the count.
    const auto files = [&](int n) {
        QDir(folder).removeRecursively();
        for (int i = 0; i < n; ++i)
            WriteMacro(QStringLiteral("M%1").arg(i), {{"EDenumire", recEdit, "", "", 0, 0}});
    };
    // One file is taken without the list; 25 show 20 rows; 3 show 4.
    files(1);
    Answer<TKvxMemoEditFrm>([](TKvxMemoEditFrm &w) {
        // A name that differs from the single file, so the check after BOpen proves that the
        // window took the name from the folder.
        w.FNAme = QStringLiteral("Alt");
        w.BOpen->Perform(BM_CLICK);
        EXPECT_EQ(w.FNAme, QStringLiteral("M0"));
        EXPECT_EQ(w.BOpen->Caption(), QStringLiteral("Wizzard=M0"));
        w.SetModalResult(mrCancel);
    });
    TKvxMemoEditFrm::Execute(true, path, name);
    for (const auto &[count, rows] : {std::pair{25, 20}, {3, 4}}) {
        files(count);
        // The structured binding is copied into a named capture, because a lambda could not
        // capture it directly before C++20.
        Answer<TKvxMemoEditFrm>([this, rows = rows](TKvxMemoEditFrm &w) {
            Answer<TKvxListDialogFrm>([rows](TKvxListDialogFrm &list) {
                EXPECT_EQ(list.Dlg->VisibleItems(), rows);
                list.SetModalResult(mrCancel);
            });
            w.BOpen->Perform(BM_CLICK);
            w.SetModalResult(mrCancel);
        });
        TKvxMemoEditFrm::Execute(true, path, name);
    }

    // The flags' edit button toggles and posts; deleting every row and "Salveaza" removes the
    // file; "Renunt" asks and No keeps the window.
    files(1);
    name = QStringLiteral("M0");
    Answer<TKvxMemoEditFrm>([this](TKvxMemoEditFrm &w) {
        EXPECT_EQ(w.AlphaBlendValue() == TKvxMemoEditFrm::BlendedOpacity, w.FaraBlend);
        w.CD->First();
        // The cell's edit button, as the user presses it: Ctrl+Enter in the in-place editor.
        const auto pressEditButton = [&w] {
            w.Grid->SetSelectedField(w.CD->FieldByName(QStringLiteral("IsModify")));
            // The in-place editor exists only while the grid is in editor mode, so the mode is set
            // before the editor is fetched.
            w.Grid->SetEditorMode(true);
            ASSERT_NE(w.Grid->InplaceEditor(), nullptr);
            QTest::keyClick(w.Grid->InplaceEditor()->Handle(), Qt::Key_Return, Qt::ControlModifier);
            QApplication::processEvents();
        };
        pressEditButton();
        // The toggle is posted at once. The record is back in browse, so a later save does not
        // depend on the user leaving the row.
        EXPECT_EQ(w.CD->State(), dsBrowse);
        EXPECT_EQ(w.CD->FieldByName(QStringLiteral("IsModify"))->AsInteger(), 1);
        pressEditButton();
        EXPECT_EQ(w.CD->FieldByName(QStringLiteral("IsModify"))->AsInteger(), 0);
        Boxes->Answer(mrNo);
        bool canClose = true;
        w.SetModalResult(mrCancel);
        // The close check is called directly with a cancel result, to read its answer without
        // closing the window. The flag is back at 0 by now, yet the window still counts as
        // modified and asks.
        w.KvxDBEditFormCloseQuery(&w, canClose);
        // Clears the result set for the check; otherwise the window would close once this answer
        // returns.
        w.SetModalResult(mrNone);
        EXPECT_FALSE(canClose) << "No keeps the window";
        EXPECT_EQ(Boxes->Texts(),
                  QStringList{"Obiectul a fost modificat !\rRenunti la modificarile facute ?"});
        w.KvxNiceButton1->Perform(BM_CLICK);
        EXPECT_TRUE(w.CD->IsEmpty());
        // Saving without any step removes the file instead of leaving an empty macro behind.
        w.BSave->Perform(BM_CLICK);
    });
    TKvxMemoEditFrm::Execute(false, path, name);
    EXPECT_FALSE(QFile::exists(MacroPath(QStringLiteral("M0"))));
}

// A name with a slash, a backslash, a colon or a dot is refused before anything is written, since
// it could lead out of the macro folder or change the extension. An empty name means "Default".
TEST_F(KvxAccelTest, SaveAsRefusesNamesThatLeaveTheFolderAndEmptyMeansDefault)
{
    MakeForm();
    const struct
    {
        const char *Typed;
        const char *Saved; // nullptr: refused with an error box
    } cases[] = {
        {"", "Default"},  {"Lunar", "Lunar"}, {"a\\b", nullptr}, {"a/b", nullptr},
        {"c:x", nullptr}, {"..", nullptr},    {"x.y", nullptr},
    };
    for (const auto &c : cases) {
        QString path = MacroFolder();
        QString name = QStringLiteral("Start");
        TMemTable steps(nullptr);
        KvxAccel::MakeStepTable(steps, true);
        steps.AppendRecord({10, QStringLiteral("EDenumire"), 5, QString(), QString(), 0, 1});
        Answer<TKvxMemoEditFrm>([&](TKvxMemoEditFrm &w) {
            Boxes->Runner->Answer([&](TCustomForm &input) {
                auto *edit = qobject_cast<TCustomEdit *>(input.ActiveControl());
                ASSERT_NE(edit, nullptr);
                edit->SetText(QLatin1String(c.Typed));
                input.SetModalResult(mrOk);
            });
            // A refused name opens an error box, which needs an answer of its own. For an accepted
            // name no box may open, so nothing is queued.
            if (!c.Saved)
                Boxes->Answer(mrOk);
            w.BSaveAs->Perform(BM_CLICK);
            // The window stays open after both outcomes; a save under another name does not end
            // it.
            EXPECT_TRUE(w.Modal()) << c.Typed;
            // Cleared by hand, since a refused save leaves the steps unsaved and cancelling would
            // then ask a question with no answer queued.
            w.Modificat = false;
            w.SetModalResult(mrCancel);
        });
        TKvxMemoEditFrm::Execute(false, path, name, &steps);
        if (c.Saved) {
            EXPECT_EQ(name, QLatin1String(c.Saved));
            EXPECT_TRUE(QFile::exists(MacroPath(QLatin1String(c.Saved)))) << c.Typed;
        } else {
            // The name goes in and out by reference. A refusal must leave the caller's name as it
            // was.
            EXPECT_EQ(name, QStringLiteral("Start")) << c.Typed;
        }
    }
    // Of the seven names, two were saved, as Default.FDS and Lunar.FDS. A third file would mean
    // that a refused name was written after all.
    EXPECT_EQ(QDir(MacroFolder()).entryList({QStringLiteral("*.FDS")}, QDir::Files).size(), 2);
}

TEST_F(KvxAccelTest, ClosingARecordingFormSavesBeforeItGoesAndAFailedWriteReachesTheUser)
{
    MakeForm();
    // Read now, because the form is released further down and the path can then come from the kept
    // copy alone.
    const QString folder = MacroFolder();
    RecordTheEdit();
    // A file stands where the macro folder belongs: the first "Salveaza" is refused with its
    // reason and the window stays on the steps; the second, with the place free, writes them.
    const QString blocker = Folder.path() + QStringLiteral("/Accel");
    // A plain file called "Accel" makes it impossible to create the folder of that name, so the
    // first save fails in a way the test controls.
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    // Follows the recording, since RecordTheEdit still works through Form, which is null after
    // this line.
    const QPointer<TMacroSampleForm> form = ClosingFrees();
    Answer<TKvxMemoEditFrm>([&](TKvxMemoEditFrm &w) {
        // Closing opens the macro window before the form is taken apart. The data source and the
        // panel must still exist while the user decides.
        EXPECT_TRUE(form && form->MainSource && form->RecPanel) << "the form is whole";
        EXPECT_EQ(w.CD->RecordCount(), 1);
        Boxes->Answer(mrOk);
        w.BSave->Perform(BM_CLICK);
        EXPECT_TRUE(w.Modal());
        // After the failed write the window must not close. The steps are held nowhere else, so
        // they would be lost with it.
        EXPECT_EQ(w.ModalResult(), mrNone);
        EXPECT_TRUE(w.Modificat);
        // The first box shown is "Inregistrat!" from RecordTheEdit, so the error is the second, at
        // index 1.
        ASSERT_EQ(Boxes->Shown.size(), 2u);
        EXPECT_EQ(Boxes->Shown[1].Type, mtError);
        EXPECT_TRUE(Boxes->Shown[1].Text.contains(QStringLiteral("Nu pot salva")));
        EXPECT_TRUE(Boxes->Shown[1].Text.contains(QStringLiteral("Default.FDS")));
        QFile::remove(blocker);
        // The same button works once the file is out of the way, because the failed save changed
        // neither the steps nor the window.
        w.BSave->Perform(BM_CLICK);
    });
    form->Close();
    WaitGone(form);
    EXPECT_FALSE(form);
    EXPECT_EQ(Boxes->Runner->Pending(), 0u);
    EXPECT_EQ(ReadMacro(QStringLiteral("Default")), QStringList{"10|EDenumire|5|Denumire|Ana|1|0"});
    EXPECT_EQ(folder, MacroFolder());
}

TEST_F(KvxAccelTest, QuittingTheApplicationWhileRecordingAsksAndKeepsTheMacro)
{
    MakeForm();
    // Called for its effect: the folder is kept now, so the later reads do not depend on the form.
    MacroFolder();
    RecordTheEdit();
    // The program's main window closes: the recording form is freed with the application, so
    // the exit ends its recording first, while the macro window can still ask.
    auto *main = new TForm(nullptr);
    Application->SetMainForm(main);
    main->Show();
    bool askedBeforeTheEnd = false;
    Answer<TKvxMemoEditFrm>([&](TKvxMemoEditFrm &w) {
        // Noted inside the answer, because afterwards the application has ended in any case. The
        // question has to come before that, while a window can still be shown.
        askedBeforeTheEnd = !Application->Terminated();
        w.BSave->Perform(BM_CLICK);
    });
    main->Close();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(askedBeforeTheEnd);
    EXPECT_FALSE(Form->KX_RecordMODE);
    EXPECT_EQ(Boxes->Runner->Pending(), 0u);
    EXPECT_EQ(ReadMacro(QStringLiteral("Default")), QStringList{"10|EDenumire|5|Denumire|Ana|1|0"});
    // A fresh application for the tests that follow.
    main->Free();
    // The application object stays terminated once it has ended, so it is destroyed and the tests
    // that follow start with a new one.
    TApplicationRef::Destroy();
}

TEST_F(KvxAccelTest, FreeingAFormWithoutClosingItRunsNoMacroWork)
{
    MakeForm();
    // The path has to be read while the form exists; the check at the end asks for it after the
    // form is gone.
    MacroFolder();
    RecordTheEdit();
    // Makes the step panel as well, so that freeing the form is tried with both the recorder and
    // the panel present.
    Form->AccelPanel();
    // Freed without Close, so no question can be asked and no file may be written. The steps
    // recorded so far are dropped.
    Form.reset();
    EXPECT_EQ(Boxes->Runner->Pending(), 0u);
    EXPECT_TRUE(Boxes->Runner->Unanswered().isEmpty()) << "no macro window";
    EXPECT_FALSE(QDir(MacroFolder()).exists()) << "nothing written";
}

TEST_F(KvxAccelTest, AFormReleasedMidStepWaitsForThePlayToUnwind)
{
    MakeForm();
    WriteMacro(QStringLiteral("Default"),
               {{"MObs", recEdit, "", "", 0, 1}, {"CActiv", recCheckbox, "", "", 0, 1}});
    const QPointer<TMacroSampleForm> form = ClosingFrees();
    // A pointer to the memo itself, since Form is already null and the answer has to check the
    // memo's parent twice.
    TKvxDBActiveMemo *memo = form->MObs;
    Answer<TKvxAccelPanelFrm>([&](TKvxAccelPanelFrm &panel) {
        EXPECT_EQ(memo->Parent(), panel.PData);
        form->Close();
        // Delivers the form's posted release at the worst moment, while the play is still on the
        // call stack. The form has to survive it and already have its memo back.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(form) << "not while the play runs";
        EXPECT_EQ(memo->Parent(), form->PFields);
    });
    WORD key = VK_F8;
    // Calls the form directly, since Press would go through the released pointer.
    form->KeyDown(key, {});
    ASSERT_TRUE(form);
    // The macro has two steps and a single queued answer. Closing the form ended play after the
    // first.
    EXPECT_FALSE(form->KX_PlayMODE) << "the second step never showed";
    WaitGone(form);
    EXPECT_FALSE(form);
}

// While ScriptRecorderOn is set, play passes over the steps without clicking, writing a value,
// turning a page or opening a panel.
TEST_F(KvxAccelTest, WhileTheScriptRecorderRunsEveryStepIsSkipped)
{
    MakeForm();
    WriteMacro(QStringLiteral("Default"), {{"BPlain", recButton, "", "", 0, 0},
                                           {"EDenumire", recEdit, "", "Alt nume", 1, 1},
                                           {"Tabs", recTab, "", "PagB", 0, 0}});
    int clicks = 0;
    Form->BPlain->OnClick = [&](QObject *) { ++clicks; };
    ScriptRecorderOn = true;
    Press(VK_F8);
    TRecordObj single;
    single.InitForPlay(Form.get(), QStringLiteral("MObs"), QString(), QString(), recEdit, false,
                       true);
    // The single step reports 1, the same as a confirmed one, although no panel was shown.
    EXPECT_EQ(TKvxAccelPanelFrm::ExecuteSingle(&single), 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("DENUMIRE"))->AsString(),
              QStringLiteral("Ana"));
    EXPECT_NE(Form->Tabs->ActivePage(), Form->PagB);
    EXPECT_TRUE(Boxes->Runner->Unanswered().isEmpty()) << "no panel";
}

// A lookup step with both flags first writes its default and then opens the picker with one click.
// The choice comes back through OnComeback, and that closes the panel without the user pressing a
// button.
TEST_F(KvxAccelTest, ALookupStepWithChoiceOpensThePickerOnceAndTheChoiceEndsTheStep)
{
    MakeForm();
    WriteMacro(QStringLiteral("Default"), {{"LKClient", recLookup, "", "4294967303", 1, 1},
                                           {"CActiv", recCheckbox, "Dupa", "", 0, 1}});
    // The lookup's click stands for its picker: the user chooses, and the lookup reports it.
    int opened = 0, ownComebacks = 0;
    QStringList labels;
    Form->LKClient->OnComeback = [&](QObject *) { ++ownComebacks; };
    Form->LKClient->OnClick = [&](QObject *sender) {
        ++opened;
        auto *panel = qobject_cast<TKvxAccelPanelFrm *>(Form->AccelPanel());
        EXPECT_EQ(Form->LKClient->Parent(), panel->PData);
        // The panel already has the applied colour when the picker opens, so the default was
        // written before the click.
        EXPECT_EQ(panel->PData->Color(), TKvxAccelPanelFrm::DefaultAppliedColor);
        labels << panel->BLabel->Caption();
        // At this moment OnComeback holds the step's handler. It closes the panel and passes the
        // call on to the form's own handler, which is why ownComebacks reaches 1.
        Form->LKClient->OnComeback(sender);
    };
    // Only the next step's panel waits for an answer: the choice closed the lookup's.
    Answer<TKvxAccelPanelFrm>([&](TKvxAccelPanelFrm &panel) {
        labels << panel.BLabel->Caption();
        panel.SetModalResult(mrOk);
    });
    Press(VK_F8);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ownComebacks, 1);
    // The first step has no label, so the lookup's caption "Client" is shown; the second carries
    // its own label, "Dupa".
    EXPECT_EQ(labels, (QStringList{"Client", "Dupa"}));
    EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("CODCLIENT"))->AsLargeInt(),
              (qint64(1) << 32) + 7);
    EXPECT_TRUE(AtHome(Form->LKClient, Form->PFields, {90, 140}));
    Form->LKClient->OnComeback(Form->LKClient);
    EXPECT_EQ(ownComebacks, 2) << "the lookup's own handler is back";
}

// A default value that meets the record in browse stops the play before any field changes, says
// why, and leaves the record in browse; the message box's user name "USER" lasts as long as the
// macro (a name the host set stays).
TEST_F(KvxAccelTest, ADefaultOnARecordInBrowseStopsThePlayAndTheUserNameEndsWithIt)
{
    MakeForm();
    // MakeForm put the record into edit. Cancelling returns it to browse, the state in which a
    // default may not be written.
    Form->Table->Cancel();
    WriteMacro(QStringLiteral("Default"), {{"BPlain", recButton, "", "", 0, 0},
                                           {"EDenumire", recEdit, "Nume", "Client nou", 1, 0},
                                           {"CActiv", recCheckbox, "", "1", 1, 1}});
    int clicks = 0;
    QString userWhilePlaying;
    Form->BPlain->OnClick = [&](QObject *) {
        ++clicks;
        userWhilePlaying = KvxMessageBox::MessageUserName;
    };
    // One answer for the warning and none for a panel: the check box step that would wait must not
    // be reached.
    Boxes->Answer(mrOk);
    Press(VK_F8);
    EXPECT_EQ(clicks, 1) << "the steps before the default play";
    ASSERT_EQ(Boxes->Shown.size(), 1u);
    EXPECT_TRUE(Boxes->Shown[0].Text.contains(QStringLiteral("\"Nume\"")));
    EXPECT_TRUE(Boxes->Shown[0].Text.contains(QStringLiteral("\"Modific\"")));
    EXPECT_EQ(Boxes->Shown[0].Type, mtWarning);
    EXPECT_EQ(Form->Table->State(), dsBrowse);
    EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("DENUMIRE"))->AsString(),
              QStringLiteral("Ana"));
    // The third step would have set this field to 1, so 0 shows that play stopped at the second.
    EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("ACTIV"))->AsInteger(), 0);
    EXPECT_FALSE(Form->KX_PlayMODE);
    EXPECT_EQ(userWhilePlaying, QStringLiteral("USER"));
    EXPECT_TRUE(KvxMessageBox::MessageUserName.isEmpty()) << "the user name outlived the macro";

    // Once "Modific" put the record in edit, the same macro plays to its end.
    KvxMessageBox::MessageUserName = QStringLiteral("ion");
    Form->Table->Edit();
    Answer<TKvxAccelPanelFrm>([](TKvxAccelPanelFrm &panel) { panel.BNext->Perform(BM_CLICK); });
    Press(VK_F8);
    EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("DENUMIRE"))->AsString(),
              QStringLiteral("Client nou"));
    EXPECT_EQ(userWhilePlaying, QStringLiteral("ion"));
    EXPECT_EQ(KvxMessageBox::MessageUserName, QStringLiteral("ion"));
    // The name is global and was set by this test, so it is cleared here; TearDown does not do it.
    KvxMessageBox::MessageUserName.clear();
}

// The field refuses the text "nu e numar". The error must stay inside the step: the panel still
// opens for the user, the field keeps its 1, and the combo goes back to its place.
TEST_F(KvxAccelTest, ARefusedDefaultStillShowsTheStepAndTheControlGoesBack)
{
    MakeForm();
    // CATEGORIE is a number: the recorded text cannot go into it.
    WriteMacro(QStringLiteral("Default"),
               {{"CBCategorie", recCombobox, "Cat", "nu e numar", 1, 1}});
    const QPoint place(Form->CBCategorie->Left(), Form->CBCategorie->Top());
    bool shown = false;
    Answer<TKvxAccelPanelFrm>([&](TKvxAccelPanelFrm &panel) {
        shown = Form->CBCategorie->Parent() == panel.PData;
        EXPECT_EQ(Form->Table->FieldByName(QStringLiteral("CATEGORIE"))->AsInteger(), 1);
        panel.SetModalResult(mrOk);
    });
    // A conversion error that got out of the key handler would leave the control in the panel and
    // play mode on.
    EXPECT_NO_THROW(Press(VK_F8));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(AtHome(Form->CBCategorie, Form->PFields, place));
    EXPECT_FALSE(Form->KX_PlayMODE);
}

// Follows the colours during play. A glass button has one colour during its click and another once
// it is done, the panel takes the second as well, and the button's own colour returns after the
// step.
TEST_F(KvxAccelTest, AGlassButtonAndALookupColourTheShowingPanelOnScreen)
{
    MakeForm();
    auto *connection = new TKvxDBDataConnection(Form.get());
    Form->LKClient->SetLookupSource(connection);
    WriteMacro(QStringLiteral("Default"), {{"BGlass", recButton, "Verifica", "", 0, 1},
                                           {"LKClient", recLookup, "", "", 0, 1}});
    int glassClicks = 0;
    TColor glassDuring = 0;
    Form->BGlass->OnClick = [&](QObject *) {
        ++glassClicks;
        // Read inside the click, because the colour changes again as soon as the handler returns.
        glassDuring = Form->BGlass->Color();
    };
    const TColor glassOwn = Form->BGlass->Color();
    // Clear of the caption and of a focus frame.
    const QPoint face(Form->BGlass->Width() / 4, Form->BGlass->Height() / 4);
    // The drawn pixel is taken before play. Comparing it afterwards shows that the button was
    // painted again, not just that its colour property was put back.
    const TColor glassDrawn = PixelColor(Form->BGlass, face);
    QList<TColor> seen;
    TColor glassShown = 0;
    for (int i = 0; i < 2; ++i)
        Answer<TKvxAccelPanelFrm>([&](TKvxAccelPanelFrm &panel) {
            ASSERT_TRUE(panel.Visible());
            // A point near the corner of the panel's surface, read from the drawn window, so a
            // colour that was set but never painted would be noticed.
            seen << PixelColor(panel.PData, {2, 2});
            // The button sits in the first of the two panels, so its colour is read there and not
            // during the lookup's step.
            if (seen.size() == 1)
                glassShown = Form->BGlass->Color();
            panel.SetModalResult(mrOk);
        });
    Press(VK_F8);
    EXPECT_EQ(glassClicks, 1);
    EXPECT_EQ(glassDuring, KvxDBButtons::PlayStepColor);
    EXPECT_EQ(glassShown, KvxDBButtons::PlayDoneColor);
    EXPECT_EQ(seen, (QList<TColor>{KvxDBButtons::PlayDoneColor, KvxDBButtons::PlayDoneColor}))
        << "the panel after the button's and after the lookup's click";
    EXPECT_EQ(Form->BGlass->Color(), glassOwn) << "the button wears its own colour again";
    EXPECT_EQ(PixelColor(Form->BGlass, face), glassDrawn);
}

#include "kvxaccel_test.moc"
