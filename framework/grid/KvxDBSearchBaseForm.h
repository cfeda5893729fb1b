#pragma once
// TKvxDBSearchBaseForm: the base of the search and browse forms. So far it holds what the
// data modules' multi-document set reaches: the form's data view, the module that holds the
// view's description, the set of open documents and the return to the form's own connection
// when the last of them closes.

#include "framework/forms/KvxTitleForm.h"

#include <QPointer>
#include <memory>

class TKvxDBDataViewInfo;
class TKvxDBDataViewProps;
class TKvxDBModule;
class TMultiFormsObj;

class TKvxDBSearchBaseForm : public TKvxTitleForm
{
    Q_OBJECT
public:
    explicit TKvxDBSearchBaseForm(TComponent *owner);
    ~TKvxDBSearchBaseForm() override;

    TKvxDBDataViewProps *View() const { return FView; }
    // Binds the form to a view.
    virtual void SetView(TKvxDBDataViewProps *value) { FView = value; }
    // The view's description; nil without a view.
    virtual TKvxDBDataViewInfo *Get_Info() const;
    // The data module that holds the view's description; nil when none does.
    TKvxDBModule *ViewModule() const;

    // With open documents gone: the set's main connection becomes current again and the
    // view's module takes the variables of the module the set started with.
    void ReloadMulti();

    // The set of open multi-document edit forms; it lives as long as the form.
    std::unique_ptr<TMultiFormsObj> MultiFormsObj;

private:
    QPointer<TKvxDBDataViewProps> FView;
};
