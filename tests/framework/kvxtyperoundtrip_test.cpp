// Every column type the PostgreSQL driver maps goes back to the server as it was read: a row of
// each type is read, written back unchanged and with one other field changed, copied as new
// rows and those deleted again, through the platform's apply (the row found by every value as
// read), read in binary and as text, and through the framework's batched apply (found by its
// key and the values as read), with the program in two time zones and its session in a third.
// The server must hold exactly what it held, and the as-read check must never take the user's
// own row for another user's change.

#include "KvxConnectionFixture.h"
#include "framework/data/KvxDBTables.h"

#include <QDateTime>
#include <QScopeGuard>
#include <ctime>
#include <functional>

namespace {

class KvxTypeRoundTripTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        Run(QStringLiteral(
            "CREATE TABLE firma1.tipuri (id bigint PRIMARY KEY, ts timestamp, tstz timestamptz, "
            "num numeric(15, 4), dbl double precision, rl real, i2 smallint, txt text, "
            "vc varchar(20), ch char(5), by bytea, bo boolean, dt date, tm time, iv interval, "
            "js json, jb jsonb, uu uuid, ar integer[], tstzar timestamptz[])"));
        Run(QStringLiteral(
            "INSERT INTO firma1.tipuri VALUES (1, '2024-03-31 02:30:15.123456', "
            "'2024-07-01 23:59:59.654321+00', 12345.6789, 0.1, 0.1, 7, 'abc  ', 'ab  ', 'x', "
            "'\\x00ff10', true, '2024-02-29', '13:14:15.987654', '1 day 02:03:04.5', "
            "'{\"a\": [1, 2]}', '{\"b\": null}', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', "
            "'{1,2,3}', '{\"2024-01-01 00:00:00.000001+00\"}'), "
            "(2, '1999-12-31 23:59:59.999999', '2024-12-31 22:30:00.000001-03:30', -0.0001, "
            "-1.5e300, 3.4e38, -32768, '', '', '', '', false, '0001-01-01', '00:00:00.000001', "
            "'-1 mons', 'null', '[]', '00000000-0000-0000-0000-000000000000', '{}', '{}'), "
            "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL, NULL)"));
    }

    // The table as the framework's batched apply writes it: found by its key.
    static void OpenBatched(TKvxDBDetailTable &table, TKvxSQLConnection &connection)
    {
        table.SetConnection(&connection);
        table.SetTableName(QStringLiteral("firma1.tipuri"));
        table.UpdateOptions().KeyFields = QStringLiteral("ID");
        table.Open();
    }

    void Run(const QString &sql) const
    {
        TSQLQuery query(nullptr);
        query.SetConnection(Admin.get());
        query.SQL()->SetText(sql);
        query.ExecSQL();
    }

    // The rows as the server writes them, in one fixed zone, but for the one field a case
    // changes (i2), which follows.
    QString ServerText() const
    {
        return Scalar(*Admin, QStringLiteral("SELECT string_agg(ROW(id, ts, tstz, num, dbl, rl, "
                                             "txt, vc, ch, by, bo, dt, tm, iv, js, jb, uu, ar, "
                                             "tstzar)::text || ' ' || coalesce(i2::text, '-'), "
                                             "E'\\n' ORDER BY id) FROM firma1.tipuri"))
            .toString();
    }
};

// The program's zone, for the length of a case.
class TZoneGuard
{
public:
    explicit TZoneGuard(const QByteArray &zone)
        : FOld(qgetenv("TZ"))
        , FHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TZoneGuard()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FOld;
    bool FHad;
};

