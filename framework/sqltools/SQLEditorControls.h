#pragma once
// The SQL editor on real controls: a data-aware code editor and a completion component. The
// binding takes over the editor's key-press, key-down and change events and the component's
// execute event, and gives them back (cleared) when it is destroyed.

#include "framework/sqltools/SQLEditor.h"

#include <QPointer>

#include <memory>

class TDBCodeEditor;
class TCompletionProposal;

class TSQLEditorControls
{
public:
    // designer: the view-columns designer's variant (TSQLEditorX). The table list's database
    // error leaves the constructor.
    TSQLEditorControls(TDBCodeEditor *memo, TCompletionProposal *completion, TDataSet *table,
                       const QString &tmpTableName, bool designer = false);
    ~TSQLEditorControls();
    TSQLEditorControls(const TSQLEditorControls &) = delete;
    TSQLEditorControls &operator=(const TSQLEditorControls &) = delete;

    TSQLEditor &Editor() { return *FEditor; }

private:
    class TMemoView;
    class TCompletionView;
    QPointer<TDBCodeEditor> FMemo;
    QPointer<TCompletionProposal> FCompletion;
    std::unique_ptr<TMemoView> FMemoView;
    std::unique_ptr<TCompletionView> FCompletionView;
    std::unique_ptr<ISQLCatalog> FCatalog;
    std::unique_ptr<TSQLEditor> FEditor;
};

// The editor bound to memo and completion for a form of its own (KvxHooks::BindSQLCompletion):
// the list stays linked to the memo as its creator linked it, and a table list that cannot be
// read leaves nothing bound (nullptr), the list keeping its own words.
std::shared_ptr<void> BindSQLCompletion(TDBCodeEditor *memo, TCompletionProposal *completion);
