#pragma once
// A design surface open beside the forms a test drives, as the designer keeps one, with its
// inspector: the containers' rubber bands select through it and its selection can be read.

#include "framework/base/DesignerGlobals.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/ObjInspector.h"

#include <QStringList>

#include <memory>

class TOpenDesignSurface
{
public:
    TOpenDesignSurface()
    {
        // An open designer keeps the surface from replaying a design of its own.
        const bool active = DesignerActive;
        DesignerActive = true;
        Surface.reset(TForm::Create<TDesignForm>(nullptr));
        Surface->Show();
        DesignerActive = active;
    }
    ~TOpenDesignSurface()
    {
        if (DesignForm == Surface.get())
            DesignForm = nullptr;
        Surface.reset();
    }
    TOpenDesignSurface(const TOpenDesignSurface &) = delete;
    TOpenDesignSurface &operator=(const TOpenDesignSurface &) = delete;

    TFrmObjInspector &Inspector() const { return *Surface->Inspector(); }
    // The names of the selected controls, in the order they were selected.
    QStringList Selected() const
    {
        QStringList names;
        for (const QPointer<TControl> &c : Inspector().SelectedList)
            names << (c ? c->Name() : QStringLiteral("<gone>"));
        return names;
    }

    std::unique_ptr<TDesignForm> Surface;
};
