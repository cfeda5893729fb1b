#pragma once
// TKvxDBSearchBaseForm: the base of the search and browse forms, and IKvxDBSearchForm, the
// operations a view's properties call on its search form. The properties never name the
// search forms' classes: they make the form through the class registry or through
// KvxGridHooks::CreateSearchForm and reach it through the
// interface, found with dynamic_cast.
//
// The base shows one data view in its search grid (the first owned component with Tag 101),
// opens the view's edit form for the current or a new record, keeps its size in the settings
// file ("Form@" + SaveName), tracks focus among the main window's children, switches the
// connection and module variables of multi-document views and translates its captions. The
// descendants give the buttons, the filter row and the operations the base leaves abstract
// (those raise EAbstractError here). Main thread only.

#include "framework/controls/KvxButtonKindType.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxFormPartsFace.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Forms.h"

#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>

class IKvxReader;
class IKvxWriter;
class TKvxDBEditForm;
class TKvxDBNotPersistentDataSource;
class TKvxDBSearchGrid;
class TStringGrid;

class TControl;
class TKvxDBCustomGrid;
class TKvxDBDataViewInfo;
class TKvxDBDataViewProps;
class TKvxDBModule;
class TMultiFormsObj;

// What a view's properties ask of a search form (plain or extended). A form class offers it
// by deriving from it; TKvxDBSearchBaseForm does.
class IKvxDBSearchForm
{
public:
    virtual ~IKvxDBSearchForm() = default;

    // Binds the form to a view.
    virtual TKvxDBDataViewProps *View() const = 0;
    virtual void SetView(TKvxDBDataViewProps *value) = 0;
    // The view's edit form, made by the form on first use; nil when it has none.
    virtual TForm *EditForm() = 0;
    // The grid drawing events, which the properties pass on to the view's description.
    virtual void SetDrawEvents(const TKvxDBDrawTreeIconEvent &drawTreeIcon,
                               const TKvxDBCheckNodeTypeEvent &checkNodeType,
                               const TKvxDBDrawACellEvent &drawACell) = 0;
    // The plain search form without its title bar (the description's NoTitle).
    virtual void HideTitle() = 0;
    // The form skips its SQL-parameter script.
    virtual void SetSkipSQLParams(bool value) = 0;
    virtual int HiddenColl() const = 0;
    virtual void SetHiddenColl(int value) = 0;
    // The key the search was started with (#13 positions on SearchInitCode).
    virtual QChar SearchStart() const = 0;
    virtual void SetSearchStart(QChar value) = 0;
    // The record code the form positions on once its rows are read; below 0: none.
    virtual qint64 SearchInitCode() const = 0;
    virtual void SetSearchInitCode(qint64 value) = 0;
    // Shows the form aligned to control, asking for the given size.
    virtual TModalResult ShowForm(TControl *control, int newWidth, int newHeight) = 0;
    // The text identifying the current grid row.
    virtual QString GetTextFromGrid() = 0;
    // The search grid; nil for a form without one.
    virtual TKvxDBCustomGrid *SearchGrid() const = 0;
};

// The extended (browse) form's further operations used by the view's DeleteCode.
class IKvxDBBrowseForm
{
public:
    virtual ~IKvxDBBrowseForm() = default;
    virtual void AddCustomizers() = 0;
    virtual void EnableButtons() = 0;
    // Whether the delete button is enabled.
    virtual bool DeleteEnabled() const = 0;
    // Deletes the current grid record; answers whether it did.
    virtual bool DeleteGridRecord() = 0;
};

namespace KvxDBSearchBaseForm {

// The Tag that marks the search grid among a form's components.
constexpr int BaseGridTag = 101;

// The extended browse form that last received the focus; nil once the main window has no child
// form left.
inline QPointer<TForm> CurrentBrowseForm;
// The action being run when a search form is shown; nothing in the framework sets it.
inline QPointer<TAction> CurrentAction;
// A single-document view follows the current connection when its form shows; never switched on
// in the framework.
inline bool FollowCurrentConnection = false;
// Runs after a detailed view's record was edited; nothing in the framework installs it.
inline std::function<void()> AfterDetailEdit;

// For the framework's start-up list; the base is abstract in use, so it registers no class, and
// its end forgets the current browse form and action.
void Initialize();
void Finalize();

} // namespace KvxDBSearchBaseForm

// Asks a multi-document form for the document to edit: codDoc in and out, tipDoc its kind.
using TGet_EDIT_MULTI = std::function<bool(QObject *aMultiForm, qint64 &codDoc, qint64 tipDoc)>;
// A special button's click handler.
using TClickProc = std::function<void(QObject *sender)>;

// The application's name in check files (the view test run's error file).
inline QString ApplicationTag = QStringLiteral("?");

