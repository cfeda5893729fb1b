// The edit form's configuration files: the list of their names, the choice among those that
// exist (through a fake multi-choice list standing in for the designer's), the reset of the
// ticked files with the form colour and the form palette, the palette's file, the designer's
// entry, and the upload of the chosen files to the PostgreSQL test server. The files are chosen
// by a user in the designer's chooser.

#include "DesignerEntries.h"
#include "framework/forms/KvxDBEditForm.h"

#include "ChooserUser.h"
#include "KvxConnectionFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxDesign.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Screen.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

constexpr TColor kDesignedColor = 0x336699;

// A dialog-bordered edit form (its close writes its colour) with two data grids, GridA made
// before GridB.
class TConfigEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

    TKvxDBGrid *GridA = nullptr;
    TKvxDBGrid *GridB = nullptr;

protected:
    void BuildComponents() override
    {
        SetBounds(40, 30, 420, 300);
        SetBorderStyle(bsDialog);
        SetColor(kDesignedColor);
        for (auto [grid, name] : {std::pair{&GridA, "GridA"}, std::pair{&GridB, "GridB"}}) {
            *grid = new TKvxDBGrid(this);
            (*grid)->SetName(QString::fromLatin1(name));
            (*grid)->SetParent(this);
            (*grid)->SaveName = QStringLiteral("FrmCfg_") + QString::fromLatin1(name);
        }
    }
};

// Shows of the chooser fail, so that the caller's clean-up can be seen on that path.
class TFailingChooserRunner : public TModalRunner
{
public:
    void Run(TCustomForm &, QEventLoop &) override { throw std::runtime_error("the list failed"); }
};

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// A temporary configuration folder and program folder; the palette and the seams put back.
class KvxDBEditFormConfigTest : public testing::Test
{
protected:
    // The designer's drop, selection, launch and chooser, as its start-up installs them.
    TDesignerEntries Entries;
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ConfigFolder = Dir.path() + QStringLiteral("/cfg/");
        QDir().mkpath(ConfigFolder);
        SetProgramFolder(Dir.path() + QStringLiteral("/prog/"));
        QDir().mkpath(ProgramFolder());
        FormsPalette = kDefaultFormsPalette;
        KvxDBTables::SetFieldsDictionaryProvider([this](bool kind) -> TMemTable * {
            DictionaryCalls << kind;
            return nullptr;
        });
    }
    void TearDown() override
    {
        KvxDBTables::SetFieldsDictionaryProvider(nullptr);
        FormsPalette = kDefaultFormsPalette;
        TKvxPersistenceConfig::Finalize();
        SetProgramFolder(QString());
        ConfigFolder.clear();
    }

    std::unique_ptr<TConfigEditForm> MakeForm()
    {
        std::unique_ptr<TConfigEditForm> form(TForm::Create<TConfigEditForm>(nullptr));
        form->SetName(QStringLiteral("FrmCfg"));
        return form;
    }
    // The design file names the first show gives with a connection.
    static void NameDesignFiles(TKvxDBEditForm &form)
    {
        form.DesignTblName = ConfigFolder + QStringLiteral("FrmCfg_0_FIRMA1.fds");
        form.DesignTblNameAll = ConfigFolder + QStringLiteral("FrmCfg_0_All.fds");
    }
    QString Stored(const QString &prop)
    {
        TKvxXMLControlReader reader;
        reader.SetFileName(ConfigFolder + QStringLiteral("FrmCfg_0"));
        QString value;
        reader.ReadProperty(QStringLiteral("Form@FrmCfg_0"), prop, value);
        return value;
    }

    QTemporaryDir Dir;
    QList<bool> DictionaryCalls;
};

} // namespace

