// Form translation files on disk: what the writer keeps and how it sizes the file, what the
// reader finds, the file names, a form shown in another language, the control texts' language
// swap reaching the message box, and the "Multilang" folders.

#include "ButtonFixtures.h"
#include "TranslationFixtures.h"
#include "framework/base/MLCtrl32.h"
#include "framework/base/Ml.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/dbcontrols/DBGridColumns.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"
#include "tests/framework/StartupModules.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class KvxTranslateTest : public testing::Test
{
protected:
    // Reads (key, prop) from the translation file of `name` in `language`, "?" when missing.
    static QString Read(const QString &language, const QString &name, const QString &key, int prop)
    {
        // The language is left at "RO" whatever it was before, so a test that goes on in "EN" has
        // to set it again after a read. The reader is released each time, otherwise the next read
        // would still answer from the file opened first.
        CurrentLanguage = language;
        TKvxPersistenceTrad::SetPersistencePath(name);
        const QString text =
            TKvxPersistenceTrad::GetReader()->ReadValue(key, prop, QStringLiteral("?"));
        TKvxPersistenceTrad::ReleaseReader();
        CurrentLanguage = QStringLiteral("RO");
        return text;
    }

    // The field sizes of a file as it was written.
    static std::pair<int, int> FieldSizes(const QString &fileName)
    {
        // The table loads the file directly, without the translation reader, so the sizes are the
        // ones stored in it. A field that is not there gives -1.
        TMemTable table(nullptr);
        table.LoadFromFile(fileName);
        int key = -1;
        int text = -1;
        const TFieldDefs &defs = table.FieldDefs();
        for (int i = 0; i < defs.Count(); ++i) {
            if (defs[i].Name == QLatin1String("Obj"))
                key = defs[i].Size;
            if (defs[i].Name == QLatin1String("Trad"))
                text = defs[i].Size;
        }
        return {key, text};
    }

    static QString FileOf(const QString &language, const QString &name)
    {
        return TranslationFilePath(language, name);
    }

    TTranslationFolder Folder;
};

TEST_F(KvxTranslateTest, WhatTheWriterKeeps)
{
    struct Case
    {
        const char *Value;
        bool Kept;
    };
    // A text is refused when it is empty, one of these marks on its own, or a whole number,
    // decimal or hexadecimal with "$" or "0x". Anything beyond that is a text: "12a" and "1.5" are
    // no whole numbers, "$G1" has no hexadecimal digit after the sign, "--" is two marks, and
    // 99999999999 is too large for 32 bits.
    const Case cases[] = {
        {"", false},   {"...", false}, {"=", false},   {"%", false},          {"-", false},
        {"12", false}, {"-7", false},  {"$1F", false}, {"0x10", false},       {"12a", true},
        {"$G1", true}, {"1.5", true},  {"--", true},   {"99999999999", true},
    };
    // Every value gets a key of its own, K1 to K14, in one shared file. A refused value then
    // really reads as missing, instead of showing what an earlier case left under the same key.
    int row = 0;
    for (const Case &c : cases) {
        const QString key = QStringLiteral("K%1").arg(++row);
        TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmValori"),
                                  {{key, 1, QString::fromLatin1(c.Value)}});
        EXPECT_EQ(Read(QStringLiteral("EN"), QStringLiteral("frmValori"), key, 1),
                  c.Kept ? QString::fromLatin1(c.Value) : QStringLiteral("?"))
            << c.Value;
    }
}

TEST_F(KvxTranslateTest, RowsAreReplacedOrAddedAndNeverDeleted)
{
    // Three rows go in here. The second call replaces "BtnOK" with code 1, is refused for the
    // empty "Lbl" and adds "Nou", which makes four. A lookup that minded the case of "btnok" would
    // make five.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmX"),
                              {{"BtnOK", 1, "OK"}, {"BtnOK", 2, "Accept"}, {"Lbl", 1, "Name"}});
    // A second opening finds the rows of the file; the key is found without regard to case.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmX"),
                              {{"btnok", 1, "Okay"}, {"Lbl", 1, ""}, {"Nou", 3, "a\r\nb\r\n"}});
    const QString file = FileOf(QStringLiteral("EN"), QStringLiteral("frmX"));
    TMemTable table(nullptr);
    // The rows are counted in the file itself, because a lookup finds one row and would not reveal
    // a duplicate.
    table.LoadFromFile(file);
    EXPECT_EQ(table.RecordCount(), 4) << "replaced, not added again";
    EXPECT_EQ(Read("EN", "frmX", "BtnOK", 1), QStringLiteral("Okay"));
    EXPECT_EQ(Read("EN", "frmX", "BtnOK", 2), QStringLiteral("Accept"));
    EXPECT_EQ(Read("EN", "frmX", "Lbl", 1), QStringLiteral("Name"))
        << "an empty text deletes nothing";
    EXPECT_EQ(Read("EN", "frmX", "Nou", 3), QStringLiteral("a\r\nb\r\n"));
}

