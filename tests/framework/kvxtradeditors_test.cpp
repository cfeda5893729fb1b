// The translation editors over real translation files: which editor and key a right press
// reaches for each kind of object, what OK, Cancel and an emptied translation write, the
// lexicon's suggestion, and the text put back on screen.

#include "TranslationFixtures.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxTradEditors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/PublishedWalk.h"

#include <gtest/gtest.h>

namespace {

// A form in the base language with one object of each kind the one-text editor serves.
class TTradSampleForm : public TKvxForm
{
public:
    using TKvxForm::TKvxForm;

    // The raw pointers are for the tests' convenience: each object is created with this form as
    // its owner, so none of them may be used after the fixture resets Form.
    TButton *Btn = nullptr;
    TLabel *Lbl = nullptr;
    TLabel *Same = nullptr;
    TPanel *Pnl = nullptr;
    TKvxActiveCheckBox *Chk = nullptr;
    TKvxRadioGroup *Grup = nullptr;
    TComboBox *Combo = nullptr;
    TMenuItem *Item = nullptr;
    TLabel *Number = nullptr;
    TButton *NoHint = nullptr;
    TKvxDBGrid *Grid = nullptr;

protected:
    // The names given here matter as much as the texts. "frmT" is the name of the form's
    // translation file, and the object names are the keys inside it, so renaming one means
    // changing the rows the tests expect.
    void BuildComponents() override
    {
        SetName(QStringLiteral("frmT"));
        SetCaption(QStringLiteral("Facturi"));
        // The parameter is auto so that the same pointer type comes back and can be stored in a
        // typed field. The menu item further down is built by hand because it gets an owner but no
        // parent.
        const auto place = [this](auto *control, const char *name, const char *text) {
            control->SetName(QLatin1String(name));
            control->SetParent(this);
            control->SetText(QString::fromUtf8(text));
            return control;
        };
        Btn = place(new TButton(this), "Btn", "Salveaza");
        Btn->SetHint(QStringLiteral("Salveaza datele"));
        Lbl = place(new TLabel(this), "Lbl", "Nume");
        // An object named as its form stands for the form's caption.
        Same = place(new TLabel(this), "frmT", "x");
        Pnl = place(new TPanel(this), "Pnl", "Total");
        Chk = place(new TKvxActiveCheckBox(this), "Chk", "Activ");
        Grup = place(new TKvxRadioGroup(this), "Grup", "");
        Grup->Items()->SetText(QStringLiteral("Da\r\nNu"));
        Combo = place(new TComboBox(this), "Combo", "");
        // The combo ends up with two separate texts, its lines and its own text "Luni", which is
        // also the first line. That makes it the object that shows whether both are stored without
        // one replacing the other.
        Combo->Items()->SetText(QStringLiteral("Luni\r\nMarti"));
        Combo->SetText(QStringLiteral("Luni"));
        Item = new TMenuItem(this);
        Item->SetName(QStringLiteral("Item"));
        Item->SetCaption(QStringLiteral("Deschide"));
        Number = place(new TLabel(this), "Lbl12", "12");
        // This button has a caption and no hint, against Btn which has both. The list of all texts
        // must therefore hold a caption row for it and no hint row.
        NoHint = place(new TButton(this), "BtnFaraHint", "Inchide");
        // A selector, a numbering column, a title with its own control, a pick list, a second
        // column on the same field and a column without a field.
        Grid = new TKvxDBGrid(this);
        Grid->SetName(QStringLiteral("Grid1"));
        Grid->SetParent(this);
        Grid->SetBounds(0, 0, 400, 120);
        // The order fixes the indexes used later: 0 is SEL, 1 AUTONUMBERING, 2 NUME, 3 and 4 both
        // TIP, 5 the column without a field. Inserting a column shifts Column(2) and Column(3) in
        // the grid test, and the cell it selects.
        Grid->AddColumn(QStringLiteral("SEL"))->SetIsSelector(true);
        Grid->AddColumn(QStringLiteral("AUTONUMBERING"))->Title()->SetCaption(QStringLiteral("Nr"));
        TKvxDBColumn *name = Grid->AddColumn(QStringLiteral("NUME"));
        name->Title()->SetCaption(QStringLiteral("Nume"));
        // NUME carries its caption twice, on the title and on the title's control, so one
        // translated cell has to reach two keys, "Grid1.Title.NUME" and "Grid1.Button.NUME".
        name->Title()->ButtonProps()->SetCaption(QStringLiteral("Nume"));
        name->Title()->ButtonProps()->SetActive(true);
        TKvxDBColumn *kind = Grid->AddColumn(QStringLiteral("TIP"));
        kind->Title()->SetCaption(QStringLiteral("Tip"));
        kind->PickList()->SetText(QStringLiteral("Da\r\nNu"));
        Grid->AddColumn(QStringLiteral("TIP"))->Title()->SetCaption(QStringLiteral("Tip 2"));
        Grid->AddColumn(QString())->Title()->SetCaption(QStringLiteral("Liber"));
    }
};

class KvxTradEditorsTest : public testing::Test
{
protected:
    // The language turns to "EN" only after the form is built, so the form starts with its design
    // texts. The runner is handed over by move, and the plain pointer kept in Runner serves to
    // queue answers until TearDown takes the runner away.
    void SetUp() override
    {
        KvxDBCtrl32Global::g_Interactive = true;
        ConfigFolder = Folder.Path(QStringLiteral("cfg/"));
        StartModule(QStringLiteral("KvxMessageBox"));
        MLCtrl32Init();
        StartModule(QStringLiteral("KvxTradEditors"));
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
        Form.reset(TForm::Create<TTradSampleForm>(nullptr));
        CurrentLanguage = QStringLiteral("EN");
    }
    // The counters are read before SetModalRunner(nullptr), while Runner still points to a live
    // object. They hold for every test here: an answer nobody used or a dialog nobody answered
    // fails the test, which is how "nothing was opened" gets checked without a line of its own.
    void TearDown() override
    {
        EXPECT_EQ(Runner->Pending(), 0u);
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << Runner->Unanswered().join(u' ').toStdString();
        Form.reset();
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        ConfigFolder.clear();
        CurrentLexicon = nullptr;
        MLCtrl32Done();
        StopModule(QStringLiteral("KvxMessageBox"));
    }

