// The search form base: through a small test descendant (the operations the base leaves to the
// search forms counted), the grid's text of a row, the special buttons, the form's settings
// with the retry of a failed save, and the closing message of a multi-document edit form.
// The views on the PostgreSQL test server (fixtures 060, 061, 066): positioning on the first
// code, the columns' formats, the edit form for a record and for a new one (codes beyond 32
// bits) and the custom-form code handed to the server on activation.

#include "framework/grid/KvxDBSearchBaseForm.h"

#include "KvxSearchFormFixture.h"
#include "TranslationFixtures.h"
#include "WideCodes.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtons.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/qt_printers.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A test descendant of the base: a search grid (Tag 101) and one special button, the
// descendants' operations counted.
class TTestSearchBaseForm : public TKvxDBSearchBaseForm
{
    Q_OBJECT
public:
    using TKvxDBSearchBaseForm::TKvxDBSearchBaseForm;

    void MultiCaption() override { ++MultiCaptions; }
    void DisableButtons() override { Calls << QStringLiteral("Disable"); }
    void EnableButtons() override { Calls << QStringLiteral("Enable"); }
    void SetEditPos() override { Calls << QStringLiteral("EditPos"); }
    // Rows of its own beside the base's size.
    void WriteChild() override
    {
        TKvxDBSearchBaseForm::WriteChild();
        SaveBoolean(QStringLiteral("Flag"), Flag);
        SaveInteger(QStringLiteral("Count"), Count);
    }
    void ReadChild() override
    {
        TKvxDBSearchBaseForm::ReadChild();
        Flag = LoadBoolean(QStringLiteral("Flag"), Flag);
        Count = LoadInteger(QStringLiteral("Count"), Count);
        LoadString(QStringLiteral("Missing"), QStringLiteral("implicit"), Missing);
    }

    QStringList Calls;
    int MultiCaptions = 0;
    bool Flag = false;
    int Count = 0;
    QString Missing;

protected:
    void BuildComponents() override
    {
        SetBounds(0, 0, 640, 400);
        auto *grid = new TKvxDBSearchGrid(this);
        grid->SetName(QStringLiteral("Grid"));
        grid->SetParent(this);
        grid->SetTag(KvxDBSearchBaseForm::BaseGridTag);
        grid->SetBounds(10, 40, 600, 300);
        auto *special = new TKvxTouchButton(this);
        special->SetName(QStringLiteral("BSpecial1"));
        special->SetParent(this);
        special->SetVisible(false);
    }
};

// The base alone: every operation it leaves to the search forms is missing.
class TBareSearchBaseForm : public TKvxDBSearchBaseForm
{
    Q_OBJECT
public:
    using TKvxDBSearchBaseForm::TKvxDBSearchBaseForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 200, 100); }
};

// A settings writer whose every save fails, for SaveConfig's retry.
class TFailingWriter : public TKvxXMLControlWriter
{
public:
    void Flush() override
    {
        ++Flushes;
        throw EFileError(QStringLiteral("disc full"));
    }
    static inline int Flushes = 0;
};

// A settings writer that fails its first save only.
class TOnceFailingWriter : public TKvxXMLControlWriter
{
public:
    void Flush() override
    {
        if (Flushes++ == 0)
            throw EFileError(QStringLiteral("disc full"));
        TKvxXMLControlWriter::Flush();
    }
    static inline int Flushes = 0;
};

struct TSearchFormHooks
{
    TSearchFormHooks() { KvxDBSearchBaseForm::Initialize(); }
    ~TSearchFormHooks() { KvxDBSearchBaseForm::Finalize(); }
};

class KvxDBSearchBaseFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SavedConfigFolder = ConfigFolder;
        ConfigFolder = Folder.path() + u'/';
        Form.reset(TForm::Create<TTestSearchBaseForm>(nullptr));
    }
    void TearDown() override
    {
        Form.reset();
        ConfigFolder = SavedConfigFolder;
        TKvxPersistenceConfig::Finalize();
    }

    QTemporaryDir Folder;
    QString SavedConfigFolder;
    TSearchFormHooks Hooks;
    std::unique_ptr<TTestSearchBaseForm> Form;
};

} // namespace

