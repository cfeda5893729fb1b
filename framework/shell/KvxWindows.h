#pragma once
// TKvxMainWnd: the main-window shell that an application's main form derives from. It keeps the
// settings a main form's description gives it (the module kind that selects its theme, the title
// bar and frame sizes, the title colours and the rectangle in which child forms are placed); the
// painted title bar, the desktop and its menus are not part of this shell.

#include "framework/forms/KvxCtrl32Global.h"
#include "platform/toolkit/Forms.h"

// The application is closing by itself (idle auto-close or the logo's double click): message
// boxes show nothing from then on. Nothing in this program sets it.
inline bool g_AppClosing = false;

class TKvxMainWnd : public TForm
{
    Q_OBJECT
    Q_PROPERTY(KvxCtrl32Types::TKvxModuleKind Kind MEMBER Kind)
    Q_PROPERTY(int TitleBarHeight MEMBER TitleBarHeight)
    Q_PROPERTY(int MarginWidth MEMBER MarginWidth)
    Q_PROPERTY(int ActiveTitleColor MEMBER ActiveTitleColor)
    Q_PROPERTY(int InactiveTitleColor MEMBER InactiveTitleColor)
    Q_PROPERTY(int SiglaPoz MEMBER SiglaPoz)
    Q_PROPERTY(int MinLeftChild MEMBER MinLeftChild)
    Q_PROPERTY(int MinTopChild MEMBER MinTopChild)
    Q_PROPERTY(int MaxRightChild MEMBER MaxRightChild)
    Q_PROPERTY(int MaxBottomChild MEMBER MaxBottomChild)
public:
    explicit TKvxMainWnd(TComponent *owner);

    TKvxModuleKind Kind = mDate;
    int TitleBarHeight = 46;
    int MarginWidth = 1;
    TColor ActiveTitleColor = clActiveCaption;
    TColor InactiveTitleColor = clInactiveCaption;
    int SiglaPoz = 0;
    int MinLeftChild = 0;
    int MinTopChild = 0;
    int MaxRightChild = 0;
    int MaxBottomChild = 0;

    // The screen scale of the window.
    double ppi = 1.0;
};
