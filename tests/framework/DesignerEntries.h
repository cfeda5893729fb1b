#pragma once
// The designer's entries (the drop on a container, the rubber band's selection, the designer's
// launch and the chooser) installed as the designer's start-up installs them, for tests that
// reach them through containers and edit forms without the whole start-up list; put back to
// their neutral answers at the end.

#include "framework/designer/ChooseFrm.h"
#include "framework/designer/DesignForm.h"

class TDesignerEntries
{
public:
    TDesignerEntries()
    {
        InstallDesignerEntries();
        ChooseFrmInit();
    }
    ~TDesignerEntries()
    {
        ChooseFrmDone();
        RemoveDesignerEntries();
    }
    TDesignerEntries(const TDesignerEntries &) = delete;
    TDesignerEntries &operator=(const TDesignerEntries &) = delete;
};