TEST_F(KvxDBSearchBaseFormTest, MadeWithItsDataSourceAndTheGridOfTag101)
{
    ASSERT_NE(Form->BaseDS(), nullptr);
    EXPECT_EQ(Form->BaseDS()->Name(), Form->Name() + QStringLiteral("_BaseDS"));
    EXPECT_FALSE(Form->BaseDS()->AutoEdit());
    ASSERT_NE(Form->BaseGrid, nullptr);
    EXPECT_EQ(Form->BaseGrid->Name(), QStringLiteral("Grid"));
    EXPECT_EQ(Form->SearchGrid(), Form->BaseGrid.data());
    EXPECT_EQ(Form->SearchStart(), QChar(13));
    EXPECT_FALSE(Form->On_EDIT_MULTI);
    EXPECT_EQ(Form->AsSearchForm(), Form.get());
    EXPECT_EQ(Form->NetState(), dsNetInactive) << "no view";
    EXPECT_EQ(Form->GetEditForm(), nullptr) << "no description, no edit form";

    // The grid's drawing events reach the form's.
    int painted = 0;
    Form->SetDrawEvents({}, {},
                        [&](QObject *, TCanvas *, const QRect &, int dataCol, TColumn *,
                            TGridDrawState, bool &done) {
                            painted = dataCol;
                            done = true;
                        });
    bool done = false;
    Form->BaseGrid->OnDrawACell(Form->BaseGrid, nullptr, QRect(), 4, nullptr, {}, done);
    EXPECT_EQ(painted, 4);
    EXPECT_TRUE(done);
}

TEST_F(KvxDBSearchBaseFormTest, TheOperationsLeftToTheSearchFormsRaiseTheAbstractError)
{
    std::unique_ptr<TBareSearchBaseForm> bare(TForm::Create<TBareSearchBaseForm>(nullptr));
    EXPECT_THROW(bare->MultiCaption(), EAbstractError);
    EXPECT_THROW(bare->DisableButtons(), EAbstractError);
    EXPECT_THROW(bare->EnableButtons(), EAbstractError);
    EXPECT_THROW(bare->SetEditPos(), EAbstractError);
    EXPECT_THROW(bare->AddCustomizers(), EAbstractError);
    EXPECT_THROW(bare->ShowForm(nullptr, 100, 100), EAbstractError);
    EXPECT_EQ(bare->BaseGrid, nullptr);
    EXPECT_EQ(bare->GetTextFromGrid(), QStringLiteral("/")) << "no grid: the caption only";
    bare->TestViews(nullptr);
}

TEST_F(KvxDBSearchBaseFormTest, GetTextFromGridStopsAtSeventyCharacters)
{
    TMemTable rows(nullptr);
    rows.FieldDefs().Add(QStringLiteral("COD"), ftLargeint);
    rows.FieldDefs().Add(QStringLiteral("DENUMIRE"), ftString, 80);
    rows.FieldDefs().Add(QStringLiteral("OBS"), ftString, 80);
    rows.CreateDataSet();
    rows.AppendRecord({12, QStringLiteral("Scurt"), QStringLiteral("Tot scurt")});
    rows.AppendRecord({4294967303LL, QString(60, u'a'), QString(60, u'b')});
    Form->BaseDS()->SetDataSet(&rows);
    Form->BaseGrid->SetDataSource(Form->BaseDS());
    for (const char *name : {"COD", "DENUMIRE", "OBS"})
        Form->BaseGrid->Columns()->Add()->SetFieldName(QString::fromLatin1(name));
    Form->SetCaption(QStringLiteral("Articole"));

    rows.First();
    EXPECT_EQ(Form->GetTextFromGrid(), QStringLiteral("Articole/12, Scurt, Tot scurt, "));
    rows.Last();
    const QString text = Form->GetTextFromGrid();
    EXPECT_EQ(text.length(), 70);
    EXPECT_EQ(text, (QStringLiteral("Articole/4294967303, ") + QString(60, u'a')).left(70));
}

