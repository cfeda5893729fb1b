// Feeds arbitrary texts to the dataset filter language: the first byte picks the filter options
// (case-insensitive, partial compare off), the rest is the filter text. A text that parses is
// bound to a small table of each field kind and evaluated on its rows, one of them all null.
// The same text in parentheses, and negated twice, must parse (unless that nests it too deep)
// and give the same verdicts. Any exception other than the language's own errors, a crash or a
// sanitizer report is a bug.

#include "platform/db/FilterExpression.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

TMemTable &Table()
{
    static TMemTable *table = [] {
        auto *t = new TMemTable(nullptr);
        t->FieldDefs().Add(QStringLiteral("N"), ftInteger);
        t->FieldDefs().Add(QStringLiteral("S"), ftString, 20);
        t->FieldDefs().Add(QStringLiteral("F"), ftFloat);
        t->FieldDefs().Add(QStringLiteral("D"), ftDateTime);
        t->FieldDefs().Add(QStringLiteral("B"), ftBoolean);
        t->FieldDefs().Add(QStringLiteral("Order date"), ftDate);
        t->CreateDataSet();
        return t;
    }();
    return *table;
}

const std::vector<TRowValues> &Rows()
{
    static const std::vector<TRowValues> rows = {
        {3, QStringLiteral("Abc"), 2.5, 45356.75, true, 45000.0},
        {-7, QStringLiteral("a'b%_*"), -0.0, -10.25, false, 1.0},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}};
    return rows;
}

// The verdict on each row, or nothing when the text is refused (tooDeep tells whether for its
// nesting).
std::optional<std::vector<bool>> Verdicts(const QString &text, TFilterOptions options,
                                          bool *tooDeep = nullptr)
{
    std::optional<TFilterExpression> expression;
    try {
        expression.emplace(text);
        expression->Bind([](const QString &name) { return Table().FindField(name); }, options);
    } catch (const EDatabaseError &error) {
        if (tooDeep)
            *tooDeep = error.Message().contains(QStringLiteral("nested deeper"));
        return std::nullopt;
    }
    std::vector<bool> verdicts;
    for (const TRowValues &row : Rows())
        verdicts.push_back(expression->Evaluate(row));
    return verdicts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TFilterOptions options;
    options.setFlag(foCaseInsensitive, data[0] & 1);
    options.setFlag(foNoPartialCompare, data[0] & 2);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    const auto verdicts = Verdicts(text, options);
    if (!verdicts)
        return 0;
    const QString inner = QLatin1Char('(') + text + QLatin1Char(')');
    for (const QString &same : {inner, QStringLiteral("NOT NOT ") + inner}) {
        bool tooDeep = false;
        const auto again = Verdicts(same, options, &tooDeep);
        if (again != verdicts && !(!again && tooDeep))
            std::abort();
    }
    return 0;
}
