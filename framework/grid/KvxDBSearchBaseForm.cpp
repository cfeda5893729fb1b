#include "framework/grid/KvxDBSearchBaseForm.h"

#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"

TKvxDBSearchBaseForm::TKvxDBSearchBaseForm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

TKvxDBSearchBaseForm::~TKvxDBSearchBaseForm() = default;

TKvxDBDataViewInfo *TKvxDBSearchBaseForm::Get_Info() const
{
    return FView ? FView->Info() : nullptr;
}

TKvxDBModule *TKvxDBSearchBaseForm::ViewModule() const
{
    const TKvxDBDataViewInfo *info = Get_Info();
    return info ? qobject_cast<TKvxDBModule *>(info->Owner()) : nullptr;
}

void TKvxDBSearchBaseForm::ReloadMulti()
{
    // Only a multi-document view has a set.
    if (!MultiFormsObj)
        return;
    if (KvxMent32Global::g_CurrentConnection != MultiFormsObj->MainConnection)
        KvxMent32Global::g_CurrentConnection = MultiFormsObj->MainConnection;
    TKvxDBModule *const module = ViewModule();
    if (module && MultiFormsObj->OrigModul)
        module->SetCurrentModuleVar(MultiFormsObj->OrigModul);
}

void TKvxDBSearchBaseForm::SetDrawEvents(const TKvxDBDrawTreeIconEvent &drawTreeIcon,
                                         const TKvxDBCheckNodeTypeEvent &checkNodeType,
                                         const TKvxDBDrawACellEvent &drawACell)
{
    OnDrawTreeIcon = drawTreeIcon;
    OnCheckNodeType = checkNodeType;
    OnDrawACell = drawACell;
}
