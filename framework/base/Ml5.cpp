/*
 * Defines the Ml5 global, its builder, Ml5Init and Ml5Done over an empty table.
 */
#include "framework/base/Ml5.h"

KVX_ML_MODULE_DEFINE(TMl5, Ml5, KVX_ML5_TEXTS)
