#pragma once
// The text module Ml4: application messages.

#include "framework/base/MlText.h"

// No text of this module is read by key yet.
#define KVX_ML4_TEXTS(X)

class TMl4 : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    KVX_ML4_TEXTS(KVX_ML_TEXT_MEMBER)

protected:
    void BuildComponents() override;
};

extern TMl4 *Ml4;
void Ml4Init();
void Ml4Done();
