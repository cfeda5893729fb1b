// Feeds arbitrary filter-cell texts to the filter language: the first byte picks the column kind,
// the second the dialect, the forms and the pick list; the rest is the cell text, upper-cased as
// the grid passes it. With the second byte's high bit the cell text is the one the column filter
// editor composes instead: the third byte picks its relation row and null choice, and the rest,
// split at its first zero byte, gives the two values. The SQL writer and the local filter over a
// few fixed records (one of them null) both run; message boxes answer at once (no interactive
// session). A crash, a hang, or a condition whose single quotes do not pair up (a value leaking out
// of its literal) is a bug.

#include "framework/data/KvxDBFilterMath.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/grid/KvxDBFilterLang.h"
#include "framework/grid/KvxEditMiniFilter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Strings.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

TMemTable &Table()
{
    static TMemTable *table = [] {
        auto *t = new TMemTable(nullptr);
        t->FieldDefs().Add(QStringLiteral("T"), ftWideString, 40);
        t->FieldDefs().Add(QStringLiteral("N"), ftFloat);
        t->FieldDefs().Add(QStringLiteral("D"), ftDateTime);
        t->CreateDataSet();
        t->AppendRecord({QStringLiteral("LAPTE 'DULCE'"), 12.5, 45356.6});
        t->AppendRecord({QStringLiteral("1"), -3.0, -10.25});
        t->AppendRecord({QVariant(), QVariant(), QVariant()});
        return t;
    }();
    return *table;
}

const TStringList *PickList(int kind)
{
    static const auto make = [](std::initializer_list<const char *> entries) {
        auto *list = new TStringList;
        for (const char *entry : entries)
            list->Add(QString::fromUtf8(entry));
        return list;
    };
    static const TStringList *lists[] = {nullptr, make({"Activ", "Inactiv"}),
                                         make({"5==A", "X==B", "0==C"}), make({"0==", "1==Da"})};
    return lists[kind % 4];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const int kinds[] = {0, 1, 2, 3, 7};
    const int dataType = kinds[data[0] % 5];
    KvxDBRoutines::g_IsPostgreSQL = data[1] & 1;
    const bool localForms = data[1] & 2;
    const TStringList *pickList = PickList(data[1] >> 2);
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2),
                                     static_cast<qsizetype>(size - 2));
    if ((data[1] & 0x80) && size >= 3) {
        const int row = data[2] % 6 - 1;
        const int nullChoice = (data[2] / 6) % 3 - 1;
        const QString values = QString::fromUtf8(reinterpret_cast<const char *>(data + 3),
                                                 static_cast<qsizetype>(size - 3));
        const qsizetype split = values.indexOf(QChar(0));
        text = MiniFilterRules::Compose(dataType, row, values.left(split),
                                        split < 0 ? QString() : values.mid(split + 1), nullChoice);
    }
    text = text.toUpper();

    QString caption;
    QString sql;
    const TKvxNotices warnings =
        KvxDBFilterMath::FilterConditionSQL(QStringLiteral("T"), QStringLiteral("F"), text,
                                            dataType, caption, pickList, localForms, sql);
    if (!text.contains(u'@') && sql.count(u'\'') % 2 != 0)
        abort();

    const KvxDBFilterMath::TLocalFilter filter(text, dataType, pickList);
    TMemTable &table = Table();
    for (table.First(); !table.Eof(); table.Next())
        for (const char *name : {"T", "N", "D"})
            filter.Accepts(*table.FieldByName(QLatin1String(name)));
    return 0;
}
