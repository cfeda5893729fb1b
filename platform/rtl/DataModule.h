#pragma once
// A data module: a component that holds non-visual components (tables, sources, texts) and is
// built in code the way a form is. TDataModule::Create<T>(owner) constructs it, runs its
// BuildComponents as its load (every component it makes carries csLoading meanwhile), runs
// Loaded on each component and last on the module, then fires OnCreate. OnDestroy fires once
// when the module goes, while its components are still there.

#include "platform/rtl/Component.h"

class TDataModule : public TComponent
{
    Q_OBJECT
public:
    explicit TDataModule(TComponent *owner);
    ~TDataModule() override;

    // A failure on the way frees the module and passes the exception on.
    template<class T>
    static T *Create(TComponent *owner)
    {
        T *module = new T(owner);
        module->CreateStep();
        return module;
    }

    // The step before destruction, once: OnDestroy with the module whole, then its components
    // are freed. Whoever frees a module whose handlers matter takes this step first (the
    // application's teardown does for the modules it owns); the destructor frees memory only. A
    // failing handler's exception passes on after the components are freed.
    void TearDown();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    // Makes the module's components and sets their properties; overrides call the base first.
    virtual void BuildComponents() {}
    virtual void DoCreate();
    virtual void DoDestroy();

private:
    void CreateStep();
    bool FTornDown = false;
};
