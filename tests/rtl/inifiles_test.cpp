/*
 * Checks the ini classes against files in a temporary folder: the values read from given bytes,
 * and the exact bytes a save leaves. TIniFile works on the file as it stands at each call and
 * saves with each write, while TMemIniFile loads its lines once and touches the disk again on
 * UpdateFile or a reloading Rename. The tests therefore write a file or fill the lines first, then
 * read through one class and often compare the bytes. The hook that makes atomic writes fail is
 * shared by the whole process, so it has to be cleared after use.
 */
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string_view>
#include <sys/stat.h>

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
// own, which QTemporaryDir removes at the end.
class IniFilesTest : public ::testing::Test
{
protected:
    // The hook outlives the test object. A failed assertion or an exception can leave a test
    // before its own reset, and the next test's writes would then fail too.
    void TearDown() override { SetAtomicWriteFaultHook(nullptr); }

    // Joins the names without creating anything, so it also serves for files that must not exist
    // yet.
    QString Path(const QString &name) const { return FDir.filePath(name); }
    // Takes the full path that Path() gives, not a bare name. A file that cannot be opened gives
    // the same empty result as an empty file.
    QByteArray Bytes(const QString &name) const
    {
        // Opened without the Text flag, which would turn CR LF into LF and hide the line ends the
        // tests compare.
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
};

// The server's settings file as a Windows editor leaves it, and the same with LF endings.
const QByteArray ServerIni = "\xEF\xBB\xBF; setari server\r\n"
                             "[Configurari]\r\n"
                             "Port = 8085\r\n"
                             "Protocol=1\r\n"
                             "Autentificare= DA \r\n"
                             "  \r\n"
                             "linie stricata\r\n"
                             "=fara cheie\r\n"
                             "[Alta]\r\n"
                             "Port=1\r\n";

// Blanks around the equals sign and the value are dropped, section and key names match in any
// case, and the UTF-8 mark in front does not disturb the first line.
TEST_F(IniFilesTest, ReadsCrLfAndLfFilesAlike)
{
    for (const bool crlf : {true, false}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        // The copy is changed, not the shared constant, which a later test needs with its CR LF
        // ends.
        QByteArray bytes = ServerIni;
        if (!crlf)
            bytes.replace("\r\n", "\n");
        const QString name = Path(QStringLiteral("KXRuviDudadu.ini"));
        AtomicWriteFile(name, bytes);
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Configurari"), QStringLiteral("Port"), 0), 8085);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("CONFIGURARI"), QStringLiteral("protocol"), 0), 1);
        EXPECT_EQ(ini.ReadString(QStringLiteral("configurari"), QStringLiteral("Autentificare"),
                                 QStringLiteral("N")),
                  QStringLiteral("DA"));
        // Names come in file order and spelling. The blank line, the line without an equals sign
        // and the one with nothing before it give no key.
        EXPECT_EQ(ini.ReadSection(QStringLiteral("Configurari")),
                  (QStringList{QStringLiteral("Port"), QStringLiteral("Protocol"),
                               QStringLiteral("Autentificare")}));
        EXPECT_EQ(ini.ReadSections(),
                  (QStringList{QStringLiteral("Configurari"), QStringLiteral("Alta")}));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Alta"), QStringLiteral("Port"), 0), 1);
    }
}

// A default stands in for a missing key and for text that does not convert as a whole: 12x gives
// 7, not 12.
TEST_F(IniFilesTest, MissingAndMalformedValuesTakeTheDefault)
{
    // The file is never created; SetStrings supplies the lines, so the test is about conversion
    // alone.
    TMemIniFile ini(Path(QStringLiteral("none.ini")));
    ini.SetStrings({QStringLiteral("[S]"), QStringLiteral("Int=12x"), QStringLiteral("Hex=$1F"),
                    QStringLiteral("CHex=0x10"), QStringLiteral("Bool=da"), QStringLiteral("On=2"),
                    QStringLiteral("Float=1.5"), QStringLiteral("Comma=1,5"),
                    QStringLiteral("Date=31.02.2024"), QStringLiteral("Good=05.03.2024 10:30:00"),
                    QStringLiteral("Empty=")});
    const QString s = QStringLiteral("S");
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Int"), 7), 7);
    // Both hexadecimal prefixes are read: $1F is 1 * 16 + 15 = 31, and 0x10 is 16.
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Hex"), 7), 31);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("CHex"), 7), 16);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Missing"), 7), 7);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("NoSection"), QStringLiteral("Int"), 7), 7);
    // The word "da" is no boolean here. Asking with both defaults proves it, since a single call
    // could not tell a parsed true from a returned default.
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("Bool"), true));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("Bool"), false));
    // A number other than 0 counts as true, not just 1.
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("On"), false));
    // The decimal sign is the comma, so 1.5 falls back to 9 while 1,5 is read as one and a half.
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("Float"), 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(s, QStringLiteral("Comma"), 9), 1.5);
    // The form is right but February has no 31st day, so the default 3 comes back and the date
    // does not roll over into March.
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(s, QStringLiteral("Date"), 3), 3);
    // The day comes first: 05.03.2024 is 5 March.
    EXPECT_EQ(DateTimeToQDateTime(ini.ReadDateTime(s, QStringLiteral("Good"), 3)),
              QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    // A key with nothing after the equals sign exists. As a string it gives the empty text and not
    // the default, but as a number it does not convert and gives 4.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Empty"), 4), 4);
    EXPECT_TRUE(ini.ValueExists(s, QStringLiteral("empty")));
    EXPECT_FALSE(ini.ValueExists(s, QStringLiteral("Missing")));
}

