#pragma once
// The text module Ml: general framework and application messages.

#include "framework/base/MlText.h"

// clang-format off
#define KVX_ML_TEXTS(X) \
    X(mlSalvezColoaneleSuplimentareInAcestFormat, "Salvez coloanele suplimentare in acest format ?")
// clang-format on

class TMl : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    KVX_ML_TEXTS(KVX_ML_TEXT_MEMBER)

protected:
    void BuildComponents() override;
};

extern TMl *Ml;
void MlInit();
void MlDone();
