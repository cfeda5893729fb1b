#include "framework/data/KvxDBCtrl32Global.h"

#include "framework/forms/KvxCustomizers.h"
#include "platform/db/DataSet.h"

namespace KvxDBCtrl32Global {

void EnsureEditMode(TDataSet *dataSet)
{
    const TDataSetState state = dataSet->State();
    if (state != dsEdit && state != dsInsert)
        dataSet->Edit();
}

void Initialize()
{
    KvxCustomizers::CreateGlobalCustomizersManager();
}

void Finalize()
{
    KvxCustomizers::FreeGlobalCustomizersManager();
}

} // namespace KvxDBCtrl32Global
