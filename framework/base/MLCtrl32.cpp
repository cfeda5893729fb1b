#include "framework/base/MLCtrl32.h"

// The module's texts live here, below every folder that reads them; copying its dialog words
// onto the button kinds and the message box's titles is the forms' part (forms/MLCtrl32.cpp).
KVX_ML_MODULE_BUILD(TMLCtrl32, MLCtrl32, KVX_MLCTRL32_TEXTS)

QString MLCtrl32Text(TmlText *TMLCtrl32::*text, const char *fallback)
{
    if (MLCtrl32)
        return (MLCtrl32->*text)->Text();
    return fallback ? QString::fromUtf8(fallback) : QString();
}
