/*
 * Measures a colour's lightness to pick white or black text for it, and finds a free name by
 * gathering those of the screen's forms and the application's data modules in upper case. The name
 * found is not reserved: until an object bears it, a second call can return it again.
 */
#include "framework/base/KvxColorsNames.h"
#include "platform/rtl/DataModule.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"

#include <QSet>
#include <algorithm>

void RGBToHSL(TColor Color, double &H, double &S, double &L)
{
    const TColor rgb = ColorToRGB(Color);
    const double r = GetRValue(rgb) / 255.0;
    const double g = GetGValue(rgb) / 255.0;
    const double b = GetBValue(rgb) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    L = (max + min) / 2;
    // A grey has no hue, and going on would divide by a zero d.
    if (max == min) {
        H = S = 0;
        return;
    }
    const double d = max - min;
    S = L < 0.5 ? d / (max + min) : d / (2 - max - min);
    if (max == r)
        H = (g - b) / d;
    else if (max == g)
        H = (b - r) / d + 2;
    else
        H = (r - g) / d + 4;
    H /= 6;
    // Reds leaning to blue come out negative: magenta gives -1/6, which wraps to 5/6.
    if (H < 0)
        H += 1;
}

TColor ContrastTextColor(TColor Color)
{
    double h = 0, s = 0, l = 0;
    RGBToHSL(Color, h, s, l);
    return l <= 0.5 ? clWhite : clBlack;
}

QString UniqueGlobalName(const QString &Base)
{
    QSet<QString> taken;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (TCustomForm *form = Screen->Forms(i))
            taken << form->Name().toUpper();
    for (int i = 0; i < Application->ComponentCount(); ++i)
        if (auto *module = qobject_cast<TDataModule *>(Application->Components(i)))
            taken << module->Name().toUpper();
    QString name = Base;
    for (int n = 1; taken.contains(name.toUpper()); ++n)
        name = Base + u'_' + QString::number(n);
    return name;
}