TEST_F(KvxDBSearchBaseFormTest, MakeSpecialBtnShowsAnExistingButtonOnly)
{
    int clicks = 0;
    const TClickProc click = [&](QObject *) { ++clicks; };
    // Index 2 has no button: nothing happens.
    Form->MakeSpecialBtn(2, QStringLiteral("Nimic"), click, false, mkOK, 2);
    auto *button =
        qobject_cast<TKvxTouchButton *>(Form->FindComponent(QStringLiteral("BSpecial1")));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Visible());

    // A custom kind keeps the button's own kind and glyphs.
    const TKvxButtonKind kind = button->Kind();
    Form->MakeSpecialBtn(1, QStringLiteral("Special"), click, true, mkCustom, 3);
    EXPECT_TRUE(button->Visible());
    EXPECT_EQ(button->Hint(), QStringLiteral("Special"));
    EXPECT_EQ(button->Kind(), kind);
    EXPECT_EQ(button->NumGlyphs(), 0);
    Form->MakeSpecialBtn(1, QStringLiteral("Ok"), click, false, mkOK, 2);
    EXPECT_EQ(button->Kind(), mkOK);
    EXPECT_EQ(button->NumGlyphs(), 2);
    button->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(KvxDBSearchBaseFormTest, SettingsRoundTrip)
{
    const QString file = ConfigFolder + QStringLiteral("SFormTest");
    Form->SaveName = QStringLiteral("SFormTest");
    Form->SetBounds(0, 0, 512, 333);
    Form->Flag = true;
    Form->Count = -4;
    {
        TKvxXMLControlWriter writer;
        writer.SetFileName(file);
        Form->WriteObj(&writer);
    }
    EXPECT_EQ(Form->CurrentWriter(), nullptr);
    EXPECT_EQ(Form->KeySaveName, QStringLiteral("Form@SFormTest"));

    TKvxXMLControlReader reader;
    reader.SetFileName(file);
    QString flag;
    reader.ReadProperty(QStringLiteral("Form@SFormTest"), QStringLiteral("Flag"), flag);
    EXPECT_EQ(flag, QStringLiteral("-1")) << "the Boolean without Boolean words";

    std::unique_ptr<TTestSearchBaseForm> other(TForm::Create<TTestSearchBaseForm>(nullptr));
    other->SaveName = QStringLiteral("SFormTest");
    other->ReadObj(&reader);
    EXPECT_EQ(other->Width(), 512);
    EXPECT_EQ(other->Height(), 333);
    EXPECT_TRUE(other->Flag);
    EXPECT_EQ(other->Count, -4);
    EXPECT_EQ(other->Missing, QStringLiteral("implicit")) << "a missing row gives the default";
    EXPECT_EQ(other->CurrentReader(), nullptr);

    // Without a save name nothing is read.
    std::unique_ptr<TTestSearchBaseForm> unnamed(TForm::Create<TTestSearchBaseForm>(nullptr));
    unnamed->SetBounds(0, 0, 300, 200);
    unnamed->ReadObj(&reader);
    EXPECT_EQ(unnamed->Width(), 300);
    EXPECT_EQ(unnamed->CurrentReader(), nullptr);
}

namespace {

// The form on a closed view of a data module whose description keeps its settings.
class KvxDBSearchBaseFormViewTest : public KvxDBSearchBaseFormTest
{
protected:
    void SetUp() override
    {
        KvxDBSearchBaseFormTest::SetUp();
        Module.reset(TDataModule::Create<TKvxDBModule>(nullptr));
        Module->SetName(QStringLiteral("ModTest"));
        Info = new TKvxDBDataViewInfo(Module.get());
        Info->SetName(QStringLiteral("Articole"));
        Info->SetGetViewClosed(true);
        Info->SetPersistanceEnabled(true);
        View.reset(Info->GetView(4));
        ASSERT_NE(GetDataViewProps(View.get()), nullptr);
        Form->SetView(GetDataViewProps(View.get()));
        Form->SaveName = QStringLiteral("V_ModTest_Articole");
        File = ConfigFolder + Form->SaveName;
    }
    void TearDown() override
    {
        Form.reset();
        View.reset();
        Module.reset();
        KvxDBSearchBaseFormTest::TearDown();
    }

