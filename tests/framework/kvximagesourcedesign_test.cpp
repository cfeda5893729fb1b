// The image source's part in the themes: the themes, palette and backgrounds read at start,
// and the user's choice of a module background through a scripted file dialog.

#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Dialogs.h"

#include "tests/support/ScriptedFileDialogs.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace {

// The image source lives for the whole suite, because building it loads all its pictures, while
// the program folder is a new temporary one for each test. Faces changed by one test would reach
// the next, so SetUp puts the two backgrounds used here back to their defaults and then keeps
// copies for comparison. The design module is started and ended around each test.
class ImageSourceDesignTest : public testing::Test
{
protected:
    // Boxes of the layers below the forms reach the message box this fixture answers.
    TKvxBoxTalkScope BoxTalk;
    static void SetUpTestSuite()
    {
        // The control library is set up before the source is built, and TearDownTestSuite goes the
        // opposite way.
        MLCtrl32Init();
        Source.reset(TDataModule::Create<TKvxImageSource>(nullptr));
    }
    static void TearDownTestSuite()
    {
        Source.reset();
        MLCtrl32Done();
    }

    void SetUp() override
    {
        // Stops here if there is no temporary folder, before the program folder is pointed at it.
        ASSERT_TRUE(Folder.isValid());
        SetProgramFolder(Folder.path());
        InitDesignModule();
        // Back to the built-in backgrounds.
        Source->FacesImg()->ChangeFaceBmp(faceMain, QStringLiteral("?"));
        Source->FacesImg()->ChangeFaceBmp(faceListe, QStringLiteral("?"));
        // Taken after the reset above; taken earlier they could hold a picture left by the
        // previous test.
        DefaultMain = Face(faceMain);
        DefaultListe = Face(faceListe);
    }
    void TearDown() override
    {
        // The palette is global and one test loads a value into it, so it is put back by hand. The
        // program folder is cleared while the temporary one still exists, as that is removed with
        // the fixture object.
        DoneDesignModule();
        FormsPalette = kDefaultFormsPalette;
        SetProgramFolder(QString());
    }

    // Returns the image by value, so a copy kept by a test stays as it was when the face changes
    // later.
    static QImage Face(TKvxFacesKindType kind)
    {
        return Source->FacesImg()->FacesGetImage(kind)->Image();
    }
    // A small bitmap of one colour.
    QString Picture(const QString &path, Qt::GlobalColor color)
    {
        // The path may name a subfolder that does not exist yet. The path is returned as given, so
        // a call can serve directly as the answer of a dialog.
        ForceDirectories(ExtractFilePath(path));
        TBitmap bitmap(4, 3);
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(color);
        bitmap.AssignImage(image);
        bitmap.SaveToFile(path);
        return path;
    }
    QString Path(const QString &name) const { return Folder.filePath(name); }
    // Writes the lines relative to the program folder, joined by CR LF and without a line end
    // after the last. It also serves to make files that carry a .bmp name but hold text.
    void WriteLines(const QString &name, const QStringList &lines) const
    {
        ForceDirectories(ExtractFilePath(Path(name)));
        AtomicWriteFile(Path(name), lines.join(QStringLiteral("\r\n")).toUtf8());
    }

    static inline std::unique_ptr<TKvxImageSource> Source;
    QTemporaryDir Folder;
    QImage DefaultMain;
    QImage DefaultListe;
};

TEST_F(ImageSourceDesignTest, StartReadsThemesPaletteAndBackgrounds)
{
    WriteLines(QStringLiteral("DesignNew.ini"),
               {QStringLiteral("[KXQ_DESIGNs]"), QStringLiteral("TIPDESIGN_DATE=2"),
                QStringLiteral("COLOR_VIEW_DATE=42"), QStringLiteral("BMP_DATESERV=back.bmp"),
                QStringLiteral("TIPDESIGN_LISTE=1"), QStringLiteral("BMP_LISTESERV=gone.bmp")});
    // The palette keys count from 1 and the array from 0, so \"1.1\" lands in FormsPalette[0][0].
    WriteLines(QStringLiteral("Design.ini"),
               {QStringLiteral("[KXQ_FORMS_PALETTE]"), QStringLiteral("1.1=5")});
    Picture(Path(QStringLiteral("Fundal/back.bmp")), Qt::red);

    Source->InitNewDesign();
    EXPECT_EQ(DesignObjects[mDate]->ViewColor, 42);
    EXPECT_EQ(DesignObjects[mListe]->TipDesign, 1);
    // No key in the file gives this colour; it comes with the section that sets design type 1.
    EXPECT_EQ(DesignObjects[mListe]->StartBkColor, 0xB7B7B7);
    // The file has no keys for this module, so its type is 0.
    EXPECT_EQ(DesignObjects[mService]->TipDesign, 0);
    EXPECT_EQ(FormsPalette[0][0], 5);
    // The 4 x 3 size is that of the picture written above, which shows that the file replaced the
    // built-in background.
    EXPECT_EQ(Face(faceMain).size(), QSize(4, 3));
    EXPECT_EQ(Face(faceMain).pixelColor(0, 0), QColor(Qt::red));
    // A background that no longer exists leaves the built-in one.
    EXPECT_EQ(Face(faceListe), DefaultListe);
}