    // Answers the next one-text editor: keeps what it showed, then types `typed` (unless
    // null) and presses `result`.
    struct TShown
    {
        // The key and the property joined by a dot, such as "Btn.Hint", as the editor displays
        // them.
        QString Name;
        QString Base;
        QString Translation;
    };
    // Nothing opens here, the call only queues a callback for the next dialog. It writes through a
    // reference, so `shown` must live until the editor has closed, while the other arguments are
    // copied.
    void AnswerEditor(TShown &shown, const QString &typed, TModalResult result = mrOk,
                      bool suggest = false)
    {
        // The steps are ordered: the texts are recorded first, as the editor opened with them,
        // then the suggestion is asked for, then the typed text replaces it if one was given. The
        // reference cast throws when another kind of form opens, so a wrong editor can't pass
        // unnoticed.
        Runner->Answer([&shown, typed, result, suggest](TCustomForm &form) {
            auto &editor = dynamic_cast<TFrmKvxTrad &>(form);
            shown = {editor.PName->Caption(), editor.Memo->Text(), editor.MemoT->Text()};
            if (suggest)
                editor.BTradClick(editor.BTrad);
            // The test is for null, not for empty. QString() leaves the memo as it is, while
            // QString(QLatin1String("")) is empty but not null and so clears the memo, which is
            // the emptied translation of a later test.
            if (!typed.isNull())
                editor.MemoT->SetText(typed);
            form.SetModalResult(result);
        });
    }

    // Reads one text straight from the "frmT" file of a language. The language is switched before
    // the path is set, since the path depends on it, and put back at the end. Releasing the reader
    // makes the next call open the file again instead of using the rows of an earlier one. A
    // missing row gives "?".
    static QString Read(const QString &language, const QString &key, int prop)
    {
        const QString current = CurrentLanguage;
        CurrentLanguage = language;
        TKvxPersistenceTrad::SetPersistencePath(QStringLiteral("frmT"));
        const QString text =
            TKvxPersistenceTrad::GetReader()->ReadValue(key, prop, QStringLiteral("?"));
        TKvxPersistenceTrad::ReleaseReader();
        CurrentLanguage = current;
        return text;
    }

