#pragma once
// What the chart preview and export forms share: their frame (title bar, top panel, client
// panel, data source) and their buttons.

#include "platform/toolkit/Graphics.h"

#include <QString>

class TKvxDBDataSource;
class TKvxDBEditForm;
class TKvxTouchButton;
class TPanel;

struct TChartFormFrame
{
    TPanel *Top = nullptr;
    TPanel *All = nullptr;
    TKvxDBDataSource *Source = nullptr;
};

// Sizes and colours the form and makes its title bar, the top panel of the name, the client
// panel PAll (border 10) and the data source DSBaza.
TChartFormFrame BuildChartFormFrame(TKvxDBEditForm *form, const QString &caption, TColor color,
                                    const QString &topName);

// A button at the right of the top panel; the first made sits rightmost.
TKvxTouchButton *NewChartButton(TKvxDBEditForm *form, TPanel *top, const char *name,
                                const QString &caption);

// The close button: modal result 2, Esc, and a close of a form shown without a modal loop.
TKvxTouchButton *NewChartCloseButton(TKvxDBEditForm *form, TPanel *top);
