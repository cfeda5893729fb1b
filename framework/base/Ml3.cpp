/*
 * Defines the Ml3 global, its builder, Ml3Init and Ml3Done over an empty table.
 */
#include "framework/base/Ml3.h"

KVX_ML_MODULE_DEFINE(TMl3, Ml3, KVX_ML3_TEXTS)
