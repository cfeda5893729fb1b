/*
 * Lets a user translate the texts of a running form. TranslateObject picks the editor by the
 * object's type; for a single text it goes through EditObjectTranslation, which forms the key, and
 * EditText, which reads the base text, shows the dialog and stores the answer. The answer comes
 * back to the caller, which puts it on the screen, while grids, title bars and the main window
 * open editors of their own. Reading and writing go through one process-wide persistence path and
 * the global CurrentLanguage, so the helpers that touch them release what they took when they end.
 */
#include "framework/grid/KvxTradEditors.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxTradEditorsStore.h"

#include "framework/base/KvxHooks.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

#include <QScopeGuard>
#include <memory>

namespace KvxTradStore {

QString BaseLanguage()
{
    return QStringLiteral("RO");
}

// The language is passed through the global CurrentLanguage, which is switched for the length of
// the call. The guard puts it back even when read throws, after releasing the reader. The callback
// must not keep the reader, and the persistence path stays on name afterwards.
void ReadIn(const QString &language, const QString &name,
            const std::function<void(IKvxReader &reader)> &read)
{
    const QString saved = CurrentLanguage;
    CurrentLanguage = language;
    const auto restore = qScopeGuard([&saved] {
        TKvxPersistenceTrad::ReleaseReader();
        CurrentLanguage = saved;
    });
    TKvxPersistenceTrad::SetPersistencePath(name);
    read(*TKvxPersistenceTrad::GetReader());
}

// Unlike ReadIn, this takes no language and leaves CurrentLanguage as it is. Flush is reached only
// when the callback returns normally; if it throws, the guard still releases the writer.
void WriteIn(const QString &name, const std::function<void(IKvxWriter &writer)> &write)
{
    const auto release = qScopeGuard([] { TKvxPersistenceTrad::ReleaseWriter(); });
    TKvxPersistenceTrad::SetPersistencePath(name);
    IKvxWriter *writer = TKvxPersistenceTrad::GetWriter();
    write(*writer);
    writer->Flush();
}

// A search form's texts are filed under the name of its view's data module, any other form's under
// its own name. An empty result means there is no file to use, and EditText then gives up.
QString TranslationFileOf(TComponent *form)
{
    if (auto *search = dynamic_cast<TKvxDBSearchBaseForm *>(form)) {
        TKvxDBModule *module = search->ViewModule();
        return module ? module->Name() : QString();
    }
    return form ? form->Name() : QString();
}

} // namespace KvxTradStore

namespace KvxTradForms {

// The controls are owned by the form and only parented to the bar, so the returned pointers last
// as long as the form does. Trad and GenLex have mrNone, so clicking them does not close the
// dialog. GenLex starts hidden, and the caller attaches the click handlers.
TTradBar NewTradBar(TKvxDBEditForm *form, TWinControl *parent, const QString &caption)
{
    TTradBar bar;
    bar.Bar = NewBarePanel(form, parent, QStringLiteral("PMemo"), alTop);
    bar.Bar->SetHeight(41);
    bar.Label = new TLabel(form);
    bar.Label->SetName(QStringLiteral("Label3"));
    bar.Label->SetParent(bar.Bar);
    bar.Label->SetAlign(alClient);
    bar.Label->SetCaption(caption);
    const auto button = [&](const char *name, TKvxButtonKind kind, int modalResult) {
        auto *b = new TKvxGlassButton(form);
        b->SetName(QLatin1String(name));
        b->SetParent(bar.Bar);
        b->SetAlign(alRight);
        b->SetWidth(41);
        b->SetKind(kind);
        b->SetModalResult(modalResult);
        return b;
    };
    bar.Ok = button("BOk", mkOK, mrOk);
    bar.Cancel = button("KvxGlassButton1", mkCancel1, mrCancel);
    bar.Trad = button("BTrad", mkLupa1, mrNone);
    bar.GenLex = button("BGenLex", mkLupa1, mrNone);
    bar.GenLex->SetVisible(false);
    return bar;
}

} // namespace KvxTradForms

