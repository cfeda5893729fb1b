#pragma once
// The designer's entries (the drop on a container, the rubber band's selection, the designer's
// launch and the chooser) installed as the designer's start-up installs them, for tests that
// reach them through containers and edit forms without the whole start-up list; put back to
// their neutral answers at the end.

#include "framework/designer/ChooseFrm.h"
#include "framework/designer/DesignForm.h"
#include "tests/framework/StartupModules.h"

class TDesignerEntries
{
public:
    TDesignerEntries()
    {
        StartModule(QStringLiteral("DesignForm"));
        StartModule(QStringLiteral("ChooseFrm"));
    }
    ~TDesignerEntries()
    {
        StopModule(QStringLiteral("ChooseFrm"));
        StopModule(QStringLiteral("DesignForm"));
    }
    TDesignerEntries(const TDesignerEntries &) = delete;
    TDesignerEntries &operator=(const TDesignerEntries &) = delete;
};
