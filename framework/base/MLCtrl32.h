/*
 * Keeps one list of member names and base-language texts, and builds everything else from it. The
 * class expands the list into its members and MLCtrl32.cpp passes the same list to the module's
 * build macro, so a text is added, renamed or removed in one line here. A reader names a member,
 * MLCtrl32Text looks it up in the object behind the shared pointer MLCtrl32, and gets its own
 * fallback when that pointer is null. Dialog words take a second path: they are copied out of the
 * module, so MLCtrl32Init has to run before the buttons and message types can show them.
 */
#pragma once
// The control-text module MLCtrl32: the framework controls' own texts, among them the dialog
// words. Right after it starts, and again whenever its texts are replaced by a translation,
// CopyDialogWords puts its button words on the button kinds' default captions and its titles on
// the message box's message types; those are copies, so a text changed later shows only after
// the next copy.

#include "framework/base/MlText.h"

// clang-format off
#define KVX_MLCTRL32_TEXTS(X) \
    X(mlAtentie, "ATENTIE !") \
    X(mlDate, "Date") \
    X(mlListe, "Liste") \
    X(mlNuGasescSInGrila, "Nu gasesc %s in grila...") \
    X(mlGata, "Gata!") \
    X(mlEroareInConditie, "Eroare in conditie!") \
    X(mlEroareInConditiaS, "Eroare in conditia %s!") \
    X(mlEroareInConditieSs, "Eroare in conditie! %s>%s") \
    X(mlDataEsteEronata, "Data este eronata !!") \
    X(mlNuGasescCodulPentruEditares, "Nu gasesc codul pentru editare...##%s") \
    X(mlObiectulAFostModificatScriemModificarileInBazaDeDate, "Obiectul a fost modificat !#Scriem modificarile in baza de date ?") \
    X(mlObiectulAFostModificatRenuntiLaModificarileFacute, "Obiectul a fost modificat !#Renunti la modificarile facute ?") \
    X(mlEroare, "Eroare") \
    X(mlNuPotCreaDirectorulS, "Nu pot crea directorul # %s") \
    X(mlNuPotiAfisaModalUnMdichild, "Nu poti afisa modal un MDIChild !") \
    X(mlStergiInregistrareaCurenta2012sigur, "Stergi inregistrarea curenta.##@20^12SIGUR ?") \
    X(mlValoareEronata, "Valoare eronata  !") \
    X(mlNuGasescFisieruls, "Nu gasesc fisierul#%s") \
    X(mlFisierulSExistaDejaSalveziNouaVersiune, "Fisierul %s exista deja. Salvezi noua versiune ?") \
    X(mlNuPotIncarcaSFormatNecunoscut, "Nu pot incarca # %s #Format necunoscut") \
    X(mlAlege, "Alege") \
    X(mlFirma, "Firma: ") \
    X(mlSpreDate, "Spre DATE") \
    X(mlSpreListe, "Spre LISTE") \
    X(mlLunaLucru, "Luna lucru: ") \
    X(mlFeb2002, "Feb 2002") \
    X(mlAlegeCuloarePentruEtichetautilizatoriActivi, "Alege culoare pentru eticheta##Utilizatori activi...#") \
    X(mlNuPotGeneraInregistrareCuDataSss, "Nu pot genera inregistrare cu data %s.%s.%s") \
    X(mlNuGasescS, "Nu gasesc %s") \
    X(mlSCoruptss, "%s corupt.##%s##%s#") \
    X(mlAccesInterzis________________________nuAiDreptulLaAceastaOptiune, "ACCES INTERZIS !#________________________##Nu ai dreptul la aceasta optiune.") \
    X(mlSistemDeSecuritate, "Sistem de securitate") \
    X(mlToateInregistrarileDisponibilePeServer, "Toate inregistrarile disponibile pe SERVER") \
    X(mlIntroducetiParola, "Introduceti parola") \
    X(mlConfirmatiParola, "Confirmati parola") \
    X(mlReconfirmatiParola, "Reconfirmati parola") \
    X(mlAlegeDirectorul, "Alege directorul:") \
    X(mlSalveazaFisierul, "Salveaza fisierul:") \
    X(mlAlegeFisierul, "Alege fisierul:") \
    X(mlOLinie, "o linie") \
    X(mlSLinii, "%s linii") \
    X(mlFiltruS, "Filtru : %s") \
    X(mlInregistrareaCurenta, "Inregistrarea curenta.") \
    X(mlStergiInregistrareaCurentasigur, "Stergi inregistrarea curenta.##SIGUR ?") \
    X(mlInregistrareaNuPoateFiStearsa, "Inregistrarea nu poate fi stearsa !") \
    X(mlVerificareCompleta, "Verificare completa.") \
    X(mlActualizezConstante, "Actualizez constante...") \
    X(mlVerificareEsuata, "Verificare esuata !") \
    X(mlVerificareEsuataVeziLogS, "Verificare esuata !(vezi log %s)") \
    X(mlUtilizatoriActiviKXQSuiteOracle, "Utilizatori activi KXQSuite & ORACLE") \
    X(mlUtilizatoriActiviKXQSuitePostgres, "Utilizatori activi KXQSuite & Postgres") \
    X(mlSalvareDateFirmeKorvex, "Salvare date firme Korvex") \
    X(mlSalvareFirma, "Salvare firma") \
    X(mlVerificareLightStructuriKorvex, "Verificare Light Structuri Korvex") \
    X(mlVerificareLight, "Verificare Light ...") \
    X(mlVerificareCompletaStructuriKorvex, "Verificare Completa Structuri Korvex") \
    X(mlVerificare, "Verificare ...") \
    X(mlRefacereIndecsi, "Refacere Indecsi") \
    X(mlReindexare, "Reindexare...") \
    X(mlIdentificareSalvare, "Identificare salvare") \
    X(mlEroareLaSalvareInformatiiDespreSalvareS, "Eroare la salvare informatii despre salvare.## %s") \
    X(mlIntroduObservatii, "Introdu observatii:") \
    X(mlObservatiiPentruIdentificareaSalvarii, "Observatii pentru identificarea salvarii") \
    X(mlProcesezExportDateInBackground, " Procesez export date in background") \
    X(mlVersiuneCurentaAFirmeiS, "Versiune curenta a firmei: %s") \
    X(mlGolescRecycleBinPentruFirmeleSelectate, "Golesc Recycle Bin pentru firmele selectate ?") \
    X(mlChemaOracleNuPoateFiStearsaContinuatiStergereaFirmei, "Schema Oracle nu poate fi stearsa ! Continuati stergerea firmei ?") \
    X(mlConfirmare, "Confirmare") \
    X(mlTextectrl, "TexteCtrl") \
    X(mlAlegeActiunea, "Alege actiunea") \
    X(mlInregistrat, "Inregistrat!") \
    X(mlSfarsitDeFisier, "Sfarsit de fisier") \
    X(mlInregistrareaIncaNuEsteSalvata, "Inregistrarea inca nu este salvata !") \
    X(mlNuPotAfisaFormaDeEditare, "Nu pot afisa forma de editare!") \
    X(mlDenumirePentruIdentificare, "Denumire pentru identificare") \
    X(mlNumeSablon, "Nume sablon") \
    X(mlAlegiAutomatToateInregistrarile, "Alegi automat toate inregistrarile ?") \
    X(mlSuntSInregistrariSigurAiNevoieDeToate, "Sunt %s inregistrari. Sigur ai nevoie de toate ?") \
    X(mlIntroducetiSeparator, "Introduceti separator") \
    X(mlSeparator, "Separator") \
    X(mlConfigurareGrila, "Configurare grila") \
    X(mlContineTextul, "..contine textul") \
    X(mlCuValoareaNu, "..cu valoarea NU") \
    X(mlCuValoareaDa, "..cu valoarea DA   ") \
    X(mlIncepeCuTextul, "..incepe cu textul        ") \
    X(mlNuContineTextul, "..nu contine textul       ") \
    X(mlEgalCu, "..egal cu                 ") \
    X(mlInIntervalul, "..in intervalul           ") \
    X(mlTerminandCu, "..terminand cu            ") \
    X(mlIncepandCu, "..incepand cu             ") \
    X(mlDiferitaDe, "..diferita de             ") \
    X(mlEgalaCu, "..egala cu                ") \
    X(mlMaiMicSauEgalCu, "..mai mic sau egal cu     ") \
    X(mlMaiMareSauEgalCu, "..mai mare sau egal cu    ") \
    X(mlDiferitDe, "..diferit de              ") \
    X(mlNuPotiSetaODataCeNuApartineLuniiDeLucru, "Nu poti seta o data ce nu apartine lunii de lucru") \
    X(mlNuStiuSaDeschidFisiereCuExtensieS, "Nu stiu sa deschid fisiere cu extensie %s") \
    X(mlEroareLaIncarcareOptiuni, "Eroare la incarcare optiuni") \
    X(mlEroareLaSalvareOptiuni, "Eroare la salvare optiuni") \
    X(mlConfigurareColoane, "Configurare coloane") \
    X(mlImportConfigurari, "Import configurari") \
    X(mlResetareConfigurari, "Resetare configurari") \
    X(mlNuMaiAfisaAcestMesaj, "nu mai afisa acest mesaj") \
    X(mlNeconcordantaIntreFirmaDeLucruSiAdminulConexiuniioptiuneBlocataAutomatDinMotiveDeSecuritq, "Neconcordanta intre firma de lucru si Admin-ul conexiunii.##Optiune blocata automat din motive de securitate.## Va rugam sa informati producatorul despre acest incident.") \
    X(mlEroareDeConexiuneLaModululsincercRefacereaConexiunii, "Eroare de conexiune la modulul#%s##Incerc refacerea conexiunii.#") \
    X(mlReconectareReusitavaRugamSaInformatiProducatorulDespreAcestIncident, "Reconectare reusita...##Va rugam sa informati producatorul despre acest incident.") \
    X(mlF, "f") \
    X(mlP, "p") \
    X(mlU, "u") \
    X(mlAdaug, "Adaug") \
    X(mlSterg, "Sterg") \
    X(mlToatenu, "Toate=NU") \
    X(mlToateda, "Toate=DA") \
    X(mlEmail, "E&Mail") \
    X(mlSalvez, "Salve&z") \
    X(mlNorvik, "Norv&ik") \
    X(mlDetalii, "&Detalii") \
    X(mlAnalitic, "Analiti&c") \
    X(mlModific, "&Modific") \
    X(mlToate, "&Toate") \
    X(mlIgnora, "&Ignora") \
    X(mlRetry, "&Retry") \
    X(mlAbandon, "&Abandon") \
    X(mlIesire, "I&esire") \
    X(mlNu, "&Nu") \
    X(mlDa, "&Da") \
    X(mlSfaturi, "S&faturi") \
    X(mlRenunt, "&Renunt") \
    X(mlOk, "O&K") \
    X(mlListare, "&Listare") \
    X(mlW, "&w") \
    X(mlJurnal, "&Jurnal") \
    X(mlAtentie1, "Atentie !") \
    X(mlEroare1, "Eroare !") \
    X(mlInformatie1, "Informatie :") \
    X(mlConfirma1, "Confirma :") \
    X(mlInregistrareaCurentaNuEsteDisponibilaPentruEditare, "Inregistrarea curenta nu este disponibila pentru editare") \
    X(mlInregistrareaCurentaNuSeMaiAflaInView, "Inregistrarea curenta nu se mai afla in view") \
    X(mlPrecedentaaltP, "Precedenta#<Alt P>") \
    X(mlAdaugaaltA, "Adauga#<Alt A>") \
    X(mlUrmatoareaaltU, "Urmatoarea#<Alt U>") \
    X(mlNuPotSalvaS, "Nu pot salva:# %s") \
    X(mlMaxim30Caractere, "Maxim 30 caractere") \
    X(mlPrimulCaracterTrebuieSaFieOLitera, "Primul caracter trebuie sa fie o litera") \
    X(mlParolaContineCaractereInvalide, "Parola contine caractere invalide") \
    X(mlCaracterInvalid, "Caracter invalid!") \
    X(mlFortareAccesgranteddeniedapasaNuMaiAfisaAcestMesajCaSaScapiDeNecaz, "Fortare AccesGranted/denied.#Apasa \"nu mai afisa acest mesaj\" ca sa scapi de necaz") \
    X(mlEroareLaSalvare, "Eroare la salvare") \
    X(mlCopyColorsToClipboard, "Copy colors to clipboard?") \
    X(mlSFigureazaBlocatDeSFortzezActualizarea, "%s figureaza blocat de %s.# Fortzez actualizarea?") \
    X(mlOptiuneaVaDeveniSok, "Optiunea va deveni:# %s!#OK?") \
    X(mlOptiuneaVaDeveniOk, "Optiunea va deveni ??? !#OK?") \
    X(mlSNuEVerificataDeProgramatoriInca, "%s nu e verificata de programatori inca") \
    X(mlSEFinalizataDeQa, "%s e finalizata de QA") \
    X(mlSLuataDeSMarkezFinalizataQa, "%s luata de %s.# Markez finalizata QA?") \
    X(mlSFigureazaGataPtTestarePreieiTuPentruProgramare, "%s figureaza gata pt testare.# Preiei tu pentru programare?") \
    X(mlSLuataDeSPreieiTu, "%s luata de %s.# Preiei tu?") \
    X(mlSLuataDeSMarkezLiberaQa, "%s luata de %s.# Markez libera QA?") \
    X(mlSLuataDeSMarkezLiberaPtProgramatori, "%s luata de %s.# Markez libera pt programatori?") \
    X(mlSendToKXQgroupNotice, "Send to KXQGroup Notice?") \
    X(mlEroareLaSalvareNotifymodifPentruTabelaS, "Eroare la salvare NotifyModif pentru tabela \"%s\"!#") \
    X(mlNotifymodifError, "NotifyModif error!") \
    X(mlNotifymodiftableEmpty, "NotifyModifTable empty") \
    X(mlNotifymodifClear, "NotifyModif CLEAR!") \
    X(mlValoareaDepasestePreciziaColoanei, "Valoarea depaseste precizia coloanei") \
    X(mlCompletezAutomatInregistrarileCuscontinui, "Completez automat inregistrarile cu:#%s#Continui?") \
    X(mlEroareApplyupdatesSSS, "Eroare ApplyUpdates ## %s : %s ... %s") \
    X(mlEroareAppendTabelaTemporaraSNuAFostCuratata, "Eroare append : Tabela temporara %s nu a fost curatata") \
    X(mlValoareEronataValoriPosibileSS, "Valoare eronata !## (Valori posibile: %s .. %s)") \
    X(mlApasaDaPentruExcel2007inCazContrarExcel97VaFiFolosit, "Apasa DA pentru Excel2007.#In caz contrar Excel97 va fi folosit.") \
    X(mlEroareLaCitireaFisierului, "Eroare la citirea fisierului") \
    X(mlCheiaNuAFostGasitaS, "Cheia nu a fost gasita!## %s") \
    X(mlNuAmPututSalvaincercDinNou, "Nu am putut salva.#Incerc din nou?") \
    X(mlNuAmGasitFisierulS, "Nu am gasit fisierul:# %s") \
    X(mlRefaciLexiconul, "Refaci lexiconul?") \
    X(mlEroareS, "Eroare: %s") \
    X(mlMeniulEsteAfisatVerticalInStangadacaDorestiSaLucreziInVechiulStilApasaButonulMenuAflatInColtulDinStangasusbifeazaNuMaiAfisaAcestMesajDacaAceastaInformatieNuMaiEsteNecesara, "Meniul este afisat vertical in stanga!##Daca doresti sa lucrezi in vechiul stil, apasa butonul MENU aflat in coltul din stanga/sus!##Bifeaza \"Nu mai afisa acest mesaj\" daca aceasta informatie nu mai este necesara.") \
    X(mlResetezNuantele, "Resetez nuantele?") \
    X(mlResetezPaleta, "Resetez paleta?") \
    X(mlServerulNuRaspunde, "Legatura cu serverul bazei de date s-a pierdut sau serverul nu raspunde.#Ce nu s-a salvat a ramas in forma: incercati din nou dupa ce serverul porneste.") \
    X(mlSalvareaAReusitDarNuAPututFiAfisata, "Inregistrarea a fost salvata, dar nu a putut fi citita din nou de pe server.#Nu o salvati a doua oara: deschideti-o din nou dupa ce serverul raspunde.")