    // The settings file as a previous save left it.
    QByteArray WriteOldFile()
    {
        Form->SetBounds(0, 0, 400, 250);
        Form->SaveConfig();
        return ReadFileBytes();
    }
    QByteArray ReadFileBytes() const
    {
        QFile file(File);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList FolderEntries() const
    {
        return QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<TKvxDBModule> Module;
    TKvxDBDataViewInfo *Info = nullptr;
    std::unique_ptr<TDataSet> View;
    QString File;
};

} // namespace

TEST_F(KvxDBSearchBaseFormViewTest, SaveConfigThatFailsTwiceKeepsTheOldFileAndShowsOneBox)
{
    const QByteArray old = WriteOldFile();
    ASSERT_FALSE(old.isEmpty());
    TKvxScriptedBoxes boxes(true);
    boxes.Answer(mrCancel);
    TFailingWriter::Flushes = 0;
    TKvxPersistenceConfig::SetWriterClass(KvxWriterClassOf<TFailingWriter>);
    Form->SetBounds(0, 0, 700, 500);

    Form->SaveConfig();

    EXPECT_EQ(TFailingWriter::Flushes, 2) << "one retry";
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(File)) << qPrintable(boxes.Shown[0].Text);
    EXPECT_EQ(boxes.Shown[0].Caption, QStringLiteral("Eroare la salvare"));
    EXPECT_EQ(boxes.Shown[0].Type, mtError);
    EXPECT_EQ(ReadFileBytes(), old) << "the old settings are put back";
    EXPECT_EQ(FolderEntries(), QStringList{Form->SaveName}) << "nothing left aside";
}

TEST_F(KvxDBSearchBaseFormViewTest, SaveConfigRetriesOnAFreshFile)
{
    WriteOldFile();
    TKvxScriptedBoxes boxes(true);
    TOnceFailingWriter::Flushes = 0;
    TKvxPersistenceConfig::SetWriterClass(KvxWriterClassOf<TOnceFailingWriter>);
    Form->SetBounds(0, 0, 700, 500);

    Form->SaveConfig();

    EXPECT_EQ(TOnceFailingWriter::Flushes, 2);
    EXPECT_TRUE(boxes.Shown.empty());
    EXPECT_EQ(FolderEntries(), QStringList{Form->SaveName}) << "the old file went";
    TKvxPersistenceConfig::Finalize();
    std::unique_ptr<TTestSearchBaseForm> other(TForm::Create<TTestSearchBaseForm>(nullptr));
    other->SaveName = Form->SaveName;
    TKvxXMLControlReader reader;
    reader.SetFileName(File);
    other->ReadObj(&reader);
    EXPECT_EQ(other->Width(), 700);
    EXPECT_EQ(other->Height(), 500);
}

TEST_F(KvxDBSearchBaseFormViewTest, SaveConfigNeedsPersistenceAndAModule)
{
    Info->SetPersistanceEnabled(false);
    Form->SaveConfig();
    EXPECT_FALSE(FileExists(File));
    Info->SetPersistanceEnabled(true);
    Form->SaveConfig();
    EXPECT_TRUE(FileExists(File));
}

TEST_F(KvxDBSearchBaseFormViewTest, DesignFileListOfACustomFormHasNoCompanyPart)
{
    Info->SetIsCustomForm(true);
    EXPECT_EQ(Form->getDesignFileList(),
              (QStringList{QStringLiteral("V_ModTest_Articole"),
                           QStringLiteral("V_ModTest_Articole_Design")}));
}

TEST_F(KvxDBSearchBaseFormViewTest, AViewWithoutEditClassAbortsQuietlyAfterItsMessage)
{
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs *shown = dialogs.get();
    SetDialogProvider(std::move(dialogs));
    EXPECT_THROW(Form->GetEditForm(), EAbort);
    EXPECT_EQ(shown->Messages, QStringList{QStringLiteral("Nu pot crea editorul !")});
    // ShowEditForm passes the quiet abort on with its clean-up done and no error box.
    shown->Messages.clear();
    Form->Calls.clear();
    EXPECT_THROW(Form->ShowEditForm(0), EAbort);
    EXPECT_EQ(shown->Messages, QStringList{QStringLiteral("Nu pot crea editorul !")});
    EXPECT_EQ(Form->Calls, (QStringList{QStringLiteral("Disable"), QStringLiteral("EditPos"),
                                        QStringLiteral("Enable")}));
    SetDialogProvider(nullptr);
}

// In another language than Romanian the form's captions and hints come from its module's
// translation file; whatever the file lacks keeps its current text. In Romanian, or without the
// multi-language switch, nothing changes.
TEST_F(KvxDBSearchBaseFormViewTest, GetTradTranslatesTheFormFromItsModulesFile)
{
    TTranslationFolder translations;
    Form->SetCaption(QStringLiteral("Articole"));
    auto *label = new TLabel(Form.get());
    label->SetName(QStringLiteral("LTotal"));
    label->SetParent(Form.get());
    label->SetCaption(QStringLiteral("Total"));
    label->SetHint(QStringLiteral("Suma"));
    auto *item = new TMenuItem(Form.get());
    item->SetName(QStringLiteral("MAdaug"));
    item->SetCaption(QStringLiteral("&Adaug"));
    auto *button =
        qobject_cast<TKvxTouchButton *>(Form->FindComponent(QStringLiteral("BSpecial1")));
    ASSERT_NE(button, nullptr);
    button->SetCaption(QStringLiteral("Special"));
    button->SetHint(QStringLiteral("Buton special"));
    TKvxDBSearchGrid *const grid = Form->BaseGrid;
    const auto addColumn = [&](const char *field, const char *title) {
        auto *column = static_cast<TKvxDBColumn *>(grid->Columns()->Add());
        column->SetFieldName(QString::fromLatin1(field));
        column->Title()->SetCaption(QString::fromLatin1(title));
        return column;
    };
    TKvxDBColumn *const cod = addColumn("COD", "Cod");
    TKvxDBColumn *const den = addColumn("DENUMIRE", "Denumire");
    TKvxDBColumn *const stare = addColumn("STARE", "Stare");
    den->Title()->ButtonProps()->SetActive(true);
    den->Title()->ButtonProps()->SetCaption(QStringLiteral("Den"));
    den->Title()->ButtonProps()->SetHint(QStringLiteral("Denumirea"));
    stare->PickList()->Add(QStringLiteral("Da"));
    TTranslationFolder::Write(
        QStringLiteral("EN"), QStringLiteral("ModTest"),
        {{QStringLiteral("Articole"), 1, QStringLiteral("Items")},
         {QStringLiteral("LTotal"), 1, QStringLiteral("Sum")},
         {QStringLiteral("LTotal"), 2, QStringLiteral("The sum")},
         {QStringLiteral("MAdaug"), 1, QStringLiteral("&Add")},
         {QStringLiteral("BSpecial1"), 1, QStringLiteral("Extra")},
         {QStringLiteral("Articole.Title.COD"), 1, QStringLiteral("Code")},
         {QStringLiteral("Articole.Button.DENUMIRE"), 1, QStringLiteral("Name")},
         {QStringLiteral("Articole.Button.DENUMIRE"), 2, QStringLiteral("The name")},
         {QStringLiteral("Grid.PickList.STARE"), 3, QStringLiteral("Yes")}});

    const struct
    {
        const char *Language;
        bool MultiLanguage;
    } untouched[] = {{"RO", true}, {"ro", true}, {"EN", false}};
    for (const auto &u : untouched) {
        SCOPED_TRACE(u.Language);
        CurrentLanguage = QString::fromLatin1(u.Language);
        MultiLanguageOn = u.MultiLanguage;
        Form->GetTrad();
        EXPECT_EQ(label->Caption(), QStringLiteral("Total"));
        EXPECT_EQ(item->Caption(), QStringLiteral("&Adaug"));
        EXPECT_EQ(cod->Title()->Caption(), QStringLiteral("Cod"));
        EXPECT_EQ(stare->PickList()->Strings(0), QStringLiteral("Da"));
    }

    CurrentLanguage = QStringLiteral("EN");
    MultiLanguageOn = true;
    Form->GetTrad();
    EXPECT_EQ(Form->TitleBar()->Caption(), QStringLiteral("Items"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Sum"));
    EXPECT_EQ(label->Hint(), QStringLiteral("The sum"));
    EXPECT_EQ(item->Caption(), QStringLiteral("&Add"));
    EXPECT_EQ(button->Caption(), QStringLiteral("Extra"));
    EXPECT_EQ(button->Hint(), QStringLiteral("Buton special")) << "no row: the current hint";
    EXPECT_EQ(cod->Title()->Caption(), QStringLiteral("Code"));
    EXPECT_EQ(den->Title()->ButtonProps()->Caption(), QStringLiteral("Name"));
    EXPECT_EQ(den->Title()->ButtonProps()->Hint(), QStringLiteral("The name"));
    EXPECT_EQ(den->Title()->Caption(), QStringLiteral("Name")) << "the title shows the button's";
    EXPECT_EQ(stare->Title()->Caption(), QStringLiteral("Stare"));
    ASSERT_EQ(stare->PickList()->Count(), 1);
    EXPECT_EQ(stare->PickList()->Strings(0), QStringLiteral("Yes"));
}

namespace {

class TMultiEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 200, 100); }
};

// One open document of the form's multi-document set, on a pooled connection.
struct TOpenDocument
{
    explicit TOpenDocument(TKvxDBSearchBaseForm &form)
    {
        if (!form.MultiFormsObj)
            form.MultiFormsObj = std::make_unique<TMultiFormsObj>(nullptr, &form);
        Connection.Busy = true;
        Connection.MultiDocument = true;
        Edit = TForm::Create<TMultiEditForm>(nullptr);
        auto *item = new TMultiFormsItem(form.MultiFormsObj.get());
        form.MultiFormsObj->NewItem(item);
        item->Connection = &Connection;
        item->EditForm = Edit.data();
        Edit->MultiFormItem = item;
        Edit->SearchForm = &form;
    }
    ~TOpenDocument() { delete Edit.data(); }

