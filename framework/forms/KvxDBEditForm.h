#pragma once
// TKvxDBEditForm: the base of the data-bound edit forms. So far it holds what the data
// modules' multi-document set reaches: the form's main data source (whose dataset's first
// field is the record's code), its search form, its multi-document item and the caption
// refresh of multi-document mode.

#include "framework/forms/KvxTitleForm.h"

#include <QPointer>

class TDataSource;
class TMultiFormsItem;

class TKvxDBEditForm : public TKvxTitleForm
{
    Q_OBJECT
public:
    explicit TKvxDBEditForm(TComponent *owner)
        : TKvxTitleForm(owner)
    {}

    // Refreshes the caption in multi-document mode; nothing in the base.
    virtual void MultiFormCaption() {}

    QPointer<TForm> SearchForm;
    QPointer<TDataSource> MainSource;
    // The form's document in a multi-document set; nil outside one. The set's browse form
    // frees it.
    TMultiFormsItem *MultiFormItem = nullptr;
};
