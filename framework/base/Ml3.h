#pragma once
// The text module Ml3: application messages.

#include "framework/base/MlText.h"

// No text of this module is read by key yet.
#define KVX_ML3_TEXTS(X)

class TMl3 : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    KVX_ML3_TEXTS(KVX_ML_TEXT_MEMBER)

protected:
    void BuildComponents() override;
};

extern TMl3 *Ml3;
void Ml3Init();
void Ml3Done();