// Fixes the text form of each type on disk, then reads it back through the other class: 1 and 0
// for booleans, a decimal comma, and the day before the month.
TEST_F(IniFilesTest, TypedValuesRoundTripThroughTheFile)
{
    const QString name = Path(QStringLiteral("Monitor.ini"));
    // The whole days of the date and the day fraction of the time simply add up. The milliseconds
    // are 0 because the written text stops at seconds.
    const TDateTime stamp = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    {
        TIniFile ini(name);
        ini.WriteBool(QStringLiteral("Monitor"), QStringLiteral("Enabled"), true);
        ini.WriteBool(QStringLiteral("Monitor"), QStringLiteral("KillIfStuck"), false);
        ini.WriteInteger(QStringLiteral("Monitor"), QStringLiteral("Interval"), 10);
        ini.WriteFloat(QStringLiteral("Monitor"), QStringLiteral("Ratio"), 0.25);
        ini.WriteDateTime(QStringLiteral("Monitor"), QStringLiteral("Last"), stamp);
        ini.WriteString(QStringLiteral("Monitor"), QStringLiteral("Nume"), QStringLiteral("ăîşţ"));
        // Names in another case find the line that is there: Interval changes from 10 to 20 in its
        // third place and keeps its first spelling, with no second line added.
        ini.WriteInteger(QStringLiteral("monitor"), QStringLiteral("INTERVAL"), 20);
    }
    // A new file takes the code page of the Windows programs' settings files.
    EXPECT_EQ(Bytes(name), QByteArray("[Monitor]\r\nEnabled=1\r\nKillIfStuck=0\r\nInterval=20\r\n"
                                      "Ratio=0,25\r\nLast=05.03.2024 14:07:09\r\n"
                                      "Nume=\xE3\xEE\xBA\xFE\r\n\r\n"));
    // A new object, so the values below can come just from the file.
    TMemIniFile ini(name);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("MONITOR"), QStringLiteral("enabled"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Monitor"), QStringLiteral("KillIfStuck"), true));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Monitor"), QStringLiteral("Interval"), 0), 20);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("Monitor"), QStringLiteral("Ratio"), 0), 0.25);
    EXPECT_EQ(ini.ReadDateTime(QStringLiteral("Monitor"), QStringLiteral("Last"), 0), stamp);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Monitor"), QStringLiteral("Nume"), QString()),
              QStringLiteral("ăîşţ"));
}

