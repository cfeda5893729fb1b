#include "platform/rtl/DataModule.h"

#include <exception>

TDataModule::TDataModule(TComponent *owner)
    : TComponent(owner)
{}

TDataModule::~TDataModule()
{
    // Memory only: OnDestroy ran in TearDown when the module went the explicit way.
    Destroying();
    DestroyComponents();
}

void TDataModule::TearDown()
{
    if (FTornDown)
        return;
    FTornDown = true;
    Destroying();
    // The components go while the module is still whole, also after a failing handler.
    std::exception_ptr failure;
    try {
        DoDestroy();
    } catch (...) {
        failure = std::current_exception();
    }
    DestroyComponents();
    if (failure)
        std::rethrow_exception(failure);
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
