/*
 * The key table is expanded into member pointers here and into the texts themselves by
 * BuildComponents, so both stay in step.
 */
#pragma once
// The text module Ml6: application messages.

#include "framework/base/MlText.h"

// clang-format off
#define KVX_ML6_TEXTS(X) \
    X(mlNuExistaColoaneSuplimentareDefinite, "Nu exista coloane suplimentare definite!") \
    X(mlSeVorImportaConfigurarileDinFisierulScontinuati, "Se vor importa configurarile din fisierul #%s#Continuati?")
// clang-format on

class TMl6 : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    KVX_ML6_TEXTS(KVX_ML_TEXT_MEMBER)

protected:
    void BuildComponents() override;
};

// Null before Ml6Init and again after Ml6Done.
extern TMl6 *Ml6;
void Ml6Init();
void Ml6Done();