TEST_F(KvxTranslateTest, LookupsCompareTheKeyWithoutCaseButTheCodeExactly)
{
    // One key with one code is enough for the three ways to miss or match: another spelling of the
    // key is found, another code isn't, and neither is the same key in a language that has no
    // file.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmX"),
                              {{"BtnOK", 1, "OK"}, {"Gol", 1, "x"}});
    EXPECT_EQ(Read("EN", "frmX", "btnok", 1), QStringLiteral("OK"));
    EXPECT_EQ(Read("EN", "frmX", "BTNOK", 1), QStringLiteral("OK"));
    EXPECT_EQ(Read("EN", "frmX", "BtnOK", 2), QStringLiteral("?"));
    EXPECT_EQ(Read("FR", "frmX", "BtnOK", 1), QStringLiteral("?")) << "another language's file";

    // A stored empty text is an answer too (a file written by another tool may hold one).
    TMemTable table(nullptr);
    table.LoadFromFile(FileOf("EN", "frmX"));
    table.First();
    // The loop has no end-of-table test, so it relies on the "Gol" row written above.
    while (table.FieldByName(QStringLiteral("Obj"))->AsString() != QLatin1String("Gol"))
        table.Next();
    table.Edit();
    // The writer refuses an empty text, so the row can be emptied only by editing the table and
    // saving it over the file.
    table.FieldByName(QStringLiteral("Trad"))->SetAsString(QString());
    table.Post();
    table.SaveToFile(FileOf("EN", "frmX"));
    // The default of Read is "?", so an empty result means that the row was found and its empty
    // text returned.
    EXPECT_EQ(Read("EN", "frmX", "Gol", 1), QString());
}

TEST_F(KvxTranslateTest, FieldSizesFollowTheLongestKeyAndText)
{
    // The 25-character key is the longest one, but its text "7" is a number and is refused. The
    // accepted rows leave 20 as the longest key and 40 as the longest text.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmSize"),
                              {{QString(20, u'k'), 1, QString(40, u't')},
                               {"Scurt", 2, "s"},
                               {QString(25, u'x'), 1, "7"}});
    EXPECT_EQ(FieldSizes(FileOf("EN", "frmSize")), std::make_pair(20, 40))
        << "a refused row does not count";

    // The only row is refused, yet the file is still created. Its fields get size 1, so the size
    // never drops to 0 when there is nothing to measure.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmGol"), {{"A", 1, "12"}});
    EXPECT_TRUE(FileExists(FileOf("EN", "frmGol")));
    EXPECT_EQ(FieldSizes(FileOf("EN", "frmGol")), std::make_pair(1, 1)) << "nothing accepted";

    // Texts longer than the open table's fields, and longer ones written after a flush that made
    // the fields narrow, are kept whole.
    const QString longText(3500, u'L');
    const QString longKey(600, u'K');
    CurrentLanguage = QStringLiteral("EN");
    TKvxPersistenceTrad::SetPersistencePath(QStringLiteral("frmLung"));
    // One writer is used across two flushes. The first stores a key and a text of one character
    // each. The rows after it are far longer, and the file must come out with sizes 600 and 3500
    // and with no text cut short.
    IKvxWriter *writer = TKvxPersistenceTrad::GetWriter();
    writer->WriteProperty(QStringLiteral("A"), 1, QStringLiteral("b"));
    writer->Flush();
    writer->WriteProperty(QStringLiteral("Buton"), 1, QStringLiteral("Accept"));
    writer->WriteProperty(longKey, 3, longText);
    writer->Flush();
    TKvxPersistenceTrad::ReleaseWriter();
    EXPECT_EQ(Read("EN", "frmLung", "Buton", 1), QStringLiteral("Accept"));
    EXPECT_EQ(Read("EN", "frmLung", longKey, 3), longText);
    EXPECT_EQ(FieldSizes(FileOf("EN", "frmLung")), std::make_pair(600, 3500));
    // Opened again, the long rows survive the copy into the open table.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmLung"), {{"C", 1, "d"}});
    // Only a short row was added by the second opening, so the long text shows what happened to
    // rows that were merely carried over: all 3500 characters must still be there.
    EXPECT_EQ(Read("EN", "frmLung", longKey, 3), longText);
}