class TKvxDBSearchBaseForm : public TKvxTitleForm,
                             public IKvxDBSearchForm,
                             public IKvxEditFormSearch
{
    Q_OBJECT
    Q_PROPERTY(TKvxDBNotPersistentDataSource *BaseDS READ BaseDS)
    Q_PROPERTY(int HiddenColl READ HiddenColl WRITE SetHiddenColl)
    Q_PROPERTY(qint64 SearchInitCode READ SearchInitCode WRITE SetSearchInitCode)
    Q_PROPERTY(bool HasFocus READ HasFocus WRITE SetHasFocus)
public:
    explicit TKvxDBSearchBaseForm(TComponent *owner);
    // Frees the edit form when one exists.
    ~TKvxDBSearchBaseForm() override;

    // --- The view ---------------------------------------------------------------------------
    TKvxDBDataViewProps *View() const override { return FView; }
    // Binds the form to a view: its table, and the grid's columns copied from the
    // description and prepared (secondary columns hidden, auto-complete, selector).
    void SetView(TKvxDBDataViewProps *value) override;
    // The view's description; nil without a view.
    virtual TKvxDBDataViewInfo *Get_Info() const;
    TKvxDBDataViewInfo *_Info() const { return Get_Info(); }
    // The view's dataset; nil without a view.
    TDataSet *_View() const;
    // The view's table, taken from the view by SetView.
    TKvxDBTable *Table() const { return FTable; }
    // The data module that holds the view's description; nil when none does.
    TKvxDBModule *ViewModule() const override;
    // dsNetInactive without a description or a table in it; else the description table's.
    TKvxDBNetState NetState() const override;

    // The form itself (slot 1).
    virtual TForm *AsSearchForm() { return this; }

    // --- The edit form ----------------------------------------------------------------------
    // The view's edit form, made on first read (owned by the application). Without a
    // description: nil. A description without EditClass: "Nu pot crea editorul !" and Abort.
    TKvxDBEditForm *GetEditForm();
    TForm *EditForm() override;
    // Shows the edit form modally for the current record.
    virtual void ShowEditForm(int helpContext);
    // Shows the edit form modally for a new record; answers its 64-bit code.
    qint64 AddRecordWithEditForm(int helpContext);
    void FreeEditForm();
    // The edit form went by other means: the link to it is dropped.
    void EditFormGone(TKvxDBEditForm *form) override;

    // --- Settings ---------------------------------------------------------------------------
    // Nothing with an empty SaveName; failures pass on.
    void ReadObj(IKvxReader *reader);
    void WriteObj(IKvxWriter *writer);
    // Writes (reads) Width and Height under KeySaveName; descendants add their rows. A size the
    // form was fitted to and that the user left as it was is no choice of the user's: the size
    // read before stays the one written.
    virtual void WriteChild();
    virtual void ReadChild();
    // The form was fitted into the room that holds it (its size may now differ from the size
    // it read): what it is now is written only once the user changes it.
    void KeepFittedSize() { FFittedSize = QSize(Width(), Height()); }
    // The settings file ConfigFolder + SaveName; with a view that persists. A first failure
    // is retried once on a fresh file, a second one shows one error box and keeps the old
    // file.
    void SaveConfig();
    // Writes the settings file and stores it in the database; failures pass on.
    void ExportConfig();
    // SaveName, and the view design file's name (SaveName + "_Design", + "_" + the company's
    // short name unless the view is a custom form).
    QStringList getDesignFileList() const;
    // For ReadChild and WriteChild: rows under KeySaveName.
    void SaveInteger(const QString &name, int value);
    void SaveBoolean(const QString &name, bool value);
    void LoadString(const QString &name, const QString &defValue, QString &value);
    // A stored text that is no whole number raises EConvertError.
    int LoadInteger(const QString &name, int defValue);
    bool LoadBoolean(const QString &name, bool defValue);

    // --- Multi-document and translation -----------------------------------------------------
    // The view's module takes the dataset's Tag and the table the view as current.
    void ReloadModule() override;
    // With open documents gone: the set's main connection becomes current again and the
    // view's module takes the variables of the module the set started with.
    void ReloadMulti() override;
    // Reads the captions, hints and column titles again in CurrentLanguage.
    void GetTrad();
    // The developer's test run over the module's views (KvxDBSearchBaseFormViews.cpp): the
    // search form of every view, of those that failed last time or of one chosen view, shown
    // one after the other with markers in the SQL trace; the views whose search table did not
    // open are kept in the error file PGActionsFolder + ApplicationTag + "_" + the module's
    // class name + ".txt". PGCheckListOn is off for the run and comes back on every path.
    void TestViews(QObject *sender);
    // The error file of the view test run for a module class.
    static QString TestViewsErrorFile(const QString &moduleClassName);

    // --- Operations of the descendants ------------------------------------------------------
    virtual void MultiCaption();
    virtual void DisableButtons();
    virtual void EnableButtons();
    virtual void SetEditPos();
    // The caption, "/" and the row's values, cut to 70 characters; "?" on any failure.
    QString GetTextFromGrid() override;
    virtual void AddCustomizers();
    TModalResult ShowForm(TControl *control, int newWidth, int newHeight) override;
    // Shows the component "BSpecial" + ind (a touch button) with the hint, kind (unless
    // mkCustom), glyph count and click handler; nothing when there is no such button.
    virtual void MakeSpecialBtn(int ind, const QString &aHint, const TClickProc &aClickProcedure,
                                bool menu, TKvxButtonKind btnKind, int glyphs);

    // --- IKvxDBSearchForm -------------------------------------------------------------------
    void SetDrawEvents(const TKvxDBDrawTreeIconEvent &drawTreeIcon,
                       const TKvxDBCheckNodeTypeEvent &checkNodeType,
                       const TKvxDBDrawACellEvent &drawACell) override;
    void HideTitle() override { SetVisibleTitleBar(false); }
    void SetSkipSQLParams(bool value) override { SkipSQLParams = value; }
    int HiddenColl() const override { return FHiddenColl; }
    void SetHiddenColl(int value) override { FHiddenColl = value; }
    QChar SearchStart() const override { return FSearchStart; }
    void SetSearchStart(QChar value) override { FSearchStart = value; }
    qint64 SearchInitCode() const override { return FSearchInitCode; }
    void SetSearchInitCode(qint64 value) override { FSearchInitCode = value; }
    TKvxDBCustomGrid *SearchGrid() const override;

    // --- State ------------------------------------------------------------------------------
    TKvxDBNotPersistentDataSource *BaseDS() const
    {
        return static_cast<TKvxDBNotPersistentDataSource *>(FBaseDS.data());
    }
    bool HasFocus() const { return FHasFocus; }
    // False greys the title bar.
    void SetHasFocus(bool value);
    // Set when the view forgot this form, its columns redesigned while the form ran
    // (KvxSearchFormShared::DesignViewColumns): the form has no further use once its modal run
    // has ended, and the view builds a new one with the new columns at its next showing.
    bool ForgottenByView = false;
    IKvxReader *CurrentReader() const { return FCurrentReader; }
    IKvxWriter *CurrentWriter() const { return FCurrentWriter; }

    QPointer<TKvxDBSearchGrid> BaseGrid;
    QPointer<TStringGrid> BaseFilter;
    TKvxDBDrawTreeIconEvent OnDrawTreeIcon;
    TKvxDBCheckNodeTypeEvent OnCheckNodeType;
    TKvxDBDrawACellEvent OnDrawACell;
    QString KeySaveName;
    QString SaveName;
    TGet_EDIT_MULTI On_EDIT_MULTI;
    QPointer<TAction> Action;
    // A failing edit form is reported as a record not yet saved and not passed on.
    bool SkipRaise = false;
    // The set of open multi-document edit forms; it lives as long as the form.
    std::unique_ptr<TMultiFormsObj> MultiFormsObj;
    // Held for the descendants.
    bool Checking = false;
    QString FilterBufInf;
    QString FilterBufSup;
    QString FilterFld;
    QString FilterTxt;
    // The control the form aligns to; AlignKeepPosition stands for "keep the position".
    QPointer<TControl> AlignControl;
    bool AlignKeepPosition = false;

    void WndProc(TMessage &message) override;
    void Loaded() override;

protected:
    void DoShow() override;
    void DoClose(TCloseAction &action) override;
    void Notification(TComponent *component, TOperation operation) override;
    // Called with the result of the form's modal run: when the extra-columns designer changed
    // the view meanwhile (g_ReopenSearch, cleared here), the view builds its search form anew
    // and shows it with this showing's arguments, and its result is the answer; otherwise
    // result.
    TModalResult ReopenAfterRedesign(TModalResult result, TControl *control);
    // Called when a modal run has ended: a form its view forgot meanwhile is released (freed
    // once the messages being handled are done, its teardown first).
    void ReleaseIfForgotten();

private:
    // The size read from the settings and the size the form was then fitted to.
    QSize FReadSize;
    QSize FFittedSize;
    // DoShow's steps: the view and its position, the columns' formats, the connection.
    void ShowViewAndPosition();
    void FormatColumns();
    void FollowConnection();
    // The first steps of ShowEditForm and AddRecordWithEditForm: the view becomes the table's
    // current view, tableStep readies the table, the buttons are disabled; the edit form.
    TKvxDBEditForm *BeginEditForm(const std::function<void(TKvxDBTable &table)> &tableStep);
    // The edit form prepared and shown modally.
    void RunEditForm(TKvxDBEditForm *form, int helpContext);
    // The end of both edit-form roads.
    void EndEditForm();
    // One attempt of SaveConfig.
    void WriteConfigFile(const QString &fileName);
    // The activation, focus-enter and parent-notification handling.
    void WMActivate();
    void CMEnter();
    void WMParentNotify();
    void EditFormClosed(LPARAM editFormId);
    void ShowModuleCaption();
    void SetCustomFormCode();
    void HookGridEvents();

    QPointer<TKvxDBDataViewProps> FView;
    QPointer<TKvxDBTable> FTable;
    QPointer<TKvxDBEditForm> FEditForm;
    // Kept as a component: its free notification comes when only the component is left of it,
    // and the comparison must not see it as a data source then.
    QPointer<TComponent> FBaseDS;
    IKvxReader *FCurrentReader = nullptr;
    IKvxWriter *FCurrentWriter = nullptr;
    int FHiddenColl = 0;
    QChar FSearchStart = QChar(13);
    qint64 FSearchInitCode = -1;
    bool FHasFocus = false;
};
