/*
 * Defines the Ml0 global, its builder, Ml0Init and Ml0Done over an empty table.
 */
#include "framework/base/Ml0.h"

KVX_ML_MODULE_DEFINE(TMl0, Ml0, KVX_ML0_TEXTS)
