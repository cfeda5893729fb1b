#pragma once
// The sample's main window: a data-kind main window whose menu opens the customers in the
// search form (modal, under the menu) and the orders in the browse form, a child window inside
// this one. It holds the shared data module for as long as it lives.

#include "framework/shell/KvxWindows.h"

#include <memory>

class TAction;
class TDataSet;
class TKvxActionMainMenuBar;
class TKvxDBModule;
class TPanel;

class TSampleMainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSampleMainWnd(TComponent *owner);
    ~TSampleMainWnd() override;

    void OpenClienti();
    void OpenComenzi();

    QPointer<TPanel> PMenu;
    QPointer<TKvxActionMainMenuBar> MainMenu;
    QPointer<TAction> AClienti;
    QPointer<TAction> AComenzi;
    QPointer<TAction> AIesire;

protected:
    void BuildComponents() override;
    void InitVariables() override;
    void DoShow() override;
};
