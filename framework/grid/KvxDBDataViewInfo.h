#pragma once
// TKvxDBDataViewInfo: the description of a data view, a component of the host's data module.
// So far it holds what reading a view through its temporary table needs: the description's
// sequence number, which names the table, and the two switches.

#include "platform/rtl/Component.h"

class TKvxDBDataViewInfo : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxDBDataViewInfo(TComponent *owner);

    // The description's sequence number: descriptions count from 1 in order of creation.
    qint32 Index = 0;
    // PostgreSQL: the view is read through its temporary table (TMP_VIEW_ + Index).
    bool ViewFromTemp = false;
    // That table exists in the session; its owner clears this to have it made again.
    bool TempCreated = false;
    // The server package that holds the procedures of the view's editable table.
    QString Package;
};

namespace KvxDBDataViewInfo {

void RegisterClasses();

} // namespace KvxDBDataViewInfo