    // It is a plain member, so it already exists when SetUp asks it for the configuration path,
    // and it outlives the form, which TearDown destroys.
    TTranslationFolder Folder;
    TScriptedModalRunner *Runner = nullptr;
    std::unique_ptr<TTradSampleForm> Form;
};

TEST_F(KvxTradEditorsTest, EachObjectOpensTheEditorOfItsTextAndShowsTheAnswer)
{
    TTradSampleForm &f = *Form;
    // One row for each kind of object. The number in a Stored row is the property code: in these
    // cases 1 goes with a caption, 2 with a hint and 3 with a text of lines or a combo's own text.
    struct Case
    {
        TComponent *Object;
        QStringList Shown; // key.property of each editor opened, in order
        // It is a function because the text has to be read after the translation, not while the
        // table is being built.
        std::function<QString()> OnScreen;
        QStringList Stored; // key:code=text rows expected in the language's file
    };
    const auto tr = [](const QString &text) { return QStringLiteral("EN ") + text; };
    const Case cases[] = {
        {f.Btn,
         {"Btn.Caption", "Btn.Hint"},
         [&] { return f.Btn->Caption() + '|' + f.Btn->Hint(); },
         {"Btn:1=EN Salveaza", "Btn:2=EN Salveaza datele"}},
        {f.Lbl, {"Lbl.Caption"}, [&] { return f.Lbl->Caption(); }, {"Lbl:1=EN Nume"}},
        {f.Same, {"frmT.Caption"}, [&] { return f.Caption(); }, {"frmT:1=EN Facturi"}},
        {f.Pnl, {"Pnl.Caption"}, [&] { return f.Pnl->Caption(); }, {"Pnl:1=EN Total"}},
        {f.Chk, {"Chk.Caption"}, [&] { return f.Chk->Caption(); }, {"Chk:1=EN Activ"}},
        {f.Grup,
         {"Grup.Text"},
         [&] { return f.Grup->Items()->Strings(0); },
         {"Grup:3=EN Da\r\nNu\r\n"}},
        {f.Item, {"Item.Caption"}, [&] { return f.Item->Caption(); }, {"Item:1=EN Deschide"}},
        // The combo's list, then its own text under its name: both stay.
        {f.Combo,
         {"Combo.PickList.Text", "Combo.Text"},
         [&] { return f.Combo->Items()->Strings(0) + '|' + f.Combo->Text(); },
         {"Combo.PickList:3=EN Luni\r\nMarti\r\n", "Combo:3=EN Luni"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Object->Name().toStdString());
        // The vector gets its full size before the callbacks take references to its elements.
        // Growing it later could move them and leave the callbacks writing to freed memory.
        std::vector<TShown> shown(c.Shown.size());
        // One answer is queued for each editor expected, before the object is translated. The
        // button needs two, caption first and hint second, and the order of the names recorded is
        // compared too.
        for (TShown &s : shown)
            Runner->Answer([&s, tr](TCustomForm &form) {
                auto &editor = dynamic_cast<TFrmKvxTrad &>(form);
                s = {editor.PName->Caption(), editor.Memo->Text(), editor.MemoT->Text()};
                // The answer is made from the base text on display, so the stored row also proves
                // what the editor showed. Only the front gets the prefix: "Da\r\nNu\r\n" becomes
                // "EN Da\r\nNu\r\n", which is why the screen check looks at the first line of a
                // list.
                editor.MemoT->SetText(tr(editor.Memo->Text()));
                form.SetModalResult(mrOk);
            });
        TranslateObject(c.Object);
        QStringList names;
        for (const TShown &s : shown)
            names << s.Name;
        EXPECT_EQ(names, c.Shown);
        // Splits at the first colon and the first equals sign. For "Btn:2=EN Salveaza datele" they
        // stand at 3 and 5, so the key is "Btn", the code is the one character from position 4,
        // and the text starts at 6. A text may hold either sign, a key may not.
        for (const QString &row : c.Stored) {
            const qsizetype colon = row.indexOf(':');
            const qsizetype equals = row.indexOf('=');
            EXPECT_EQ(Read(QStringLiteral("EN"), row.left(colon),
                           row.mid(colon + 1, equals - colon - 1).toInt()),
                      row.mid(equals + 1))
                << row.toStdString();
        }
        EXPECT_TRUE(c.OnScreen().startsWith(QStringLiteral("EN "))) << c.OnScreen().toStdString();
    }

    // The language's form shows both combo texts.
    f.Combo->Items()->SetText(QStringLiteral("Luni\r\nMarti"));
    // Both combo texts are back to the base language here, so the "EN Luni" found after
    // Retranslate can come only from the stored rows.
    f.Combo->SetText(QStringLiteral("Luni"));
    MultiLanguageOn = true;
    f.Retranslate();
    EXPECT_EQ(f.Combo->Items()->Strings(0), QStringLiteral("EN Luni"));
    EXPECT_EQ(f.Combo->Text(), QStringLiteral("EN Luni"));
}

TEST_F(KvxTradEditorsTest, TheEditorShowsTheBaseTextBesideTheStoredTranslation)
{
    // The "RO" row differs from the designed caption "Nume" on purpose. The editor must show "Nume
    // client" as the base text, so the base file wins over what the form was built with.
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmT"),
                              {{"Lbl", 1, "Nume client"}});
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmT"),
                              {{"Lbl", 1, "Customer"}});
    Form->Lbl->SetCaption(QStringLiteral("Customer"));
    TShown shown;
    // A new text is typed and then cancelled, so the file and the label must both still say
    // "Customer" afterwards.
    AnswerEditor(shown, QStringLiteral("Client name"), mrCancel);
    TranslateObject(Form->Lbl);
    EXPECT_EQ(shown.Base, QStringLiteral("Nume client"));
    EXPECT_EQ(shown.Translation, QStringLiteral("Customer"));
    EXPECT_EQ(CurrentLanguage, QStringLiteral("EN")) << "the base read put the language back";
    EXPECT_EQ(Read("EN", "Lbl", 1), QStringLiteral("Customer")) << "Cancel writes nothing";
    EXPECT_EQ(Form->Lbl->Caption(), QStringLiteral("Customer"));