// A write rewrites the whole file, so other lines change form as well: "Autentificare= DA " loses
// its blanks, the line of two blanks goes, and an empty line closes each section. The comment and
// the two lines that are no key stay in place.
TEST_F(IniFilesTest, WritesKeepCommentsAndUnreadLines)
{
    const QString name = Path(QStringLiteral("KXRuviDudadu.ini"));
    AtomicWriteFile(name, ServerIni);
    TIniFile ini(name);
    ini.WriteString(QStringLiteral("configurari"), QStringLiteral("port"), QStringLiteral("9000"));
    // A section that is not there yet is added at the end of the file.
    ini.WriteString(QStringLiteral("Nou"), QStringLiteral("Cheie"), QStringLiteral("v"));
    // The file's mark stays: it is written in the encoding it was read in.
    EXPECT_EQ(Bytes(name), QByteArray("\xEF\xBB\xBF; setari server\r\n"
                                      "[Configurari]\r\n"
                                      "Port=9000\r\n"
                                      "Protocol=1\r\n"
                                      "Autentificare=DA\r\n"
                                      "linie stricata\r\n"
                                      "=fara cheie\r\n"
                                      "\r\n"
                                      "[Alta]\r\n"
                                      "Port=1\r\n"
                                      "\r\n"
                                      "[Nou]\r\n"
                                      "Cheie=v\r\n"
                                      "\r\n"));
}

TEST_F(IniFilesTest, TIniFileSeesChangesMadeByOthers)
{
    const QString name = Path(QStringLiteral("shared.ini"));
    // Made before the file exists. That is no error, and reads give the default until someone
    // writes the file.
    TIniFile reader(name);
    EXPECT_EQ(reader.ReadString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("none")),
              QStringLiteral("none"));
    TIniFile writer(name);
    writer.WriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("1"));
    // The same reader object now finds the value, so it did not hold on to the earlier missing
    // file.
    EXPECT_EQ(reader.ReadString(QStringLiteral("A"), QStringLiteral("K"), QString()),
              QStringLiteral("1"));
    writer.WriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("2"));
    // A write starts from the file as it is now, not from a stale copy.
    reader.WriteString(QStringLiteral("A"), QStringLiteral("Other"), QStringLiteral("x"));
    // The reader last saw K=1. Had it saved that view along with Other, the 2 written in between
    // would be lost.
    EXPECT_EQ(writer.ReadString(QStringLiteral("A"), QStringLiteral("K"), QString()),
              QStringLiteral("2"));
}

