/*
 * Tests the string lists: the abstract TStrings, which builds its operations on a few primitives,
 * and TStringList, which adds sorting, duplicate rules, attached objects and numbers, and change
 * events. Most tests fill a list, apply one operation and compare the lines as a whole, often from
 * a table of named cases. Text, comma text and files are checked in both directions, since what is
 * written must read back as the same lines. Failure tests also look at the list or file
 * afterwards, because a refused operation must leave it as it was. The order of settings matters:
 * the duplicate and case rules affect how a sorted list places lines added later.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

// Copies the lines out through the TStrings interface, so it serves any descendant and lets a
// whole list be compared in one check.
QStringList Lines(const TStrings &strings)
{
    QStringList lines;
    for (int i = 0; i < strings.Count(); ++i)
        lines.append(strings[i]);
    return lines;
}

// Goes through Add, so a sorted list places or drops each line by its own rules and the result may
// differ from the input.
void Fill(TStrings &strings, const QStringList &lines)
{
    for (const QString &line : lines)
        strings.Add(line);
}

// Reads without any decoding, so tests see the exact encoding and line breaks. It uses EXPECT
// because the ASSERT macros return without a value and cannot stand in a function that returns
// one.
QByteArray ReadBytes(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// An ASSERT that fails here ends only this helper, not the test that called it. The file is closed
// on return, so the bytes are on hand for the load that follows.
void WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A minimal TStrings over a QStringList, the way a control exposes its lines: only the
// primitives are implemented, everything else comes from the base class.
class PlainStrings : public TStrings
{
public:
    int Count() const override { return static_cast<int>(FLines.size()); }
    QString Strings(int index) const override { return FLines.at(index); }
    // The object is dropped because this class has nowhere to keep it; only the text goes through.
    void InsertObject(int index, const QString &s, QObject *) override { FLines.insert(index, s); }
    void Delete(int index) override { FLines.removeAt(index); }
    void Clear() override { FLines.clear(); }

private:
    QStringList FLines;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Sorted lists

struct SortedCase
{
    // Names the row in failure output through SCOPED_TRACE.
    const char *name;
    QStringList added;
    TDuplicates duplicates;
    bool caseSensitive;
    QStringList expected;
};

TEST(StringList, SortedInsertPlacesEachStringByBinarySearch)
{
    // In the accept row the list holds A, b, c when "a" arrives. It compares equal to A and goes
    // in front of it, giving a, A, b, c. When case counts, a and A are different strings and the
    // lower-case one sorts first.
    const SortedCase cases[] = {
        {"ascending from random order",
         {"delta", "alpha", "charlie", "bravo"},
         dupIgnore,
         false,
         {"alpha", "bravo", "charlie", "delta"}},
        {"ignore drops a case-insensitive duplicate",
         {"b", "a", "B", "A"},
         dupIgnore,
         false,
         {"a", "b"}},
        {"accept puts a duplicate before its equals",
         {"b", "A", "c", "a"},
         dupAccept,
         false,
         {"a", "A", "b", "c"}},
        {"case-sensitive keeps both cases, lower first",
         {"b", "B", "A", "a"},
         dupIgnore,
         true,
         {"a", "A", "b", "B"}},
        {"case-sensitive ignores exact duplicates", {"x", "X", "x"}, dupIgnore, true, {"x", "X"}},
        {"empty string sorts first", {"m", "", "a"}, dupAccept, false, {"", "a", "m"}},
    };
    for (const SortedCase &c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // The rules are set before the first Add, since they decide where each line goes and
        // whether it is kept.
        list.SetDuplicates(c.duplicates);
        list.SetCaseSensitive(c.caseSensitive);
        list.SetSorted(true);
        Fill(list, c.added);
        EXPECT_EQ(Lines(list), c.expected);
        // The comparison ignores case because a search may land on any of several equal lines. If
        // nothing were found, the index would be -1 and Strings would raise an error.
        for (const QString &s : c.expected)
            EXPECT_EQ(list.Strings(list.IndexOf(s)).compare(s, Qt::CaseInsensitive), 0);
    }
}

TEST(StringList, AddToSortedListReturnsThePositionOfTheString)
{
    TStringList list;
    list.SetSorted(true);
    Fill(list, {"b", "d"});
    // The index returned is the sorted position, not the end of the list: c lands between b and d.
    EXPECT_EQ(list.Add(QStringLiteral("c")), 1);
    EXPECT_EQ(list.Add(QStringLiteral("D")), 2) << "an ignored duplicate reports the existing line";
    EXPECT_EQ(list.Count(), 3);

    // When the string is absent, Find still sets the index to the place where it would be
    // inserted. After b, c, d that is 3, the end.
    int index = -1;
    EXPECT_FALSE(list.Find(QStringLiteral("e"), index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.IndexOf(QStringLiteral("e")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("B")), 0);
}

TEST(StringList, DuplicateErrorLeavesTheListUnchanged)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    Fill(list, {"one", "two"});
    try {
        // TWO differs from the stored line only in case, so this also shows that the duplicate
        // check follows the case rule of the list.
        list.Add(QStringLiteral("TWO"));
        FAIL() << "a duplicate was accepted";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
    }
    EXPECT_EQ(Lines(list), (QStringList{"one", "two"}));
}

TEST(StringList, SortedListRefusesPositionalChanges)
{
    TStringList list;
    Fill(list, {"c", "a", "b"});
    // Switching sorting on orders the lines already present, not just those added later.
    list.SetSorted(true);
    ASSERT_EQ(Lines(list), (QStringList{"a", "b", "c"}));

    // Each of these calls would let the caller choose a position and so break the order that
    // binary search depends on.
    EXPECT_THROW(list.Insert(0, QStringLiteral("z")), EListError);
    EXPECT_THROW(list.SetStrings(0, QStringLiteral("z")), EListError);
    EXPECT_THROW(list.Exchange(0, 2), EListError);
    EXPECT_THROW(list.Move(0, 2), EListError);
    EXPECT_EQ(Lines(list), (QStringList{"a", "b", "c"}));
}

TEST(StringList, ChangingCaseSensitivityResortsASortedList)
{
    TStringList list;
    list.SetDuplicates(dupAccept);
    list.SetSorted(true);
    // While case is ignored, a duplicate goes before its equal, so the lines stand as A, a, b, B.
    // With case they must be a, A, b, B, so the first pair has to change places.
    Fill(list, {"B", "a", "b", "A"});
    list.SetCaseSensitive(true);
    EXPECT_EQ(Lines(list), (QStringList{"a", "A", "b", "B"}));
    // A search that still used the old order could miss lines that are present, so both a hit and
    // a miss are checked.
    EXPECT_EQ(list.IndexOf(QStringLiteral("B")), 3);
    EXPECT_EQ(list.IndexOf(QStringLiteral("c")), -1);
}

TEST(StringList, SortAndCustomSortKeepObjectsWithTheirStrings)
{
    TStringList list;
    QObject first;
    QObject second;
    QObject third;
    list.AddObject(QStringLiteral("ccc"), &first);
    list.AddObject(QStringLiteral("a"), &second);
    list.AddObject(QStringLiteral("bb"), &third);

    // The comparison gets two line indexes and returns a negative number when the first belongs in
    // front. For ccc against a it gives 1 - 3 = -2, so longer strings come first.
    list.CustomSort([](TStringList *l, int i, int j) {
        return static_cast<int>(l->Strings(j).size() - l->Strings(i).size());
    });
    EXPECT_EQ(Lines(list), (QStringList{"ccc", "bb", "a"}));
    // Checks that an object follows its string: bb was added last and is now in the middle.
    EXPECT_EQ(list.Objects(1), &third);

    list.Sort();
    EXPECT_EQ(Lines(list), (QStringList{"a", "bb", "ccc"}));
    EXPECT_EQ(list.Objects(0), &second);
    EXPECT_EQ(list.Objects(2), &first);
}

TEST(StringList, NumbersTravelWithTheirLinesThroughSortsMovesAndCopies)
{
    // Shows each line as text=number, so one comparison catches a number that parted from its
    // line.
    const auto numbered = [](const TStrings &strings) {
        QStringList lines;
        for (int i = 0; i < strings.Count(); ++i)
            lines << QStringLiteral("%1=%2").arg(strings.Strings(i)).arg(strings.Numbers(i));
        return lines;
    };
    // 3 times 2 to the power 50 is 3377699720527872, which would be damaged if numbers were kept
    // in 32 bits.
    const qint64 big = qint64(3) << 50;
    QObject object;
    TStringList list;
    list.AddNumber(QStringLiteral("ccc"), big, &object);
    list.AddNumber(QStringLiteral("a"), -1);
    list.AddNumber(QStringLiteral("bb"), 2);
    // From ccc, a, bb the exchange gives a, ccc, bb, and the move brings bb to the front: bb, a,
    // ccc. SetStrings then changes the text at 1 to a2 and must leave its number -1 alone.
    list.Exchange(0, 1);
    list.Move(2, 0);
    list.SetStrings(1, QStringLiteral("a2"));
    EXPECT_EQ(numbered(list), (QStringList{"bb=2", "a2=-1", "ccc=3377699720527872"}));

    list.Sort();
    EXPECT_EQ(numbered(list), (QStringList{"a2=-1", "bb=2", "ccc=3377699720527872"}));
    EXPECT_EQ(list.Objects(2), &object) << "the object stays beside its number";

    // A sorted list places the line and its number together; a duplicate it ignores leaves the
    // line it already has as it was.
    list.SetSorted(true);
    EXPECT_EQ(list.AddNumber(QStringLiteral("b"), 9), 1);
    // BB equals the bb at index 2, so that index is returned and 99 is discarded.
    EXPECT_EQ(list.AddNumber(QStringLiteral("BB"), 99), 2);
    EXPECT_EQ(numbered(list), (QStringList{"a2=-1", "b=9", "bb=2", "ccc=3377699720527872"}));

    TStringList copy;
    copy.Assign(&list);
    EXPECT_EQ(numbered(copy), numbered(list));
    TStringList added;
    added.AddNumber(QStringLiteral("first"), 1);
    // The lines are appended, giving first, a2, b, bb, ccc, so the large number is found at index
    // 4.
    added.AddStrings(&list);
    EXPECT_EQ(added.Numbers(4), big);
    added.SetNumbers(0, 5);
    added.Delete(1);
    EXPECT_EQ(numbered(added).first(), QStringLiteral("first=5"));
}

// ---------------------------------------------------------------------------------------------
// Text

TEST(StringList, TextSplitsOnCrLfCrOrLf)
{
    // A CR takes a directly following LF with it as one break, while an LF does not take a CR. A
    // break ends a line rather than parting two, which is why a lone break gives one empty line
    // and a final break adds none.
    const struct
    {
        const char *name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"CR", "a\rb", {"a", "b"}},
        {"LF", "a\nb", {"a", "b"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"trailing break adds no line", "a\r\n", {"a"}},
        {"empty line in the middle", "a\r\n\r\nb", {"a", "", "b"}},
        {"LF then CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"lone break is one empty line", "\r\n", {""}},
        {"no text no lines", "", {}},
        {"blanks are kept", "  x  \n", {"  x  "}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

TEST(StringList, TextEndsEveryLineWithTheLineBreak)
{
    TStringList list;
    // No lines give no text at all, not even a break, so an empty list differs from a list with
    // one empty line.
    EXPECT_EQ(list.Text(), QString());
    Fill(list, {"a", "", "b"});
    EXPECT_EQ(list.LineBreak(), QStringLiteral("\r\n"));
    // The empty line in the middle shows up as two breaks in a row, and the last line gets its
    // break too.
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\n\r\nb\r\n"));
    list.SetLineBreak(QStringLiteral("\n"));
    EXPECT_EQ(list.Text(), QStringLiteral("a\n\nb\n"));
}

// ---------------------------------------------------------------------------------------------
// Names and values

TEST(StringList, NamesAndValues)
{
    TStringList list;
    // The first separator splits the line, so Url=a=b has the value a=b. A line without a
    // separator and one that starts with it both have an empty name, but only the second has a
    // value.
    Fill(list, {"Host=srv", "Port=80", "Empty=", "NoSeparator", "=anonymous", "Url=a=b"});

    const QStringList names{"Host", "Port", "Empty", "", "", "Url"};
    const QStringList values{"srv", "80", "", "", "anonymous", "a=b"};
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(list[i].toStdString());
        EXPECT_EQ(list.Names(i), names[i]);
        EXPECT_EQ(list.ValueFromIndex(i), values[i]);
    }
    EXPECT_EQ(list.Values(QStringLiteral("PORT")), QStringLiteral("80"));
    EXPECT_EQ(list.Values(QStringLiteral("url")), QStringLiteral("a=b"));
    EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("EMPTY")), 2);
    // Text without a separator does not count as a name, even though the line itself is in the
    // list.
    EXPECT_EQ(list.IndexOfName(QStringLiteral("NoSeparator")), -1);
}

TEST(StringList, SettingValuesReplacesAddsAndDeletes)
{
    TStringList list;
    Fill(list, {"Host=srv", "Port=80"});
    // The found line is rewritten with the name as the caller spells it, so Port=80 becomes
    // port=81. A name not found is added as a new line, and an empty value removes the line.
    list.SetValues(QStringLiteral("port"), QStringLiteral("81"));
    list.SetValues(QStringLiteral("User"), QStringLiteral("ana"));
    list.SetValues(QStringLiteral("HOST"), QString());
    EXPECT_EQ(Lines(list), (QStringList{"port=81", "User=ana"}));

    // After the removal of Host, index 1 is User; only the part behind the separator changes.
    list.SetValueFromIndex(1, QStringLiteral("ion"));
    EXPECT_EQ(list[1], QStringLiteral("User=ion"));

    // The separator serves both for building new lines and for finding names, so a value written
    // with the colon is found again with it.
    list.SetNameValueSeparator(QLatin1Char(':'));
    list.SetValues(QStringLiteral("Mode"), QStringLiteral("fast"));
    EXPECT_EQ(list[2], QStringLiteral("Mode:fast"));
    EXPECT_EQ(list.Values(QStringLiteral("mode")), QStringLiteral("fast"));
}

TEST(StringList, NewValueGoesToItsPlaceInASortedList)
{
    TStringList list;
    list.SetSorted(true);
    Fill(list, {"a=1", "c=3"});
    // Adding through SetValues must respect the sorted order: b=2 goes between the two lines
    // instead of to the end.
    list.SetValues(QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_EQ(Lines(list), (QStringList{"a=1", "b=2", "c=3"}));
}

// ---------------------------------------------------------------------------------------------
// Comma and delimited text

TEST(StringList, CommaTextQuotesWhatWouldNotReadBack)
{
    // Each row is written and then read back. A single empty item needs a pair of quotes, because
    // without them it would look like a list with no items; two empty items are already told apart
    // by the comma between them.
    const struct
    {
        const char *name;
        QStringList lines;
        QString text;
    } cases[] = {
        {"plain", {"a", "b", "c"}, "a,b,c"},
        {"blank inside", {"a b", "c"}, "\"a b\",c"},
        {"delimiter inside", {"x,y"}, "\"x,y\""},
        {"quote inside is doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {"tab is a blank", {"a\tb"}, "\"a\tb\""},
        {"empty item in the middle", {"a", "", "b"}, "a,,b"},
        {"one empty item", {""}, "\"\""},
        {"two empty items", {"", ""}, ","},
        {"no items", {}, ""},
        {"diacritics need no quotes", {"ăîșț", "Ș"}, "ăîșț,Ș"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        Fill(list, c.lines);
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(Lines(back), c.lines);
    }
}

TEST(StringList, CommaTextReading)
{
    // Reading accepts more than writing produces. Outside quotes a blank parts items just as a
    // comma does, and a closing quote ends its item even when text follows at once: "ab"cd gives
    // ab and cd. A comma at either end stands beside an empty item.
    const struct
    {
        const char *name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"blanks around items are skipped", "  a ,  b  ", {"a", "b"}},
        {"a blank separates", "a b", {"a", "b"}},
        {"trailing delimiter adds an empty item", "a,", {"a", ""}},
        {"leading delimiter adds an empty item", ",a", {"", "a"}},
        {"unterminated quote takes the rest", "\"open, end", {"open, end"}},
        {"text after a closing quote is a new item", "\"ab\"cd,e", {"ab", "cd", "e"}},
        {"only blanks", "   ", {}},
        {"a NUL ends the text", QString("a,b") + QChar(0) + "c", {"a", "b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(Lines(list), c.lines);
    }
}

TEST(StringList, DelimitedTextFollowsDelimiterQuoteAndStrictness)
{
    TStringList list;
    list.SetDelimiter(QLatin1Char(';'));
    list.SetQuoteChar(QLatin1Char('\''));
    // In strict mode blanks are ordinary characters, so "a b" and " lead" need no quotes; only a
    // line that contains the delimiter or the quote character gets them.
    list.SetStrictDelimiter(true);
    Fill(list, {"a b", "c;d", "it's", " lead"});
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("a b;'c;d';'it''s'; lead"));
    // Comma text ignores the settings made above: it uses the comma and the double quote, and
    // blanks force quotes even though the list is strict.
    EXPECT_EQ(list.CommaText(), QStringLiteral("\"a b\",c;d,it's,\" lead\""))
        << "comma text keeps its own rules";

    TStringList back;
    back.SetDelimiter(QLatin1Char(';'));
    back.SetQuoteChar(QLatin1Char('\''));
    back.SetStrictDelimiter(true);
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(Lines(back), Lines(list));

    // Strict reading keeps the blanks around the semicolon as part of the items, and the final
    // semicolon adds an empty one.
    back.SetDelimitedText(QStringLiteral("x y ; z;"));
    EXPECT_EQ(Lines(back), (QStringList{"x y ", " z", ""}));

    // Without strictness the same blanks separate, so "x y" falls into two items and the blanks
    // around the semicolon disappear.
    back.SetStrictDelimiter(false);
    back.SetDelimitedText(QStringLiteral("x y ; z"));
    EXPECT_EQ(Lines(back), (QStringList{"x", "y", "z"}));
}

// ---------------------------------------------------------------------------------------------
// Files

class StringListFile : public testing::Test
{
protected:
    QString Path(const char *name) const { return FDir.filePath(QString::fromUtf8(name)); }
    // The test framework builds a new fixture for each test, so each one works in its own empty
    // folder, which is deleted with the fixture.
    QTemporaryDir FDir;
};

TEST_F(StringListFile, SaveWritesUtf8WithCrLfAndLoadReadsItBack)
{
    TStringList list;
    Fill(list, {"Configuratie", "Țară=România", ""});
    const QString file = Path("list.txt");
    list.SaveToFile(file);
    // The literal is cut after \x9a because the next letter, a, is a hexadecimal digit and would
    // be read as part of the escape. The bytes show that no byte order mark is written and that
    // the last, empty line is saved as a bare line break.
    EXPECT_EQ(ReadBytes(file), QByteArray("Configuratie\r\n\xc8\x9a"
                                          "ar\xc4\x83=Rom\xc3\xa2nia\r\n\r\n"));
    TStringList loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(Lines(loaded), Lines(list));
}

TEST_F(StringListFile, LoadAcceptsLfLinesAndAByteOrderMark)
{
    const QString file = Path("bom.txt");
    // UTF-8 with its three-byte mark, which must not end up in the first line.
    WriteBytes(file, QByteArray("\xef\xbb\xbf"
                                "first\nsecond\n"));
    TStringList list;
    list.LoadFromFile(file);
    EXPECT_EQ(Lines(list), (QStringList{"first", "second"}));

    // The same kind of text in UTF-16, low byte first. The length 8 is given because the data
    // contains zero bytes, at which a plain literal would be cut off: two for the mark and two for
    // each of the three characters.
    WriteBytes(file, QByteArray("\xff\xfe"
                                "a\0\n\0b\0",
                                8));
    // Loading replaces the earlier lines instead of adding to them.
    list.LoadFromFile(file);
    EXPECT_EQ(Lines(list), (QStringList{"a", "b"}));
}

TEST_F(StringListFile, FailedLoadKeepsTheList)
{
    TStringList list;
    Fill(list, {"keep"});
    // A file that cannot be opened and a file that cannot be decoded raise different errors, so a
    // caller can tell them apart.
    EXPECT_THROW(list.LoadFromFile(Path("missing.txt")), EFileError);

    const QString broken = Path("broken.txt");
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. The valid line in front
    // would show up if lines were taken over before the whole file had been decoded.
    WriteBytes(broken, QByteArray("ok\n\xc3\x28\n"));
    EXPECT_THROW(list.LoadFromFile(broken), EConvertError);
    EXPECT_EQ(Lines(list), QStringList{"keep"});
}

TEST_F(StringListFile, FailedSaveKeepsTheOldFile)
{
    const QString file = Path("settings.txt");
    TStringList old;
    old.Add(QStringLiteral("old content"));
    old.SaveToFile(file);

    // 2000 lines of more than 40 characters come to over 80,000 bytes, far beyond the limit of
    // 4096 set below.
    TStringList big;
    for (int i = 0; i < 2000; ++i)
        big.Add(QStringLiteral("line %1 of a file larger than the write limit").arg(i));

    // A file size limit makes the write fail half way, as a full disk would.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error; by default the signal would
    // end the whole test program.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    EXPECT_THROW(big.SaveToFile(file), EFileError);
    // The limit and the signal handler belong to the whole process, so both are put back before
    // anything else runs that may write files.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(ReadBytes(file), QByteArray("old content\r\n"));
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{"settings.txt"})
        << "no temporary file is left behind";
    // A missing folder is reported as an error; saving does not create it.
    EXPECT_THROW(old.SaveToFile(Path("no/such/folder/x.txt")), EFileError);
}

// ---------------------------------------------------------------------------------------------
// Indexes, objects, events

TEST(StringList, IndexOutOfRangeRaisesListError)
{
    TStringList list;
    Fill(list, {"a", "b", "c"});
    // Each row gives the index that the message must name. For exchange and move that is the bad
    // one of the two, 9 or 3, and not the valid 0.
    const struct
    {
        const char *name;
        std::function<void()> call;
        int index;
    } cases[] = {
        {"read below", [&] { list.Strings(-1); }, -1},
        {"read past the end", [&] { list.Strings(3); }, 3},
        {"write", [&] { list.SetStrings(7, QStringLiteral("x")); }, 7},
        {"object", [&] { list.Objects(3); }, 3},
        {"delete", [&] { list.Delete(5); }, 5},
        {"insert past the end", [&] { list.Insert(4, QStringLiteral("x")); }, 4},
        {"exchange", [&] { list.Exchange(0, 9); }, 9},
        {"move target", [&] { list.Move(0, 3); }, 3},
        {"value from index", [&] { list.ValueFromIndex(3); }, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // ADD_FAILURE records the problem and lets the loop go on, where FAIL would leave the
            // test and hide the remaining rows.
            ADD_FAILURE() << "no error";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(c.index));
        }
    }
    EXPECT_EQ(Lines(list), (QStringList{"a", "b", "c"}));
}

TEST(StringList, ObjectsAreGuardedAndOwnedOnRequest)
{
    TStringList list;
    QObject kept;
    list.AddObject(QStringLiteral("kept"), &kept);
    {
        // Lives only in this block, while its line stays in the list beyond it.
        QObject gone;
        list.AddObject(QStringLiteral("gone"), &gone);
        EXPECT_EQ(list.IndexOfObject(&gone), 1);
    }
    EXPECT_EQ(list.Objects(1), nullptr) << "a destroyed object reads back as nullptr";
    // This list was not asked to own its objects, so neither Delete nor Clear may destroy kept,
    // which is a local variable.
    list.Delete(0);
    list.Clear();
    // kept is destroyed at the end of the test: a double free would crash here.

    QPointer<QObject> deleted = new QObject;
    // A QPointer does not own its object and turns null when the object is destroyed. These are
    // declared outside the block so that they can still be asked after the owning list is gone.
    QPointer<QObject> cleared = new QObject;
    QPointer<QObject> moved = new QObject;
    QPointer<QObject> atEnd = new QObject;
    {
        // Passing true makes the list the owner of its objects, so the test itself deletes none of
        // them.
        TStringList owner(true);
        owner.AddObject(QStringLiteral("deleted"), deleted);
        owner.AddObject(QStringLiteral("moved"), moved);
        owner.Delete(0);
        EXPECT_TRUE(deleted.isNull());
        owner.AddObject(QStringLiteral("other"), cleared);
        // The lines are moved, other before this call and the reverse after it. A move done as
        // delete and insert must not let the deletion destroy the object on the way.
        owner.Move(0, 1);
        EXPECT_FALSE(moved.isNull()) << "moving a line keeps its object";
        owner.Clear();
        EXPECT_TRUE(cleared.isNull());
        EXPECT_TRUE(moved.isNull());
        // Left in the list on purpose, so that its destruction is the work of the list's
        // destructor.
        owner.AddObject(QStringLiteral("end"), atEnd);
    }
    EXPECT_TRUE(atEnd.isNull());
}

TEST(StringList, ChangeEventsWrapEachChangeAndEachOutermostUpdate)
{
    TStringList list;
    QStringList log;
    // Logging the count shows the moment of each event: the first still sees the old number of
    // lines, the second the new one.
    list.OnChanging = [&](QObject *sender) {
        EXPECT_EQ(sender, &list);
        log.append(QStringLiteral("changing %1").arg(list.Count()));
    };
    list.OnChange = [&](QObject *) { log.append(QStringLiteral("change %1").arg(list.Count())); };

    list.Add(QStringLiteral("a"));
    EXPECT_EQ(log, (QStringList{"changing 0", "change 1"}));

    log.clear();
    // The inner EndUpdate must stay silent. One line is added and one deleted within the outer
    // pair, so both events report a count of 1.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(QStringLiteral("b"));
    list.EndUpdate();
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(log, (QStringList{"changing 1", "change 1"}));

    log.clear();
    // Each call replaces the whole content but is one change to the listener, so the counts go
    // from 1 to 3 and then from 3 to 2 without steps between.
    list.SetText(QStringLiteral("x\ny\nz"));
    list.SetCommaText(QStringLiteral("p,q"));
    EXPECT_EQ(log, (QStringList{"changing 1", "change 3", "changing 3", "change 2"}));
}

TEST(StringList, AssignCopiesLinesObjectsAndRules)
{
    TStringList source;
    QObject object;
    source.SetCaseSensitive(true);
    source.SetDuplicates(dupAccept);
    source.SetSorted(true);
    source.SetDelimiter(QLatin1Char('|'));
    source.AddObject(QStringLiteral("b"), &object);
    source.Add(QStringLiteral("B"));
    source.Add(QStringLiteral("a"));

    TStringList copy;
    // Must be gone after the copy, which shows that Assign replaces the content.
    copy.Add(QStringLiteral("old"));
    copy.Assign(&source);
    EXPECT_EQ(Lines(copy), (QStringList{"a", "b", "B"}));
    EXPECT_EQ(copy.Objects(1), &object);
    EXPECT_TRUE(copy.Sorted());
    EXPECT_TRUE(copy.CaseSensitive());
    EXPECT_EQ(copy.Duplicates(), dupAccept);
    EXPECT_EQ(copy.Delimiter(), QLatin1Char('|'));

    // A plain descendant has no sorting rules to take over, but the lines still arrive in the
    // order of the source.
    PlainStrings plain;
    plain.Assign(&source);
    EXPECT_EQ(Lines(plain), Lines(source));

    // A component is not a list of strings, so there is nothing to copy and the call must fail
    // instead of doing nothing.
    TComponent component(nullptr);
    EXPECT_THROW(copy.Assign(&component), EConvertError);
}

// The base class builds everything from the primitives of a descendant.
TEST(Strings, BaseOperationsWorkOverPrimitivesOnly)
{
    PlainStrings strings;
    strings.SetText(QStringLiteral("a=1\nb=2\nc=3"));
    // The target is the index the line has afterwards: a=1 leaves position 0 and ends at 2, while
    // the others close up.
    strings.Move(0, 2);
    EXPECT_EQ(Lines(strings), (QStringList{"b=2", "c=3", "a=1"}));
    strings.Exchange(0, 1);
    EXPECT_EQ(Lines(strings), (QStringList{"c=3", "b=2", "a=1"}));
    // The name is found whatever its case, and the line takes the spelling given here, as in
    // TStringList.
    strings.SetValues(QStringLiteral("B"), QStringLiteral("20"));
    EXPECT_EQ(strings[1], QStringLiteral("B=20"));
    EXPECT_EQ(strings.IndexOf(QStringLiteral("A=1")), 2);
    // The primitives of PlainStrings raise no list error themselves, so the range check has to
    // come from the base class. It must act before a line is taken out, or the count below would
    // drop to 2.
    EXPECT_THROW(strings.Move(0, 3), EListError);
    EXPECT_EQ(strings.Count(), 3);
    EXPECT_EQ(strings.CommaText(), QStringLiteral("c=3,B=20,a=1"));
}