// Set only while ShowTextsEditor runs its modal loop, null otherwise.
QPointer<TKvxTradTextFrm> TradTextForm;

namespace {

using namespace KvxTradStore;

// (key, code) from the translation file `name` in `language`, `fallback` without a row.
QString ReadTranslation(const QString &language, const QString &name, const QString &key, int code,
                        const QString &fallback)
{
    QString text;
    ReadIn(language, name,
           [&](IKvxReader &reader) { text = reader.ReadValue(key, code, fallback); });
    return text;
}

bool IsCombo(const TComponent *obj)
{
    return qobject_cast<const TCustomComboBox *>(obj) != nullptr;
}

// The one-text editor over (key, code) of obj's owner form.
QString EditText(TComponent *obj, int code, const QString &currentText, bool save,
                 const QString &key)
{
    // Every early return here, like a cancelled dialog, gives back currentText, so callers can
    // assign the result without checking it.
    auto *form = qobject_cast<TCustomForm *>(obj->Owner());
    if (currentText.isEmpty() || !form)
        return currentText;
    static const char *const propNames[] = {"Caption", "Hint", "Text"};
    // The code is a 1-based index into propNames, so 2 gives "Hint"; this check must stay ahead of
    // the propNames[code - 1] below.
    if (code < 1 || code > 3)
        return currentText;
    const QString fileName = TranslationFileOf(form);
    if (fileName.isEmpty())
        return currentText;
    // Without a stored base row the text on the screen serves as the base.
    const QString base = ReadTranslation(BaseLanguage(), fileName, key, code, currentText);
    // For a combo's list the translation is read from the file, falling back to the base text; for
    // anything else the text passed in is taken as the current translation.
    const QString translation = IsCombo(obj) && code == 3
                                    ? ReadTranslation(CurrentLanguage, fileName, key, 3, base)
                                    : currentText;

    std::unique_ptr<TFrmKvxTrad> editor(TForm::Create<TFrmKvxTrad>(nullptr));
    editor->PName->SetCaption(key + QLatin1Char('.') + QLatin1String(propNames[code - 1]));
    editor->Memo->SetText(base);
    editor->MemoT->SetText(translation);
    if (editor->ShowModal() != mrOk)
        return currentText;
    const QString answer = editor->MemoT->Text();
    // An emptied translation removes nothing from the file, so the screen keeps its text too.
    if (answer.isEmpty())
        return currentText;
    if (save) {
        // The row is written even when the answer is unchanged, but the lexicon learns the pair
        // only when the user really altered the translation.
        WriteIn(fileName, [&](IKvxWriter &writer) { writer.WriteProperty(key, code, answer); });
        if (CurrentLexicon && answer != translation)
            CurrentLexicon->Write(base, answer);
    }
    return answer;
}

void ShowNoOwner()
{
    KvxMessageBox::ShowMultiLangMessage(QStringLiteral("KX_EditForm = nil!"), QString(), mtError, 0,
                                        TMsgDlgButtons{mbOK}, mbOK, 0);
}

// The texts editor over formOwner, owned by owner, kept in TradTextForm while it is shown.
void ShowTextsEditor(TComponent *owner, TComponent *formOwner)
{
    std::unique_ptr<TKvxTradTextFrm> editor(TForm::Create<TKvxTradTextFrm>(owner));
    editor->FormOwner = formOwner;
    TradTextForm = editor.get();
    // Declared after the editor, so it runs first on the way out: TradTextForm is cleared before
    // the form it points to is destroyed.
    const auto forget = qScopeGuard([] { TradTextForm = nullptr; });
    editor->ShowModal();
}

// The main window's texts, then the window applies the translations again.
void TranslateMainWindow(TComponent *window, IKvxMainWindow &main)
{
    ShowTextsEditor(window, window);
    main.ApplyTranslations();
}

// Every text of the title bar's form; the form shows them at once.
void TranslateTitleBarForm(TKvxTitleBar *bar)
{
    TComponent *owner = bar->Owner();
    ShowTextsEditor(owner, owner);
    if (auto *form = qobject_cast<TKvxForm *>(owner))
        form->Retranslate();
}

void TranslateGrid(TKvxDBCustomGrid *grid)
{
    std::unique_ptr<TFrmTradGrid> editor(TForm::Create<TFrmTradGrid>(grid->Owner()));
    editor->GridOrig = grid;
    editor->ShowModal();
}

} // namespace