    // An emptied translation keeps the stored one, on screen too.
    AnswerEditor(shown, QString(QLatin1String("")));
    TranslateObject(Form->Lbl);
    EXPECT_EQ(Read("EN", "Lbl", 1), QStringLiteral("Customer"));
    EXPECT_EQ(Form->Lbl->Caption(), QStringLiteral("Customer"));

    // With "RO" the editor reads and writes the base file itself.
    CurrentLanguage = QStringLiteral("RO");
    // The "RO" row already holds "Nume client", so this answer has to replace it. Read then opens
    // that same base file, not the "EN" one.
    AnswerEditor(shown, QStringLiteral("Numele clientului"));
    TranslateObject(Form->Lbl);
    EXPECT_EQ(Read("RO", "Lbl", 1), QStringLiteral("Numele clientului"));
}

TEST_F(KvxTradEditorsTest, TheLexiconSuggestsAndLearnsChangedTexts)
{
    {
        // The lexicon lives in its own block, flushed and destroyed before the editor opens, so
        // the suggestion has to come from what was saved. The word is written as "nume" while the
        // label says "Nume": the match ignores case.
        TKvxLexicon lexicon(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), true, true);
        lexicon.Write(QStringLiteral("nume"), QStringLiteral("Name"));
        lexicon.Flush(true);
    }
    TShown shown;
    // Nothing is typed, so the text that OK stores is the one the suggestion button put in the
    // memo.
    AnswerEditor(shown, QString(), mrOk, true);
    TranslateObject(Form->Lbl);
    EXPECT_EQ(Form->Lbl->Caption(), QStringLiteral("Name"));

    TKvxLexicon learnt(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), false, true);
    // With the editors pointed at this local lexicon, the test can ask the object itself what was
    // learnt. The pointer must not stay behind after the test, and TearDown clears it.
    CurrentLexicon = &learnt;
    TShown hint;
    // The button opens two editors, so two answers are queued: the caption gets a new text, the
    // hint is accepted as it stands. Only the first may be learnt, and "x" is the fallback that
    // marks the second as not found.
    AnswerEditor(shown, QStringLiteral("Save!"));
    AnswerEditor(hint, QString()); // the hint, unchanged
    TranslateObject(Form->Btn);
    EXPECT_EQ(learnt.Find(QStringLiteral("SALVEAZA"), QStringLiteral("x")),
              QStringLiteral("Save!"));
    EXPECT_EQ(learnt.Find(QStringLiteral("Salveaza datele"), QStringLiteral("x")),
              QStringLiteral("x"))
        << "an unchanged text is not learnt";
}

