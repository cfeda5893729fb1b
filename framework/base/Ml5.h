#pragma once
// The text module Ml5: application messages.

#include "framework/base/MlText.h"

// No text of this module is read by key yet.
#define KVX_ML5_TEXTS(X)

class TMl5 : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    KVX_ML5_TEXTS(KVX_ML_TEXT_MEMBER)

protected:
    void BuildComponents() override;
};

extern TMl5 *Ml5;
void Ml5Init();
void Ml5Done();
