#pragma once
// The text module Ml0: document kinds: each text is three lines, short code, short name and long
// name.

#include "framework/base/MlText.h"

// No text of this module is read by key yet.
#define KVX_ML0_TEXTS(X)

class TMl0 : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    KVX_ML0_TEXTS(KVX_ML_TEXT_MEMBER)

protected:
    void BuildComponents() override;
};

extern TMl0 *Ml0;
void Ml0Init();
void Ml0Done();