    TConnectionInstance Connection{nullptr};
    QPointer<TMultiEditForm> Edit;
};

} // namespace

TEST_F(KvxDBSearchBaseFormViewTest, ClosingMessageOfAMultiDocumentEditForm)
{
    Info->SingleDocument = false;
    for (const bool goneFirst : {false, true}) {
        SCOPED_TRACE(goneFirst ? "edit form freed before delivery" : "edit form still open");
        TOpenDocument document(*Form);
        ASSERT_EQ(Form->MultiFormsObj->ItemsCount(), 1);
        PostMessage(Form.get(), KM_EDITFORMCLOSED, ObjectToId(document.Edit.data()), 0);
        if (goneFirst)
            delete document.Edit.data();
        Application->ProcessMessages();

        EXPECT_TRUE(document.Edit.isNull());
        EXPECT_EQ(Form->MultiFormsObj->ItemsCount(), 0) << "the document's item is freed";
        EXPECT_FALSE(document.Connection.Busy) << "back to the pool";
        EXPECT_FALSE(document.Connection.MultiDocument);
    }
    // A stale message for a form that had no document does nothing.
    PostMessage(Form.get(), KM_EDITFORMCLOSED, 123456789, 0);
    Application->ProcessMessages();
}

// --- On the PostgreSQL test server ----------------------------------------------------------

