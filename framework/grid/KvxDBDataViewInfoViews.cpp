// The datasets of a data view description. The view datasets come with their own module; until
// then no view mode makes a dataset.

#include "framework/grid/KvxDBDataViewInfo.h"

TDataSet *TKvxDBDataViewInfo::GetView(int ident)
{
    if (FEditMode.toInt() != 0 && !Table())
        throw Exception(QStringLiteral("Master table not set!"));
    return CreateView(ident);
}

TDataSet *TKvxDBDataViewInfo::CreateView(int)
{
    return nullptr;
}