// Here [A] and [a] are one section in two pieces, so reading, deleting and erasing have to cover
// both.
TEST_F(IniFilesTest, SectionsAndKeysAreErased)
{
    TMemIniFile ini(Path(QStringLiteral("m.ini")));
    // One string may hold several lines: the first is split into a header and two keys.
    ini.SetStrings({QStringLiteral("[A]\r\nx=1\r\ny=2"), QStringLiteral("[b]"),
                    QStringLiteral("z=3"), QStringLiteral("[Empty]"), QStringLiteral("[a]"),
                    QStringLiteral("X=dup"), QStringLiteral("w=4")});
    // With x=1 in the first piece and X=dup in the second, the first one wins.
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("x"), QString()),
              QStringLiteral("1"));
    // The values of both pieces come together in order, and the repeated X is left out.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("A")),
              (QStringList{QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral("w=4")}));
    EXPECT_EQ(ini.ReadSections(),
              (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("Empty")}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("B")));
    // A header without keys is listed by ReadSections, yet it does not count as existing.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Empty")));
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("X"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("x"))); // the duplicate too
    ini.EraseSection(QStringLiteral("a"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("b"), QStringLiteral("Empty")}));
    QStringList lines;
    ini.GetStrings(lines);
    // The empty lines were not in the input; one is put after each section, just as in a saved
    // file.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[b]"), QStringLiteral("z=3"), QString(),
                                  QStringLiteral("[Empty]"), QString()}));
    ini.Clear();
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(IniFilesTest, MemIniFileWritesOnlyOnUpdate)
{
    const QString first = Path(QStringLiteral("one.ini"));
    const QString second = Path(QStringLiteral("two.ini"));
    AtomicWriteFile(second, "[S]\nK=from two\n");
    TMemIniFile ini(first);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    // The write has changed just the memory so far. Without UpdateFile it would never reach the
    // disk.
    EXPECT_FALSE(FileExists(first));
    ini.UpdateFile();
    EXPECT_EQ(Bytes(first), QByteArray("[S]\r\nK=v\r\n\r\n"));
    // With false just the name changes and the lines in memory stay, so K is still v although
    // two.ini holds another value.
    ini.Rename(second, false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()),
              QStringLiteral("v"));
    // With true the lines are loaded from the new file, and what was in memory is dropped.
    ini.Rename(second, true);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()),
              QStringLiteral("from two"));
    EXPECT_EQ(ini.FileName(), second);
}

// Names and values go into the file with no escaping, so text that would read back as something
// else is refused with EConvertError before the file is touched.
TEST_F(IniFilesTest, WritesThatWouldBreakTheFileAreRefused)
{
    const QString name = Path(QStringLiteral("safe.ini"));
    TIniFile ini(name);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    const QByteArray before = Bytes(name);
    const QString s = QStringLiteral("S");
    // The line breaks would end the value after "a" and make the rest a header and a key of their
    // own at the next read.
    EXPECT_THROW(ini.WriteString(s, QStringLiteral("K"), QStringLiteral("a\r\n[Injected]\r\nX=1")),
                 EConvertError);
    // Written out this would be A=B=v, which reads back as key A.
    EXPECT_THROW(ini.WriteString(s, QStringLiteral("A=B"), QStringLiteral("v")), EConvertError);
    EXPECT_THROW(ini.WriteString(s, QStringLiteral("[K]"), QStringLiteral("v")), EConvertError);
    // A line that begins with a semicolon is a comment, so the value could not be found again.
    EXPECT_THROW(ini.WriteString(s, QStringLiteral(";K"), QStringLiteral("v")), EConvertError);
    // The bracket inside the name would close the header early.
    EXPECT_THROW(ini.WriteString(QStringLiteral("S]x"), QStringLiteral("K"), QStringLiteral("v")),
                 EConvertError);
    EXPECT_THROW(ini.WriteString(QString(), QStringLiteral("K"), QStringLiteral("v")),
                 EConvertError);
    // Six refused writes later the file is still the one saved at the start.
    EXPECT_EQ(Bytes(name), before);
}

TEST_F(IniFilesTest, FailedWriteKeepsFileAndMemoryAsTheyWere)
{
    const QString name = Path(QStringLiteral("keep.ini"));
    TIniFile ini(name);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("old"));
    // The hook runs within the atomic write, and its exception plays the part of a disk that fails
    // there.
    SetAtomicWriteFaultHook([](const QString &) { throw EFileError(QStringLiteral("disk full")); });
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new")),
                 EFileError);
    // Cleared here and not just in TearDown, so that the error expected at the end comes from the
    // missing folder and not from the hook.
    SetAtomicWriteFaultHook(nullptr);
    // The refused value must not linger in the object either, or a later write could save it.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()),
              QStringLiteral("old"));
    EXPECT_EQ(Bytes(name), QByteArray("[S]\r\nK=old\r\n\r\n"));
    // The folder "no" does not exist, and a write reports that instead of creating it.
    EXPECT_THROW(TIniFile(Path(QStringLiteral("no/folder.ini")))
                     .WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")),
                 EFileError);
}

