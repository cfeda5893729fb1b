/*
 * Copies the words of the text module MLCtrl32 into the button captions and message box titles.
 * These are copies, so CopyDialogWords has to run again once the module's texts change.
 */
#include "framework/base/MLCtrl32.h"

#include "framework/controls/KvxButtonKinds.h"
#include "framework/forms/KvxMessageBox.h"

void TMLCtrl32::CopyDialogWords() const
{
    const std::pair<TKvxButtonKind, TmlText *> words[] = {
        {mkYes, mlDa},           {mkNo, mlNu},           {mkOK, mlOk},         {mkCancel, mlRenunt},
        {mkAbort, mlAbandon},    {mkRetry, mlRetry},     {mkIgnore, mlIgnora}, {mkAll, mlToate},
        {mkYesToAll, mlToateda}, {mkNoToAll, mlToatenu}, {mkHelp, mlSfaturi}};
    for (const auto &[kind, text] : words)
        ButtonKindDefaults[kind].Caption = text->Text();

    auto &titles = KvxMessageBox::MessageTypeCaptions;
    titles[mtWarning] = mlAtentie1->Text();
    titles[mtError] = mlEroare1->Text();
    titles[mtInformation] = mlInformatie1->Text();
    titles[mtConfirmation] = mlConfirma1->Text();
    titles[mtCustom].clear();
}

void MLCtrl32Init()
{
    CreateTextModule(MLCtrl32);
    // Runs on the module made just above, so the two calls cannot change places.
    MLCtrl32->CopyDialogWords();
}

void MLCtrl32Done()
{
    FreeTextModule(MLCtrl32);
}