TEST_F(KvxTranslateTest, FileNames)
{
    // The folders are made in lower case beforehand, so the expected paths keep "multilang/en"
    // although the language is "EN". There is no folder for "DE", so that part is spelt as the
    // language is, under the parent that exists.
    QDir().mkpath(Folder.Path(QStringLiteral("multilang/en")));
    const QString base = Folder.Dir.path() + QLatin1Char('/');
    struct Case
    {
        const char *Language;
        const char *Name;
        const char *Path;
    };
    // ".FDS" is added unless the name already contains it in capitals, at any place. So
    // "Ml.FDS.vechi" stays as it is, while the lower-case "frmX.fds" doesn't count and becomes
    // "frmX.fds.FDS".
    const Case cases[] = {
        {"EN", "frmX", "multilang/en/frmX.FDS"}, // existing folders as spelt on disk
        {"EN", "frmX.FDS", "multilang/en/frmX.FDS"},
        {"EN", "frmX.fds", "multilang/en/frmX.fds.FDS"},
        {"EN", "Ml.FDS.vechi", "multilang/en/Ml.FDS.vechi"},
        {"DE", "frmX", "multilang/DE/frmX.FDS"},
    };
    for (const Case &c : cases) {
        // The language comes first, because the path is worked out from it when the name is set.
        CurrentLanguage = QString::fromLatin1(c.Language);
        TKvxPersistenceTrad::SetPersistencePath(QString::fromLatin1(c.Name));
        EXPECT_EQ(TKvxPersistenceTrad::GetPersistencePath(), base + QLatin1String(c.Path))
            << c.Name;
    }
}

TEST_F(KvxTranslateTest, TheManagerKeepsOneReaderAndWriterAndSettingAPathReleasesNothing)
{
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmA"), {{"T", 1, "A"}});
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("frmB"), {{"T", 1, "B"}});
    CurrentLanguage = QStringLiteral("EN");
    TKvxPersistenceTrad::SetPersistencePath(QStringLiteral("frmA"));
    // The reader opens the file of the path set at this moment. The manager then hands out the
    // same object until it is released, so after the path moves to "frmB" it still answers "A",
    // and only a release followed by a new request gives "B".
    IKvxReader *reader = TKvxPersistenceTrad::GetReader();
    TKvxPersistenceTrad::SetPersistencePath(QStringLiteral("frmB"));
    EXPECT_EQ(TKvxPersistenceTrad::GetReader(), reader);
    EXPECT_EQ(reader->ReadValue(QStringLiteral("T"), 1, QString()), QStringLiteral("A"))
        << "the caller releases before it sets another path";
    TKvxPersistenceTrad::ReleaseReader();
    EXPECT_EQ(TKvxPersistenceTrad::GetReader()->ReadValue(QStringLiteral("T"), 1, QString()),
              QStringLiteral("B"));
    TKvxPersistenceTrad::ReleaseReader();

    // A writer given no path stores nothing anywhere.
    TKvxPersistenceTrad::Finalize();
    // After Finalize there is no path. Writing and flushing must simply do nothing, and the reader
    // asked for next returns the default it is given.
    IKvxWriter *writer = TKvxPersistenceTrad::GetWriter();
    writer->WriteProperty(QStringLiteral("T"), 1, QStringLiteral("x"));
    writer->Flush();
    TKvxPersistenceTrad::ReleaseWriter();
    EXPECT_EQ(TKvxPersistenceTrad::GetReader()->ReadValue(QStringLiteral("T"), 1, "d"), "d");
    TKvxPersistenceTrad::ReleaseReader();

    // Only file stores serve.
    TKvxPersistenceTrad::SetReaderClass(&KvxReaderClassOf<TKvxXMLControlReaderT>);
    // It has the reading interface and nothing more, so it cannot be given a file name.
    struct NoFileReader : IKvxReader
    {
        QString ReadValue(const QString &, int, const QString &v) override { return v; }
        void ReadProperty(const QString &, QObject *, const QString &) override {}
        void ReadProperty(const QString &, const QString &, QString &) override {}
    };
    // Setting the class is accepted without complaint, the check comes when a reader is asked for.
    // That is why only GetReader stands inside the try.
    TKvxPersistenceTrad::SetReaderClass(&KvxReaderClassOf<NoFileReader>);
    try {
        TKvxPersistenceTrad::GetReader();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown persistence class!"));
    }
}

