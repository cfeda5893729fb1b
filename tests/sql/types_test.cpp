// Values through the PostgreSQL driver: every type there and back, parameter checks.

#include "SqlTestSupport.h"

#include "platform/db/DBFormat.h"

#include <QDate>

TEST_F(PgTest, EveryTypeRoundTripsWithNulls)
{
    const double day = DBFormat::ToDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    const double moment =
        DBFormat::ToDateTime(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58, 123)));
    const double time = QTime(13, 14, 15, 678).msecsSinceStartOfDay() / 86400000.0;
    const QByteArray bytes("a\0b\0\xff", 5);
    TBcd big;
    ASSERT_TRUE(TBcd::TryParse(QStringLiteral("123456789012345678901234567890"), big));
    TBcd small;
    ASSERT_TRUE(TBcd::TryParse(QStringLiteral("-0.0042"), small));
    const qint64 beyondDouble = (qint64(1) << 53) + 1;

    auto insert = NewQuery(QStringLiteral("INSERT INTO kx_types VALUES (:id, :i2, :i4, :i8, :f8, "
                                          ":n30, :n, :flag, :d, :t, :ts, :txt, :vc, :bin)"));
    TParams &p = insert->Params();
    p.ParamByName("id").SetAsInteger(1);
    p.ParamByName("i2").SetAsInteger(-32768);
    p.ParamByName("i4").SetAsInteger(2147483647);
    p.ParamByName("i8").SetAsLargeInt(beyondDouble);
    p.ParamByName("f8").SetAsFloat(0.1);
    p.ParamByName("n30").SetAsBcd(big);
    p.ParamByName("n").SetAsBcd(small);
    p.ParamByName("flag").SetAsBoolean(true);
    p.ParamByName("d").SetAsDate(day);
    p.ParamByName("t").SetDataType(ftTime);
    p.ParamByName("t").SetValue(time);
    p.ParamByName("ts").SetAsDateTime(moment);
    p.ParamByName("txt").SetAsString(QStringLiteral("ăîșț line\nnext"));
    p.ParamByName("vc").SetAsString(QStringLiteral("with 'quote' and :colon"));
    p.ParamByName("bin").SetAsBlob(bytes);
    EXPECT_EQ(insert->ExecSQL(), 1);
    // The second row: every value null.
    for (int i = 1; i < p.Count(); ++i)
        p[i].Clear();
    p.ParamByName("id").SetAsInteger(2);
    EXPECT_EQ(insert->ExecSQL(), 1);

    // Dates read right whatever the session's DateStyle.
    Connection->ExecDirect(QStringLiteral("SET datestyle TO GERMAN"));
    auto read = NewQuery(QStringLiteral("SELECT * FROM kx_types ORDER BY id"));
    read->Open();
    ASSERT_EQ(read->RecordCount(), 2);
    EXPECT_EQ(read->FieldByName("i2")->AsInteger(), -32768);
    EXPECT_EQ(read->FieldByName("i4")->AsInteger(), 2147483647);
    EXPECT_EQ(read->FieldByName("i8")->AsLargeInt(), beyondDouble);
    EXPECT_EQ(read->FieldByName("i8")->DataType(), ftLargeint);
    EXPECT_DOUBLE_EQ(read->FieldByName("f8")->AsFloat(), 0.1);
    EXPECT_EQ(read->FieldByName("n30")->AsVariant().value<TBcd>().ToString(),
              QStringLiteral("123456789012345678901234567890"));
    EXPECT_EQ(read->FieldByName("n")->AsVariant().value<TBcd>().ToString(),
              QStringLiteral("-0.0042"));
    EXPECT_EQ(read->FieldByName("n")->DataType(), ftFMTBcd);
    EXPECT_TRUE(read->FieldByName("flag")->AsBoolean());
    EXPECT_EQ(read->FieldByName("d")->DataType(), ftDate);
    EXPECT_DOUBLE_EQ(read->FieldByName("d")->AsDateTime(), day);
    EXPECT_EQ(DBFormat::FromDateTime(read->FieldByName("ts")->AsDateTime()),
              QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58, 123)));
    EXPECT_NEAR(read->FieldByName("t")->AsDateTime(), time, 1e-9);
    EXPECT_EQ(read->FieldByName("txt")->AsString(), QStringLiteral("ăîșț line\nnext"));
    EXPECT_EQ(read->FieldByName("vc")->AsString(), QStringLiteral("with 'quote' and :colon"));
    EXPECT_EQ(read->FieldByName("vc")->Size(), 40);
    EXPECT_EQ(read->FieldByName("bin")->AsVariant().toByteArray(), bytes);
    read->Next();
    for (int i = 1; i < read->FieldCount(); ++i)
        EXPECT_TRUE(read->Fields()[i]->IsNull()) << read->Fields()[i]->FieldName().toStdString();
    // The server itself compares the sent date under GERMAN.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT d::text FROM kx_types WHERE id = 1")).toString(),
              QStringLiteral("29.02.2024"));
}

