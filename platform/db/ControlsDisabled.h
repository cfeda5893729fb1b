#pragma once
// Work on a dataset with its controls quiet.

#include "platform/db/DataSet.h"
#include "platform/rtl/Updating.h"

#include <QPointer>

// Runs body with a dataset's controls quiet and gives them back however it ends, outside any
// destructor, since giving them back notifies the controls (see RunRestoring); a dataset freed
// meanwhile is left alone.
template<class Body>
decltype(auto) WithControlsDisabled(TDataSet *dataSet, Body &&body)
{
    const QPointer<TDataSet> guard(dataSet);
    dataSet->DisableControls();
    return RunRestoring(body, [&guard] {
        if (guard)
            guard->EnableControls();
    });
}
