#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets the program folder and the user's data folder for one test and puts both back.
class ProgramFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FOldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FData.path().toUtf8());
    }
    void TearDown() override
    {
        SetProgramFolder(QString());
        qputenv("XDG_DATA_HOME", FOldData);
    }
    QTemporaryDir FData;
    QTemporaryDir FProgram;
    QByteArray FOldData;
};

} // namespace

TEST_F(ProgramFolderTest, WritesBesideTheProgramWhileThatCanBeWritten)
{
    EXPECT_EQ(ProgramFolder(), ExeFolder());
    SetProgramFolder(FProgram.path());
    EXPECT_EQ(WritableProgramFolder(), FProgram.path() + QLatin1Char('/'));

    const QString written = ProgramFileToWrite(QStringLiteral("Mesaje\\M1.txt"));
    EXPECT_EQ(written, FProgram.filePath(QStringLiteral("Mesaje/M1.txt")));
    EXPECT_TRUE(DirectoryExists(FProgram.filePath(QStringLiteral("Mesaje"))));
    AtomicWriteFile(written, "x");
    EXPECT_EQ(ProgramFileToRead(QStringLiteral("MESAJE\\m1.TXT")), written)
        << "found whatever the letter case";
}

TEST_F(ProgramFolderTest, FallsBackToTheUsersDataFolderNamedAfterTheProgram)
{
    // Running as root ignores permissions, so the program folder is one that cannot be made:
    // its parent is a file.
    AtomicWriteFile(FProgram.filePath(QStringLiteral("file")), "shipped");
    SetProgramFolder(FProgram.filePath(QStringLiteral("file/program")));
    const QString own = FData.path() + QStringLiteral("/rtl_tests/");
    EXPECT_EQ(WritableProgramFolder(), own);
    EXPECT_TRUE(DirectoryExists(own));
    EXPECT_EQ(ProgramFileToWrite(QStringLiteral("Defaults.Ini")), own + "Defaults.Ini");

    // A file in neither folder reads from where it would be written; once written, from there.
    EXPECT_EQ(ProgramFileToRead(QStringLiteral("Mesaje\\M1.txt")), own + "Mesaje/M1.txt");
    AtomicWriteFile(own + "Defaults.Ini", "saved");
    EXPECT_EQ(ProgramFileToRead(QStringLiteral("DEFAULTS.INI")), own + "Defaults.Ini");
}

TEST(TempFolder, IsTheUsersTemporaryFolder)
{
    const QByteArray old = qgetenv("TMPDIR");
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toUtf8());
    EXPECT_EQ(TempFolder(), dir.path() + QLatin1Char('/'));
    qputenv("TMPDIR", old);
    if (old.isEmpty())
        qunsetenv("TMPDIR");
}