namespace {

using KvxDBTables::g_CurrentUserID;

const TKvxDBEditMode kAll = TKvxDBEditMode(eoAdd | eoAddChild | eoView | eoEdit | eoDelete);

class TSearchBasePgEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 320, 200); }
};

// A view of NVIEW64 (codes beyond 32 bits) in a data module, edited through TMP_NVIEW64 and
// PKG_NVIEW64, shown in the test descendant of the base.
class KvxSearchBaseFormPgTest : public KvxSearchFormPgFixture
{
protected:
    void SetUp() override
    {
        KvxSearchFormPgFixture::SetUp();
        if (IsSkipped())
            return;
        Master = Nview64Master(Conn.get());
        Module->SetName(QStringLiteral("ModArt"));
    }
    void TearDown() override
    {
        Form.reset();
        View.reset();
        Master.reset();
        KvxSearchFormPgFixture::TearDown();
    }

    // The description with its SQL, its view and the form on it; an earlier one goes first.
    void MakeView(const QString &sql, const QStringList &columns = {})
    {
        Form.reset();
        View.reset();
        delete Info;
        Info = new TKvxDBDataViewInfo(Module.get());
        Info->SetName(QStringLiteral("Articole"));
        Info->Package = QStringLiteral("PKG_NVIEW64");
        Info->SetSQLConnection(Conn.get());
        Info->SetTable(Master.get());
        Info->SetEditMode(kAll);
        Info->SetEditClass<TSearchBasePgEditForm>();
        Info->SetViewMode(vmQuery);
        Info->SetSQLText(sql);
        for (const QString &column : columns)
            Info->AddColumn(column);
        View.reset(static_cast<TKvxDBSQLTable *>(Info->GetView(1)));
        ASSERT_NE(View, nullptr);
        Props = GetDataViewProps(View.get());
        Form.reset(TForm::Create<TTestSearchBaseForm>(nullptr));
        Form->SkipSQLParams = true;
        Form->SetView(Props);
    }
    qint64 CurrentCode() const { return View->Fields()[0]->AsLargeInt(); }
    QString Name(qint64 code) const
    {
        return Scalar(*Admin, QStringLiteral("SELECT coalesce(max(denumire), '-') FROM "
                                             "firma1.nview64 WHERE cod = ") +
                                  QString::number(code))
            .toString();
    }
    // The next modal window is the edit form: edit runs while it is up, then it closes.
    void AnswerForm(std::function<void(TSearchBasePgEditForm &)> edit)
    {
        Boxes->Runner->Answer([this, edit](TCustomForm &form) {
            auto *editForm = qobject_cast<TSearchBasePgEditForm *>(&form);
            ASSERT_NE(editForm, nullptr);
            ++FormsShown;
            edit(*editForm);
            form.SetModalResult(mrOk);
        });
    }

    std::unique_ptr<TKvxDBMasterTable> Master;
    TKvxDBDataViewInfo *Info = nullptr;
    std::unique_ptr<TKvxDBSQLTable> View;
    TKvxDBDataViewProps *Props = nullptr;
    std::unique_ptr<TTestSearchBaseForm> Form;
    int FormsShown = 0;
};

const QString AllRows = QStringLiteral("SELECT * FROM firma1.nview64 ORDER BY cod");
const QString NoRows = QStringLiteral("SELECT * FROM firma1.nview64 WHERE cod < 0 ORDER BY cod");

} // namespace

