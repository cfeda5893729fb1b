/*
 * Puts a dataset into edit state on demand; the journal reset beside it is an empty function.
 */
#include "framework/data/KvxDBCtrl32Global.h"

#include "framework/data/KvxDBRoutines.h"
#include "platform/db/DataSet.h"

namespace KvxDBCtrl32Global {

void EnsureEditMode(TDataSet *dataSet)
{
    const TDataSetState state = dataSet->State();
    if (state != dsEdit && state != dsInsert)
        dataSet->Edit();
}

void ClearNotifyModifTable() {}

} // namespace KvxDBCtrl32Global
