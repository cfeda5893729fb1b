#pragma once
// What the three translation editors share: of the translation store, reads in a given language
// that put CurrentLanguage back whatever happens, writes into CurrentLanguage's file that release
// the shared writer on every path, and the file a form's texts live in; of their look, the bar
// of the grid and texts editors.

#include <QString>
#include <functional>

class IKvxReader;
class IKvxWriter;
class TComponent;
class TKvxDBEditForm;
class TKvxGlassButton;
class TLabel;
class TPanel;
class TWinControl;

namespace KvxTradStore {

// The base language, whose files hold the texts as designed.
QString BaseLanguage();

// Runs read over the translation file `name` of `language`; CurrentLanguage and the shared
// reader are put back also when it raises.
void ReadIn(const QString &language, const QString &name,
            const std::function<void(IKvxReader &reader)> &read);

// Runs write over the translation file `name` of CurrentLanguage, then flushes it (replacing
// the file); the shared writer is released on every path.
void WriteIn(const QString &name, const std::function<void(IKvxWriter &writer)> &write);

// The translation file a form's texts live in: a search form's are its data view's data
// module's, as the search form reads them; empty when it has none.
QString TranslationFileOf(TComponent *form);

} // namespace KvxTradStore

namespace KvxTradForms {

// The bar over the memos: a label at the left; OK, Cancel, the lexicon's suggestion and the
// hidden lexicon generation at the right (their handlers are the caller's).
struct TTradBar
{
    TPanel *Bar = nullptr;
    TLabel *Label = nullptr;
    TKvxGlassButton *Ok = nullptr;
    TKvxGlassButton *Cancel = nullptr;
    TKvxGlassButton *Trad = nullptr;
    TKvxGlassButton *GenLex = nullptr;
};
TTradBar NewTradBar(TKvxDBEditForm *form, TWinControl *parent, const QString &caption);
// The bar built on a translation form (the grid's or the text's), its parts kept in the form's
// fields of the same roles and its lexicon buttons calling the form's handlers.
template<class Form>
void PlaceTradBar(Form *form, TWinControl *parent, const QString &caption)
{
    const TTradBar bar = NewTradBar(form, parent, caption);
    form->PMemo = bar.Bar;
    form->Label3 = bar.Label;
    form->BOk = bar.Ok;
    form->KvxGlassButton1 = bar.Cancel;
    form->BTrad = bar.Trad;
    form->BTrad->OnClick = [form](QObject *sender) { form->BTradClick(sender); };
    form->BGenLex = bar.GenLex;
    form->BGenLex->OnClick = [form](QObject *sender) { form->BGenLexClick(sender); };
}

} // namespace KvxTradForms
