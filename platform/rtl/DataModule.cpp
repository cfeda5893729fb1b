#include "platform/rtl/DataModule.h"

#include "platform/rtl/Threads.h"

TDataModule::TDataModule(TComponent *owner)
    : TComponent(owner)
{}

TDataModule::~TDataModule()
{
    Destroying();
    // A destructor must not throw: a failing handler goes where the main thread's other
    // uncaught failures go.
    try {
        DoDestroy();
    } catch (...) {
        ReportException(std::current_exception());
    }
    // The components go while the module is still whole.
    DestroyComponents();
}

void TDataModule::CreateStep()
{
    CreateBuilt([this] { BuildComponents(); }, [this] { DoCreate(); });
}

void TDataModule::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TDataModule::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}
