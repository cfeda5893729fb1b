#pragma once
// The SQL editor: completion of table names, column names and keywords in an SQL memo, and
// the aliases the text declares ("from ARTICOLE A" lets "A." list the columns of ARTICOLE).
// The logic works on narrow views of the memo, of the completion component and of the
// database, so that it runs on texts alone; SQLEditorControls binds it to the real controls.

#include "platform/toolkit/Controls.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class TDataSet;

namespace SQLEditor {
// Set once the view-columns designer has opened, never cleared: later editors start with
// their completion unlinked, and the designer's alias handler stays idle.
inline bool g_NoSQLProposal = false;
} // namespace SQLEditor

// What the editor reads of its memo.
class ISQLEditorMemo
{
public:
    virtual ~ISQLEditorMemo() = default;
    // CR LF line breaks.
    virtual QString Text() const = 0;
    // The caret offset in characters of Text (a line break counts two).
    virtual int SelStart() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual QString DataField() const = 0;
};

// What the editor uses of the completion component.
class ISQLEditorCompletion
{
public:
    virtual ~ISQLEditorCompletion() = default;
    virtual void ClearItems() = 0;
    virtual void SetItems(const QStringList &items) = 0;
    // The strings the component inserts (its keyword list).
    virtual QStringList InsertList() const = 0;
    // Detaches the component from every memo.
    virtual void ClearEditorLink() = 0;
};

// Where the names come from: both run a query and raise its database error.
class ISQLCatalog
{
public:
    virtual ~ISQLCatalog() = default;
    // The first column of every row of sql.
    virtual QStringList FirstColumn(const QString &sql) = 0;
    // The names of the fields sql yields.
    virtual QStringList FieldNames(const QString &sql) = 0;
};

// The catalog of the current connection.
std::unique_ptr<ISQLCatalog> CurrentConnectionCatalog();

// Which list the completion shows.
enum class TSQLCompletionList { None = -1, Tables = 0, Columns = 1, Keywords = 2 };

class TSQLEditor
{
public:
    // Fills the table list of the current schema: its database error leaves the constructor.
    TSQLEditor(ISQLEditorMemo &memo, ISQLEditorCompletion &completion, ISQLCatalog &catalog,
               TDataSet *table, const QString &tmpTableName);
    virtual ~TSQLEditor();
    TSQLEditor(const TSQLEditor &) = delete;
    TSQLEditor &operator=(const TSQLEditor &) = delete;

    // Rebuilds the alias list from the whole text.
    virtual void CheckAliases();
    // Every sub-select passes here before it runs.
    virtual QString FillOwner(const QString &sql) const { return sql; }

    // The handlers of the memo's and the completion component's events.
    void CompletionExecute();
    void MemoKeyPress(QChar key);
    void MemoKeyDown(WORD key, TShiftState shift);
    void MemoChange();

    // The alias step at every blank and comma of text, without clearing the list.
    void ScanAliases(const QString &text);
    // The alias step on the text before a typed blank or comma.
    void AliasStep(QString text);

    TSQLCompletionList LastList() const { return FLastList; }
    const QStringList &Tables() const { return FTables; }
    QStringList &Aliases() { return FAliases; }
    const QStringList &Aliases() const { return FAliases; }
    QString TmpTableName() const { return FTmpTableName; }
    QString SQLField() const { return FSQLField; }
    TDataSet *Table() const { return FTable; }
    bool AfterInsert() const { return FAfterInsert; }

    // The value of the alias entry named name (case ignored); empty when there is none.
    QString AliasValue(const QString &name) const;
    bool HasAlias(const QString &name) const;
    bool IsTable(const QString &name) const;

    // The word before the caret that decides the list; exposed for the tests.
    static QString WordBeforeCaret(const QString &text, int caret);

    // Called by TSQLEditorX's CheckAliases with the editor as sender.
    std::function<void(TSQLEditor *sender)> OnCheckAliases;

private:
    void ShowTables();
    void ShowKeywords();
    void ShowColumns(QString name);
    void SubSelectColumns(const QString &name, const QString &subSelect);

    ISQLEditorMemo &FMemo;
    ISQLEditorCompletion &FCompletion;
    ISQLCatalog &FCatalog;
    TDataSet *FTable = nullptr;
    QString FSQLField;
    QString FTmpTableName;
    TSQLCompletionList FLastList = TSQLCompletionList::None;
    bool FAfterInsert = false;
    QStringList FAliases;
    QStringList FTables;
};

// The designer's editor: the alias list comes from its owner.
class TSQLEditorX : public TSQLEditor
{
public:
    using TSQLEditor::TSQLEditor;
    void CheckAliases() override;
};

// The probe that learns a sub-select's columns without fetching rows; empty when the text
// is not a query (it must begin with SELECT or WITH).
QString SubSelectProbe(const QString &subSelect);
