// Feeds arbitrary texts to the SQL editor's word before the caret, its completion and its
// alias tracking (typed and rescanned), with a catalog that answers from fixed tables. A
// crash, a hang or an alias entry without its "=" is a bug.

#include "framework/sqltools/SQLEditor.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct TMemo : ISQLEditorMemo
{
    QString Body;
    int Caret = 0;
    QString Text() const override { return Body; }
    int SelStart() const override { return Caret; }
    bool ReadOnly() const override { return false; }
    QString DataField() const override { return QStringLiteral("SQL"); }
};

struct TCompletion : ISQLEditorCompletion
{
    void ClearItems() override {}
    void SetItems(const QStringList &) override {}
    QStringList InsertList() const override { return {QStringLiteral("Select")}; }
    void ClearEditorLink() override {}
};

struct TCatalog : ISQLCatalog
{
    QStringList FirstColumn(const QString &) override
    {
        return {QStringLiteral("ARTICOLE"), QStringLiteral("CLIENTI")};
    }
    QStringList FieldNames(const QString &) override
    {
        return {QStringLiteral("COD"), QStringLiteral("DEN")};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Rescans cost the square of the length: long inputs say nothing new.
    if (size > 4096)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TMemo memo;
    TCompletion completion;
    TCatalog catalog;
    TSQLEditor editor(memo, completion, catalog, nullptr, QStringLiteral("TMP_X"));
    memo.Body = text;
    for (int caret : {0, int(text.size() / 2), int(text.size()), int(text.size()) + 3}) {
        memo.Caret = caret;
        if (TSQLEditor::WordBeforeCaret(text, caret).size() > text.size())
            std::abort();
        editor.CompletionExecute();
        editor.MemoKeyPress(u' ');
    }
    editor.CheckAliases();
    for (const QString &entry : editor.Aliases())
        if (!entry.contains(u'='))
            std::abort();
    return 0;
}
