/*
 * Forwards a designer drop to its hook; false when none is set.
 */
#include "framework/base/DesignerGlobals.h"

bool DesignDropNewObject(TForm *frm, TWinControl *parinte, int x, int y)
{
    return DesignerHooks.DropNewObject && DesignerHooks.DropNewObject(frm, parinte, x, y);
}
