// Rows packed into blocks and cursor lists kept in chunks: edits that change a row's size,
// orders of texts beyond ASCII, equal keys under an index across many chunks, and clones
// that follow changes of a large table.

#include "tests/db/DbTestSupport.h"

#include "platform/db/PackedRow.h"
#include "platform/db/RowView.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string_view>

namespace {

// Pairs chosen where byte order and UTF-16 order part: U+E000..U+FFFF against characters
// beyond U+FFFF, case folding beyond ASCII, prefixes and embedded nulls.
const QString OrderTexts[] = {QString(),
                              QStringLiteral("a"),
                              QStringLiteral("A"),
                              QStringLiteral("ab"),
                              QStringLiteral("_"),
                              QString::fromUtf8("\xEF\xBC\xA1"),      // U+FF21
                              QString::fromUtf8("\xF0\x9F\x98\x80"),  // U+1F600
                              QString::fromUtf8("\xC3\xA9t\xC3\xA9"), // été
                              QString::fromUtf8("\xC3\x89T\xC3\x89"), // ÉTÉ
                              QString::fromUtf8("\xC5\xBF"),          // long s, folds to s
                              QString::fromUtf8("\xE2\x84\xAA"),      // Kelvin sign, folds to k
                              QStringLiteral("s"),
                              QStringLiteral("k"),
                              QString(QChar(0)),
                              QString(QChar(0)) + QStringLiteral("x")};
// The same pairs behind a shared prefix, so that the difference lies past the first eight
// bytes, or past what a sort prefix holds.
const QString OrderPrefixes[] = {QString(), QStringLiteral("D:/Servere/Instanta"),
                                 QStringLiteral("D:/Servere/Instante/Kx/Server.Rest")};

template<typename TVisit>
void ForEachOrderPair(TVisit visit)
{
    for (const QString &prefix : OrderPrefixes) {
        for (const QString &shortA : OrderTexts) {
            for (const QString &shortB : OrderTexts) {
                for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
                    visit(prefix + shortA, prefix + shortB, cs);
            }
        }
    }
}

int SignOf(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

TEST(PackedRowTest, TextsCompareAsQStringComparesThem)
{
    ForEachOrderPair([](const QString &a, const QString &b, Qt::CaseSensitivity cs) {
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        const int actual =
            CompareUtf8({x.constData(), size_t(x.size())}, {y.constData(), size_t(y.size())},
                        cs == Qt::CaseInsensitive);
        EXPECT_EQ(actual, SignOf(QString::compare(a, b, cs)))
            << a.toStdString() << " / " << b.toStdString() << " cs " << cs;
    });
}

TEST(PackedRowTest, SortPrefixesThatDifferOrderAsTheValuesDo)
{
    // A search trusts the prefixes wherever they differ, so they must never contradict the
    // comparison, for texts and for integers of either sign.
    const TRowLayout layout({ftString, ftLargeint});
    const auto prefixOf = [&](const QVariant &value, int field, bool caseInsensitive) {
        TRowValues values(2);
        values[static_cast<size_t>(field)] = value;
        std::vector<char> packed;
        layout.Pack(values, packed);
        TSortPrefix prefix;
        prefix.Valid = static_cast<unsigned char>(layout.SortPrefix(
            packed.data(), field, caseInsensitive, prefix.Bytes, TSortPrefix::Capacity));
        return std::pair(prefix, packed);
    };
    int decided = 0;
    ForEachOrderPair([&](const QString &a, const QString &b, Qt::CaseSensitivity cs) {
        const bool caseInsensitive = cs == Qt::CaseInsensitive;
        const auto [x, rowA] = prefixOf(a, 0, caseInsensitive);
        const auto [y, rowB] = prefixOf(b, 0, caseInsensitive);
        const int byPrefix = ComparePrefixes(x, y);
        if (byPrefix != 0) {
            ++decided;
            EXPECT_EQ(byPrefix, layout.Compare(rowA.data(), rowB.data(), 0, caseInsensitive))
                << a.toStdString() << " / " << b.toStdString() << " cs " << cs;
        }
    });
    EXPECT_GT(decided, 0);
    const qint64 numbers[] = {std::numeric_limits<qint64>::min(), -300, -1, 0, 1, 255, 256,
                              std::numeric_limits<qint64>::max()};
    for (const qint64 a : numbers) {
        for (const qint64 b : numbers) {
            const auto [x, rowA] = prefixOf(a, 1, false);
            const auto [y, rowB] = prefixOf(b, 1, false);
            EXPECT_EQ(ComparePrefixes(x, y), layout.Compare(rowA.data(), rowB.data(), 1, false))
                << a << " / " << b;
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

// A search within a chunk decides on the bytes of the rows' keys past what the whole chunk
// shares. Keys here share more than a prefix holds, differ just past it, stop early at a
// character the prefix cannot hold, or are null; rows land at the fronts and ends of chunks
// whose keys are already made, with bytes the chunk's other rows do not share.
TEST_F(MemTableRowsTest, IndexedLocateDecidesOnKeysThatShareLongOrStopEarly)
{
    const QString longShared(40, u'p');
    const auto key = [&](int i) {
        switch (i % 4) {
        case 0:
            return longShared + QString::number(i);
        case 1:
            return QStringLiteral("D:/S%1").arg(i);
        case 2:
            return QString::fromUtf8("D:/S\xEF\xBC\xA1%1").arg(i); // U+FF21 stops the prefix
        default:
            return QStringLiteral("D:/S%1x%2").arg(i % 10).arg(i);
        }
    };
    constexpr int rows = 2400;
    for (const char *order : {"Folder", "Folder:D", "Folder:N"}) {
        TMemTable table(nullptr);
        DefineInstanceTable(table);
        table.SetIndexFieldNames(order);
        for (int i = 0; i < rows; i += 2)
            AppendInstance(table, key((i * 1777) % rows), i);
        table.Append();
        table.FieldByName("Folder")->SetValue(QVariant());
        table.FieldByName("Port")->SetAsInteger(-1);
        table.Post();
        // Every key searched once, so that the chunks make their keys; then the other half
        // goes in among them, and some rows leave.
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(table.Locate("Folder", key(i)), i % 2 == 0) << order << " " << i;
        for (int i = 1; i < rows; i += 2)
            AppendInstance(table, key((i * 1777) % rows), i);
        for (int i = 0; i < rows; i += 5) {
            ASSERT_TRUE(table.Locate("Folder", key(i))) << order << " " << i;
            table.Delete();
        }
        for (int i = 0; i < rows; ++i) {
            ASSERT_EQ(table.Locate("Folder", key(i)), i % 5 != 0) << order << " " << i;
            if (i % 5 != 0) {
                ASSERT_EQ(table.FieldByName("Folder")->AsString(), key(i)) << order;
            }
        }
        EXPECT_TRUE(table.Locate("Folder", QVariant()));
        EXPECT_EQ(table.FieldByName("Port")->AsInteger(), -1);
        EXPECT_FALSE(table.Locate("Folder", longShared));
        EXPECT_FALSE(table.Locate("Folder", longShared + QStringLiteral("99999")));
    }
}

TEST_F(MemTableRowsTest, IndexedLocateFollowsEditsUnderEveryKindOfOrder)
{
    // Each order reads its first key its own way (descending, without regard to case, a
    // number, a second field behind it); edits move rows between chunks and to their fronts
    // and ends, and every key is then looked up by text and by number.
    constexpr int rows = 2000;
    std::map<QString, int> expected; // folder -> port of the rows left
    for (int i = 0; i < rows; ++i) {
        const int n = (i * 1777) % rows;
        const QString folder = QStringLiteral("D:/Servere/Instanta%1").arg(n);
        AppendInstance(Table, folder, n - rows / 2);
        expected[folder] = n - rows / 2;
    }
    std::vector<QString> gone;
    int round = 0;
    for (const char *order : {"Folder", "Folder:D", "Folder:N", "Port", "Port:D", "Port;Folder"}) {
        Table.SetIndexFieldNames(order);
        ++round;
        int index = 0;
        for (const auto &[folder, port] : std::map<QString, int>(expected)) {
            ++index;
            if (index % 7 != round % 7 && index % 11 != 0)
                continue;
            ASSERT_TRUE(Table.Locate("Folder", folder)) << order << " " << folder.toStdString();
            expected.erase(folder);
            if (index % 11 == 0) {
                Table.Delete();
                gone.push_back(folder);
                continue;
            }
            const QString renamed = round % 2 ? folder.toLower() : folder + QStringLiteral("b");
            const int renumbered = port + (port % 2 ? -100000 : 100000) * round;
            Table.Edit();
            Table.FieldByName("Folder")->SetAsString(renamed);
            Table.FieldByName("Port")->SetAsInteger(renumbered);
            Table.Post();
            expected[renamed] = renumbered;
            gone.push_back(folder);
        }
        // New rows at the front and the end, with numbers no other row has.
        for (const QString &folder : {QStringLiteral("A"), QStringLiteral("zz%1").arg(round)}) {
            const int port = 7777000 + round * 10 + (folder == QStringLiteral("A") ? 0 : 1);
            if (Table.Locate("Folder", folder))
                Table.Delete();
            AppendInstance(Table, folder, port);
            expected[folder] = port;
        }
        ASSERT_EQ(Table.RecordCount(), static_cast<int>(expected.size())) << order;
        for (const auto &[folder, port] : expected) {
            ASSERT_TRUE(Table.Locate("Folder", folder)) << order << " " << folder.toStdString();
            ASSERT_EQ(Table.FieldByName("Port")->AsInteger(), port) << order;
            ASSERT_TRUE(Table.Locate("Folder", folder.toUpper(), loCaseInsensitive)) << order;
            ASSERT_EQ(Table.FieldByName("Folder")->AsString().compare(folder, Qt::CaseInsensitive),
                      0);
            ASSERT_TRUE(Table.Locate("Port", port)) << order << " " << port;
            ASSERT_EQ(Table.FieldByName("Folder")->AsString(), folder) << order;
        }
        for (const QString &folder : gone) {
            if (!expected.count(folder)) {
                ASSERT_FALSE(Table.Locate("Folder", folder))
                    << order << " " << folder.toStdString();
            }
        }
        // The rows walk in the order's own sequence.
        Table.First();
        QString previous = Table.FieldByName("Folder")->AsString();
        for (Table.Next(); std::string_view(order) == "Folder" && !Table.Eof(); Table.Next()) {
            const QString folder = Table.FieldByName("Folder")->AsString();
            ASSERT_LT(previous, folder);
            previous = folder;
        }
    }
}

TEST_F(MemTableRowsTest, ALocateFindsItsFieldsAnewAfterTheTableIsRedefined)
{
    // A Locate keeps the fields it found by name; they move when the table is defined again.
    AppendInstance(Table, QStringLiteral("a"), 1);
    ASSERT_TRUE(Table.Locate("Port", 1));
    Table.Close();
    Table.FieldDefs().Clear();
    Table.FieldDefs().Add("Port", ftString, 10);
    Table.FieldDefs().Add("Folder", ftString, 10);
    Table.CreateDataSet();
    AppendInstance(Table, QStringLiteral("b"), 7);
    AppendInstance(Table, QStringLiteral("c"), 8);
    ASSERT_TRUE(Table.Locate("Port", QStringLiteral("8")));
    EXPECT_EQ(Table.FieldByName("Folder")->AsString(), QStringLiteral("c"));
    Table.Close();
    Table.FieldDefs().Clear();
    Table.FieldDefs().Add("Folder", ftString, 10);
    Table.CreateDataSet();
    EXPECT_THROW(Table.Locate("Port", 1), EDatabaseError);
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
