/*
 * Defines the Ml4 global, its builder, Ml4Init and Ml4Done over an empty table.
 */
#include "framework/base/Ml4.h"

KVX_ML_MODULE_DEFINE(TMl4, Ml4, KVX_ML4_TEXTS)
