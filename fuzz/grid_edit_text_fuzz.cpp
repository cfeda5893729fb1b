// Feeds arbitrary texts to the grid's value-list and edited-number routines: the first byte
// picks the routine, the rest is the text. A value list ("value==text" lines) is read against
// a number and a text value; a typed number is checked against NUMERIC(5,2). A crash, a read
// past the end, or a checked number that keeps more digits than the column holds is a bug.

#include "framework/grid/KvxDBGridRoutines.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

TMemTable &Table()
{
    static TMemTable *table = [] {
        auto *t = new TMemTable(nullptr);
        t->FieldDefs().Add(QStringLiteral("N"), ftInteger);
        t->FieldDefs().Add(QStringLiteral("S"), ftString, 20);
        TFieldDef &bcd = t->FieldDefs().Add(QStringLiteral("B"), ftFMTBcd, 2);
        bcd.Precision = 5;
        t->CreateDataSet();
        t->AppendRecord({3, QStringLiteral("12"), QVariant()});
        return t;
    }();
    return *table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    TMemTable &table = Table();
    if (data[0] % 2 == 0) {
        TStringList list;
        KvxDBGridRoutines::SplitToList(text, QStringLiteral("\n"), &list);
        QString shown;
        for (const char *name : {"N", "S"}) {
            try {
                KvxDBGridRoutines::LookupDisplayText(table.FieldByName(QLatin1String(name)), shown,
                                                     &list);
            } catch (const Exception &) {
            }
        }
        KvxDBGridRoutines::IndexOfText(text, &list);
        KvxDBGridRoutines::IndexOfValue(text, &list);
        return 0;
    }
    QString checked = text;
    try {
        KvxDBGridRoutines::CheckEditText(table.FieldByName(QStringLiteral("B")), checked);
    } catch (const Exception &) {
        if (!checked.isEmpty())
            std::abort();
        return 0;
    }
    int digits = 0;
    for (const QChar c : checked)
        if (c.isDigit())
            ++digits;
    if (digits > 5)
        std::abort();
    return 0;
}