TEST_F(KvxTypeRoundTripTest, EveryMappedTypeGoesBackAsItWasRead)
{
    Run(QStringLiteral("SET TimeZone = 'UTC'"));
    const QString before = ServerText();
    ASSERT_FALSE(before.isEmpty());
    // Each road reads the table on a session of the test's own, whose zone is neither of the
    // program's, and hands back what its apply raised (empty when it went). Rows whose columns
    // the driver all reads in binary come so; an interval among them brings every column as
    // text.
    using TChange = std::function<void(TDataSet &)>;
    using TRoad = std::function<QString(TKvxSQLConnection &, const TChange &)>;
    const auto platformApply = [](const QString &columns) {
        return [columns](TKvxSQLConnection &connection, const TChange &change) {
            TSQLQuery query(nullptr);
            query.SetConnection(&connection);
            query.SetCachedUpdates(true);
            query.UpdateOptions().UpdateTableName = QStringLiteral("firma1.tipuri");
            query.SQL()->SetText(QStringLiteral("SELECT ") + columns +
                                 QStringLiteral(" FROM firma1.tipuri ORDER BY id"));
            query.Open();
            change(query);
            try {
                query.ApplyUpdates(0);
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
            return query.ChangeCount() == 0 ? QString() : QStringLiteral("rows left in the log");
        };
    };
    const QString every = QStringLiteral("ts, tstz, num, dbl, rl, i2, txt, vc, ch, by, bo, dt, tm, "
                                         "iv, js, jb, uu, ar, tstzar");
    const QString binary = QStringLiteral("ts, tstz, num, dbl, rl, i2, txt, vc, ch, by, bo, dt, "
                                          "tm, js, jb, uu");
    const struct
    {
        const char *Name;
        QString Read; // the columns it reads besides the key
        TRoad Save;
    } roads[] = {
        {"the platform's apply, every value as read, read as text", every,
         platformApply(QStringLiteral("*"))},
        {"the platform's apply, every value as read, read in binary", binary,
         platformApply(QStringLiteral("id, ") + binary)},
        {"the framework's batched apply, key and values as read", every,
         [](TKvxSQLConnection &connection, const TChange &change) {
             TKvxDBDetailTable table(nullptr);
             OpenBatched(table, connection);
             change(table);
             try {
                 table.ApplyCachedChanges();
             } catch (const std::exception &error) {
                 return QString::fromUtf8(error.what());
             }
             return QString();
         }},
    };
    const auto unchanged = [](TDataSet &table) {
        // Every field written back with the value it was read with.
        for (table.First(); !table.Eof(); table.Next()) {
            table.Edit();
            for (int i = 0; i < table.FieldCount(); ++i)
                table.Fields()[i]->SetAsVariant(table.Fields()[i]->AsVariant());
            table.Post();
        }
    };
    const auto oneField = [](int value) {
        return [value](TDataSet &table) {
            for (table.First(); !table.Eof(); table.Next()) {
                table.Edit();
                table.FieldByName(QStringLiteral("i2"))->SetAsInteger(value);
                table.Post();
            }
        };
    };
    // Every row again as a new one under its id + 100, each value copied as read.
    const auto copied = [](TDataSet &table) {
        std::vector<QVariantList> rows;
        for (table.First(); !table.Eof(); table.Next()) {
            rows.emplace_back();
            for (int i = 0; i < table.FieldCount(); ++i)
                rows.back() << table.Fields()[i]->AsVariant();
        }
        for (const QVariantList &row : rows) {
            table.Append();
            for (int i = 0; i < table.FieldCount(); ++i)
                table.Fields()[i]->SetAsVariant(row[i]);
            table.FieldByName(QStringLiteral("id"))->SetAsInteger(row[0].toInt() + 100);
            table.Post();
        }
    };
    const auto copiesDeleted = [](TDataSet &table) {
        table.First();
        while (!table.Eof()) {
            if (table.FieldByName(QStringLiteral("id"))->AsInteger() > 100)
                table.Delete();
            else
                table.Next();
        }
    };
    int value = 0;
    for (const char *const zone : {"UTC", "Asia/Kathmandu"}) {
        const TZoneGuard program(zone);
        for (const auto &road : roads) {
            SCOPED_TRACE(std::string(road.Name) + ", program in " + zone);
            const std::unique_ptr<TKvxSQLConnection> connection =
                NewConnection(QStringLiteral("FIRMA1"));
            connection->Open();
            connection->ExecDirect(QStringLiteral("SET TimeZone = 'America/St_Johns'"));
            const QString start = ServerText();
            EXPECT_EQ(road.Save(*connection, unchanged).toStdString(), "");
            EXPECT_EQ(ServerText().toStdString(), start.toStdString())
                << "an unchanged row came back changed";
            ++value;
            EXPECT_EQ(road.Save(*connection, oneField(value)).toStdString(), "")
                << "the row's own values were taken for another user's change";
            QStringList expected = start.split(u'\n');
            for (QString &row : expected)
                row = row.section(u' ', 0, -2) + u' ' + QString::number(value);
            EXPECT_EQ(ServerText().toStdString(), expected.join(u'\n').toStdString());
            const QString changed = ServerText();
            EXPECT_EQ(road.Save(*connection, copied).toStdString(), "");
            const auto rowsOf = [&](const char *rows) {
                return Scalar(*Admin, QStringLiteral("SELECT string_agg(ROW(%1)::text, E'\\n' "
                                                     "ORDER BY id) FROM firma1.tipuri WHERE %2")
                                          .arg(road.Read, QLatin1String(rows)))
                    .toString()
                    .toStdString();
            };
            EXPECT_EQ(rowsOf("id > 100"), rowsOf("id < 100"))
                << "a new row differs from the one it copied";
            EXPECT_EQ(road.Save(*connection, copiesDeleted).toStdString(), "")
                << "a copy's own values were taken for another user's change";
            EXPECT_EQ(ServerText().toStdString(), changed.toStdString());
        }
    }
    // The instants are the same as first written, whatever zone read and wrote them.
    EXPECT_EQ(Scalar(*Admin, QStringLiteral("SELECT string_agg(tstz::text, ' ' ORDER BY id) "
                                            "FROM firma1.tipuri"))
                  .toString(),
              QStringLiteral("2024-07-01 23:59:59.654321+00 2025-01-01 02:00:00.000001+00"));
}

// Both applies find their row also by the values as read of the columns read as texts: a long
// text (a memo), an interval, a json, a jsonb, arrays. Another user's change to one of them,
// made in a second session between the read and the save, is not written over, and the save
// is refused: the batched apply finds the row by its key and those values, the platform's by
// every value when the table's key is not among the columns read.
TEST_F(KvxTypeRoundTripTest, AnotherUsersChangeToAValueReadAsTextIsNotWrittenOver)
{
    const std::pair<const char *, const char *> changes[] = {
        {"txt", "'abc, scris de altul'"},
        {"iv", "'1 day 02:03:04.6'"},
        {"js", "'{\"a\": [1, 2] }'"},
        {"jb", "'{\"b\": 0}'"},
        {"ar", "'{1,2,4}'"},
        {"tstzar", "'{\"2024-01-01 00:00:00.000002+00\"}'"},
    };
    // Each road changes i2 of its own row (1, and 2 whose values differ from every change) in a
    // table it read before the other user's change, and answers the text of the apply's
    // refusal (empty when it wrote).
    using TRoad = std::function<QString(TKvxSQLConnection &, const std::function<void()> &)>;
    const auto refusal = [](const std::function<void()> &apply) {
        try {
            apply();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    const struct
    {
        const char *Name;
        int Row;
        TRoad Save;
    } roads[] = {
        {"the batched apply", 1,
         [&](TKvxSQLConnection &connection, const std::function<void()> &otherUser) {
             TKvxDBDetailTable table(nullptr);
             OpenBatched(table, connection);
             otherUser();
             EXPECT_TRUE(table.Locate(QStringLiteral("id"), 1));
             table.Edit();
             table.FieldByName(QStringLiteral("i2"))->SetAsInteger(99);
             table.Post();
             return refusal([&] { table.ApplyCachedChanges(); });
         }},
        {"the platform's apply", 2,
         [&](TKvxSQLConnection &connection, const std::function<void()> &otherUser) {
             TSQLQuery query(nullptr);
             query.SetConnection(&connection);
             query.SetCachedUpdates(true);
             query.UpdateOptions().UpdateTableName = QStringLiteral("firma1.tipuri");
             query.SQL()->SetText(QStringLiteral("SELECT i2, txt, iv, js, jb, ar, tstzar FROM "
                                                 "firma1.tipuri ORDER BY id"));
             query.Open();
             query.FetchAll(); // every row read before the other user's change
             otherUser();
             EXPECT_TRUE(query.Locate(QStringLiteral("i2"), -32768));
             query.Edit();
             query.FieldByName(QStringLiteral("i2"))->SetAsInteger(99);
             query.Post();
             // The platform's apply hands a row it could not write to its reconcile event.
             QString refused;
             query.OnReconcileError = [&](TDataSet *, const Exception &error,
                                          TMemTable::TUpdateKind, TMemTable::TReconcileAction &) {
                 refused = error.Message();
             };
             EXPECT_EQ(query.ApplyUpdates(0), 1);
             return refused;
         }},
    };
    const auto row = [this](int id) {
        return Scalar(*Admin,
                      QStringLiteral("SELECT ROW(tipuri.*)::text FROM firma1.tipuri WHERE id = %1")
                          .arg(id))
            .toString()
            .toStdString();
    };
    for (const auto &road : roads) {
        for (const auto &[column, value] : changes) {
            SCOPED_TRACE(std::string(road.Name) + ", " + column);
            const std::unique_ptr<TKvxSQLConnection> connection =
                NewConnection(QStringLiteral("FIRMA1"));
            connection->Open();
            std::string theirs;
            const QString refused = road.Save(*connection, [&] {
                Run(QStringLiteral("UPDATE firma1.tipuri SET %1 = %2 WHERE id = %3")
                        .arg(QLatin1String(column), QLatin1String(value))
                        .arg(road.Row));
                theirs = row(road.Row);
            });
            EXPECT_FALSE(refused.isEmpty()) << "the other user's change was written over";
            EXPECT_TRUE(refused.contains(QStringLiteral("alt utilizator")) ||
                        refused.contains(QStringLiteral("another user")))
                << refused.toStdString();
            EXPECT_EQ(row(road.Row), theirs);
        }
    }
}

// Values the user typed in another spelling than the server's own find their row again in a
// second apply of the same transaction, which checks the values the first one wrote.
TEST_F(KvxTypeRoundTripTest, ValuesTypedInAnotherSpellingFindTheirRowAgain)
{
    const std::unique_ptr<TKvxSQLConnection> connection = NewConnection(QStringLiteral("FIRMA1"));
    connection->Open();
    TKvxDBDetailTable table(nullptr);
    OpenBatched(table, *connection);
    const auto apply = [&](const char *column, const char *value) {
        ASSERT_TRUE(table.Locate(QStringLiteral("id"), 1));
        table.Edit();
        table.FieldByName(QLatin1String(column))->SetAsString(QLatin1String(value));
        table.Post();
        table.ApplyCachedChanges();
    };
    connection->StartTransaction();
    apply("iv", "48 hours");
    apply("jb", "{\"b\" :null}");
    apply("js", "{ \"a\":1 }");
    apply("ar", "{ 1, 2 }");
    apply("tstzar", "{\"2024-01-01 02:00:00.5+02\"}");
    apply("txt", "done");
    connection->Commit();
    Run(QStringLiteral("SET TimeZone = 'UTC'"));
    EXPECT_EQ(Scalar(*Admin, QStringLiteral("SELECT ROW(iv, jb, js, ar, tstzar, txt)::text FROM "
                                            "firma1.tipuri WHERE id = 1"))
                  .toString()
                  .toStdString(),
              "(48:00:00,\"{\"\"b\"\": null}\",\"{ \"\"a\"\":1 }\",\"{1,2}\","
              "\"{\"\"2024-01-01 00:00:00.5+00\"\"}\",done)");
}

// A time stamp with time zone is shown in the program's zone, to the microsecond.
TEST_F(KvxTypeRoundTripTest, AnInstantIsShownInTheProgramsZone)
{
    const TZoneGuard program("Asia/Kathmandu"); // +05:45
    const std::unique_ptr<TKvxSQLConnection> connection = NewConnection(QString());
    connection->Open();
    connection->ExecDirect(QStringLiteral("SET TimeZone = 'America/St_Johns'"));
    for (const char *sql : {"SELECT tstz FROM firma1.tipuri WHERE id = 1",
                            // An interval among the columns brings the row as text.
                            "SELECT tstz, iv FROM firma1.tipuri WHERE id = 1"}) {
        SCOPED_TRACE(sql);
        TSQLQuery query(nullptr);
        query.SetConnection(connection.get());
        query.SQL()->SetText(QString::fromLatin1(sql));
        query.Open();
        TField *const field = query.Fields()[0];
        EXPECT_EQ(field->DataType(), ftTimeStamp);
        const qint64 micros = std::llround(field->AsFloat() * 86400000000.0);
        const qint64 expected = (QDate(2024, 7, 2).toJulianDay() - 2415019) * 86400000000LL +
                                (5LL * 3600 + 44 * 60 + 59) * 1000000LL + 654321;
        EXPECT_EQ(micros, expected);
    }
}

} // namespace