TEST_F(KvxDBEditFormConfigTest, TheFilesAreListedAndTheExistingOnesOffered)
{
    auto form = MakeForm();
    form->SaveName = QStringLiteral("FrmCfg_0");
    // Design files not named yet (no connection at the first show) are empty names.
    EXPECT_EQ(form->getDesignFileList(),
              QStringList({"FrmCfg_0", "", "", "FrmCfg_GridB", "FrmCfg_GridA"}));
    NameDesignFiles(*form);
    EXPECT_EQ(form->getDesignFileList(),
              QStringList({"FrmCfg_0", "FrmCfg_0_FIRMA1.fds", "FrmCfg_0_All.fds", "FrmCfg_GridB",
                           "FrmCfg_GridA"}));

    {
        // Nothing exists: the chooser offers nothing and nothing is chosen.
        TKvxScriptedBoxes boxes;
        TChooserUser user;
        boxes.Runner->Answer(user.Turn());
        EXPECT_TRUE(form->ChooseConfig().isEmpty());
        EXPECT_TRUE(user.Offered.isEmpty());

        // The general design file does not exist: it gets no line. The chooser lists its lines
        // sorted and hands the ticked ones back in that order.
        for (const char *name : {"FrmCfg_0", "FrmCfg_0_FIRMA1.fds", "FrmCfg_GridA", "FrmCfg_GridB"})
            WriteFile(ConfigFolder + QString::fromLatin1(name), "x");
        user.Flip = {QStringLiteral("Design")};
        boxes.Runner->Answer(user.Turn());
        const QStringList chosen = form->ChooseConfig();
        EXPECT_EQ(user.Captions, QStringList({"Configurari macheta", "Configurari macheta"}));
        EXPECT_EQ(user.Offered,
                  QStringList({"Design firma ( FrmCfg_0_FIRMA1.fds )", "Grila ( FrmCfg_GridA )",
                               "Grila ( FrmCfg_GridB )", "Info General ( FrmCfg_0 )"}));
        EXPECT_EQ(user.ToateTicked, QList<bool>({true, true}));
        EXPECT_EQ(user.Centred, QList<bool>({true, true}));
        EXPECT_EQ(chosen, QStringList({"FrmCfg_GridA", "FrmCfg_GridB", "FrmCfg_0"}));
        EXPECT_TRUE(ChooserForm.isNull());

        // Cancelled: nothing; failed: the failure passes on. The chooser is closed each time.
        user.Flip.clear();
        user.Ok = false;
        boxes.Runner->Answer(user.Turn());
        EXPECT_TRUE(form->ChooseConfig().isEmpty());
        EXPECT_TRUE(ChooserForm.isNull());
    }
    SetModalRunner(std::make_unique<TFailingChooserRunner>());
    EXPECT_THROW(form->ChooseConfig(), std::runtime_error);
    SetModalRunner(nullptr);
    EXPECT_TRUE(ChooserForm.isNull());
}

TEST_F(KvxDBEditFormConfigTest, ResetDeletesTheTickedFilesAndPutsTheColoursBack)
{
    TKvxScriptedBoxes boxes(true);
    TChooserUser user;
    user.Flip = {QStringLiteral("Design")};
    boxes.Runner->Answer(user.Turn());
    boxes.Answer(mrOk);
    // The stored colour is read at the first show; the palette file exists in another case.
    {
        TKvxXMLControlWriter writer;
        writer.SetFileName(ConfigFolder + QStringLiteral("FrmCfg_0"));
        writer.WriteProperty(QStringLiteral("Form@FrmCfg_0"), QStringLiteral("Color"),
                             QStringLiteral("255"));
        writer.Flush();
    }
    const QString paletteFile = ProgramFolder() + QStringLiteral("Design.ini");
    WriteFile(paletteFile, "[KXQ_FORMS_PALETTE]\r\n1.1=123\r\n[KXQ_DESIGN]\r\nMSG_COLOR_1=77\r\n");
    FormsPalette[0][0] = 123;
    FormsPalette[2][1] = 5;

    auto form = MakeForm();
    form->Show();
    ASSERT_EQ(form->Color(), TColor(255));
    NameDesignFiles(*form);
    for (const char *name : {"FrmCfg_0_FIRMA1.fds", "FrmCfg_GridA"})
        WriteFile(ConfigFolder + QString::fromLatin1(name), "x");
    const int width = form->Width();

    form->ResetColors();

    EXPECT_FALSE(QFile::exists(ConfigFolder + QStringLiteral("FrmCfg_0")));
    EXPECT_FALSE(QFile::exists(ConfigFolder + QStringLiteral("FrmCfg_GridA")));
    EXPECT_TRUE(QFile::exists(ConfigFolder + QStringLiteral("FrmCfg_0_FIRMA1.fds")));
    EXPECT_EQ(FormsPalette, kDefaultFormsPalette);
    EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("DESIGN.INI")));
    TMemIniFile ini(paletteFile);
    EXPECT_EQ(ini.ReadString("KXQ_FORMS_PALETTE", "1.1", ""), QString::number(0x80BEE8));
    EXPECT_EQ(ini.ReadString("KXQ_DESIGN", "MSG_COLOR_1", ""), QStringLiteral("77"));
    EXPECT_EQ(form->Color(), kDesignedColor);
    EXPECT_EQ(form->Width(), width + 1);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Caption, QStringLiteral("Interface design"));
    EXPECT_EQ(boxes.Shown[0].Type, mtInformation);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(
        QStringLiteral("Reincarca macheta pentru a vedea modificarile!")))
        << qPrintable(boxes.Shown[0].Text);
    EXPECT_EQ(DictionaryCalls, QList<bool>{true});

    // The next close writes the designed colour, although the form had it before the read.
    form->Close();
    EXPECT_EQ(Stored(QStringLiteral("Color")), QString::number(kDesignedColor));
}