TEST_F(KvxTranslateTest, DamagedOrForeignFilesRaiseNamingTheFileAndAreNotReplaced)
{
    CurrentLanguage = QStringLiteral("EN");
    // The folder is made by hand since the files below are put there without the translation
    // writer.
    QDir().mkpath(Folder.Path(QStringLiteral("Multilang/EN")));
    const QString damaged = FileOf("EN", "frmRupt");
    WriteTextFile(damaged, QStringLiteral("KXMEMTBL nu chiar"));
    // A real table file of other fields: the settings store's.
    const QString foreign = FileOf("EN", "frmStrain");
    {
        // The block ends the settings writer before the file is opened by the code under test.
        // What it leaves is a readable table, so it has to be refused for its fields and not for
        // its format.
        TKvxXMLControlWriter settings;
        settings.SetFileName(foreign);
        settings.WriteProperty(QStringLiteral("Form@X"), QStringLiteral("Left"),
                               QStringLiteral("7"));
        settings.Flush();
    }
    for (const QString &file : {damaged, foreign}) {
        // The bytes are taken before anything touches the file, to be compared with those at the
        // end of the round. The lambda closes the file again on return.
        const QByteArray before = [&file] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        TKvxXMLControlReaderT reader;
        try {
            reader.SetFileName(file);
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
        }
        // The reader stays usable after the failed opening. It holds no rows and answers with the
        // default.
        EXPECT_EQ(reader.ReadValue(QStringLiteral("Form@X"), 1, QStringLiteral("d")), "d");

        TKvxXMLControlWriterT writer;
        EXPECT_THROW(writer.SetFileName(file), EDatabaseError);
        // A writer whose opening failed is still written to and flushed. It must not save over the
        // file, otherwise the texts someone could still recover from it would be lost.
        writer.WriteProperty(QStringLiteral("T"), 1, QStringLiteral("x"));
        writer.Flush();
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << "the file is left for repair";

        // Takes the ".FDS" off, so "frmRupt.FDS" becomes "frmRupt", because setting the path adds
        // the ending again. The same files must raise through the manager too, for the reader and
        // for the writer.
        const QString name = ExtractFileName(file).chopped(4);
        TKvxPersistenceTrad::SetPersistencePath(name);
        EXPECT_THROW(TKvxPersistenceTrad::GetReader(), EDatabaseError);
        EXPECT_THROW(TKvxPersistenceTrad::GetWriter(), EDatabaseError);
    }
}

// A framework form with a button, a combo, a radio group and a grid with a pick list.
class TSampleForm : public TKvxForm
{
public:
    using TKvxForm::TKvxForm;
    TKvxButton *BtnOK = nullptr;
    TComboBox *Combo1 = nullptr;
    TKvxRadioGroup *Grup1 = nullptr;
    TKvxDBGrid *Grid1 = nullptr;

protected:
    // The object names are the keys used in the translation file, and "FrmMostra" is both the
    // file's name and the key of the form's own caption. Changing one here means changing the rows
    // written by the tests.
    void BuildComponents() override
    {
        SetBounds(0, 0, 500, 360);
        SetName(QStringLiteral("FrmMostra"));
        SetCaption(QStringLiteral("Mostra"));
        BtnOK = new TKvxButton(this, mkOK);
        BtnOK->SetName(QStringLiteral("BtnOK"));
        BtnOK->SetParent(this);
        BtnOK->SetCaption(QStringLiteral("Accepta"));
        BtnOK->SetHint(QStringLiteral("Accepta datele"));
        Combo1 = new TComboBox(this);
        Combo1->SetName(QStringLiteral("Combo1"));
        Combo1->SetParent(this);
        Combo1->SetTop(40);
        Combo1->Items()->SetText(QStringLiteral("unu\r\ndoi"));
        Combo1->SetText(QStringLiteral("unu"));
        Grup1 = new TKvxRadioGroup(this);
        Grup1->SetName(QStringLiteral("Grup1"));
        Grup1->SetParent(this);
        Grup1->SetBounds(0, 80, 200, 80);
        Grup1->Items()->SetText(QStringLiteral("da\r\nnu"));
        Grid1 = new TKvxDBGrid(this);
        Grid1->SetName(QStringLiteral("Grid1"));
        Grid1->SetParent(this);
        Grid1->SetBounds(0, 170, 400, 150);
        for (const char *field : {"Stare", "Tip"}) {
            TColumn *column = Grid1->Columns()->Add();
            column->SetFieldName(QLatin1String(field));
        }
        Grid1->Columns()->Items(0)->PickList()->SetText(QStringLiteral("activ\r\ninactiv"));
        // The bracketed word is a marker in place of real lines. The file offers a translation for
        // this list as well, and the test checks that it isn't applied.
        Grid1->Columns()->Items(1)->PickList()->SetText(QStringLiteral("[SHOWRECORD]"));
    }
};

class KvxTranslateFormTest : public ImageSourceSuite
{
protected:
    // The sample form builds a TKvxButton, so the buttons' module is started before a test creates
    // the form.
    void SetUp() override { StartModule(QStringLiteral("KvxButtons")); }
    TTranslationFolder Folder;
};

