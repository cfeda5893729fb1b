#pragma once
// The translation editors: with TranslationMode on, a right press on a framework control calls
// TranslateObject (KvxHooks.h), which picks the editor by the object's class. The one-text
// editor TFrmKvxTrad shows the base-language ("RO") text beside its translation in
// CurrentLanguage, offers the lexicon's suggestion, writes the form's translation file on OK
// (KvxTranslate.h) and hands the new text back to be put on screen.
//
// Base-language reads switch CurrentLanguage to "RO" for the time of the read only; it is put
// back also when the read raises. Main thread only.

#include "framework/forms/KvxDBEditForm.h"

class TKvxActiveMemo;
class TKvxGlassButton;
class TPanel;

class TFrmKvxTrad : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmKvxTrad(TComponent *owner);

    TPanel *PName = nullptr;
    TKvxGlassButton *BOk = nullptr;
    TKvxGlassButton *KvxGlassButton1 = nullptr;
    TKvxGlassButton *BTrad = nullptr;
    TPanel *P1 = nullptr;
    TKvxActiveMemo *Memo = nullptr;
    TKvxActiveMemo *MemoT = nullptr;

    // The lexicon's translation of the base text, when it has one, into MemoT; a missing or
    // damaged lexicon raises to the caller.
    void BTradClick(QObject *sender);
    void KvxDBEditFormResize(QObject *sender);
    // The translation gets the focus.
    void KvxTitleFormShow(QObject *sender);

protected:
    void BuildComponents() override;
};

// One text of obj (code 1 caption, 2 hint, 3 list or text) through the one-text editor;
// answers the text to show: currentText when nothing is edited (no text, no form owning obj,
// an unknown code, Cancel, or an emptied translation). With save, OK writes the text to the
// owner form's translation file and, when CurrentLexicon is set and the text was changed,
// into the lexicon. The key is obj's name, name + ".PickList" for a combo's list, or "Item." +
// itemName when one is given.
QString EditObjectTranslation(TComponent *obj, int code, const QString &currentText, bool save,
                              const QString &itemName);

// The editor of obj's texts, chosen by its class: the entry of a right press in
// TranslationMode. An object without owner is reported.
void TranslateObjectByEditor(TComponent *obj);

// Registers the editors' classes and makes them the controls' translation entry; the shut-down
// takes the entry back.
void KvxTradEditorsInit();
void KvxTradEditorsDone();