// 0xE9 followed by a line end is not valid UTF-8, so the file is read one byte to a letter, and é
// comes out instead of a replacement sign.
TEST_F(IniFilesTest, NonUtf8FileReadsAsLatin1WithoutLoss)
{
    const QString name = Path(QStringLiteral("old.ini"));
    AtomicWriteFile(name, "[S]\r\nK=caf\xE9\r\n");
    TMemIniFile ini(name);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()),
              QStringLiteral("café"));
}

// The text in UTF-16 of either byte order, unit by unit (a lone surrogate stays as it is).
QByteArray Utf16(std::u16string_view text, bool bigEndian)
{
    QByteArray bytes;
    for (const char16_t unit : text) {
        // For ț, U+021B, the high byte is 0x02 and the low one 0x1B: big-endian gives 02 1B,
        // little-endian 1B 02.
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Puts the byte order mark in front, FE FF for big-endian and FF FE for little-endian. The rows
// that check just a written line use Utf16 without it.
QByteArray Utf16File(std::u16string_view text, bool bigEndian)
{
    return (bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE")) + Utf16(text, bigEndian);
}

} // namespace

// A file is read in the encoding it holds and written back in it, each line as it was; a value
// that cannot be read is refused with the file, section and key, never guessed.
TEST_F(IniFilesTest, EachFileKeepsItsEncodingAndAnUnreadableValueIsRefused)
{
    // 0x81 is no text in the code page either.
    const QByteArray strayByte = "[S]\r\nOras=Bra\xC8\x99ov\r\nRau=Ol\x81t\r\nJudet=\xC8\x9A"
                                 "ara\r\n";
    // A line a program of the code page wrote into a UTF-8 file.
    const QByteArray codePageLine = "[S]\r\nOras=Bra\xC8\x99ov\r\nVechi=Bra\xBAov\r\nJudet=\xC8\x9A"
                                    "ara\r\n";
    // Romanian letters of the code page that are UTF-8 too ("PĂŞUNEA" reads "PêUNEA" so),
    // alone and beside a line of UTF-8 that no code-page text would be.
    const QByteArray letterPairs = "[S]\r\nLoc=P\xC3\xAAUNEA\r\nCuvant=\xCE\xBAi\r\n";
    // Here DE before "a" is not UTF-8, C8 99 is ș, and C3 AA could be ê or the code page's ĂŞ. The
    // a is written \x61 because a hex escape would take the letter in as one more digit.
    const QByteArray mixed =
        "[S]\r\nOras=Bra\xC8\x99ov\r\nJudet=\xDE\x61ra\r\nLoc=P\xC3\xAAUNEA\r\n";
    // The unit D800 is the first half of a surrogate pair whose second half never comes, so that
    // line has no valid text while the line above it does.
    const QByteArray utf16Le = Utf16File(u"[S]\r\nOras=Bra\u0219ov\r\nRau=Ol\xD800t\r\n", false);
    const QByteArray utf16Be = Utf16File(u"[S]\r\nOras=Bra\u0219ov\r\n", true);
    // Each row reads one key of one file, so files with lines of different kinds appear several
    // times. The NUL row states its length, 5 + 7 + 1 + 4 = 17, since a QByteArray made from the
    // bare literal would end at the NUL.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        const char *Key;
        const char16_t *Value; // nullptr: refused
        // A part of the expected error message; empty in the rows whose value can be read.
        const char *Fault;
        QByteArray Written; // the bytes of "Nou=ț" once written into the file
    } cases[] = {
        {"code page", "[S]\r\nOras=Bra\xBAov\r\nJudet=\xDE\x61ra\r\n", "Oras", u"Bra\u015Fov", "",
         "Nou=\xFE"},
        {"code page, capital", "[S]\r\nOras=Bra\xBAov\r\nJudet=\xDE\x61ra\r\n", "Judet",
         u"\u0162ara", "", "Nou=\xFE"},
        {"UTF-8", "[S]\r\nOras=Bra\xC8\x99ov\r\n", "Oras", u"Bra\u0219ov", "", "Nou=\xC8\x9B"},
        {"UTF-8 after its mark", "\xEF\xBB\xBF[S]\r\nOras=Bra\xC8\x99ov\r\n", "Oras",
         u"Bra\u0219ov", "", "Nou=\xC8\x9B"},
        {"UTF-8 with a stray byte: the other lines", strayByte, "Judet", u"\u021Aara", "",
         "Nou=\xC8\x9B"},
        {"UTF-8 with a stray byte: its own line", strayByte, "Rau", nullptr,
         "its bytes are no text", "Nou=\xC8\x9B"},
        {"UTF-8 with a code-page line: that line", codePageLine, "Vechi", u"Bra\u015Fov", "",
         "Nou=\xC8\x9B"},
        {"UTF-8 with a code-page line: the others", codePageLine, "Judet", u"\u021Aara", "",
         "Nou=\xC8\x9B"},
        {"code page, letter pairs", letterPairs, "Loc", u"P\u0102\u015EUNEA", "", "Nou=\xFE"},
        {"code page, small letter pair", letterPairs, "Cuvant", u"\u00CE\u015Fi", "", "Nou=\xFE"},
        {"code page with a UTF-8 line: that line", mixed, "Oras", u"Bra\u0219ov", "", "Nou=\xFE"},
        {"code page with a UTF-8 line: the others", mixed, "Judet", u"\u0162ara", "", "Nou=\xFE"},
        {"code page with a UTF-8 line: letter pairs", mixed, "Loc", u"P\u0102\u015EUNEA", "",
         "Nou=\xFE"},
        {"UTF-8 with a letter pair", "[S]\r\nOras=Bra\xC8\x99ov\r\nNume=Cr\xC3\xAApe\r\n", "Nume",
         u"Cr\u00EApe", "", "Nou=\xC8\x9B"},
        {"UTF-16 LE after its mark", utf16Le, "Oras", u"Bra\u0219ov", "",
         Utf16(u"Nou=\u021B", false)},
        {"UTF-16 LE with a lone surrogate", utf16Le, "Rau", nullptr, "its bytes are no text",
         Utf16(u"Nou=\u021B", false)},
        {"UTF-16 BE after its mark", utf16Be, "Oras", u"Bra\u0219ov", "",
         Utf16(u"Nou=\u021B", true)},
        {"a NUL inside Port",
         QByteArray("[S]\r\nPort=80\0"
                    "81\r\n",
                    17),
         "Port", nullptr, "control character", "Nou=\xFE"},
        {"a bell inside", "[S]\r\nNume=A\x07Z\r\n", "Nume", nullptr, "control character",
         "Nou=\xFE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = Path(QStringLiteral("encoded.ini"));
        AtomicWriteFile(name, c.Bytes);
        {
            TIniFile ini(name);
            if (c.Value) {
                EXPECT_EQ(
                    ini.ReadString(QStringLiteral("S"), QString::fromLatin1(c.Key), QString()),
                    QString::fromUtf16(c.Value));
            } else {
                // Caught by hand because the message is checked too. ADD_FAILURE reports a read
                // that returned instead of throwing.
                try {
                    ini.ReadString(QStringLiteral("S"), QString::fromLatin1(c.Key), QString());
                    ADD_FAILURE() << "read";
                } catch (const EConvertError &error) {
                    const QString text = error.Message();
                    EXPECT_TRUE(text.contains(name) && text.contains(QStringLiteral("[S]")) &&
                                text.contains(QString::fromLatin1(c.Key)) &&
                                text.contains(QString::fromLatin1(c.Fault)))
                        << text.toStdString();
                }
                // The default 7 is not used here: it covers missing or malformed values, not bytes
                // that cannot be read.
                EXPECT_THROW(ini.ReadInteger(QStringLiteral("S"), QString::fromLatin1(c.Key), 7),
                             EConvertError);
                // One unreadable line refuses the whole list, as leaving it out would hide it from
                // the caller.
                EXPECT_THROW(ini.ReadSectionValues(QStringLiteral("S")), EConvertError);
                // Asking whether the key is there still works, so a caller can tell it from a
                // missing one.
                EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QString::fromLatin1(c.Key)));
            }
            // An unreadable line does not block a write to its section. The code page has just the
            // cedilla letter, so there ț is stored as FE; in UTF-8 it is C8 9B.
            ini.WriteString(QStringLiteral("S"), QStringLiteral("Nou"), QStringLiteral("\u021B"));
        }
        // Every line that was there comes back byte for byte; the new one in the file's
        // encoding.
        const QByteArray written = Bytes(name);
        QByteArray body = c.Bytes;
        QByteArray lineEnd = "\r\n";
        for (const QByteArray &mark :
             {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
            if (!body.startsWith(mark))
                continue;
            EXPECT_TRUE(written.startsWith(mark));
            body.remove(0, mark.size());
            // Two bytes mean a UTF-16 mark, the UTF-8 one having three. The line end then needs
            // the same units: 0D 00 0A 00 in little-endian, 00 0D 00 0A in big-endian.
            if (mark.size() == 2)
                lineEnd = Utf16(u"\r\n", mark == "\xFE\xFF");
        }
        // Searched for and not compared as a whole, since the save adds the new line. The old
        // lines must still stand together in one unbroken run.
        EXPECT_TRUE(written.contains(body)) << written.toStdString();
        // With the line end included, the match also proves that nothing follows the value.
        EXPECT_TRUE(written.contains(c.Written + lineEnd)) << written.toStdString();
    }
}

// A file far larger than settings ever are is refused, with its name, before it is read.
TEST_F(IniFilesTest, AFileBeyondTheBoundIsRefusedWithItsName)
{
    const QString name = Path(QStringLiteral("huge.ini"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray line = "[S]\r\nKey=" + QByteArray(1000, 'v') + "\r\n";
        // Each round adds 5 + 4 + 1000 + 2 = 1011 bytes and the loop stops at the first size above
        // the bound, so the file is barely too large.
        while (file.size() <= kMaxIniFileBytes)
            ASSERT_EQ(file.write(line), line.size());
    }
    // Started after the file is built, so just the refusals are timed.
    QElapsedTimer clock;
    clock.start();
    try {
        TMemIniFile ini(name);
        ADD_FAILURE() << "read";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.Message().contains(name)) << error.Message().toStdString();
    }
    // Unlike TMemIniFile, this class does not throw when made on such a file. A read gives the
    // default, as if the key were missing, and just the write reports the error.
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("v")),
                 EFileError);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(IniFilesTest, ANewFileIsWrittenInTheCodePageWhenItCanHoldTheText)
{
    const struct
    {
        const char16_t *Value;
        QByteArray Bytes;
    } cases[] = {
        {u"Bra\u0219ov", "[S]\r\nOras=Bra\xBAov\r\n\r\n"},
        {u"\u5317\u4EAC", "\xEF\xBB\xBF[S]\r\nOras=\xE5\x8C\x97\xE4\xBA\xAC\r\n\r\n"},
    };
    for (const auto &c : cases) {
        const QString name = Path(QStringLiteral("new.ini"));
        // An existing file keeps its own encoding, so one left by the case before would decide the
        // result.
        QFile::remove(name);
        TMemIniFile ini(name);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Oras"), QString::fromUtf16(c.Value));
        ini.UpdateFile();
        EXPECT_EQ(Bytes(name), c.Bytes);
        // The code page stores ș as BA, which reads back as the cedilla ş, so the expected text is
        // changed alike. The Chinese text does not fit the code page; it goes out as UTF-8 with a
        // mark and returns unchanged.
        EXPECT_EQ(
            TMemIniFile(name).ReadString(QStringLiteral("S"), QStringLiteral("Oras"), QString()),
            QString::fromUtf16(c.Value).replace(u'\u0219', u'\u015F'));
    }
    TMemIniFile ini(Path(QStringLiteral("new.ini")));
    // The NUL is refused at the write itself, without waiting for UpdateFile.
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("Port"),
                                 QStringLiteral("80") + QChar(0) + QStringLiteral("81")),
                 EConvertError);
}