TEST_F(KvxTranslateFormTest, AFormShownInAnotherLanguageTakesItsTexts)
{
    // The rows show how the keys are built. A plain object uses its name, a combo's lines add
    // ".PickList" to it, and a grid column puts "Title" or "PickList" between the grid's name and
    // the field's.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("FrmMostra"),
                              {{"FrmMostra", 1, "Sample"},
                               {"BtnOK", 1, "Accept"},
                               {"BtnOK", 2, "Accept the data"},
                               {"Combo1.PickList", 3, "one\r\ntwo\r\n"},
                               {"Combo1", 3, "one"},
                               {"Grup1", 3, "yes\r\nno\r\n"},
                               {"Grid1.Title.Stare", 1, "State"},
                               {"Grid1.PickList.Stare", 3, "#65ctive\r\n#inactive#\r\n#120#"},
                               {"Grid1.PickList.Tip", 3, "x"}});
    MultiLanguageOn = true;
    CurrentLanguage = QStringLiteral("EN");
    // The language and the switch are set before the form is made and shown, because the texts are
    // put in while it is being shown.
    std::unique_ptr<TSampleForm> form(TForm::Create<TSampleForm>(nullptr));
    form->Show();

    EXPECT_EQ(form->Caption(), QStringLiteral("Sample"));
    EXPECT_EQ(form->BtnOK->Caption(), QStringLiteral("Accept"));
    EXPECT_EQ(form->BtnOK->Hint(), QStringLiteral("Accept the data"));
    EXPECT_EQ(form->Combo1->Items()->Text(), QStringLiteral("one\r\ntwo\r\n"));
    EXPECT_EQ(form->Combo1->Text(), QStringLiteral("one"));
    EXPECT_EQ(form->Grup1->Items()->Text(), QStringLiteral("yes\r\nno\r\n"));
    // The number of buttons is asserted first, since reading button 1 makes no sense if the group
    // did not rebuild its buttons from the translated lines.
    ASSERT_EQ(form->Grup1->ButtonCount(), 2);
    EXPECT_EQ(form->Grup1->Buttons(1)->Caption(), QStringLiteral("no"));
    TDBGridColumns *columns = form->Grid1->Columns();
    EXPECT_EQ(columns->Items(0)->Title()->Caption(), QStringLiteral("State"));
    // "#65ctive" gives "A" followed by "ctive". In "#inactive#" no digits follow either sign, so
    // both go. "#120#" gives "x" for 120, and its last sign is dropped.
    EXPECT_EQ(columns->Items(0)->PickList()->Text(), QStringLiteral("Active\r\ninactive\r\nx\r\n"))
        << "\"#65\" is \"A\", a lone \"#\" is dropped";
    EXPECT_EQ(columns->Items(1)->PickList()->Text(), QStringLiteral("[SHOWRECORD]\r\n"))
        << "a list that shows records is left alone";

    // In the base language the same form keeps its design.
    CurrentLanguage = QStringLiteral("RO");
    // The base file holds another caption on purpose. The form must still say "Mostra", so showing
    // a form in the base language takes nothing from that file.
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("FrmMostra"),
                              {{"FrmMostra", 1, "Altceva"}});
    std::unique_ptr<TSampleForm> base(TForm::Create<TSampleForm>(nullptr));
    base->Show();
    EXPECT_EQ(base->Caption(), QStringLiteral("Mostra"));
    EXPECT_EQ(base->Grup1->Items()->Text(), QStringLiteral("da\r\nnu\r\n"));
}

