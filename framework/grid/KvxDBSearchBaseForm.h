#pragma once
// TKvxDBSearchBaseForm: the base of the search and browse forms, and IKvxDBSearchForm, the
// operations a view's properties call on its search form. The properties never name the
// search forms' classes: they make the form through the class registry or through
// CreateSearchFormHook (which the search forms' module installs) and reach it through the
// interface, found with dynamic_cast. So far the base holds what the data modules'
// multi-document set reaches (the form's data view, the module that holds the view's
// description, the set of open documents) and the interface's plain state.

#include "framework/forms/KvxTitleForm.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/toolkit/Forms.h"

#include <QPointer>
#include <functional>
#include <memory>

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

// The two search forms of the framework made by kind: the plain search form and the extended
// browse form, owned by owner. Until the search forms' module installs it, no form is made
// (nullptr) and a view then shows no search.
enum class TSearchFormKind { Search, Browse };
inline std::function<TForm *(TSearchFormKind kind, TComponent *owner)> CreateSearchFormHook =
    [](TSearchFormKind, TComponent *) -> TForm * { return nullptr; };

} // namespace KvxDBSearchBaseForm

class TKvxDBSearchBaseForm : public TKvxTitleForm, public IKvxDBSearchForm
{
    Q_OBJECT
    Q_PROPERTY(int HiddenColl READ HiddenColl WRITE SetHiddenColl)
    Q_PROPERTY(qint64 SearchInitCode READ SearchInitCode WRITE SetSearchInitCode)
public:
    explicit TKvxDBSearchBaseForm(TComponent *owner);
    ~TKvxDBSearchBaseForm() override;

    TKvxDBDataViewProps *View() const override { return FView; }
    // Binds the form to a view.
    void SetView(TKvxDBDataViewProps *value) override { FView = value; }
    // The view's description; nil without a view.
    virtual TKvxDBDataViewInfo *Get_Info() const;
    // The data module that holds the view's description; nil when none does.
    TKvxDBModule *ViewModule() const;

    // With open documents gone: the set's main connection becomes current again and the
    // view's module takes the variables of the module the set started with.
    void ReloadMulti();

    // IKvxDBSearchForm. The base has no edit form, grid or window of its own to show: the
    // search forms give those.
    TForm *EditForm() override { return nullptr; }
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
    TModalResult ShowForm(TControl *, int, int) override { return mrNone; }
    QString GetTextFromGrid() override { return {}; }
    TKvxDBCustomGrid *SearchGrid() const override { return nullptr; }

    TKvxDBDrawTreeIconEvent OnDrawTreeIcon;
    TKvxDBCheckNodeTypeEvent OnCheckNodeType;
    TKvxDBDrawACellEvent OnDrawACell;
    bool SkipSQLParams = false;

    // The set of open multi-document edit forms; it lives as long as the form.
    std::unique_ptr<TMultiFormsObj> MultiFormsObj;

private:
    QPointer<TKvxDBDataViewProps> FView;
    int FHiddenColl = 0;
    QChar FSearchStart;
    qint64 FSearchInitCode = -1;
};
