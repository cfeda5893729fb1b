// Rows packed into blocks and cursor lists kept in chunks: edits that change a row's size,
// orders of texts beyond ASCII, equal keys under an index across many chunks, and clones
// that follow changes of a large table.

#include "tests/db/DbTestSupport.h"

#include "platform/db/PackedRow.h"

#include <gtest/gtest.h>

namespace {

TEST(PackedRowTest, TextsCompareAsQStringComparesThem)
{
    // Pairs chosen where byte order and UTF-16 order part: U+E000..U+FFFF against characters
    // beyond U+FFFF, case folding beyond ASCII, prefixes and embedded nulls.
    const QString texts[] = {QString(),
                             QStringLiteral("a"),
                             QStringLiteral("A"),
                             QStringLiteral("ab"),
                             QString::fromUtf8("\xEF\xBC\xA1"),      // U+FF21
                             QString::fromUtf8("\xF0\x9F\x98\x80"),  // U+1F600
                             QString::fromUtf8("\xC3\xA9t\xC3\xA9"), // été
                             QString::fromUtf8("\xC3\x89T\xC3\x89"), // ÉTÉ
                             QString::fromUtf8("\xC5\xBF"),          // long s, folds to s
                             QStringLiteral("s"),
                             QString(QChar(0)) + QStringLiteral("x")};
    // The same pairs behind a long shared prefix, so that the difference lies past the first
    // eight bytes or within a later group of eight.
    const QString prefixes[] = {QString(), QStringLiteral("D:/Servere/Instanta")};
    for (const QString &prefix : prefixes) {
        for (const QString &shortA : texts) {
            for (const QString &shortB : texts) {
                for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                    const QString a = prefix + shortA;
                    const QString b = prefix + shortB;
                    const QByteArray x = a.toUtf8();
                    const QByteArray y = b.toUtf8();
                    const int expected = QString::compare(a, b, cs);
                    const int actual =
                        CompareUtf8({x.constData(), size_t(x.size())},
                                    {y.constData(), size_t(y.size())}, cs == Qt::CaseInsensitive);
                    EXPECT_EQ(actual, expected < 0 ? -1 : (expected > 0 ? 1 : 0))
                        << a.toStdString() << " / " << b.toStdString() << " cs " << cs;
                }
            }
        }
    }
}

TEST(PackedRowTest, AByteBeyondAsciiIsSeenWhereverItFallsInTheWordsScanned)
{
    // Texts are checked several bytes at a time: a stray byte or a valid sequence at every
    // place of two words and a tail.
    for (size_t length = 0; length <= 19; ++length) {
        const std::string ascii(length, 'a');
        EXPECT_TRUE(IsValidUtf8(ascii)) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string stray = ascii;
            stray[at] = '\xff';
            EXPECT_FALSE(IsValidUtf8(stray)) << length << " at " << at;
            if (at + 1 < length) {
                std::string accented = ascii;
                accented.replace(at, 2, "\xc3\xa9"); // é
                EXPECT_TRUE(IsValidUtf8(accented)) << length << " at " << at;
            }
        }
    }
}

TEST(PackedRowTest, EveryTypePacksAndUnpacksWithNulls)
{
    const std::vector<TFieldType> types = {ftString, ftSmallint, ftInteger, ftLargeint, ftByte,
                                           ftFloat,  ftBCD,      ftBoolean, ftDateTime, ftBlob};
    const TRowLayout layout(types);
    TBcd amount;
    ASSERT_TRUE(TBcd::TryParse(QStringLiteral("-12.345"), amount));
    const TRowValues values = {
        QString::fromUtf8("z\xC3\xBCrich"), -7,   123456789, qlonglong(1) << 40,     200, 2.5,
        QVariant::fromValue(amount),        true, 45000.25,  QByteArray("\0\1\2", 3)};
    std::vector<char> packed;
    layout.Pack(values, packed);
    EXPECT_EQ(layout.Values(packed.data()), values);
    TRowValues nulls(types.size());
    layout.Pack(nulls, packed);
    for (int i = 0; i < layout.FieldCount(); ++i)
        EXPECT_TRUE(TRowLayout::IsNull(packed.data(), i)) << i;
}

class MemTableRowsTest : public ::testing::Test
{
protected:
    void SetUp() override { DefineInstanceTable(Table); }
    TMemTable Table{nullptr};
};