TEST_F(KvxDBEditFormConfigTest, ResetWithNothingTickedDoesNothing)
{
    // No box may show: the scripted session has no answer for one.
    TKvxScriptedBoxes boxes;
    const QString paletteFile = ProgramFolder() + QStringLiteral("DESIGN.INI");
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "every line unticked" : "cancelled");
        auto form = MakeForm();
        form->SaveName = QStringLiteral("FrmCfg_0");
        WriteFile(ConfigFolder + QStringLiteral("FrmCfg_0"), "x");
        FormsPalette[1][1] = 9;
        form->SetColor(0x010203);
        const int width = form->Width();

        TChooserUser user;
        user.Ok = ok;
        user.Flip = {QStringLiteral("Info"), QStringLiteral("Grila")};
        boxes.Runner->Answer(user.Turn());
        form->ResetColors();
        EXPECT_EQ(user.Offered.size(), 1);
        EXPECT_TRUE(QFile::exists(ConfigFolder + QStringLiteral("FrmCfg_0")));
        EXPECT_FALSE(QFile::exists(paletteFile));
        EXPECT_EQ(FormsPalette[1][1], TColor(9));
        EXPECT_EQ(form->Color(), TColor(0x010203));
        EXPECT_EQ(form->Width(), width);
        EXPECT_TRUE(DictionaryCalls.isEmpty());
    }
}

TEST_F(KvxDBEditFormConfigTest, ThePaletteIsWrittenCellByCellAndReadsBack)
{
    FormsPalette = {};
    SaveFormsPalette();
    EXPECT_EQ(FormsPalette, kDefaultFormsPalette);
    const QString file = ProgramFolder() + QStringLiteral("DESIGN.INI");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(FormsPaletteFileName(), file);
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("KXQ_FORMS_PALETTE")),
              QStringList({"1.1", "1.2", "1.3", "2.1", "2.2", "2.3", "3.1", "3.2", "3.3"}));
    // Row i, column j of the built-in palette, in decimal.
    EXPECT_EQ(ini.ReadString("KXQ_FORMS_PALETTE", "1.3", ""), QString::number(0x686FF0));
    EXPECT_EQ(ini.ReadString("KXQ_FORMS_PALETTE", "3.1", ""), QString::number(0xA98B58));
    EXPECT_EQ(ini.ReadString("KXQ_FORMS_PALETTE", "2.2", ""), QString::number(0x8A9597));

    // The start-up's reader finds what was written.
    FormsPalette = {};
    ReadFormsPalette();
    EXPECT_EQ(FormsPalette, kDefaultFormsPalette);
}

