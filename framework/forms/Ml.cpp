/*
 * Expands one module-definition macro and holds no logic of its own.
 */
#include "framework/forms/Ml.h"

KVX_ML_MODULE_DEFINE(TMl, Ml, KVX_ML_TEXTS)