TEST_F(MemTableRowsTest, TextsThatGrowAndShrinkInPlaceKeepTheOtherValues)
{
    AppendInstance(Table, QStringLiteral("short"), 1);
    AppendInstance(Table, QStringLiteral("next"), 2);
    Table.SetCachedUpdates(true);
    Table.First();
    for (const QString &folder : {QString(200, u'x'), QStringLiteral("s"), QString(),
                                  QString::fromUtf8("\xC3\xA4\xF0\x9F\x98\x80")}) {
        Table.Edit();
        Table.FieldByName("Folder")->SetAsString(folder);
        Table.FieldByName("AuthPass")->SetAsString(folder + folder);
        Table.Post();
        EXPECT_EQ(Table.FieldByName("Folder")->AsString(), folder);
        EXPECT_EQ(Table.FieldByName("AuthPass")->AsString(), folder + folder);
        EXPECT_EQ(Table.FieldByName("Port")->AsInteger(), 1);
        EXPECT_TRUE(Table.FieldByName("Sufix")->IsNull());
        ASSERT_TRUE(Table.OriginalValues().has_value());
        EXPECT_EQ(Table.OriginalValues()->at(1).toString(), QStringLiteral("short"));
    }
    EXPECT_EQ(Column(Table, "Folder").back(), QStringLiteral("next"));
    Table.First();
    Table.RevertRecord();
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), QStringLiteral("short"));
    EXPECT_TRUE(Table.FieldByName("AuthPass")->IsNull());
}

TEST_F(MemTableRowsTest, ValuesReadFromStoredRowsStayValidWhileOthersAreRead)
{
    Table.SetCachedUpdates(true);
    AppendInstance(Table, QStringLiteral("first"), 1);
    AppendInstance(Table, QStringLiteral("second"), 2);
    Table.CommitUpdates();
    Table.First();
    TField *const folder = Table.FieldByName("Folder");
    TField *const port = Table.FieldByName("Port");
    const QVariant heldFolder = folder->GetData();
    const QVariant heldPort = port->GetData();
    // Reading the same fields again, of this row and of another, must not touch what is held.
    EXPECT_EQ(folder->GetData().toString(), QStringLiteral("first"));
    Table.Next();
    EXPECT_EQ(folder->GetData().toString(), QStringLiteral("second"));
    EXPECT_EQ(port->GetData().toInt(), 2);
    EXPECT_EQ(heldFolder.toString(), QStringLiteral("first"));
    EXPECT_EQ(heldPort.toInt(), 1);

    Table.Edit();
    folder->SetAsString(QStringLiteral("changed"));
    Table.Post();
    const std::optional<TRowValues> heldOriginal = Table.OriginalValues();
    Table.First();
    Table.Edit();
    folder->SetAsString(QStringLiteral("also changed"));
    Table.Post();
    ASSERT_TRUE(Table.OriginalValues().has_value());
    EXPECT_EQ(Table.OriginalValues()->at(1).toString(), QStringLiteral("first"));
    ASSERT_TRUE(heldOriginal.has_value());
    EXPECT_EQ(heldOriginal->at(1).toString(), QStringLiteral("second"));
}

TEST_F(MemTableRowsTest, EqualKeysUnderAnIndexKeepTheirOrderAcrossManyChunks)
{
    // Enough rows that the cursor's list is split many times, inserted out of order.
    constexpr int rows = 3000;
    Table.SetIndexFieldNames("Port");
    for (int i = 0; i < rows; ++i)
        AppendInstance(Table, QString::number(i), (i * 7) % 10);
    ASSERT_EQ(Table.RecordCount(), rows);
    int previousPort = -1;
    int previousNumber = -1;
    int position = 0;
    for (Table.First(); !Table.Eof(); Table.Next()) {
        const int port = Table.FieldByName("Port")->AsInteger();
        const int number = Table.FieldByName("Folder")->AsString().toInt();
        ASSERT_EQ(Table.RecNo(), ++position);
        ASSERT_GE(port, previousPort);
        if (port == previousPort) {
            ASSERT_GT(number, previousNumber) << "rows of one key stay in the order they came";
        }
        previousPort = port;
        previousNumber = number;
    }
    // Take every other row of key 3 out of the middle, then look them up by key and bookmark.
    ASSERT_TRUE(Table.Locate("Port", 3));
    const TBookmark first = Table.GetBookmark();
    for (int i = 0; i < 100; ++i) {
        Table.Delete();
        Table.Next();
    }
    EXPECT_EQ(Table.RecordCount(), rows - 100);
    EXPECT_FALSE(Table.BookmarkValid(first));
    ASSERT_TRUE(Table.FindKey({3}));
    EXPECT_EQ(Table.FieldByName("Port")->AsInteger(), 3);
    Table.Prior();
    EXPECT_EQ(Table.FieldByName("Port")->AsInteger(), 2);
    const TBookmark mark = Table.GetBookmark();
    Table.Last();
    Table.GotoBookmark(mark);
    EXPECT_EQ(Table.FieldByName("Port")->AsInteger(), 2);
}

