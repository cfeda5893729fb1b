#pragma once
// TKvxPaintedPanel: the framework's general container panel.

#include "platform/toolkit/ExtCtrlsPanels.h"

class TKvxPaintedPanel : public TPanel
{
    Q_OBJECT
public:
    using TPanel::TPanel;
};
