/*
 * Hands the KVX_ML_TEXTS list to the macro that defines module TMl.
 */
#include "framework/base/Ml.h"

KVX_ML_MODULE_DEFINE(TMl, Ml, KVX_ML_TEXTS)