// Forms the key under which the text is filed. A combo named Cb with code 3 gives "Cb.PickList"
// and ignores itemName; otherwise itemName X gives "Item.X", and an empty one leaves the object's
// own name.
QString EditObjectTranslation(TComponent *obj, int code, const QString &currentText, bool save,
                              const QString &itemName)
{
    if (!obj)
        return currentText;
    QString key = obj->Name();
    if (IsCombo(obj) && code == 3)
        key += QStringLiteral(".PickList");
    else if (!itemName.isEmpty())
        key = QStringLiteral("Item.") + itemName;
    return EditText(obj, code, currentText, save, key);
}

// The tests run in order and the first match ends the call, so a new type must go ahead of any
// more general type it derives from. An object of no listed type is left alone without a message.
void TranslateObject(TComponent *obj)
{
    if (!obj)
        return;
    TComponent *owner = obj->Owner();
    if (!owner) {
        ShowNoOwner();
        return;
    }
    const auto edit = [obj](int code, const QString &text) {
        return EditObjectTranslation(obj, code, text, true, QString());
    };
    if (IKvxMainWindow *main = KvxMainWindowOf(obj)) {
        TranslateMainWindow(obj, *main);
        return;
    }
    // An object that bears its owner's name stands for the owner: the owner's text is edited,
    // under that shared name with code 1.
    if (obj->Name() == owner->Name()) {
        if (auto *ownerControl = qobject_cast<TControl *>(owner))
            ownerControl->SetText(edit(1, ownerControl->Text()));
        return;
    }
    if (auto *combo = qobject_cast<TKvxDBActiveCombo *>(obj)) {
        // The list is taken from OrigItems before that is cleared. On cancel the same text comes
        // back and goes into Items.
        const QString answer = edit(3, combo->OrigItems()->Text());
        combo->OrigItems()->Clear();
        combo->Items()->SetText(answer);
        combo->DoDataChange(combo);
        return;
    }
    if (auto *combo = qobject_cast<TCustomComboBox *>(obj)) {
        // Up to two dialogs follow one another, first the list and then the combo's text. The
        // second calls EditText directly, because EditObjectTranslation would add ".PickList" to
        // the key for code 3.
        combo->Items()->SetText(edit(3, combo->Items()->Text()));
        // The combo's own text lives under its name, where the form's translation reads it;
        // its list keeps name + ".PickList".
        if (qobject_cast<TKvxActiveCombo *>(obj) || qobject_cast<TComboBox *>(obj))
            combo->SetText(EditText(obj, 3, combo->Text(), true, obj->Name()));
        return;
    }
    if (auto *bar = qobject_cast<TKvxTitleBar *>(obj)) {
        TranslateTitleBarForm(bar);
        return;
    }
    if (auto *box = qobject_cast<TKvxCustomCheckBox *>(obj)) {
        box->SetText(edit(1, box->Text()));
        return;
    }
    if (auto *group = qobject_cast<TKvxCustomRadioGroup *>(obj)) {
        group->Items()->SetText(edit(3, group->Items()->Text()));
        return;
    }
    if (auto *item = qobject_cast<TMenuItem *>(obj)) {
        item->SetCaption(edit(1, item->Caption()));
        return;
    }
    // The main window's menu bar: its menu tree is made again from the bars and shown for
    // translation.
    if (IKvxMainWindow *main = KvxMainWindowOf(owner); main && main->TranslateMenuBar(obj))
        return;
    if (qobject_cast<TLabel *>(obj) || qobject_cast<TPanel *>(obj) ||
        qobject_cast<TKvxTabSheet *>(obj)) {
        // The cast is sound because one of the three type tests above has just succeeded.
        auto *control = static_cast<TControl *>(obj);
        control->SetText(edit(1, control->Text()));
        return;
    }
    if (auto *grid = qobject_cast<TKvxDBCustomGrid *>(obj)) {
        TranslateGrid(grid);
        return;
    }
    if (auto *button = qobject_cast<TButton *>(obj)) {
        // Caption and hint are edited in two dialogs, one after the other; an empty one is
        // skipped, since EditText opens nothing for an empty text.
        button->SetText(edit(1, button->Text()));
        button->SetHint(edit(2, button->Hint()));
    }
}

