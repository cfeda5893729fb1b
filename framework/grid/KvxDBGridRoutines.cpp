#include "framework/grid/KvxDBGridRoutines.h"

#include "platform/db/DataSet.h"

namespace KvxDBGridRoutines {

void PostIfEditing(TDataSet *dataSet)
{
    const TDataSetState state = dataSet->State();
    if (state == dsEdit || state == dsInsert || state == dsSetKey)
        dataSet->Post();
}

} // namespace KvxDBGridRoutines