// A data-bound combo that shows the text of coded lines ("1==Da"), and a grid whose column
// titles carry a title control.
class TCodedForm : public TKvxForm
{
public:
    using TKvxForm::TKvxForm;
    TKvxDBActiveCombo *Combo = nullptr;
    TKvxDBGrid *Grid = nullptr;

protected:
    // The table has one record, with "2" in Stare. The combo is bound to that field and knows
    // "2==Nu", so it shows "Nu", and after the translation it must show the line with the same
    // code.
    void BuildComponents() override
    {
        SetBounds(0, 0, 500, 300);
        SetName(QStringLiteral("FrmCoduri"));
        auto *table = new TMemTable(this);
        table->FieldDefs().Add(QStringLiteral("Stare"), ftString, 10);
        table->FieldDefs().Add(QStringLiteral("Tip"), ftString, 10);
        table->CreateDataSet();
        table->AppendRecord({QStringLiteral("2"), QStringLiteral("x")});
        auto *source = new TDataSource(this);
        source->SetDataSet(table);
        Combo = new TKvxDBActiveCombo(this);
        Combo->SetName(QStringLiteral("Combo"));
        Combo->SetParent(this);
        // Switched on before the lines are set. The combo then shows only the part after "==" and
        // keeps the coded lines in OrigItems.
        Combo->SetTranslateValue(true);
        Combo->Items()->SetText(QStringLiteral("1==Da\r\n2==Nu"));
        Combo->SetDataSource(source);
        Combo->SetDataField(QStringLiteral("Stare"));
        Grid = new TKvxDBGrid(this);
        Grid->SetName(QStringLiteral("Grid"));
        Grid->SetParent(this);
        Grid->SetBounds(0, 40, 400, 150);
        for (const char *field : {"Stare", "Tip"}) {
            TColumn *column = Grid->Columns()->Add();
            column->SetFieldName(QLatin1String(field));
            column->Title()->SetCaption(QLatin1String(field));
        }
        // The columns give out the title as its base class, and the control's properties belong to
        // the derived one, hence the cast. Only Tip gets an active control, so Stare stays as the
        // plain case to compare with.
        auto *title = qobject_cast<TKvxDBColumnTitle *>(Grid->Columns()->Items(1)->Title());
        title->ButtonProps()->SetActive(true);
        title->ButtonProps()->SetCaption(QStringLiteral("Tip"));
        title->ButtonProps()->SetHint(QStringLiteral("Tipul"));
        Grid->SetDataSource(source);
    }
};

TEST_F(KvxTranslateFormTest, CodedComboLinesAndTitleControlsAreTranslated)
{
    // Tip has rows under both "Grid.Button" and "Grid.Title". With an active title control the
    // first is used and the other ignored, while Stare has no control and takes its "Grid.Title"
    // row.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("FrmCoduri"),
                              {{"Combo.PickList", 3, "1==Yes\r\n2==No\r\n"},
                               {"Grid.Title.Stare", 1, "State"},
                               {"Grid.Button.Tip", 1, "Kind"},
                               {"Grid.Button.Tip", 2, "The kind"},
                               {"Grid.Title.Tip", 1, "not for a title with a control"}});
    MultiLanguageOn = true;
    CurrentLanguage = QStringLiteral("EN");
    std::unique_ptr<TCodedForm> form(TForm::Create<TCodedForm>(nullptr));
    // Checked before Show, to make sure that the form starts in the base language and that showing
    // it is what brings in the translations.
    ASSERT_EQ(form->Combo->Items()->Text(), QStringLiteral("Da\r\nNu\r\n"));
    form->Show();

    EXPECT_EQ(form->Combo->Items()->Text(), QStringLiteral("Yes\r\nNo\r\n"));
    // The translated lines must keep their codes, or the field's value could no longer be matched.
    // The record holds "2", which now leads to "2==No" and so to "No".
    EXPECT_EQ(form->Combo->OrigItems()->Text(), QStringLiteral("1==Yes\r\n2==No\r\n"));
    EXPECT_EQ(form->Combo->CurrentComboText(), QStringLiteral("No"))
        << "shown again from the field";

    TDBGridColumns *columns = form->Grid->Columns();
    EXPECT_EQ(columns->Items(0)->Title()->Caption(), QStringLiteral("State"));
    auto *title = qobject_cast<TKvxDBColumnTitle *>(columns->Items(1)->Title());
    EXPECT_EQ(title->ButtonProps()->Caption(), QStringLiteral("Kind"));
    EXPECT_EQ(title->ButtonProps()->Hint(), QStringLiteral("The kind"));
    EXPECT_EQ(title->Caption(), QStringLiteral("Kind"));
}

TEST_F(KvxTranslateFormTest, ADamagedFileIsReportedAndTheFormShowsUntranslated)
{
    QDir().mkpath(Folder.Path(QStringLiteral("Multilang/EN")));
    const QString file = TranslationFilePath(QStringLiteral("EN"), QStringLiteral("FrmMostra"));
    WriteTextFile(file, QStringLiteral("stricat"));
    QStringList reported;
    // The handler is global and the new one refers to a local list, so the old one is kept and put
    // back right after Show. That comes before the assertions, because a failed ASSERT leaves the
    // test at once.
    const TExceptionEvent oldHandler = Application->OnException;
    Application->OnException = [&reported](QObject *, const Exception &e) {
        reported << e.Message();
    };
    MultiLanguageOn = true;
    CurrentLanguage = QStringLiteral("EN");
    std::unique_ptr<TSampleForm> form(TForm::Create<TSampleForm>(nullptr));
    form->Show();
    Application->OnException = oldHandler;

    // Exactly one report is expected, so the damaged file is not tried and reported again for each
    // object on the form.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(file)) << reported[0].toStdString();
    EXPECT_EQ(form->Caption(), QStringLiteral("Mostra"));
    EXPECT_EQ(form->Botoane->Count(), 1) << "the rest of the set-up ran";
    // No reader may stay behind on the form after the failed opening.
    EXPECT_EQ(form->CurrentReaderT, nullptr);
}