// --- one-text editor --------------------------------------------------------------------------

TFrmKvxTrad::TFrmKvxTrad(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

// The title panel holds the key and the buttons. Below it the read-only base text keeps a fixed
// height, and the editable translation takes the rest.
void TFrmKvxTrad::BuildComponents()
{
    SetName(QStringLiteral("FrmKvxTrad"));
    SetCaption(QStringLiteral("Object translation"));
    SetBorderWidth(10);
    SetClientWidth(640);
    SetClientHeight(259);
    Constraints()->MinWidth = 244;
    Constraints()->MinHeight = 163;
    SetKeyPreview(true);

    PName = NewBarePanel(this, this, QStringLiteral("PName"), alTop);
    PName->SetHeight(41);
    PName->SetAlignment(taLeftJustify);
    const auto button = [this](const char *name, TKvxButtonKind kind, int modalResult) {
        auto *b = new TKvxGlassButton(this);
        b->SetName(QLatin1String(name));
        b->SetParent(PName);
        b->SetAlign(alRight);
        b->SetWidth(41);
        b->SetKind(kind);
        b->SetModalResult(modalResult);
        return b;
    };
    BOk = button("BOk", mkOK, mrOk);
    KvxGlassButton1 = button("KvxGlassButton1", mkCancel1, mrCancel);
    BTrad = button("BTrad", mkLupa1, mrNone);
    BTrad->OnClick = [this](QObject *sender) { BTradClick(sender); };

    P1 = NewBarePanel(this, this, QStringLiteral("P1"), alClient);
    const auto memo = [this](const char *name, TAlign align) {
        auto *m = new TKvxActiveMemo(this);
        m->SetName(QLatin1String(name));
        m->SetParent(P1);
        m->SetAlign(align);
        // Without wrapping, each row shown is one line of the text, which for a list means one
        // item.
        m->SetWordWrap(false);
        return m;
    };
    Memo = memo("Memo", alTop);
    Memo->SetHeight(104);
    Memo->SetReadOnly(true);
    MemoT = memo("MemoT", alClient);
    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
    OnResize = [this](QObject *sender) { KvxDBEditFormResize(sender); };
}

// Looks up the whole base text, normalized, as a single key. A hit replaces what stands in MemoT,
// a miss leaves it untouched, and nothing is stored until the dialog is closed with OK.
void TFrmKvxTrad::BTradClick(QObject *)
{
    WithBaseLexicon(
        [this](QObject *, TMemTable &lexicon) {
            const QString key = NormalizeLexiconKey(Memo->Text());
            if (!key.isEmpty() && lexicon.FindKey({key}))
                MemoT->SetText(lexicon.FieldByName(QStringLiteral("Text"))->AsString());
        },
        this);
}

void TFrmKvxTrad::KvxDBEditFormResize(QObject *) {}

void TFrmKvxTrad::KvxTitleFormShow(QObject *)
{
    // Typing starts in the translation, not in the read-only base text.
    if (MemoT->CanFocus())
        MemoT->SetFocus();
}

// Registers the three editor forms that EditText, TranslateGrid and ShowTextsEditor create.
void KvxTradEditorsInit()
{
    RegisterClass<TFrmKvxTrad>();
    RegisterClass<TFrmTradGrid>();
    RegisterClass<TKvxTradTextFrm>();
}
