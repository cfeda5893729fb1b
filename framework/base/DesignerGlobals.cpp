#include "framework/base/DesignerGlobals.h"

void LaunchDesigner(TForm *form)
{
    if (DesignerHooks.LaunchDesigner)
        DesignerHooks.LaunchDesigner(form);
}

bool DesignDropNewObject(TForm *frm, TWinControl *parinte, int x, int y)
{
    return DesignerHooks.DropNewObject && DesignerHooks.DropNewObject(frm, parinte, x, y);
}

void DesignSelectItems(TWinControl *parinte, int aL, int aT, int aW, int aH, bool mess)
{
    if (DesignerHooks.SelectItems)
        DesignerHooks.SelectItems(parinte, aL, aT, aW, aH, mess);
}

void OpenChooseForm(const QString &caption)
{
    if (DesignerHooks.OpenChooseForm)
        DesignerHooks.OpenChooseForm(caption);
}

void AddChooseLine(const QString &text, bool ticked)
{
    if (DesignerHooks.AddChooseLine)
        DesignerHooks.AddChooseLine(text, ticked);
}

bool ShowChooseForm(TButton *button, bool noneTicked)
{
    return DesignerHooks.ShowChooseForm && DesignerHooks.ShowChooseForm(button, noneTicked);
}

QStringList ChosenLines()
{
    return DesignerHooks.ChosenLines ? DesignerHooks.ChosenLines() : QStringList();
}

void CloseChooseForm()
{
    if (DesignerHooks.CloseChooseForm)
        DesignerHooks.CloseChooseForm();
}