TEST_F(PgTest, ParametersWithoutValueOrWithAnUnfitValueAreRefusedByName)
{
    auto query =
        NewQuery(QStringLiteral("SELECT * FROM customers WHERE id = :id AND name <> :name"));
    query->Params().ParamByName("name").SetAsString(QStringLiteral("x"));
    try {
        query->Open();
        ADD_FAILURE() << "opened";
    } catch (const ESQLError &error) {
        EXPECT_EQ(error.Code(), TSQLErrorCode::ParamNoValue);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("\"id\""))) << error.what();
    }
    query->Params().ParamByName("id").SetDataType(ftInteger);
    query->Params().ParamByName("id").SetValue(QStringLiteral("twelve"));
    try {
        query->Open();
        ADD_FAILURE() << "opened";
    } catch (const ESQLError &error) {
        EXPECT_EQ(error.Code(), TSQLErrorCode::ParamType);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("\"id\""))) << error.what();
    }
    EXPECT_EQ(LayerErrorOf([&] { query->Params().ParamByName("nope"); }),
              TSQLErrorCode::UnknownParam);
    // An explicit null is a value.
    query->Params().ParamByName("id").Clear();
    query->Open();
    EXPECT_EQ(query->RecordCount(), 0);
}

TEST_F(PgTest, TypesReadOnlyAsTextStillReadRightUnderEveryDateStyle)
{
    // An interval and an array are read as text; the dates, numbers and bytes beside them
    // then come as text too, written by the session's DateStyle.
    const QString sql = QStringLiteral(
        "SELECT INTERVAL '1 day 02:03:04' AS span, ARRAY[1, 2] AS list, DATE '2024-02-29' AS d, "
        "TIMESTAMP '2031-12-31 23:59:58.123' AS ts, 12345678901234::bigint AS big, "
        "2.5::float8 AS real, 123.4500::numeric(10, 4) AS amount, true AS flag, "
        "'\\x00ff'::bytea AS bin");
    const QDateTime moment(QDate(2031, 12, 31), QTime(23, 59, 58, 123));
    for (const char *style : {"ISO, DMY", "GERMAN", "SQL, MDY", "SQL, DMY", "Postgres, MDY"}) {
        SCOPED_TRACE(style);
        Connection->ExecDirect(QStringLiteral("SET datestyle TO ") + QString::fromLatin1(style));
        auto query = NewQuery(sql);
        query->Open();
        EXPECT_EQ(query->FieldByName("list")->AsString(), QStringLiteral("{1,2}"));
        EXPECT_FALSE(query->FieldByName("span")->AsString().isEmpty());
        EXPECT_EQ(DBFormat::FromDateTime(query->FieldByName("d")->AsDateTime()).date(),
                  QDate(2024, 2, 29));
        EXPECT_EQ(DBFormat::FromDateTime(query->FieldByName("ts")->AsDateTime()), moment);
        EXPECT_EQ(query->FieldByName("big")->AsLargeInt(), 12345678901234LL);
        EXPECT_DOUBLE_EQ(query->FieldByName("real")->AsFloat(), 2.5);
        EXPECT_EQ(query->FieldByName("amount")->AsVariant().value<TBcd>().ToString(),
                  QStringLiteral("123.4500"));
        EXPECT_TRUE(query->FieldByName("flag")->AsBoolean());
        EXPECT_EQ(query->FieldByName("bin")->AsVariant().toByteArray(), QByteArray("\0\xff", 2));
    }
    // An instant is written in the session's zone, which the styles but ISO name by its
    // abbreviation ("NDT"), by a bare offset ("+0545") or, for a POSIX offset, not at all: it
    // is read as the same instant, shown in the program's zone, also in an hour the session's
    // zone passes twice (03:30 EEST, then 03:30 EET).
    const std::pair<const char *, QDateTime> instants[] = {
        {"2024-07-01 23:59:59.654+00",
         QDateTime(QDate(2024, 7, 1), QTime(23, 59, 59, 654), Qt::UTC)},
        {"2024-12-31 22:30:00.001+00",
         QDateTime(QDate(2024, 12, 31), QTime(22, 30, 0, 1), Qt::UTC)},
        {"2024-10-27 00:30:00+00", QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC)},
        {"2024-10-27 01:30:00+00", QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC)},
    };
    QString instantsSql = QStringLiteral("SELECT INTERVAL '1 day' AS span");
    for (const auto &[text, utc] : instants)
        instantsSql += QStringLiteral(", TIMESTAMPTZ '%1'").arg(QLatin1String(text));
    for (const char *zone :
         {"America/St_Johns", "Asia/Kathmandu", "Europe/Bucharest", "UTC", "-02:30"}) {
        Connection->ExecDirect(QStringLiteral("SET TimeZone = '%1'").arg(QLatin1String(zone)));
        for (const char *style : {"ISO, DMY", "GERMAN", "SQL, MDY", "SQL, DMY", "Postgres, MDY"}) {
            SCOPED_TRACE(std::string(zone) + ", " + style);
            Connection->ExecDirect(QStringLiteral("SET datestyle TO ") +
                                   QString::fromLatin1(style));
            auto query = NewQuery(instantsSql);
            query->Open();
            for (int i = 0; i < int(std::size(instants)); ++i)
                EXPECT_NEAR(query->Fields()[i + 1]->AsFloat(),
                            DBFormat::ToDateTime(instants[i].second.toLocalTime()), 1e-9)
                    << instants[i].first;
        }
    }
}

