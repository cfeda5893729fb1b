#include "framework/shell/KvxWindows.h"

TKvxMainWnd::TKvxMainWnd(TComponent *owner)
    : TForm(owner)
{}
