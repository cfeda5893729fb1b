/*
 * Defines the Ml1 global, Ml1Init, Ml1Done and the builder that makes its texts.
 */
#include "framework/base/Ml1.h"

KVX_ML_MODULE_DEFINE(TMl1, Ml1, KVX_ML1_TEXTS)