TEST_F(KvxTradEditorsTest, AnObjectWithoutOwnerIsReported)
{
    // Without an owner there is no form to be found for the label. The answer queued below expects
    // a message box instead of an editor and keeps its text.
    TLabel orphan(nullptr);
    orphan.SetCaption(QStringLiteral("x"));
    QString text;
    Runner->Answer([&text](TCustomForm &form) {
        text = static_cast<TMessageForm &>(form).CurrentMess;
        form.SetModalResult(mrOk);
    });
    TranslateObject(&orphan);
    EXPECT_EQ(text, QStringLiteral("KX_EditForm = nil!"));
    // Nothing to translate opens nothing: no text, or an owner that is no form.
    Form->Lbl->SetCaption(QString());
    // No answer is queued from here on. An editor opened for the empty caption, or for the label
    // whose owner is a panel, would be left unanswered and fail in TearDown.
    TranslateObject(Form->Lbl);
    TPanel holder(nullptr);
    auto *inner = new TLabel(&holder);
    inner->SetCaption(QStringLiteral("y"));
    TranslateObject(inner);
}

TEST_F(KvxTradEditorsTest, TheGridEditorWritesTitlesAndPickListsButNeitherSelectorNorNumbering)
{
    // The base file says "Tipul" where the design says "Tip", so record 1 of the editor shows
    // which of the two it used.
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmT"),
                              {{"Grid1.Title.TIP", 1, "Tipul"}});
    QStringList fields;
    QString baseTitle;
    QString baseList;
    Runner->Answer([&](TCustomForm &form) {
        auto &editor = dynamic_cast<TFrmTradGrid &>(form);
        // The editor's table has a field for each grid column and the texts in its records: the
        // test reads the base titles from record 1 and types the translations into record 2. The
        // edit needs its Post before the dialog ends.
        TMemTable &cd = *editor.CD;
        for (int i = 0; i < cd.FieldCount(); ++i)
            fields << cd.Fields()[i]->FieldName();
        cd.SetRecNo(1);
        baseTitle = cd.FieldByName(QStringLiteral("TIP"))->AsString();
        cd.SetRecNo(2);
        cd.Edit();
        cd.FieldByName(QStringLiteral("NUME"))->SetAsString(QStringLiteral("Name"));
        cd.FieldByName(QStringLiteral("TIP"))->SetAsString(QStringLiteral("Type"));
        cd.FieldByName(QStringLiteral("AUTONUMBERING"))->SetAsString(QStringLiteral("No"));
        cd.Post();
        // The pick list of the current column in the memos, as the translator leaves them.
        bool canSelect = true;
        // The handlers are called directly, as nothing moves the focus in a scripted dialog.
        // Selecting column 3, TIP, loads its pick list into the memos, and the exit handler then
        // takes over the edited list. It comes after the Post so that the titles are already in
        // the table.
        editor.GridSelectCell(editor.Grid, 3, 1, canSelect);
        baseList = editor.Memo->Text();
        editor.MemoT->SetText(QStringLiteral("Yes\r\nNo"));
        editor.MemoTExit(editor.MemoT);
        form.SetModalResult(mrOk);
    });
    TranslateObject(Form->Grid);

    // Field names must be unique in a table, so the second TIP column appears as "TIP_2". The
    // selector and the column without a field get names of their own, "Selector" and "Col".
    EXPECT_EQ(fields, QStringList({"Selector", "AUTONUMBERING", "NUME", "TIP", "TIP_2", "Col"}));
    EXPECT_EQ(baseTitle, QStringLiteral("Tipul"));
    EXPECT_TRUE(baseList.startsWith(QStringLiteral("Da"))) << baseList.toStdString();
    // A single cell, "Name", has to arrive under both keys because the NUME title has an active
    // control. In contrast, "No" was typed for the numbering column and must be dropped, so its
    // key reads "?" and its title stays "Nr".
    EXPECT_EQ(Read("EN", "Grid1.Button.NUME", 1), QStringLiteral("Name"));
    EXPECT_EQ(Read("EN", "Grid1.Title.NUME", 1), QStringLiteral("Name"));
    EXPECT_EQ(Read("EN", "Grid1.Title.TIP", 1), QStringLiteral("Type"));
    EXPECT_TRUE(Read("EN", "Grid1.PickList.TIP", 3).startsWith(QStringLiteral("Yes\r\nNo")));
    EXPECT_EQ(Read("EN", "Grid1.Title.AUTONUMBERING", 1), QStringLiteral("?"));
    EXPECT_EQ(Read("EN", "Grid1.Title.SEL", 1), QStringLiteral("?"));
    EXPECT_EQ(Form->Grid->Column(2)->Title()->ButtonProps()->Caption(), QStringLiteral("Name"));
    EXPECT_EQ(Form->Grid->Column(3)->Title()->Caption(), QStringLiteral("Type"));
    EXPECT_EQ(Form->Grid->Column(3)->PickList()->Strings(0), QStringLiteral("Yes"));
    EXPECT_EQ(Form->Grid->Column(1)->Title()->Caption(), QStringLiteral("Nr"));
}