TEST_F(MemTableRowsTest, IndexedLocateFindsEveryKeyAfterInsertsAndDeletesAcrossChunks)
{
    // Keys with a long common prefix arrive out of order, so rows go in at the front of
    // chunks and chunks split; then rows leave, the first ones of chunks among them.
    constexpr int rows = 3000;
    const auto key = [](int i) { return QStringLiteral("D:/Servere/Instanta%1").arg(i); };
    Table.SetIndexFieldNames("Folder");
    for (int i = 0; i < rows; ++i)
        AppendInstance(Table, key((i * 1777) % rows), i);
    for (int i = 0; i < rows; i += 3) {
        ASSERT_TRUE(Table.Locate("Folder", key(i)));
        Table.Delete();
    }
    Table.First();
    Table.Delete();
    const QString firstLeft = Table.FieldByName("Folder")->AsString();
    EXPECT_EQ(firstLeft, key(10));
    for (int i = 0; i < rows; ++i) {
        const bool present = i % 3 != 0 && key(i) != key(1);
        ASSERT_EQ(Table.Locate("Folder", key(i)), present) << i;
        if (present) {
            EXPECT_EQ(Table.FieldByName("Folder")->AsString(), key(i));
        }
    }
    EXPECT_FALSE(Table.Locate("Folder", QStringLiteral("D:/Servere/Instanta")));
    EXPECT_FALSE(Table.Locate("Folder", QStringLiteral("D:/Servere/Instanta99999")));
}

TEST_F(MemTableRowsTest, ManyClonesOverALargeTableFollowEachOthersPosts)
{
    constexpr int rows = 2000;
    for (int i = 0; i < rows; ++i)
        AppendInstance(Table, QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0')), i);
    std::vector<std::unique_ptr<TMemTable>> clones;
    for (int i = 0; i < 8; ++i) {
        clones.push_back(std::make_unique<TMemTable>(nullptr));
        clones.back()->CloneCursor(&Table);
        clones.back()->SetIndexFieldNames(i % 2 ? "Folder:D" : "Port");
        ASSERT_TRUE(clones.back()->Locate("Port", 1000 + i));
    }
    // Move a row from the end to the front of every order and drop one in the middle.
    Table.Last();
    Table.Edit();
    Table.FieldByName("Folder")->SetAsString("a");
    Table.FieldByName("Port")->SetAsInteger(-1);
    Table.Post();
    ASSERT_TRUE(Table.Locate("Port", 500));
    Table.Delete();
    for (int i = 0; i < 8; ++i) {
        TMemTable &clone = *clones[static_cast<size_t>(i)];
        EXPECT_EQ(clone.RecordCount(), rows - 1);
        EXPECT_EQ(clone.FieldByName("Port")->AsInteger(), 1000 + i) << "position kept";
        clone.Locate("Port", -1);
        EXPECT_EQ(clone.RecNo(), i % 2 ? rows - 1 : 1);
        EXPECT_FALSE(clone.Locate("Port", 500));
    }
}

TEST_F(MemTableRowsTest, LocateWithoutAnIndexOnTextsBeyondAscii)
{
    const char *folders[] = {"Zürich", "ÉTÉ", "été", "plain"};
    for (int i = 0; i < 4; ++i)
        AppendInstance(Table, QString::fromUtf8(folders[i]), i);
    const struct
    {
        const char *key;
        TLocateOptions options;
        int port; // -1: not found
    } cases[] = {{"été", {}, 2},
                 {"ÉTÉ", loCaseInsensitive, 1},
                 {"zür", loPartialKey, -1},
                 {"ZÜR", TLocateOptions(loPartialKey | loCaseInsensitive), 0},
                 {"pla", loPartialKey, 3},
                 {"PLAIN", loCaseInsensitive, 3},
                 {"plai", {}, -1}};
    for (const auto &c : cases) {
        const bool found = Table.Locate("Folder", QString::fromUtf8(c.key), c.options);
        EXPECT_EQ(found, c.port >= 0) << c.key;
        if (found) {
            EXPECT_EQ(Table.FieldByName("Port")->AsInteger(), c.port) << c.key;
        }
    }
}

} // namespace
