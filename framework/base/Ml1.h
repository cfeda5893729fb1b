/*
 * One table of keys and default texts is expanded twice: here into member pointers, and in
 * BuildComponents into the text objects they point to. A new row therefore needs no other change.
 */
#pragma once
// The text module Ml1: application messages.

#include "framework/base/MlText.h"

// clang-format off
#define KVX_ML1_TEXTS(X) \
    X(mlUnitarEsteUnNumeRezervatGasesteAltNume, "UNITAR este un nume rezervat. Gaseste alt nume!") \
    X(mlAliasurileTrebuieSaFieUniceColoanaS, "Aliasurile trebuie sa fie unice (coloana %s)") \
    X(mlAliasulTrebuieSaAibaMinim5CaractereColoanaS, "Aliasul trebuie sa aiba minim 5 caractere##'%s'") \
    X(mlAliasulTrebuieSaInceapaCuOLiteraColoanaS, "Aliasul trebuie sa inceapa cu o litera##'%s'") \
    X(mlAliasulNuPoateContineCaractereSpecialeColoanaS, "Aliasul nu poate contine caracterul special: '%s' ##Alias: %s") \
    X(mlAlegeUnAliasColoanaS, "Alege un alias (coloana %s)") \
    X(mlAlegeOExpresieAliasS, "Alege o expresie (alias %s)")
// clang-format on

class TMl1 : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    // Each row becomes a TmlText pointer that stays null until BuildComponents assigns it.
    KVX_ML1_TEXTS(KVX_ML_TEXT_MEMBER)

protected:
    void BuildComponents() override;
};

// Null before Ml1Init and again after Ml1Done.
extern TMl1 *Ml1;
void Ml1Init();
void Ml1Done();