TEST_F(KvxTradEditorsTest, TheTitleBarOpensEveryTextOfItsFormAndTheFormShowsTheTranslations)
{
    MultiLanguageOn = true;
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("frmT"),
                              {{"Lbl", 1, "Nume client"}});
    auto *bar = new TKvxTitleBar(Form.get());
    bar->SetParent(Form.get());
    QStringList rows;
    QString nested;
    // This callback itself opens a second dialog, the grid editor, while the first is still
    // running. The answer for that one is therefore queued below before TranslateObject starts,
    // and the answers are used in the order they were queued.
    Runner->Answer([&rows](TCustomForm &form) {
        auto &editor = dynamic_cast<TKvxTradTextFrm &>(form);
        // The rows take the height the texts' panel and the filter row leave: the splitter
        // between them is a thin line.
        EXPECT_LE(editor.Splitter1->Height(), 5);
        EXPECT_GE(editor.Grid->Height(),
                  editor.ClientHeight() - editor.PName->Height() - editor.PFiltter->Height() - 60)
            << editor.ClientHeight();
        TMemTable &cd = *editor.CD;
        // Each record becomes "name:code=text", for instance "Btn:2=Salveaza datele", so the
        // checks after the dialog can look for whole rows or for a beginning.
        for (cd.First(); !cd.Eof(); cd.Next())
            rows << cd.FieldByName(QStringLiteral("Name"))->AsString() + ':' +
                        cd.FieldByName(QStringLiteral("Type"))->AsString() + '=' +
                        cd.FieldByName(QStringLiteral("Text"))->AsString();
        // The grid's row opens the grid editor over the form's grid.
        ASSERT_TRUE(cd.Locate(QStringLiteral("Name"), QStringLiteral("Grid1"), {}));
        editor.GridEditButtonClick(editor.Grid);
        // The cursor is moved by name once the nested editor has closed, so the edit does not rely
        // on where it was left.
        ASSERT_TRUE(cd.Locate(QStringLiteral("Name"), QStringLiteral("Lbl"), {}));
        cd.Edit();
        cd.FieldByName(QStringLiteral("Trad"))->SetAsString(QStringLiteral("Customer name"));
        cd.Post();
        form.SetModalResult(mrOk);
    });
    Runner->Answer([&nested](TCustomForm &form) {
        auto &grid = dynamic_cast<TFrmTradGrid &>(form);
        nested = grid.GridOrig ? grid.GridOrig->Name() : QString();
        form.SetModalResult(mrCancel);
    });
    TranslateObject(bar);
    EXPECT_EQ(nested, QStringLiteral("Grid1"));

    // "Lbl" must show "Nume client" from the base file and not its designed "Nume". The grid is a
    // single row with code 4, whose text only invites to open the grid editor.
    for (const char *row :
         {"frmT:1=Facturi", "Btn:1=Salveaza", "Btn:2=Salveaza datele", "BtnFaraHint:1=Inchide",
          "Lbl:1=Nume client", "Chk:1=Activ", "Item:1=Deschide", "Grid1:4=Press to translate"})
        EXPECT_TRUE(rows.contains(QLatin1String(row))) << row << "\n"
                                                       << rows.join('\n').toStdString();
    for (const QString &row : rows) {
        EXPECT_FALSE(row.startsWith(QStringLiteral("Lbl12"))) << "a number is no text";
        EXPECT_FALSE(row.startsWith(QStringLiteral("BtnFaraHint:2"))) << "an empty hint";
        EXPECT_FALSE(row.startsWith(QStringLiteral("Pnl"))) << "panels are not listed";
    }
    EXPECT_EQ(Read("EN", "Lbl", 1), QStringLiteral("Customer name"));
    EXPECT_EQ(Form->Lbl->Caption(), QStringLiteral("Customer name")) << "translated again";
    EXPECT_FALSE(TradTextForm) << "kept only while it is shown";
}

