/*
 * Defines the Ml2 global, its builder, Ml2Init and Ml2Done over an empty table.
 */
#include "framework/base/Ml2.h"

KVX_ML_MODULE_DEFINE(TMl2, Ml2, KVX_ML2_TEXTS)
