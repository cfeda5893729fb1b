// The record operations of a data view description: one record opened in the view's edit
// form, a new record added through it, one record deleted through the table.

#include "framework/grid/KvxDBDataViewInfo.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMultiForms.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"

#include <algorithm>

namespace {

// The height of a window's caption at 96 pixels per inch; the toolkit gives no metric for it.
constexpr int kWindowCaptionHeight = 23;

void Refuse(const QString &operation, const TKvxDBDataViewInfo &info)
{
    RefuseAccess(operation + info.PermissionName(), u'(' + info.ProtectName() + u')');
}

TKvxDBTable *RequireTable(const TKvxDBDataViewInfo &info)
{
    if (!info.Table())
        throw Exception(QStringLiteral("Master table not set!"));
    return info.Table();
}

// The view's edit form for one operation: made of EditClass with the application as owner,
// bound to the view's table and event stub. The session frees the form when it ends, unless
// the form was shown without a modal loop: then the application keeps it.
class TEditFormSession
{
public:
    TEditFormSession(TKvxDBDataViewInfo &info, int ident, bool nonModal,
                     TMultiFormsItem *aMultiElement)
    {
        if (!info.EditClass())
            throw Exception(QStringLiteral("Nu pot crea editorul !"));
        FForm = qobject_cast<TKvxDBEditForm *>(info.EditClass()->Create(Application.Get()));
        if (nonModal && aMultiElement) {
            aMultiElement->EditForm = FForm.data();
            FForm->MultiFormItem = aMultiElement;
        }
        FForm->SkipNavigate = true;
        FForm->SetTag(ident);
        if (FForm->EventProxy())
            FForm->EventProxy()->SetStub(info.EventStub());
        if (FForm->MainSource)
            FForm->MainSource->SetDataSet(info.Table());
    }
    ~TEditFormSession() { delete FForm.data(); }
    TEditFormSession(const TEditFormSession &) = delete;
    TEditFormSession &operator=(const TEditFormSession &) = delete;

    TKvxDBEditForm *Form() const { return FForm.data(); }

    // Centred under allignForm's caption, or on the screen.
    void Place(TForm *allignForm)
    {
        if (!allignForm) {
            FForm->SetPosition(poScreenCenter);
            return;
        }
        const int left = allignForm->Left() + (allignForm->Width() - FForm->Width()) / 2;
        FForm->SetLeft(std::max(0, left));
        FForm->SetTop(allignForm->Top() + kWindowCaptionHeight * Screen->PixelsPerInch() / 96);
    }

    // Shown and brought to front (the application keeps the form), or shown modally.
    void Show(bool nonModal)
    {
        if (nonModal) {
            FForm->Show();
            FForm->BringToFront();
            FForm.clear();
            return;
        }
        FForm->ShowModal();
    }

private:
    QPointer<TKvxDBEditForm> FForm;
};

} // namespace

bool TKvxDBDataViewInfo::LocateCode(int locateIndex, qint64 code)
{
    TDataSet *view = FTable->CurrentViewDataset();
    bool found = false;
    if (view) {
        if (!view->Active())
            view->Open();
        if (locateIndex >= 0 && locateIndex < view->FieldCount())
            found = view->Locate(view->Fields()[locateIndex]->FieldName(), QVariant(code));
    }
    if (!found)
        ShowCodeNotFound(code);
    return found;
}

void TKvxDBDataViewInfo::ShowCodeNotFound(qint64 code) const
{
    KvxMessageBox::ShowOKMessage(
        Format(MLCtrl32Text(&TMLCtrl32::mlNuGasescCodulPentruEditares), {QString::number(code)}),
        QString(), mtError);
}

void TKvxDBDataViewInfo::EditOneRecord(int, int ident, TForm *allignForm, int locateIndex,
                                       qint64 code, bool autoEdit, bool nonModal,
                                       TMultiFormsItem *aMultiElement)
{
    if (code == 0)
        return;
    TKvxDBTable *table = RequireTable(*this);
    if (Owner())
        Owner()->SetTag(ident);
    if (!LocateCode(locateIndex, code))
        return;
    const bool tableWasOpen = table->Active();
    table->Open();
    const auto closeAfterModal = [table] {
        if (table->CurrentViewDataset())
            table->CurrentViewDataset()->Close();
        table->Close();
    };
    try {
        TEditFormSession session(*this, ident, nonModal, aMultiElement);
        QString suplimentCaption;
        if (!InitDrepturi(suplimentCaption)) {
            if (!tableWasOpen)
                table->Close();
            return;
        }
        if (!(FEditMode & eoView)) {
            Refuse(QStringLiteral("?View? "), *this);
            if (!tableWasOpen)
                table->Close();
            return;
        }
        TKvxDBEditForm *form = session.Form();
        form->SearchForm = nullptr;
        form->LogTableName = table->TableName();
        form->SetActiveControl(form->FirstControl(false));
        session.Place(allignForm);
        if (autoEdit)
            table->NetEdit();
        KvxMessageBox::ShowReadyInAutoTest();
        session.Show(nonModal);
    } catch (...) {
        if (!nonModal)
            closeAfterModal();
        throw;
    }
    if (!nonModal)
        closeAfterModal();
}

qint64 TKvxDBDataViewInfo::AddOneRecord(int, int ident, TForm *allignForm, bool nonModal,
                                        TMultiFormsItem *aMultiElement)
{
    TKvxDBTable *table = RequireTable(*this);
    if (Owner())
        Owner()->SetTag(ident);
    const bool tableWasOpen = table->Active();
    table->OpenForAppend();
    qint64 result = -1;
    try {
        TEditFormSession session(*this, ident, nonModal, aMultiElement);
        QString suplimentCaption;
        const bool allowed = InitDrepturi(suplimentCaption);
        if (allowed && !(FEditMode & eoAdd))
            Refuse(QStringLiteral("?Add? "), *this);
        if (allowed && (FEditMode & eoAdd)) {
            TKvxDBEditForm *form = session.Form();
            form->SearchForm = nullptr;
            form->SetActiveControl(form->FirstControl(true));
            table->NetAppend();
            KvxMessageBox::ShowReadyInAutoTest();
            session.Place(allignForm);
            session.Show(nonModal);
            // The code of the new record, as the table holds it once the form closed.
            result = 0;
            if (!nonModal && table->Active() && table->FieldCount() > 0)
                result = table->Fields()[0]->AsLargeInt();
        } else if (nonModal && !tableWasOpen) {
            // Refused: the table goes back to how it was.
            table->Close();
        }
    } catch (...) {
        if (!nonModal)
            table->Close();
        throw;
    }
    if (!nonModal)
        table->Close();
    return result;
}

void TKvxDBDataViewInfo::DeleteOneRecord(int locateIndex, qint64 code)
{
    if (code <= 0)
        return;
    TKvxDBTable *table = RequireTable(*this);
    if (!LocateCode(locateIndex, code))
        return;
    try {
        QString suplimentCaption;
        if (InitDrepturi(suplimentCaption)) {
            if (FEditMode & eoDelete) {
                table->NetDelete();
                KvxMessageBox::ShowReadyInAutoTest();
            } else {
                Refuse(QStringLiteral("?Delete? "), *this);
            }
        }
    } catch (...) {
        table->Close();
        throw;
    }
    table->Close();
}
