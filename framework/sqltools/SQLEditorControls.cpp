/*
 * Connects the SQL editor logic to a real code editor and completion component. Two adapters
 * present the controls through the narrow interfaces the logic reads and writes, and the binding
 * owns them together with the catalog and the editor object. Control events run into the editor
 * object, which reads the memo through one adapter and fills the list through the other. The
 * controls belong to others, so they are held by QPointer and may disappear before the binding
 * does.
 */
#include "framework/sqltools/SQLEditorControls.h"

#include "platform/dbcontrols/DBCodeEdit.h"
#include "platform/rtl/Strings.h"

class TSQLEditorControls::TMemoView : public ISQLEditorMemo
{
public:
    explicit TMemoView(TDBCodeEditor *memo)
        : FMemo(memo)
    {}
    QString Text() const override { return FMemo ? FMemo->Text() : QString(); }
    int SelStart() const override { return FMemo ? FMemo->SelStart() : 0; }
    // A destroyed memo counts as read-only, so CheckAliases returns before it clears the aliases
    // already collected.
    bool ReadOnly() const override { return !FMemo || FMemo->ReadOnly(); }
    QString DataField() const override { return FMemo ? FMemo->DataField() : QString(); }

private:
    QPointer<TDBCodeEditor> FMemo;
};

class TSQLEditorControls::TCompletionView : public ISQLEditorCompletion
{
public:
    explicit TCompletionView(TCompletionProposal *completion)
        : FCompletion(completion)
    {}
    void ClearItems() override
    {
        if (FCompletion)
            FCompletion->ItemList()->Clear();
    }
    void SetItems(const QStringList &items) override
    {
        // The list takes one text with an item per line: COD and NAME go in as "COD\r\nNAME".
        if (FCompletion)
            FCompletion->ItemList()->SetText(items.join(QStringLiteral("\r\n")));
    }
    QStringList InsertList() const override
    {
        QStringList items;
        if (FCompletion)
            for (int i = 0; i < FCompletion->InsertList()->Count(); ++i)
                items << FCompletion->InsertList()->Strings(i);
        return items;
    }
    void ClearEditorLink() override
    {
        if (FCompletion)
            FCompletion->SetEditor(nullptr);
    }

private:
    QPointer<TCompletionProposal> FCompletion;
};

TSQLEditorControls::TSQLEditorControls(TDBCodeEditor *memo, TCompletionProposal *completion,
                                       TDataSet *table, const QString &tmpTableName, bool designer)
    : FMemo(memo)
    , FCompletion(completion)
    , FMemoView(std::make_unique<TMemoView>(memo))
    , FCompletionView(std::make_unique<TCompletionView>(completion))
    , FCatalog(CurrentConnectionCatalog())
{
    // The editor constructor queries the table list and may throw; no handler is set by then, so
    // the controls keep their earlier ones.
    if (designer)
        FEditor = std::make_unique<TSQLEditorX>(*FMemoView, *FCompletionView, *FCatalog, table,
                                                tmpTableName);
    else
        FEditor = std::make_unique<TSQLEditor>(*FMemoView, *FCompletionView, *FCatalog, table,
                                               tmpTableName);
    // The handlers capture a bare pointer, valid only while FEditor lives; the destructor
    // therefore clears them before the members go.
    TSQLEditor *editor = FEditor.get();
    completion->OnExecute = [editor](TCompletionKind, QObject *, QString &, int &, int &, bool &) {
        editor->CompletionExecute();
    };
    memo->OnKeyPress = [editor](QObject *, QChar &key) { editor->MemoKeyPress(key); };
    memo->OnKeyDown = [editor](QObject *, WORD &key, TShiftState shift) {
        editor->MemoKeyDown(key, shift);
    };
    memo->OnChange = [editor](QObject *) { editor->MemoChange(); };
}

TSQLEditorControls::~TSQLEditorControls()
{
    if (FCompletion)
        FCompletion->OnExecute = nullptr;
    if (FMemo) {
        FMemo->OnKeyPress = nullptr;
        FMemo->OnKeyDown = nullptr;
        FMemo->OnChange = nullptr;
    }
}

std::shared_ptr<void> BindSQLCompletion(TDBCodeEditor *memo, TCompletionProposal *completion)
{
    if (!memo || !completion)
        return nullptr;
    // Read before the binding is built, because the editor constructor unlinks the completion when
    // g_NoSQLProposal is set.
    TCustomCodeEditor *const linked = completion->Editor();
    try {
        auto binding =
            std::make_shared<TSQLEditorControls>(memo, completion, nullptr, QStringLiteral("?"));
        // Only the view-columns designer's editors go without completion once it opened.
        completion->SetEditor(linked);
        // The shared_ptr<void> still remembers the real type, so releasing the last copy runs the
        // destructor and clears the handlers.
        return binding;
    } catch (const std::exception &) {
        return nullptr;
    }
}