TEST_F(KvxDBEditFormConfigTest, TheDesignerOpensOverTheFormOnlyWithItsDesignFiles)
{
    TKvxScriptedBoxes boxes(true);
    auto form = MakeForm();
    form->Show();
    // Shown without a connection, the form has no design files to save into.
    boxes.Answer(mrOk);
    form->SwitchHideMode();
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("Forma nu are fisier de design!")))
        << qPrintable(boxes.Shown[0].Text);
    EXPECT_EQ(boxes.Shown[0].Type, mtError);
    EXPECT_FALSE(DesignerActive);

    NameDesignFiles(*form);
    const int width = form->Width();
    QString surfaceName;
    bool open = false;
    boxes.Runner->Answer([&](TCustomForm &shown) {
        surfaceName = shown.Name();
        open = DesignerActive && DesignForm == &shown && DesignInspector;
        shown.SetWidth(shown.Width() + 30);
        // A drop armed from the palette when the surface closes.
        DesignDropKind = 3;
        Screen->SetCursor(crDrag);
        shown.Close();
    });
    form->SwitchHideMode();
    EXPECT_EQ(surfaceName, form->Name());
    EXPECT_TRUE(open);
    EXPECT_FALSE(DesignerActive);
    EXPECT_TRUE(DesignForm.isNull());
    EXPECT_TRUE(DesignInspector.isNull());
    EXPECT_EQ(form->Width(), width + 30) << "the form takes the surface's size";
    EXPECT_EQ(DesignDropKind, 0) << "nothing is left armed to drop on another form";
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// --- The upload ----------------------------------------------------------------------------

namespace {

class KvxDBEditFormExportTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(Dir.isValid());
        ConfigFolder = Dir.path() + QLatin1Char('/');
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        KvxMent32Global::g_CurrentConnection = Connection.get();
        KvxDBTables::g_CurrentUserID = 7;
    }
    void TearDown() override
    {
        KvxDBTables::g_CurrentUserID = 0;
        KvxMent32Global::g_CurrentConnection = nullptr;
        Connection.reset();
        TKvxPersistenceConfig::Finalize();
        ConfigFolder.clear();
        KvxPgConnectionTest::TearDown();
    }
    // "modul|tip|fname|doc in hex|users" of each stored configuration, by code.
    QStringList Rows()
    {
        const QString rows =
            Scalar(*Admin,
                   QStringLiteral(
                       "SELECT string_agg(c.modul || '|' || c.tip || '|' || c.fname || '|' "
                       "|| encode(c.doc, 'hex') || '|' || (SELECT string_agg("
                       "u.codutilizator::text, ',') FROM vurevero.kxqcfg_user u WHERE "
                       "u.codcfg = c.codcfg), ';' ORDER BY c.codcfg) FROM vurevero.kxqcfg c"))
                .toString();
        return rows.isEmpty() ? QStringList() : rows.split(QLatin1Char(';'));
    }
    static QString Hex(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex())
                                              : QString();
    }

    QTemporaryDir Dir;
    std::unique_ptr<TKvxSQLConnection> Connection;
};

} // namespace

TEST_F(KvxDBEditFormExportTest, TheSettingsAreWrittenAndTheListedFilesUploaded)
{
    std::unique_ptr<TConfigEditForm> form(TForm::Create<TConfigEditForm>(nullptr));
    form->SetName(QStringLiteral("FrmCfg"));
    // The first show with a connection names the design files after the current company.
    form->Show();
    const QStringList files = form->getDesignFileList();
    ASSERT_EQ(files.size(), 5);
    const QString companyFile = files[1];
    EXPECT_TRUE(companyFile.startsWith(QStringLiteral("FrmCfg_0_"))) << qPrintable(companyFile);
    EXPECT_NE(companyFile, QStringLiteral("FrmCfg_0_.fds"));
    WriteFile(ConfigFolder + companyFile, QByteArray("design\0rows", 11));

    // The settings are written first, with the colour the user gave the form.
    form->SetColor(0x445566);
    ASSERT_FALSE(QFile::exists(ConfigFolder + QStringLiteral("FrmCfg_0")));
    form->ExportConfig({QStringLiteral("FrmCfg_0"), companyFile, QStringLiteral("lipsa.fds")});
    ASSERT_TRUE(QFile::exists(ConfigFolder + QStringLiteral("FrmCfg_0")));

    // One row per existing file, as a file of the configuration folder (0), module -1, for the
    // signed-in user; the missing file is skipped.
    EXPECT_EQ(Rows(), QStringList({"-1|0|FrmCfg_0|" + Hex(ConfigFolder + "FrmCfg_0") + "|7",
                                   "-1|0|" + companyFile + "|" +
                                       QString::fromLatin1(QByteArray("design\0rows", 11).toHex()) +
                                       "|7"}));
    form->Close();
}

#include "kvxdbeditformconfig_test.moc"