TEST_F(KvxSearchBaseFormPgTest, SearchInitCodePositionsOrFiltersTheView)
{
    const struct
    {
        const char *Case;
        const QString &Sql;
        qint64 InitCode;
        bool Filtered; // the view's filter becomes "first field = code"
        qint64 Current;
    } cases[] = {
        {"empty view", NoRows, 25, true, 0},
        {"a code the view lacks", AllRows, 25, true, 3},
        {"a code the view holds", AllRows, 12, false, 12},
        {"a code beyond 32 bits", AllRows, Code32, false, Code32},
        {"-1 skips positioning", AllRows, -1, false, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        MakeView(c.Sql);
        Form->SetSearchInitCode(c.InitCode);
        Form->Show();
        ASSERT_TRUE(View->Active());
        const QString keyField = View->Fields()[0]->FieldName();
        EXPECT_EQ(Props->SQLFilterText(),
                  c.Filtered ? keyField + u'=' + QString::number(c.InitCode) : QString());
        if (!View->IsEmpty()) {
            EXPECT_EQ(CurrentCode(), c.Current);
        }
        EXPECT_EQ(Form->BaseGrid->DataSource(), Form->BaseDS());
        EXPECT_EQ(Form->BaseDS()->DataSet(), View.get());
        EXPECT_EQ(Form->SQLParamsKey, QStringLiteral("ModArt.Articole"));
        Form->Close();
    }
}

TEST_F(KvxSearchBaseFormPgTest, ColumnsAreFormattedByFieldType)
{
    MakeView(QStringLiteral("SELECT cod, grupa, 1234::smallint AS mic, 1234.5::float8 AS pret, "
                            "1234.5::numeric(12,3) AS suma, date '2026-12-13' AS zi, "
                            "timestamp '2026-12-13 10:30' AS moment, denumire, "
                            "'D'::varchar AS bifat FROM firma1.nview64 ORDER BY cod"),
             {"COD", "GRUPA", "MIC", "PRET", "SUMA", "ZI", "MOMENT", "DENUMIRE", "BIFAT"});
    Form->BaseGrid->GetColumnByFieldName(QStringLiteral("BIFAT"))->DataType = 3;
    Form->Show();
    const struct
    {
        const char *Field;
        TAlignment Alignment;
        int DataType;
        const char *DisplayFormat;
        const char *EditMask;
    } cases[] = {
        {"GRUPA", taRightJustify, 1, "###0", ""},
        {"MIC", taRightJustify, 1, "###0", ""},
        {"PRET", taRightJustify, 1, "#,##0.###", ""},
        {"SUMA", taRightJustify, 1, "#,##0.###", ""},
        {"ZI", taLeftJustify, 2, "", "99.99.9999"},
        {"MOMENT", taLeftJustify, 2, "", "99.99.9999"},
        {"DENUMIRE", taLeftJustify, 0, "", ""},
        {"COD", taLeftJustify, 0, "", ""}, // a 64-bit code is "any other"
        {"BIFAT", taCenter, 3, "", ""},    // centred by its column's kind
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Field);
        const QString name = QString::fromLatin1(c.Field);
        TKvxDBColumn *column = Form->BaseGrid->GetColumnByFieldName(name);
        ASSERT_NE(column, nullptr);
        TField *field = View->FieldByName(name);
        EXPECT_EQ(column->Alignment(), c.Alignment);
        EXPECT_EQ(column->DataType, c.DataType);
        EXPECT_EQ(field->DisplayFormat(), QString::fromLatin1(c.DisplayFormat));
        EXPECT_EQ(field->EditMask(), QString::fromLatin1(c.EditMask));
    }
    EXPECT_EQ(View->FieldByName(QStringLiteral("MIC"))->DisplayText(), QStringLiteral("1234"));
    const QString price = View->FieldByName(QStringLiteral("PRET"))->DisplayText();
    EXPECT_EQ(price, QStringLiteral("1") + FormatSettings.ThousandSeparator +
                         QStringLiteral("234") + FormatSettings.DecimalSeparator +
                         QStringLiteral("5"));
}

TEST_F(KvxSearchBaseFormPgTest, ShowEditFormOpensTheCurrentRecordBeyond32Bits)
{
    // The form is not shown: its grid's sort index would not survive the view's refresh after
    // the save.
    MakeView(AllRows);
    Props->SetCrtRecCod(Code32);
    ASSERT_EQ(CurrentCode(), Code32);
    AnswerForm([&](TSearchBasePgEditForm &form) {
        EXPECT_EQ(Master->Fields()[0]->AsLargeInt(), Code32);
        EXPECT_EQ(form.SearchForm, Form.get());
        EXPECT_EQ(form.MainSource->DataSet(), Master.get());
        EXPECT_EQ(form.EventProxy()->Stub(), Info->EventStub());
        EXPECT_EQ(form.Module, Module.get());
        EXPECT_EQ(form.Owner(), Application.Get());
        EXPECT_EQ(Form->Calls, (QStringList{QStringLiteral("Disable"), QStringLiteral("EditPos")}));
        Master->NetEdit();
        Master->FieldByName(QStringLiteral("DENUMIRE"))->SetAsString(QStringLiteral("Schimbat"));
        Master->NetPost();
    });
    Form->ShowEditForm(0);
    EXPECT_EQ(FormsShown, 1);
    EXPECT_EQ(Name(Code32), QStringLiteral("Schimbat"));
    EXPECT_EQ(Name(7), QStringLiteral("Sapte"));
    EXPECT_FALSE(Master->Active());
    EXPECT_EQ(Form->Calls.last(), QStringLiteral("Enable"));
    EXPECT_EQ(Master->CurrentView(), Props);
}