TEST_F(KvxTradEditorsTest, TheTextsEditorOfTheControlTextsTranslatesTheModuleOnOk)
{
    MultiLanguageOn = true;
    // This row is not touched in the editor. It is there to show that OK adds the new translation
    // to the file and doesn't write the file anew with only the edited row.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("MLCtrl32"),
                              {{"mlResetezNuantele", 3, "Reset the shades?"}});
    Runner->Answer([](TCustomForm &form) {
        TMemTable &cd = *dynamic_cast<TKvxTradTextFrm &>(form).CD;
        ASSERT_TRUE(cd.Locate(QStringLiteral("Name"), QStringLiteral("mlResetezPaleta"), {}));
        EXPECT_EQ(cd.FieldByName(QStringLiteral("Text"))->AsString(),
                  QStringLiteral("Resetez paleta?"));
        cd.Edit();
        cd.FieldByName(QStringLiteral("Trad"))->SetAsString(QStringLiteral("Reset the palette?"));
        cd.Post();
        form.SetModalResult(mrOk);
    });
    // The editor is created directly because the texts belong to a module and not to a form that
    // could be pressed. FormOwner has to be set before ShowModal, as it tells the editor whose
    // texts to load.
    std::unique_ptr<TKvxTradTextFrm> editor(TForm::Create<TKvxTradTextFrm>(nullptr));
    editor->FormOwner = MLCtrl32;
    EXPECT_EQ(editor->ShowModal(), mrOk);
    EXPECT_EQ(MLCtrl32->mlResetezPaleta->Text(), QStringLiteral("Reset the palette?"));
    EXPECT_EQ(MLCtrl32->mlResetezNuantele->Text(), QStringLiteral("Reset the shades?"))
        << "the rows already stored are kept";

    // Cancel writes nothing.
    Runner->Answer([](TCustomForm &form) {
        TMemTable &cd = *dynamic_cast<TKvxTradTextFrm &>(form).CD;
        ASSERT_TRUE(cd.Locate(QStringLiteral("Name"), QStringLiteral("mlResetezPaleta"), {}));
        cd.Edit();
        cd.FieldByName(QStringLiteral("Trad"))->SetAsString(QStringLiteral("Other"));
        cd.Post();
        form.SetModalResult(mrCancel);
    });
    // The new editor is created before reset deletes the old one, so both exist for a moment. A
    // fresh one is used so that it loads its rows from the file again.
    editor.reset(TForm::Create<TKvxTradTextFrm>(nullptr));
    editor->FormOwner = MLCtrl32;
    editor->ShowModal();
    // Cancel is checked in the file and not in the module's texts. The Read helper is bound to
    // "frmT", so the path is set by hand, and the language is still the "EN" of SetUp.
    TKvxPersistenceTrad::SetPersistencePath(QStringLiteral("MLCtrl32"));
    EXPECT_EQ(TKvxPersistenceTrad::GetReader()->ReadValue(QStringLiteral("mlResetezPaleta"), 3,
                                                          QString()),
              QStringLiteral("Reset the palette?"));
    TKvxPersistenceTrad::ReleaseReader();
}

TEST_F(KvxTradEditorsTest, TheEditorIsRegisteredAndItsPropertiesReadBack)
{
    for (const char *name : {"TFrmKvxTrad", "TFrmTradGrid", "TKvxTradTextFrm"})
        EXPECT_TRUE(GetClass(QLatin1String(name))) << name;
    // Filled by the walk over the registered classes. The outcome is in the returned list, which
    // has to be empty and is printed one failure to a line.
    int classes = 0;
    const QStringList failures = published_walk::WalkRegisteredClasses(classes);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
