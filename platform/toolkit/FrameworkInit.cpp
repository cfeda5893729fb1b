#include "platform/toolkit/FrameworkInit.h"

#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <QStringList>
#include <vector>

namespace {

struct ModuleList
{
    std::vector<TFrameworkModule> Modules;
    size_t Initialized = 0;
    bool Running = false;
};

ModuleList &List()
{
    static ModuleList list;
    return list;
}

void FinalizeDownTo(size_t count)
{
    auto &list = List();
    while (list.Initialized > count) {
        const TFrameworkModule &module = list.Modules[--list.Initialized];
        if (module.Finalize)
            ExceptionBoundary(nullptr, module.Finalize);
    }
}

void InitializeFrom(size_t index)
{
    auto &list = List();
    for (size_t i = index; i < list.Modules.size(); ++i) {
        try {
            if (list.Modules[i].Initialize)
                list.Modules[i].Initialize();
        } catch (...) {
            FinalizeDownTo(0);
            list.Running = false;
            throw;
        }
        list.Initialized = i + 1;
    }
}

} // namespace

void AddFrameworkModule(TFrameworkModule module)
{
    auto &list = List();
    list.Modules.push_back(std::move(module));
    if (list.Running)
        InitializeFrom(list.Modules.size() - 1);
}

void FrameworkInit()
{
    auto &list = List();
    if (list.Running)
        return;
    RegisterToolkitClasses();
    Screen.Get();
    Application.Get();
    list.Running = true;
    InitializeFrom(0);
}

void FrameworkDone()
{
    auto &list = List();
    if (!list.Running)
        return;
    FinalizeDownTo(0);
    list.Running = false;
    TApplicationRef::Destroy();
    TScreenRef::Destroy();
}

bool FrameworkInitialized()
{
    return List().Running;
}

QStringList FrameworkModuleNames()
{
    QStringList names;
    for (const auto &module : List().Modules)
        names << module.Name;
    return names;
}