// Differs from the missing file of the test before: a background that exists but cannot be read
// raises, and the face keeps its picture.
TEST_F(ImageSourceDesignTest, StartWithABackgroundThatIsNoPictureRaises)
{
    WriteLines(QStringLiteral("DesignNew.ini"),
               {QStringLiteral("[KXQ_DESIGNs]"), QStringLiteral("TIPDESIGN_DATE=2"),
                QStringLiteral("BMP_DATESERV=bad.bmp")});
    WriteLines(QStringLiteral("FUNDAL/bad.bmp"), {QStringLiteral("not a picture")});
    EXPECT_THROW(Source->InitNewDesign(), EInOutError);
    EXPECT_EQ(Face(faceMain), DefaultMain);
}

TEST_F(ImageSourceDesignTest, ChoosingBackgrounds)
{
    auto owned = std::make_unique<ScriptedFileDialogs>();
    // The provider takes over ownership, so this plain pointer is what the test scripts and
    // inspects. It is valid until the provider is replaced at the end.
    ScriptedFileDialogs *dialog = owned.get();
    SetDialogProvider(std::move(owned));
    TOpenDialog open(nullptr);
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr));
    const QString fundal = Path(QStringLiteral("FUNDAL"));

    // The first choice makes the folder with its marker; a cancel changes nothing else.
    QString sBMP = QStringLiteral("old.bmp");
    // An empty optional stands for a cancelled dialog.
    dialog->Answers = {std::nullopt};
    Source->DesignExecute(form.get(), faceMain, &open, sBMP);
    // sBMP goes in as the current choice and comes back as the new one, with \"?\" meaning the
    // built-in picture. old.bmp is not in the new folder, so the dialog also opens on the pattern
    // instead of that name.
    EXPECT_EQ(sBMP, u"?");
    ASSERT_EQ(dialog->Requests.size(), 1);
    EXPECT_EQ(dialog->Requests[0].InitialDir, fundal);
    EXPECT_EQ(dialog->Requests[0].FileName, u"*.bmp");
    // Trimming drops a line end after the last line, so the comparison covers just the two lines
    // of text.
    const QString marker = ReadTextFile(fundal + QStringLiteral("/Default.bmp")).trimmed();
    EXPECT_EQ(marker, QStringLiteral("[KXQ]\r\nBMP=Forteaza BMP implicit")) << marker.toStdString();

    // A picture from elsewhere is shown and copied into the folder under its own name.
    QTemporaryDir elsewhere;
    const QString blue = Picture(elsewhere.filePath(QStringLiteral("Blue.bmp")), Qt::blue);
    dialog->Answers = {blue};
    Source->DesignExecute(form.get(), faceMain, &open, sBMP);
    EXPECT_EQ(sBMP, u"Blue.bmp");
    EXPECT_EQ(dialog->Requests.last().FileName, u"*.bmp");
    EXPECT_EQ(Face(faceMain).pixelColor(0, 0), QColor(Qt::blue));
    // Reading the file back proves that the copy is a picture that can be loaded, not merely that
    // a name was returned.
    TBitmap copied;
    copied.LoadFromFile(fundal + QStringLiteral("/Blue.bmp"));
    EXPECT_EQ(copied.Image().pixelColor(0, 0), QColor(Qt::blue));

    // The marker brings the built-in picture back.
    dialog->Answers = {fundal + QStringLiteral("/default.BMP")};
    // The answer is spelled default.BMP while the file is Default.bmp, so the marker must be
    // recognised by name whatever its letter case.
    Source->DesignExecute(form.get(), faceMain, &open, sBMP);
    // Blue.bmp is now in the folder, so the dialog offers it as the current choice.
    EXPECT_EQ(dialog->Requests.last().FileName, u"Blue.bmp");
    EXPECT_EQ(sBMP, u"?");
    EXPECT_EQ(Face(faceMain), DefaultMain);

    // A file that is no picture: the error, no choice, the face as it was.
    KvxDBCtrl32Global::g_Interactive = true;
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *messages = runner.get();
    SetModalRunner(std::move(runner));
    QString shown;
    // The handler keeps the text of the box and closes it with Cancel. It writes to a local
    // variable, so the runner must be taken out before the test ends.
    messages->Answer([&](TCustomForm &box) {
        shown = static_cast<TMessageForm &>(box).CurrentMess;
        box.SetModalResult(mrCancel);
    });
    WriteLines(QStringLiteral("FUNDAL/bad.bmp"), {QStringLiteral("text")});
    // A real name goes in, so the \"?\" that comes back shows that the failed load cleared the
    // choice.
    sBMP = QStringLiteral("Blue.bmp");
    dialog->Answers = {fundal + QStringLiteral("/bad.bmp")};
    Source->DesignExecute(form.get(), faceMain, &open, sBMP);
    EXPECT_EQ(sBMP, u"?");
    EXPECT_EQ(Face(faceMain), DefaultMain);
    // The message is checked by its start, the file name and its end, which leaves the exact form
    // of the path open.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Nu pot incarca"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("bad.bmp"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Format necunoscut"))) << shown.toStdString();
    // No other box may have appeared beyond the one answered above.
    EXPECT_TRUE(messages->Unanswered().isEmpty());
    SetModalRunner(nullptr);
    KvxDBCtrl32Global::g_Interactive = false;
    SetDialogProvider(nullptr);
}