class KvxTranslateModuleTest : public testing::Test
{
protected:
    // The message box module and the control texts are started before a test shows a box, since
    // the box takes its button words from them. The runner is installed last, and Runner keeps a
    // plain pointer to it.
    void SetUp() override
    {
        KvxDBCtrl32Global::g_Interactive = true;
        StartModule(QStringLiteral("KvxMessageBox"));
        MLCtrl32Init();
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override
    {
        // Read while the runner is still installed, because the next line gives it up and Runner
        // must not be used after that.
        EXPECT_EQ(Runner->Pending(), 0u);
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        // The next start makes the module again with its default texts and dialog words.
        MLCtrl32Done();
        MLCtrl32Init();
        MLCtrl32Done();
        StopModule(QStringLiteral("KvxMessageBox"));
    }

    // Shows an information box and answers it, keeping what it showed.
    struct TShown
    {
        QString Title;
        QString OkCaption;
        QString Text;
    };
    // The callback fills a local and then closes the box. The local is complete when this returns,
    // since the message call comes back only after the box has been answered.
    TShown ShowInformation()
    {
        TShown shown;
        Runner->Answer([&shown](TCustomForm &form) {
            auto &box = static_cast<TMessageForm &>(form);
            shown = {box.Titlu->Caption(), box.BtnOk->Caption(), box.CurrentMess};
            box.SetModalResult(mrOk);
        });
        // Only the message "Gata" is given here. The title and the button's caption come from the
        // control texts, which makes them the two places where a language swap shows.
        KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Gata"), QString(), mtInformation, 0,
                                            TMsgDlgButtons{mbOK}, mbOK, 0);
        return shown;
    }

    TTranslationFolder Folder;
    TScriptedModalRunner *Runner = nullptr;
};

TEST_F(KvxTranslateModuleTest, TheControlTextsSwapChangesTheMessageBoxWords)
{
    // The second key is in capitals to show that a module's texts are looked up without regard to
    // case, as a form's are.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("MLCtrl32"),
                              {{"mlOk", 3, "&OK"},
                               {"MLINFORMATIE1", 3, "Information:"},
                               {"mlNuPotCreaDirectorulS", 3, "Cannot make the folder # %s"}});
    const TShown before = ShowInformation();
    EXPECT_EQ(before.OkCaption, QStringLiteral("O&K"));
    EXPECT_EQ(before.Title, QStringLiteral("Informatie :"));

    // The language is already "EN" and the file exists, so the switch alone is what keeps the
    // texts as they are. The call returns false and yet makes the folders.
    CurrentLanguage = QStringLiteral("EN");
    MultiLanguageOn = false;
    EXPECT_FALSE(TranslateMessageModule(MLCtrl32)) << "switched off";
    EXPECT_EQ(MLCtrl32->mlOk->Text(), QStringLiteral("O&K"));
    EXPECT_TRUE(DirectoryExists(Folder.Path(QStringLiteral("Multilang/RO"))))
        << "the folders are ensured all the same";

    MultiLanguageOn = true;
    EXPECT_TRUE(TranslateMessageModule(MLCtrl32));
    EXPECT_EQ(MLCtrl32->mlOk->Text(), QStringLiteral("&OK"));
    // There is no row for "mlDa" in the file, so the text the module already has must stay and not
    // be emptied.
    EXPECT_EQ(MLCtrl32->mlDa->Text(), QStringLiteral("&Da")) << "an untranslated text stays";
    const TShown after = ShowInformation();
    EXPECT_EQ(after.OkCaption, QStringLiteral("&OK"));
    EXPECT_EQ(after.Title, QStringLiteral("Information:"));
    // The swap let its reader go: a second swap reads the file as it is now.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("MLCtrl32"),
                              {{"mlOk", 3, "OK!"}});
    // The file changed between the two swaps. A reader kept from the first one would still answer
    // "&OK".
    EXPECT_TRUE(TranslateMessageModule(MLCtrl32));
    EXPECT_EQ(MLCtrl32->mlOk->Text(), QStringLiteral("OK!"));
}