TEST_F(PgTest, AReopenedQueryWhoseColumnsChangedTypeSaysSoOnceAndIsNeverRunTwice)
{
    Connection->ExecDirect(
        QStringLiteral("CREATE TABLE kx_shift (v integer); "
                       "CREATE SEQUENCE kx_runs; INSERT INTO kx_shift VALUES (2)"));
    // Each run of the text draws one number from the sequence: it tells how often it ran.
    auto query = NewQuery(QStringLiteral("SELECT v, nextval('kx_runs') AS run FROM kx_shift"));
    for (int run = 1; run <= 2; ++run) {
        query->Open();
        EXPECT_EQ(query->FieldByName("v")->AsInteger(), 2);
        EXPECT_EQ(query->FieldByName("run")->AsInteger(), run);
        query->Close();
    }
    Connection->ExecDirect(QStringLiteral(
        "ALTER TABLE kx_shift ALTER COLUMN v TYPE interval USING v * INTERVAL '1 day'"));
    EXPECT_EQ(LayerErrorOf([&] { query->Open(); }), TSQLErrorCode::ResultChanged);
    // Read as text from now on, in the first run after the change and in those after it.
    for (int run = 4; run <= 5; ++run) {
        query->Open();
        EXPECT_EQ(query->FieldByName("v")->AsString(), QStringLiteral("2 days"));
        EXPECT_EQ(query->FieldByName("run")->AsInteger(), run);
        query->Close();
    }
}

namespace {

// Keeps each row's values as the driver hands them over, as text.
class TTextRows final : public TSQLRowSink
{
public:
    void Columns(const std::vector<TSQLColumn> &) override {}
    void BeginRow() override { Rows.emplace_back(); }
    void Integer(int, qint64 v) override { Rows.back() << QString::number(v); }
    void Float(int, double v) override { Rows.back() << QString::number(v); }
    void Boolean(int, bool v) override { Rows.back() << QString::number(v); }
    void Bytes(int, std::string_view v) override
    {
        Rows.back() << QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    }
    void EndRow() override {}
    std::vector<QStringList> Rows;
};

} // namespace

// Decimals come in the server's binary form (groups of four digits, a weight, a scale) and the
// driver writes their text itself: each must read as the server's own text of it, whatever
// its size, scale and sign.
TEST_F(PgTest, DecimalsReadAsTheServerWritesThem)
{
    const auto command = Connection->Driver().NewCommand(
        QStringLiteral(
            "SELECT v, v::text FROM (VALUES ('0'::numeric), ('-0.5'), ('123.4500'), ('0.0001'), "
            "('10000.0001'), ('-99999999.99'), ('100000000000000000000'), ('12345678'), "
            "('1.234567890123456789012345678901'), ('-1e-20'), ('0.000'), ('NaN'), "
            "(99999.99999::numeric(12, 7))) t(v)"),
        {});
    TParams params;
    TTextRows rows;
    command->Execute(params, &rows);
    ASSERT_EQ(rows.Rows.size(), 13u);
    for (const QStringList &row : rows.Rows) {
        ASSERT_EQ(row.size(), 2);
        EXPECT_EQ(row[0].toStdString(), row[1].toStdString());
    }
}
