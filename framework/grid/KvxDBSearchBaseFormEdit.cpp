// The search form's edit form: made from the view description's edit class for one operation,
// shown modally for the current record or for a new one, and freed again.

#include "framework/base/KvxAppState.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxErrors.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxWaitClock.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"

// Gives back the form made earlier if there still is one, so a run works on a single form until
// FreeEditForm clears the reference. Null comes back only without a view description. A missing
// edit class, or one that makes another kind of component, goes to ShowMessageAndAbort, and the
// code after it counts on that call not returning.
TKvxDBEditForm *TKvxDBSearchBaseForm::GetEditForm()
{
    if (FEditForm)
        return FEditForm;
    TKvxDBDataViewInfo *info = Get_Info();
    if (!info)
        return nullptr;
    if (!info->EditClass())
        WinOpenDlg::ShowMessageAndAbort(QStringLiteral("Nu pot crea editorul !"));
    TComponent *made = info->EditClass()->Create(Application);
    auto *form = qobject_cast<TKvxDBEditForm *>(made);
    if (!form) {
        delete made;
        WinOpenDlg::ShowMessageAndAbort(QStringLiteral("Nu pot crea editorul !"));
    }
    // Stored before the settings below: if one of them raises, FreeEditForm still finds the form
    // and frees it.
    FEditForm = form;
    form->SetTag(FView ? FView->Tag() : 0);
    form->SearchForm = this;
    form->FOriginalCurrentView = FView.data();
    form->SetActiveControl(form->FirstControl(false));
    if (form->MainSource)
        form->MainSource->SetDataSet(FTable.data());
    return form;
}

TForm *TKvxDBSearchBaseForm::EditForm()
{
    return GetEditForm();
}

void TKvxDBSearchBaseForm::FreeEditForm()
{
    delete FEditForm.data();
    FEditForm = nullptr;
}

// Prepares table, then form: tableStep opens the table or appends to it before GetEditForm ties
// the form's MainSource to it. The buttons and the wait cursor changed here are put back by
// EndEditForm, so each call needs that one after it, also when this one raises.
TKvxDBEditForm *
TKvxDBSearchBaseForm::BeginEditForm(const std::function<void(TKvxDBTable &table)> &tableStep)
{
    TKvxDBDataViewInfo *info = Get_Info();
    if (BaseGrid)
        BaseGrid->SetSearchText(QString());
    if (info && info->Owner() && _View())
        info->Owner()->SetTag(_View()->Tag());
    WinOpenDlg::SetSQLWaitCursor();
    if (FTable) {
        FTable->SetCurrentView(FView.data());
        tableStep(*FTable);
    }
    DisableButtons();
    SetEditPos();
    return GetEditForm();
}

void TKvxDBSearchBaseForm::RunEditForm(TKvxDBEditForm *form, int helpContext)
{
    TKvxDBDataViewInfo *info = Get_Info();
    TDataSet *view = _View();
    // Replaces the tag GetEditForm took from FView with that of _View(), or 0 without a view.
    form->SetTag(view ? view->Tag() : 0);
    form->SQLParamsExit = SQLParams;
    form->SQLParamsKey = SQLParamsKey + u'.';
    if (form->EventProxy() && info)
        form->EventProxy()->SetStub(info->EventStub());
    // The caller's help context is a fallback: it is set only on a form whose own is 0.
    if (KvxDBDataViewProps::HelpContextOf(form) == 0)
        form->setProperty("HelpContext", helpContext);
    auto *module = info ? qobject_cast<TKvxDBModule *>(info->Owner()) : nullptr;
    if (module)
        module->Reset_TblExtensions();
    form->Module = module;
    form->ShowModal();
}

// Both callers come here after a failed run as well, so table and form may each be missing. The
// table closes while the edit form still exists.
void TKvxDBSearchBaseForm::EndEditForm()
{
    if (FTable)
        FTable->Close();
    EnableButtons();
    FreeEditForm();
    WinOpenDlg::RestoreDefaultCursor();
    HideClock();
}

namespace {

// Throws the stored failure again just to learn its type. Anything not derived from std::exception
// counts as reachable, so ShowEditForm shows its message.
bool ServerUnreachable(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return KvxErrors::ServerUnreachable(error);
    } catch (...) {
        return false;
    }
}

} // namespace

void TKvxDBSearchBaseForm::ShowEditForm(int helpContext)
{
    std::exception_ptr failure;
    try {
        TKvxDBDataViewInfo *info = Get_Info();
        if (TKvxDBEditForm *form = BeginEditForm([](TKvxDBTable &table) { table.Open(); })) {
            RunEditForm(form, helpContext);
            // With the application closing, the search form closes too and AfterDetailEdit is left
            // out.
            if (g_AppClosing)
                Close();
            else if (info && info->Detailed() && KvxDBSearchBaseForm::AfterDetailEdit)
                KvxDBSearchBaseForm::AfterDetailEdit();
        }
    } catch (const EAbort &) {
        // A silent abort (no edit class) says nothing more.
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
        if (SkipRaise) {
            WinOpenDlg::ErrorMessage(MLCtrl32Text(&TMLCtrl32::mlInregistrareaIncaNuEsteSalvata,
                                                  "Inregistrarea inca nu este salvata !"));
            // With SkipRaise the message is all that happens: the emptied failure makes the method
            // return normally.
            failure = nullptr;
        } else if (!ServerUnreachable(failure)) {
            // A server that cannot be reached is told once, by the handler the error goes to.
            WinOpenDlg::ErrorMessage(MLCtrl32Text(&TMLCtrl32::mlNuPotAfisaFormaDeEditare,
                                                  "Nu pot afisa forma de editare!"));
        }
    }
    EndEditForm();
    // Raised again only after EndEditForm, so buttons, cursor and table are restored before the
    // caller sees the error.
    if (failure)
        std::rethrow_exception(failure);
}

// Returns the first field's value after the modal run, or 0 if there is no table, no field or a
// null value. It must be read before EndEditForm closes the table.
qint64 TKvxDBSearchBaseForm::AddRecordWithEditForm(int helpContext)
{
    qint64 code = 0;
    bool viewSet = false;
    std::exception_ptr failure;
    try {
        TKvxDBDataViewInfo *info = Get_Info();
        TKvxDBEditForm *form = BeginEditForm([&viewSet](TKvxDBTable &table) {
            // Set before NetAppend, so an append that fails halfway is cancelled as well.
            viewSet = true;
            table.NetAppend();
        });
        if (form) {
            RunEditForm(form, helpContext);
            // Codes are 64-bit: the whole value, never its low half.
            if (FTable && FTable->FieldCount() > 0 && !FTable->Fields()[0]->IsNull())
                code = FTable->Fields()[0]->AsLargeInt();
            if (info && info->AfterRecordAdded)
                info->AfterRecordAdded(info);
        }
    } catch (const std::exception &error) {
        failure = std::current_exception();
        if (!dynamic_cast<const EAbort *>(&error)) {
            const auto *known = dynamic_cast<const Exception *>(&error);
            WinOpenDlg::ErrorMessage(QStringLiteral("Cannot edit record!\r\r") +
                                     (known ? known->Message() : QString::fromUtf8(error.what())));
        }
        // The cancel has to come before EndEditForm, which closes the table.
        if (viewSet && FTable)
            FTable->NetCancel();
    }
    EndEditForm();
    SetFocus();
    if (failure)
        std::rethrow_exception(failure);
    return code;
}