TEST_F(ImageSourceDesignTest, BackgroundFolderIsFoundInAnyLetterCase)
{
    auto owned = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs *dialog = owned.get();
    SetDialogProvider(std::move(owned));
    TOpenDialog open(nullptr);
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr));
    // Creates the folder as Fundal, while the choice would otherwise make one named FUNDAL.
    const QString green = Picture(Path(QStringLiteral("Fundal/Green.bmp")), Qt::green);

    QString sBMP = QStringLiteral("Green.bmp");
    dialog->Answers = {green};
    Source->DesignExecute(form.get(), faceListe, &open, sBMP);
    // The existing spelling must be used as it is found on disk.
    EXPECT_EQ(dialog->Requests[0].InitialDir, Path(QStringLiteral("Fundal")));
    EXPECT_EQ(dialog->Requests[0].FileName, u"Green.bmp");
    EXPECT_EQ(sBMP, u"Green.bmp");
    EXPECT_EQ(Face(faceListe).pixelColor(0, 0), QColor(Qt::green));
    // One folder in the list shows that no second one was made beside it, which could happen where
    // file names differ by letter case.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Fundal")});
    SetDialogProvider(nullptr);
}

TEST_F(ImageSourceDesignTest, BackgroundFolderThatCannotBeMadeIsReported)
{
    KvxDBCtrl32Global::g_Interactive = true;
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *messages = runner.get();
    SetModalRunner(std::move(runner));
    auto owned = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs *dialog = owned.get();
    SetDialogProvider(std::move(owned));
    QString shown;
    messages->Answer([&](TCustomForm &box) {
        shown = static_cast<TMessageForm &>(box).CurrentMess;
        box.SetModalResult(mrCancel);
    });
    // A file in the folder's place.
    WriteLines(QStringLiteral("FUNDAL"), {QStringLiteral("x")});
    // With a plain file named FUNDAL in the way, the folder can neither be found nor created.
    TOpenDialog open(nullptr);
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr));
    QString sBMP = QStringLiteral("a.bmp");
    Source->DesignExecute(form.get(), faceMain, &open, sBMP);
    EXPECT_EQ(sBMP, u"?");
    // The failure is reported before the file dialog, which is then not opened at all; the choice
    // still comes back as \"?\".
    EXPECT_TRUE(dialog->Requests.isEmpty());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Nu pot crea directorul"))) << shown.toStdString();
    EXPECT_TRUE(messages->Unanswered().isEmpty());
    // The runner, the provider and the interactive flag are global, so they are reset here for the
    // tests that follow.
    SetModalRunner(nullptr);
    SetDialogProvider(nullptr);
    KvxDBCtrl32Global::g_Interactive = false;
}

} // namespace
