/*
 * Defines the Ml6 global, Ml6Init, Ml6Done and the builder that makes its texts.
 */
#include "framework/base/Ml6.h"

KVX_ML_MODULE_DEFINE(TMl6, Ml6, KVX_ML6_TEXTS)
