#pragma once
// The translation editors: with TranslationMode on, a right press on a framework control calls
// TranslateObject (KvxTranslate.h), which picks the editor by the object's class: the one-text
// editor for a caption, hint or list, the grid editor for a grid, the texts editor for a main
// window or a title bar's form. The one-text editor TFrmKvxTrad shows the base-language ("RO")
// text beside its translation in CurrentLanguage, offers the lexicon's suggestion, writes the
// form's translation file on OK (KvxTranslate.h) and hands the new text back to be put on screen.
//
// Base-language reads switch CurrentLanguage to "RO" for the time of the read only; it is put
// back also when the read raises. Main thread only.

#include "framework/forms/KvxDBEditForm.h"

#include <QPointer>
#include <vector>

class TKvxActiveMemo;
class TKvxDBActiveMemo;
class TKvxDBColumn;
class TKvxDBCustomGrid;
class TKvxDBGrid;
class TKvxGlassButton;
class TKvxStringGrid;
class TLabel;
class TMemTable;
class TPanel;
class TSplitter;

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

// The grid editor: the column titles and pick lists of GridOrig, base language beside
// CurrentLanguage, one working column per column of GridOrig. CD holds the titles (row 1 base,
// row 2 translated), CDP the pick lists (rows 1 and 2) and what was loaded (row 3 the titles,
// row 4 the pick lists), so that OK tells which texts the translator changed. The selector
// and an "AUTONUMBERING" column are shown but neither offered nor written.
class TFrmTradGrid : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmTradGrid(TComponent *owner);
    ~TFrmTradGrid() override;

    // Guarded: the explicit end frees the components before the destructor runs.
    QPointer<TKvxDBGrid> Grid;
    TDataSource *DSTrad = nullptr;
    TPanel *PName = nullptr;
    TPanel *PMemo = nullptr;
    TLabel *Label3 = nullptr;
    TPanel *P1 = nullptr;
    TKvxActiveMemo *Memo = nullptr;
    TPanel *P2 = nullptr;
    TKvxActiveMemo *MemoT = nullptr;
    TPanel *PFenta = nullptr;
    TKvxGlassButton *BOk = nullptr;
    TKvxGlassButton *KvxGlassButton1 = nullptr;
    TKvxGlassButton *BTrad = nullptr;
    TKvxGlassButton *BGenLex = nullptr;

    // The grid translated (not owned); set before the editor is shown.
    QPointer<TKvxDBCustomGrid> GridOrig;
    QString FormaName;
    QString GridOrigName;
    TMemTable *CD = nullptr;
    TMemTable *CDP = nullptr;
    // The working field whose pick list the memos show.
    QString LastField;
    bool Modificat = false;
    bool FaraBlend = false;
    bool Arata = false;
    bool OkToClose = false;
    bool Initializat = false;

    // Kept for callers that open editors by class: it opens nothing and answers 0.
    static int Execute(bool before, QString &aFPath, QString &aFName);

    void GridSelectCell(QObject *sender, int aCol, int aRow, bool &canSelect);
    void MemoTExit(QObject *sender);
    void BTradClick(QObject *sender);
    void BGenLexClick(QObject *sender);
    void KvxTitleFormShow(QObject *sender);
    void KvxDBEditFormResize(QObject *sender);
    void KvxDBEditFormCloseQuery(QObject *sender, bool &canClose);

protected:
    void BuildComponents() override;

private:
    // One column of GridOrig and its working field in CD and CDP.
    struct TTradColumn
    {
        QPointer<TKvxDBColumn> Orig;
        QString Field;
        bool Offered = false;
    };
    std::vector<TTradColumn> FColumns;
    void BuildTables();
    void CopyColumns();
    // Rows `row` of CD and CDP from `language`'s file; with `loaded`, also rows 3 and 4.
    void LoadLanguage(const QString &language, int row, bool loaded);
    void WriteTranslations();
    QString TitleKey(const TKvxDBColumn &column) const;
    QString PickListKey(const TKvxDBColumn &column) const;
    QString Cell(TMemTable &table, int row, const QString &field) const;
    void SetCell(TMemTable &table, int row, const QString &field, const QString &text);
};

// The texts editor: every text of FormOwner (a form, a main window or a message module) in one
// grid, the base language in "Text" beside the translation in "Trad". Rows of type 4 (a grid)
// and 6 (a message module) open the grid editor and a second texts editor.
class TKvxTradTextFrm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxTradTextFrm(TComponent *owner);
    ~TKvxTradTextFrm() override;

    TPanel *PName = nullptr;
    TPanel *PMemo = nullptr;
    TLabel *Label3 = nullptr;
    TPanel *PFiltter = nullptr;
    TKvxStringGrid *GFilter = nullptr;
    // Guarded: the explicit end frees the components before the destructor runs.
    QPointer<TKvxDBGrid> Grid;
    QPointer<TDataSource> DataSource1;
    TSplitter *Splitter1 = nullptr;
    TPanel *P1 = nullptr;
    TPanel *P2 = nullptr;
    TKvxDBActiveMemo *Memo = nullptr;
    TKvxDBActiveMemo *MemoT = nullptr;
    TKvxGlassButton *BOk = nullptr;
    TKvxGlassButton *KvxGlassButton1 = nullptr;
    TKvxGlassButton *BTrad = nullptr;
    TKvxGlassButton *BGenLex = nullptr;
    TMemTable *CD = nullptr;
    TMemTable *CD1 = nullptr;

    // The form or module translated (not owned); set before the editor is shown.
    QPointer<TComponent> FormOwner;
    QString FormaName;
    QString FPath;
    QString FNAme;
    bool Modificat = false;
    bool Arata = false;
    bool OkToClose = false;
    bool Initializat = false;

    // Shows an editor without owner modally; aFPath and aFName go in and come back. Answers
    // the modal result.
    static int Execute(bool before, QString &aFPath, QString &aFName);

    void GridEditButtonClick(QObject *sender);
    void BTradClick(QObject *sender);
    void BGenLexClick(QObject *sender);
    void KvxTitleFormShow(QObject *sender);
    void KvxDBEditFormCloseQuery(QObject *sender, bool &canClose);

protected:
    void BuildComponents() override;

private:
    void AddRow(TComponent *obj, const QString &name, int type, const QString &text);
    void CollectRows();
    void LoadTexts();
    void WriteTranslations();
};

// The texts editor TranslateObject has open, while it is shown.
extern QPointer<TKvxTradTextFrm> TradTextForm;

// The translation editor of obj's texts, chosen by its class: what a right press on a framework
// control or form opens while TranslationMode is on (below the grid through
// KvxHooks::OpenTranslationEditor). An object without owner is reported.
void TranslateObject(TComponent *obj);

// Registers the editors' classes. TranslateObject is the translation editor the controls and forms
// open (KvxHooks::OpenTranslationEditor).
void KvxTradEditorsInit();