TEST_F(IniFilesTest, AByteOrderMarkInsideTheFileStaysTextThroughASave)
{
    // Two files joined: the second one's mark is text of its line, before and after a save
    // (dropping the blank line in front once brought the mark to the start of the file).
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"after a blank line",
         "\r\n\xEF\xBB\xBF[Monitor]\r\nInterval=30\r\n[Monitor]\r\nInterval=5\r\n"},
        {"after a section", "[Monitor]\r\nInterval=5\r\n\xEF\xBB\xBF[Monitor]\r\nInterval=30\r\n"},
        {"file's own and a joined one",
         "\xEF\xBB\xBF\xEF\xBB\xBF[Monitor]\r\nInterval=30\r\n[Monitor]\r\nInterval=5\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = Path(QStringLiteral("joined.ini"));
        AtomicWriteFile(name, c.Bytes);
        // The first round reads the bytes given above, the second the file that the first round
        // saved.
        for (int save = 0; save < 2; ++save) {
            TMemIniFile ini(name);
            // A header behind a mark opens no section. Its Interval=30 then stands outside
            // Monitor, or comes after the 5 as a repeated key, so 5 is read. If a save lost the
            // mark, 30 could come first.
            EXPECT_EQ(ini.ReadInteger(QStringLiteral("Monitor"), QStringLiteral("Interval"), 0), 5)
                << "after save " << save;
            // The marked header is not listed as a section of its own.
            EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("Monitor")});
            ini.WriteBool(QStringLiteral("Monitor"), QStringLiteral("Enabled"), true);
            ini.UpdateFile();
        }
    }
}

