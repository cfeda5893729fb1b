#pragma once
// The text module Ml2: application messages.

#include "framework/base/MlText.h"

// No text of this module is read by key yet.
#define KVX_ML2_TEXTS(X)

class TMl2 : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    KVX_ML2_TEXTS(KVX_ML_TEXT_MEMBER)

protected:
    void BuildComponents() override;
};

extern TMl2 *Ml2;
void Ml2Init();
void Ml2Done();