// clang-format on

class TMLCtrl32 : public TMlTextModule
{
    Q_OBJECT
public:
    using TMlTextModule::TMlTextModule;

    // Each X(name, "text") entry becomes one member, which MLCtrl32Text takes as a pointer to
    // member: X(mlEroare, "Eroare") is read with &TMLCtrl32::mlEroare. Names must therefore be
    // unique even where the words are close, as with mlEroare "Eroare" and mlEroare1 "Eroare !".
    // Every entry but the last needs its trailing backslash, or the macro ends there and the
    // entries after it fall outside. Commas inside the quotes do not split an entry, but a quote
    // mark within a text has to be escaped. MLCtrl32Text fills in no %s, so a caller of mlSLinii,
    // "%s linii", has to put the number in itself.
    KVX_MLCTRL32_TEXTS(KVX_ML_TEXT_MEMBER)

    void CopyDialogWords() const;

protected:
    // The constructors are inherited and run no code of this class, and a virtual call made from
    // the base constructor would not reach this override, so it can take effect only once the
    // object is constructed. MLCtrl32Text tests the module pointer but not the member it reads:
    // every member of the list must point at a text before anyone asks for it, or the read goes
    // through a pointer that leads nowhere. Taking the members and the build from the same list
    // keeps the two in step; a member declared by hand beside the list would not be covered by it.
    void BuildComponents() override;
};

// Null means that no module is running, and MLCtrl32Text tests for this on every call, so it may
// be asked before the start. MLCtrl32Text(&TMLCtrl32::mlOk, "O&K") then gives "O&K", read as
// UTF-8, and without a fallback an empty string; with a module the fallback is ignored, even if
// the module's text is empty. The fallback is the caller's own copy and does not come from the
// list, so a base text changed in the list must be changed at those callers too. Code that uses
// the pointer directly needs its own null test.
extern TMLCtrl32 *MLCtrl32;
// A text of the module by its member, in the running language; while the module is not started,
// fallback (the base-language text where the caller has one, otherwise nothing).
QString MLCtrl32Text(TmlText *TMLCtrl32::*text, const char *fallback = nullptr);
// Makes the module and copies its dialog words at once.
void MLCtrl32Init();
// The counterpart of MLCtrl32Init. MLCtrl32Text can tell a stopped module only by a null MLCtrl32,
// so the pointer must not be left on an object that is gone, or the next text asked for would be
// read from it instead of from the fallback. A string already returned by MLCtrl32Text is a
// QString of the caller's own and outlives the module; a TmlText pointer taken from a member
// carries no such promise and should not be kept across this call.
void MLCtrl32Done();