TEST_F(KvxTranslateModuleTest, WithoutAControlTextsFileTheLexiconFillsItFirst)
{
    // The base file is there and the "EN" one isn't, which is what starts the update from the
    // lexicon. The two rows differ in that only the first has an entry in the lexicon.
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("MLCtrl32"),
                              {{"mlOk", 3, "O&K"}, {"mlDa", 3, "&Da"}});
    {
        CurrentLanguage = QStringLiteral("EN");
        TKvxLexicon lexicon(QStringLiteral("RO"), QStringLiteral("Lexicon_EN"), true, true);
        // The entry is "ok" and the base text "O&K", so neither case nor the "&" mark counts in
        // the search. The translation brings its own mark, "&OK".
        lexicon.Write(QStringLiteral("ok"), QStringLiteral("&OK"));
        lexicon.Flush(true);
    }
    MultiLanguageOn = true;
    EXPECT_TRUE(TranslateMessageModule(MLCtrl32));
    // The file is filled without a single dialog appearing.
    EXPECT_TRUE(Runner->Unanswered().isEmpty());
    EXPECT_EQ(MLCtrl32->mlOk->Text(), QStringLiteral("&OK"));
    EXPECT_EQ(MLCtrl32->mlDa->Text(), QStringLiteral("&Da"));
    EXPECT_EQ(ShowInformation().OkCaption, QStringLiteral("&OK"));
    // The file exists now: a second swap reads it and leaves the lexicon alone.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("MLCtrl32"),
                              {{"mlOk", 3, "OK!"}});
    EXPECT_TRUE(TranslateMessageModule(MLCtrl32));
    EXPECT_EQ(MLCtrl32->mlOk->Text(), QStringLiteral("OK!"));

    // Other modules never run the update, and their missing file changes nothing.
    MlInit();
    // The current text is kept and not written out as a literal, so the check below asks only that
    // the swap changed nothing.
    const QString before = Ml->mlSalvezColoaneleSuplimentareInAcestFormat->Text();
    // The base text is "ok", which the lexicon can translate. If this module were updated as well,
    // a file would appear and the text would change, so the two checks below have something to
    // catch.
    TTranslationFolder::Write(QStringLiteral("RO"), QStringLiteral("Ml"),
                              {{"mlSalvezColoaneleSuplimentareInAcestFormat", 3, "ok"}});
    // True is returned although there is no "EN" file, so the result doesn't tell whether any text
    // was replaced.
    EXPECT_TRUE(TranslateMessageModule(Ml));
    EXPECT_FALSE(FileExists(TranslationFilePath(QStringLiteral("EN"), QStringLiteral("Ml"))));
    EXPECT_EQ(Ml->mlSalvezColoaneleSuplimentareInAcestFormat->Text(), before);
    MlDone();
}

TEST_F(KvxTranslateModuleTest, AFolderThatCannotBeMadeIsReported)
{
    // Running as root, permissions stop nothing: a file stands where a folder goes.
    struct Case
    {
        // Where the blocking file is put and which folder the message must name, both relative to
        // the test folder.
        const char *Blocker;
        const char *Reported;
    };
    const Case cases[] = {{"Multilang", "Multilang"}, {"Multilang/EN", "Multilang/EN"}};
    for (const Case &c : cases) {
        // The two removals cover both things that may stand there, a folder from an earlier step
        // or the blocking file of the round before. Each does nothing when it finds the other
        // kind.
        QDir(Folder.Path(QStringLiteral("Multilang"))).removeRecursively();
        QFile::remove(Folder.Path(QStringLiteral("Multilang")));
        // In the second round the parent has to be a real folder, because the blocking file goes
        // inside it. In the first the parent is itself the file.
        if (QLatin1String(c.Blocker) != QLatin1String("Multilang"))
            QDir().mkpath(Folder.Path(QStringLiteral("Multilang")));
        WriteTextFile(Folder.Path(QLatin1String(c.Blocker)), QStringLiteral("x"));
        CurrentLanguage = QStringLiteral("EN");
        QString shown;
        // Queued anew in each round, as every failed attempt shows one message. TearDown would
        // notice an answer left over.
        Runner->Answer([&shown](TCustomForm &form) {
            shown = static_cast<TMessageForm &>(form).CurrentMess;
            form.SetModalResult(mrOk);
        });
        EXPECT_FALSE(EnsureMultilangFolders()) << c.Blocker;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Nu pot crea directorul")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(Folder.Path(QLatin1String(c.Reported)))) << shown.toStdString();
    }
    // Only the blocking file of the last round is removed and "Multilang" stays. The next call
    // must then make the missing language folder and succeed without a message.
    QFile::remove(Folder.Path(QStringLiteral("Multilang/EN")));
    EXPECT_TRUE(EnsureMultilangFolders());
    EXPECT_TRUE(DirectoryExists(Folder.Path(QStringLiteral("Multilang/EN"))));
}

} // namespace
