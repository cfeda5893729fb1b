#pragma once
// TKvxDBListDlg: the pick-list filled from a lookup dataset when it is executed, one item per
// record with the record's key (Cod) and display text. TKvxDBLookupDataLink tells it when its
// source's dataset comes and goes.

#include "framework/grid/KvxListDlg.h"
#include "platform/db/DataSource.h"

#include <memory>

// One row of the data-bound list: the record's key, 64-bit as the keys it is written into.
class TKvxDBListDlgItem : public TKvxListDlgItem
{
public:
    using TKvxListDlgItem::TKvxListDlgItem;
    qint64 Cod = 0;
};

// A data link that reports its active changes, with the link's dataset as sender.
class TKvxDBLookupDataLink : public TDataLink
{
public:
    TNotifyEvent OnActiveChanged;

protected:
    void ActiveChanged() override;
};

class TKvxDBListDlg : public TKvxListDlg
{
    Q_OBJECT
    Q_PROPERTY(QString LookupField MEMBER LookupField)
    Q_PROPERTY(QString LookupDisplay MEMBER LookupDisplay)
    Q_PROPERTY(TDataSource *LookupSource READ LookupSource WRITE SetLookupSource)
public:
    Q_INVOKABLE explicit TKvxDBListDlg(TComponent *owner);
    ~TKvxDBListDlg() override;

    TDataSource *LookupSource() const { return FDataSetState->DataSource(); }
    void SetLookupSource(TDataSource *value);

    // Both fill the items from the source's dataset first.
    int Execute(TControl *control, int aWidth = 0, int aDefaultRowHeight = 0) override;
    int ExecutePoint(const QPoint &point) override;

    // The row's item; nullptr when out of range.
    TKvxDBListDlgItem *DBItem(int index) const;

    QString LookupField;
    QString LookupDisplay;

private:
    // Replaces the items by the dataset's records, first to last; nothing without a dataset
    // or key field. The record the dataset stood on is kept.
    void FillItems();

    std::unique_ptr<TKvxDBLookupDataLink> FDataSetState;
};

// Start-up: registers the data-bound list dialog (called from RegisterKvxListDlgClasses).
void RegisterKvxDBListDlgClasses();
