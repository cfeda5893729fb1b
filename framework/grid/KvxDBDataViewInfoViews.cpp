// The datasets of a data view description: made by view mode, bound to the description
// through their view properties, kept per identifier for a detailed view.

#include "framework/grid/KvxDBDataViewInfo.h"

#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxDebug.h"
#include "framework/data/ProcTimeContor.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchTable.h"

TDataSet *TKvxDBDataViewInfo::GetView(int ident)
{
    TKvxDebugger::LogFunctionStart(this, QStringLiteral("GetView"), {QString::number(ident)});
    if (FEditMode.toInt() != 0 && !FTable)
        throw Exception(QStringLiteral("Master table not set!"));
    if (g_ProcTimer)
        StartProcAnaliza(g_ProcTimer.get(), QStringLiteral("GetView"));
    const auto finish = [] {
        WinOpenDlg::HideWaitMessage();
        if (g_ProcTimer)
            StopProcAnaliza(g_ProcTimer.get(), QStringLiteral("GetView"));
    };
    TDataSet *result = nullptr;
    try {
        if (FTable)
            WinOpenDlg::ShowWaitMessage(QStringLiteral("Pregatire ") + FTable->TableName() +
                                        QStringLiteral("..."));
        std::unique_ptr<TDataSet> made;
        if (FDetailed) {
            result = FindView(ident);
            if (!result) {
                made.reset(CreateView(ident));
                result = made.get();
                if (made)
                    FViewList.push_back(std::move(made));
            }
        } else {
            made.reset(CreateView(ident));
            result = made.get();
        }
        if (FTable && result)
            FTable->SetCurrentView(GetDataViewProps(result));
        (void)made.release();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    TKvxDebugger::LogFunctionEnd(this);
    return result;
}

TDataSet *TKvxDBDataViewInfo::CreateView(int ident)
{
    TKvxDebugger::LogFunctionStart(this, QStringLiteral("CreateView"), {QString::number(ident)});
    std::unique_ptr<TKvxDBSQLTable> view;
    switch (FViewMode) {
    case vmSQLTable:
    case vmSQL: {
        auto searchView = std::make_unique<TKvxDBDataView>(nullptr);
        searchView->SetSearchType(FViewMode == vmSQL ? stSQL : stTable);
        if (FViewMode == vmSQL)
            searchView->SetSQLProps(FSQL.get());
        view = std::move(searchView);
        break;
    }
    case vmTable:
    case vmQuery: {
        std::unique_ptr<TKvxDBDirectSearchTable> direct;
        if (FSQLFiltered)
            direct = std::make_unique<TKvxDBFilteredDirectDataView>(nullptr);
        else
            direct = std::make_unique<TKvxDBDirectDataView>(nullptr);
        // The description is looked up when the view binds its parameters, so a handler set
        // later still takes them.
        direct->OnBindParams = [self = QPointer<TKvxDBDataViewInfo>(this)](QObject *sender,
                                                                           TParams &params) {
            if (self && self->OnBindParams)
                self->OnBindParams(sender, params);
        };
        FSQL->SetText(FSQL->Text());
        if (FViewMode == vmTable && !FSQL->Text().toUpper().contains(QLatin1String("SELECT")))
            FSQL->SetText(QStringLiteral("SELECT * FROM ") + FSQL->Text());
        direct->SetSQLProps(FSQL.get());
        view = std::move(direct);
        break;
    }
    case vmUnknown:
        break;
    }
    if (view) {
        GetDataViewProps(view.get())->SetInfo(this);
        view->SetTag(ident);
    }
    if (Owner())
        Owner()->SetTag(ident);
    TKvxDebugger::LogFunctionEnd(this);
    return view.release();
}