TEST_F(KvxSearchBaseFormPgTest, AddRecordWithEditFormAnswersThe64BitCode)
{
    MakeView(AllRows);
    int added = 0;
    Info->AfterRecordAdded = [&](QObject *sender) {
        EXPECT_EQ(sender, Info);
        ++added;
    };
    AnswerForm([&](TSearchBasePgEditForm &) {
        EXPECT_EQ(Master->NetState(), dsNetInsert);
        Master->FieldByName(QStringLiteral("DENUMIRE"))->SetAsString(QStringLiteral("Nou"));
        Master->NetPost();
    });
    EXPECT_EQ(Form->AddRecordWithEditForm(0), FirstNewNView64Code);
    EXPECT_EQ(Name(FirstNewNView64Code), QStringLiteral("Nou"));
    EXPECT_EQ(added, 1);
    EXPECT_FALSE(Master->Active());
    EXPECT_EQ(Form->GetEditForm() != nullptr, true) << "made again on the next read";
    Form->FreeEditForm();
}

TEST_F(KvxSearchBaseFormPgTest, ActivationHandsTheServerTheCustomFormCode)
{
    MakeView(AllRows);
    Info->SetIsCustomForm(true);
    Info->SetTag(Code32);
    Form->Show();
    Form->Perform(CM_ACTIVATE);
    EXPECT_TRUE(Form->HasFocus());
    EXPECT_EQ(
        Scalar(*Conn, QStringLiteral("SELECT current_setting('kx.cod_custom', true)")).toString(),
        QString::number(Code32));
    EXPECT_EQ(Module->Tag(), View->Tag()) << "a single-document view reloads its module";
    Form->Perform(CM_EXIT);
    EXPECT_FALSE(Form->HasFocus());
    EXPECT_TRUE(Form->TitleBar()->Grayed());
}

TEST_F(KvxSearchBaseFormPgTest, DesignFileListNamesTheCompany)
{
    MakeView(AllRows);
    Form->SaveName = QStringLiteral("V_ModArt_Articole");
    const QString company = KvxSQLConnection::GetDenFirmaPresc(Conn.get());
    EXPECT_EQ(Form->getDesignFileList(),
              (QStringList{QStringLiteral("V_ModArt_Articole"),
                           QStringLiteral("V_ModArt_Articole_Design_") + company}));
}

// ExportConfig writes the settings file and stores it on the server as the current user's
// configuration; without a connection the failure reaches the caller.
TEST_F(KvxSearchBaseFormPgTest, ExportConfigUploadsTheSettingsFile)
{
    MakeView(AllRows);
    g_CurrentUserID = 7;
    const auto noUser = qScopeGuard([] { g_CurrentUserID = 0; });
    Form->SaveName = QStringLiteral("V_ModArt_Articole");
    Form->SetBounds(0, 0, 512, 333);
    Form->Count = 42;
    Form->ExportConfig();

    QFile file(ConfigFolder + Form->SaveName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("512") && bytes.contains("42")) << bytes.constData();
    const QString where = QStringLiteral(" FROM vurevero.kxqcfg WHERE fname = 'V_ModArt_Articole'");
    EXPECT_EQ(Scalar(*Admin, QStringLiteral("SELECT count(*)") + where).toInt(), 1);
    EXPECT_EQ(
        Scalar(*Admin, QStringLiteral("SELECT modul || '|' || tip || '|' || md5(doc)") + where)
            .toString(),
        QStringLiteral("-1|0|") +
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(Scalar(*Admin, QStringLiteral("SELECT string_agg(u.codutilizator::text, ',') FROM "
                                            "vurevero.kxqcfg_user u JOIN vurevero.kxqcfg c "
                                            "USING (codcfg) WHERE c.fname = 'V_ModArt_Articole'"))
                  .toString(),
              QStringLiteral("7"));

    KvxMent32Global::g_CurrentConnection = nullptr;
    EXPECT_THROW(Form->ExportConfig(), EDatabaseError);
    EXPECT_EQ(Scalar(*Admin, QStringLiteral("SELECT count(*)") + where).toInt(), 1);
}

#include "kvxdbsearchbaseform_test.moc"