// Only a regular file is read: a pipe with no writer (which would hold the reader for ever) and
// a device are refused at once, with the file's name; a link to a file is read.
TEST_F(IniFilesTest, OnlyARegularFileIsOpened)
{
    const QString pipe = Path(QStringLiteral("pipe.ini"));
    // mkfifo returns 0 on success. It takes the path as bytes in the file system's encoding, hence
    // encodeName.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = Path(QStringLiteral("link.ini"));
    AtomicWriteFile(Path(QStringLiteral("real.ini")), "[S]\r\nK=v\r\n");
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("real.ini")), link));
    QElapsedTimer clock;
    clock.start();
    // Opening the pipe for reading would wait for a writer, and /dev/zero never comes to an end,
    // so a plain read of either would not return.
    for (const QString &name : {pipe, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(name.toStdString());
        try {
            TMemIniFile ini(name);
            ADD_FAILURE() << "read";
        } catch (const EFileError &error) {
            EXPECT_TRUE(error.Message().contains(name) &&
                        error.Message().contains(QStringLiteral("not a regular file")))
                << error.Message().toStdString();
        }
        // The other two text readers must refuse the same names, not just the ini class.
        TStringList lines;
        EXPECT_THROW(LoadLegacyTextFile(&lines, name), EFileError);
        EXPECT_THROW(ReadTextFile(name), EFileError);
    }
    // Covers all six refusals, three for each name.
    EXPECT_LT(clock.elapsed(), 2000);
    // The link leads to a regular file, and it is the target that counts, not the link.
    TMemIniFile ini(link);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()),
              QStringLiteral("v"));
}
