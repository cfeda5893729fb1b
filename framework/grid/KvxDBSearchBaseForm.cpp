/*
 * Ties one data view to a search grid and keeps the form's focus, caption, module and connection
 * in step with it. Loaded finds the grid, SetView copies the view's column descriptions into it,
 * DoShow attaches and opens the dataset, positions it and formats the columns, and DoClose
 * detaches it again. Between showing and closing, WndProc routes activation, focus and edit-form
 * messages to handlers that make this form's module and view current or take down a closed
 * document. View, description, module and grid may each be missing, so the steps test for them.
 * The current connection is global state shared with the other forms, and closing a document or
 * reloading the set changes it.
 */
#include "framework/grid/KvxDBSearchBaseForm.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/controls/KvxButtons.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchFormShared.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

TKvxDBSearchBaseForm::TKvxDBSearchBaseForm(TComponent *owner)
    : TKvxTitleForm(owner)
{
    // Made here, before the descendants build their components, so their grids can take it.
    auto *source = new TKvxDBNotPersistentDataSource(this);
    source->SetName(Name() + QStringLiteral("_BaseDS"));
    source->SetAutoEdit(false);
    FBaseDS = source;
    // Brings the source's removal to Notification, which empties FBaseDS; DoShow and DoClose test
    // that pointer before they touch the source.
    source->FreeNotification(this);
}

TKvxDBSearchBaseForm::~TKvxDBSearchBaseForm()
{
    // The edit form is owned by the application, not by this form, so it would stay behind if it
    // were not freed here.
    FreeEditForm();
}

// Runs once the components have been read, as the grid can be found only then. The first component
// with the tag ends the search even if it is no TKvxDBSearchGrid; BaseGrid is then null and the
// grid steps elsewhere are skipped.
void TKvxDBSearchBaseForm::Loaded()
{
    TKvxTitleForm::Loaded();
    for (int i = 0; i < ComponentCount(); ++i) {
        if (Components(i)->Tag() == KvxDBSearchBaseForm::BaseGridTag) {
            BaseGrid = qobject_cast<TKvxDBSearchGrid *>(Components(i));
            break;
        }
    }
    HookGridEvents();
}

// Each hook reads the form's own handler at the moment the grid calls it, so handlers given later
// through SetDrawEvents work without hooking again. With no handler set, the by-reference
// arguments go back to the grid unchanged.
void TKvxDBSearchBaseForm::HookGridEvents()
{
    if (!BaseGrid)
        return;
    BaseGrid->OnDrawTreeIcon = [this](QObject *sender, TCanvas *canvas, TBitmap *bitmap,
                                      TColumn *drawColumn, int aCol, int aRow, bool isLeaf,
                                      int level, bool &painted) {
        if (OnDrawTreeIcon)
            OnDrawTreeIcon(sender, canvas, bitmap, drawColumn, aCol, aRow, isLeaf, level, painted);
    };
    BaseGrid->OnCheckNodeType = [this](QObject *sender, TColumn *drawColumn, int aCol, int aRow,
                                       bool &isLeaf, int &level) {
        if (OnCheckNodeType)
            OnCheckNodeType(sender, drawColumn, aCol, aRow, isLeaf, level);
    };
    BaseGrid->OnDrawACell = [this](QObject *sender, TCanvas *canvas, const QRect &rect, int dataCol,
                                   TColumn *column, TGridDrawState state, bool &painted) {
        if (OnDrawACell)
            OnDrawACell(sender, canvas, rect, dataCol, column, state, painted);
    };
}

void TKvxDBSearchBaseForm::Notification(TComponent *component, TOperation operation)
{
    TKvxTitleForm::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FBaseDS.data())
        FBaseDS = nullptr;
}

// --- The view ------------------------------------------------------------------------------

TKvxDBDataViewInfo *TKvxDBSearchBaseForm::Get_Info() const
{
    return FView ? FView->Info() : nullptr;
}

TDataSet *TKvxDBSearchBaseForm::_View() const
{
    return FView ? FView->View() : nullptr;
}

// The module is found through ownership: it is the description's owner, and null when that owner
// is of another class.
TKvxDBModule *TKvxDBSearchBaseForm::ViewModule() const
{
    const TKvxDBDataViewInfo *info = Get_Info();
    return info ? qobject_cast<TKvxDBModule *>(info->Owner()) : nullptr;
}

TKvxDBCustomGrid *TKvxDBSearchBaseForm::SearchGrid() const
{
    return BaseGrid.data();
}

TKvxDBNetState TKvxDBSearchBaseForm::NetState() const
{
    const TKvxDBDataViewInfo *info = Get_Info();
    if (!info || !info->Table())
        return dsNetInactive;
    return info->Table()->NetState();
}

void TKvxDBSearchBaseForm::SetView(TKvxDBDataViewProps *value)
{
    FView = value;
    // A null view ends the work here: the table and the grid's columns stay as they were.
    if (!value)
        return;
    FTable = value->Table();
    const TKvxDBDataViewInfo *info = Get_Info();
    if (!BaseGrid || !info || !info->Columns())
        return;
    TKvxDBSearchGrid *grid = BaseGrid;
    grid->Columns()->Assign(info->Columns());
    grid->SetDefaultDrawing(true);
    grid->OnDrawColumnCell = nullptr;
    // Column 0 is the separator unless the loop finds a selector column; with several selectors
    // the last one counts.
    grid->SetSeparatorColumn(0);
    TMyDBGridColumns *columns = grid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TKvxDBColumn *column = columns->Items(i);
        // The width is kept before a secondary column is hidden, so it is known when the column is
        // to be shown again.
        column->InvisibleWidth = column->Width();
        if (column->IsSecondary())
            column->SetVisible(false);
        // Taken after the hiding above, so a secondary column is remembered as hidden.
        column->OldVisible = column->Visible();
        if (column->IsAutoComplete())
            column->InitAutoComplete();
        if (column->IsSelector())
            grid->SetSeparatorColumn(i);
    }
    // With the default separator 0 this holds as soon as the grid has one column; with no columns
    // 0 < 0 fails and no selector is set up.
    if (grid->SeparatorColumn() < columns->Count())
        grid->InitSelector();
}

// --- Showing -------------------------------------------------------------------------------

void TKvxDBSearchBaseForm::DoShow()
{
    Action = KvxDBSearchBaseForm::CurrentAction;
    if (FBaseDS && FView)
        BaseDS()->SetDataSet(_View());
    TKvxDBDataViewInfo *info = Get_Info();
    // The view is opened before the columns are formatted, because FormatColumns walks the
    // dataset's fields.
    if (info && BaseGrid) {
        ShowViewAndPosition();
        FormatColumns();
    }
    if (info) {
        const TKvxDBModule *module = ViewModule();
        // A module "M1" with a description "V1" gives "M1.V1"; without a module the key is ".V1".
        SQLParamsKey = (module ? module->Name() : QString()) + u'.' + info->Name();
    }
    TKvxTitleForm::DoShow();
    if (!g_AppClosing)
        FollowConnection();
}

// Attaches the grid, opens the view and moves it to the record the search was started for. A view
// that does not open ends the method early, with the grid already attached.
void TKvxDBSearchBaseForm::ShowViewAndPosition()
{
    // The grid is attached with the source's position kept.
    TDataSet *shown = FBaseDS ? BaseDS()->DataSet() : nullptr;
    TBookmark mark;
    const bool marked = shown && shown->Active();
    if (marked)
        mark = shown->GetBookmark();
    BaseGrid->SetDataSource(BaseDS());
    if (marked && shown->BookmarkValid(mark))
        shown->GotoBookmark(mark);

    TDataSet *view = _View();
    const TKvxDBDataViewInfo *info = Get_Info();
    if (!view)
        return;
    view->Open();
    if (!view->Active())
        return;
    // A detailed view starts on its first row and is not refreshed here; another view is read
    // again only when ForceRefresh asks for it, and otherwise keeps its rows and position.
    if (!info->Detailed() && FView->ForceRefresh())
        view->Refresh();
    else if (info->Detailed())
        view->First();
    // FView is tested again because opening or refreshing runs dataset code and the view may have
    // gone meanwhile. The field count protects the use of Fields()[0] below.
    if (!FView || view->FieldCount() == 0)
        return;
    // The view's first field is taken as its key. With field "COD" and code 15, a row with COD 15
    // is looked for; if there is none, the filter text becomes "COD=15", so that the record can be
    // brought in by the filter.
    if (FSearchInitCode > 0) {
        const QString keyField = view->Fields()[0]->FieldName();
        const bool found =
            !view->IsEmpty() && view->Locate(keyField, QVariant::fromValue(FSearchInitCode));
        if (!found)
            FView->SetSQLFilterText(keyField + u'=' + QString::number(FSearchInitCode));
    }
    // Code 0 skips the lookup above but still reaches SetToPos; the default -1 skips both and
    // leaves the position alone.
    if (FSearchInitCode >= 0)
        FView->SetToPos(FSearchStart, FSearchInitCode);
}

// Sets alignment, display format and data type from each field's database type. Fields without a
// grid column are passed over, and columns of types not listed in the switch are left-aligned.
void TKvxDBSearchBaseForm::FormatColumns()
{
    TDataSet *view = _View();
    if (!view)
        return;
    const int count = std::min(view->FieldDefs().Count(), view->FieldCount());
    for (int i = 0; i < count; ++i) {
        TField *field = view->Fields()[i];
        if (!BaseGrid->GetColumnByFieldName(field->FieldName()))
            continue;
        TAlignment alignment = taLeftJustify;
        // -1 means that the field's type says nothing about the column's DataType, which then
        // keeps the value it already has.
        int dataType = -1;
        switch (field->DataType()) {
        case ftSmallint:
        case ftInteger:
            alignment = taRightJustify;
            dataType = 1;
            // Whole numbers show without grouping, 1234 as 1234, and zero still shows as 0.
            field->SetDisplayFormat(QStringLiteral("###0"));
            break;
        case ftFloat:
        case ftFMTBcd:
            alignment = taRightJustify;
            dataType = 1;
            // Groups the thousands and shows at most three decimals, without padding zeros: 1234.5
            // shows one decimal, 1234 none.
            field->SetDisplayFormat(QStringLiteral("#,##0.###"));
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            dataType = 2;
            field->SetEditMask(QStringLiteral("99.99.9999"));
            break;
        default:
            break;
        }
        // A field's new format may lay the grid out again, which makes its columns anew: the
        // column is looked up after the field has changed.
        TKvxDBColumn *column = BaseGrid->GetColumnByFieldName(field->FieldName());
        if (!column)
            continue;
        column->SetAlignment(alignment);
        if (dataType >= 0)
            column->DataType = dataType;
        // Runs after DataType is set, so a column described as 3 is centred only when its field is
        // neither a number nor a date; those have just been given 1 or 2.
        if (column->DataType == 3)
            column->SetAlignment(taCenter);
    }
}

// The last step of DoShow. The connection is switched only for a single-document view with the
// following turned on, while BeforeShowSearch is called for any view that has a description and a
// handler.
void TKvxDBSearchBaseForm::FollowConnection()
{
    TKvxDBDataViewInfo *info = Get_Info();
    if (!info)
        return;
    if (info->SingleDocument && KvxDBSearchBaseForm::FollowCurrentConnection) {
        TKvxDBModule *module = ViewModule();
        TSQLConnection *current = KvxMent32Global::g_CurrentConnection.data();
        if (module && module->SQLConnection() && module->SQLConnection() != current) {
            TDataSet *view = _View();
            const bool wasOpen = view && view->Active();
            // The dataset is closed before its module changes connection and opened again only if
            // it was open, so its rows come from the new connection.
            if (wasOpen)
                view->Close();
            module->SetSQLConnection(current);
            if (wasOpen)
                view->Open();
        }
    }
    if (FView && FView->BeforeShowSearch)
        FView->BeforeShowSearch(info, _View());
}

// --- Focus and activation ------------------------------------------------------------------

void TKvxDBSearchBaseForm::SetHasFocus(bool value)
{
    FHasFocus = value;
    if (TitleBar())
        TitleBar()->SetGrayed(!value);
}

// Activation and focus-enter do not reach the base from here: WMActivate and CMEnter pass it a
// message of their own, and a second call would run the base's handling twice. For the parent
// notification and the closed edit form the base goes first and this form's step follows.
void TKvxDBSearchBaseForm::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case CM_ACTIVATE:
        WMActivate();
        return;
    case CM_ENTER:
        CMEnter();
        return;
    case CM_EXIT:
        SetHasFocus(false);
        TKvxTitleForm::WndProc(message);
        return;
    case WM_PARENTNOTIFY:
        TKvxTitleForm::WndProc(message);
        WMParentNotify();
        return;
    case KM_EDITFORMCLOSED:
        TKvxTitleForm::WndProc(message);
        // During destruction only the base sees the message, because EditFormClosed works with the
        // view and the document set, which are being taken down.
        if (!(ComponentState() & csDestroying))
            EditFormClosed(message.WParam);
        return;
    default:
        TKvxTitleForm::WndProc(message);
        return;
    }
}

void TKvxDBSearchBaseForm::ShowModuleCaption()
{
    if (!TitleBar())
        return;
    const TKvxDBModule *module = ViewModule();
    const TKvxSQLConnection *current = KvxMent32Global::g_CurrentConnection.data();
    // A caption "Orders" with connection "C1" and module "M1" reads "Orders  ***Module: C1.M1"; a
    // missing connection or module leaves its part empty. The text is built from Caption() rather
    // than the title bar, so repeated calls do not add the suffix twice.
    TitleBar()->SetText(Caption() + QStringLiteral("  ***Module: ") +
                        (current ? current->Name() : QString()) + u'.' +
                        (module ? module->Name() : QString()));
    // The base version raises, so a descendant with a title bar that shows views other than
    // single-document ones has to override MultiCaption.
    MultiCaption();
}

void TKvxDBSearchBaseForm::WMActivate()
{
    if (TitleBar())
        TitleBar()->SetText(Caption());
    // The base class is called directly; sending the message through this class's WndProc would
    // come back here without end.
    TMessage activate{CM_ACTIVATE, 0, 0, 0};
    TKvxTitleForm::WndProc(activate);
    if (g_AppClosing)
        BlockControls();
    SetHasFocus(true);
    if (ComponentState() & csDesigning)
        return;
    const TKvxDBDataViewInfo *info = Get_Info();
    if (!info)
        return;
    // Only a single-document view has its module reloaded on activation; for the others that
    // happens in CMEnter, and here just the caption is renewed.
    if (info->SingleDocument) {
        ReloadModule();
        BringToFront();
    } else {
        ShowModuleCaption();
    }
    if (info->IsCustomForm())
        SetCustomFormCode();
}

// Tells the database which custom form is active by sending the description's Tag to the stored
// procedure. The module's own connection is preferred, then the current one; with neither, nothing
// is sent.
void TKvxDBSearchBaseForm::SetCustomFormCode()
{
    const TKvxDBDataViewInfo *info = Get_Info();
    TKvxDBModule *module = ViewModule();
    TSQLConnection *connection = module && module->SQLConnection()
                                     ? module->SQLConnection()
                                     : KvxMent32Global::g_CurrentConnection.data();
    if (!connection)
        return;
    TKvxDBStoredProc proc(nullptr);
    proc.SetSqlConnection(connection);
    proc.SetProcName(QStringLiteral("PKG_CUSTOMFORM.SetCodCustom"));
    // The code goes into the last parameter, for example index 2 of three.
    if (proc.Params().Count() > 0)
        proc.Params()[proc.Params().Count() - 1].SetAsLargeInt(info->Tag());
    proc.ExecProc();
}

// Handles the focus entering the form. Unlike WMActivate it makes the module and view current for
// every kind of view, so later work on the shared table applies to this form's view.
void TKvxDBSearchBaseForm::CMEnter()
{
    // The class name is compared exactly, so a class derived from TKvxSFormExt is not recorded as
    // the current browse form.
    if (ClassName() == QStringLiteral("TKvxSFormExt"))
        KvxDBSearchBaseForm::CurrentBrowseForm = this;
    if (TitleBar())
        TitleBar()->SetText(Caption());
    TMessage enter{CM_ENTER, 0, 0, 0};
    TKvxTitleForm::WndProc(enter);
    if (g_AppClosing)
        BlockControls();
    SetHasFocus(true);
    if (ComponentState() & csDesigning)
        return;
    ReloadModule();
    BringToFront();
    const TKvxDBDataViewInfo *info = Get_Info();
    if (info && !info->SingleDocument)
        ShowModuleCaption();
}

void TKvxDBSearchBaseForm::WMParentNotify()
{
    TWinControl *parent = Parent();
    if (!parent || !parent->HandleAllocated())
        return;
    // The window on top among the parent's children is its last child control.
    TControl *top = nullptr;
    // Hidden children and controls that are no windows are skipped. With children A, this form and
    // a hidden B, index 2 is passed over and index 1 is this form, so nothing is raised.
    for (int i = parent->ControlCount() - 1; i >= 0 && !top; --i) {
        auto *child = qobject_cast<TWinControl *>(parent->Controls(i));
        if (child && child->Visible())
            top = child;
    }
    // Leaving when the form is already on top avoids raising it again at each notification.
    if (top == this)
        return;
    BringToFront();
    if (g_AppClosing)
        BlockControls();
}

// --- Multi-document ------------------------------------------------------------------------

void TKvxDBSearchBaseForm::ReloadModule()
{
    if (ComponentState() & csDesigning)
        return;
    const TKvxDBDataViewInfo *info = Get_Info();
    TDataSet *view = _View();
    if (info && info->Owner() && view)
        info->Owner()->SetTag(view->Tag());
    // Done even when the description or dataset is missing, since the table's current view does
    // not depend on them.
    if (FTable)
        FTable->SetCurrentView(FView.data());
}

// Puts back the set's main connection and starting module after documents have made their own
// current. A form without a description is treated like a multi-document one and goes on to the
// set.
void TKvxDBSearchBaseForm::ReloadMulti()
{
    const TKvxDBDataViewInfo *info = Get_Info();
    if (info && info->SingleDocument)
        return;
    if (!MultiFormsObj)
        return;
    if (KvxMent32Global::g_CurrentConnection != MultiFormsObj->MainConnection)
        KvxMent32Global::g_CurrentConnection = MultiFormsObj->MainConnection;
    TKvxDBModule *const module = ViewModule();
    if (module && MultiFormsObj->OrigModul)
        module->SetCurrentModuleVar(MultiFormsObj->OrigModul);
}

// Takes down one document after its edit form closed. The order matters: its connection and module
// become current, the form's dataset is closed, the form is deleted, the module is released, the
// connection is handed back and the item goes last.
void TKvxDBSearchBaseForm::EditFormClosed(LPARAM editFormId)
{
    // The id finds nothing once the edit form is gone; its document is then the one whose
    // form reference went empty, and only the form's own steps are skipped.
    auto *form = ObjectFromId<TKvxDBEditForm>(editFormId);
    TMultiFormsItem *item = form ? form->MultiFormItem : nullptr;
    if (!form && MultiFormsObj) {
        for (TMultiFormsItem *open : MultiFormsObj->Items) {
            if (open && !open->EditForm) {
                item = open;
                break;
            }
        }
    }
    if (!item)
        return;
    // Taken into locals: the item is freed last, after its module and connection were let go.
    QPointer<TKvxSQLConnection> connection = item->Connection;
    TKvxDBModule *module = item->Modul.data();
    TMultiFormsObj *set = item->Owner;
    // Held weakly, because the calls before the deletion could free the form; the test below then
    // skips its steps.
    QPointer<TKvxDBEditForm> editForm = form;
    KvxMent32Global::g_CurrentConnection = connection;
    if (TKvxDBModule *own = ViewModule(); own && module)
        own->SetCurrentModuleVar(module);
    if (editForm) {
        // The form is cut loose from its item first, so that its destruction finds no item to work
        // on.
        editForm->MultiFormItem = nullptr;
        if (TDataSource *source = editForm->MainSource.data(); source && source->DataSet())
            source->DataSet()->Close();
        delete editForm.data();
    }
    if (module)
        TKvxDBModule::ReleaseModule(module);
    // Only a pooled connection has these marks to clear. It becomes free for another document only
    // now, after the module that used it was released.
    if (auto *pooled = qobject_cast<TConnectionInstance *>(connection.data())) {
        pooled->Busy = false;
        pooled->MultiDocument = false;
    }
    delete item;
    // The set was read from the item beforehand, as the item no longer exists at this point.
    if (set)
        set->SetNextForm();
}

// --- Closing -------------------------------------------------------------------------------

void TKvxDBSearchBaseForm::DoClose(TCloseAction &action)
{
    // Detaching the dataset stops the closed form's grid from following the view; DoShow attaches
    // it again.
    if (FBaseDS)
        BaseDS()->SetDataSet(nullptr);
    if (auto *mainWnd = KvxMainWindowOf(Parent())) {
        mainWnd->RemoveChild(this);
        // Counted after this form was removed, so zero means that it was the last child.
        if (mainWnd->ChildCount() <= 0)
            KvxDBSearchBaseForm::CurrentBrowseForm = nullptr;
    }
    TKvxTitleForm::DoClose(action);
}

// --- Other operations ----------------------------------------------------------------------

QString TKvxDBSearchBaseForm::GetTextFromGrid()
{
    // A caption "Clients" with values "12" and "Ann" gives "Clients/12, Ann, ", the final
    // separator included. Columns are added while the text is no longer than 70 characters, so it
    // may overshoot once before the final cut. A column without a field adds just its separator.
    constexpr int MaxLength = 70;
    try {
        QString text = Caption() + u'/';
        if (BaseGrid) {
            TMyDBGridColumns *columns = BaseGrid->Columns();
            for (int i = 0; i < columns->Count() && text.length() <= MaxLength; ++i) {
                TField *field = columns->Items(i)->Field();
                text += (field ? field->AsString() : QString()) + QStringLiteral(", ");
            }
        }
        return text.left(MaxLength);
    } catch (...) {
        // A failure while reading a field is swallowed, so the caller gets a text to show and no
        // exception.
        return QStringLiteral("?");
    }
}

void TKvxDBSearchBaseForm::MakeSpecialBtn(int ind, const QString &aHint,
                                          const TClickProc &aClickProcedure, bool /*menu*/,
                                          TKvxButtonKind btnKind, int glyphs)
{
    // The button is found by component name, so ind 3 means "BSpecial3"; a missing one, or a
    // component of another class, is passed over.
    auto *button = qobject_cast<TKvxTouchButton *>(
        FindComponent(QStringLiteral("BSpecial") + QString::number(ind)));
    if (!button)
        return;
    button->SetVisible(true);
    button->SetHint(aHint);
    // With mkCustom the button keeps its own kind and glyph count, and the glyphs argument has no
    // effect.
    if (btnKind != mkCustom) {
        button->SetKind(btnKind);
        button->SetNumGlyphs(glyphs);
    }
    button->OnClick = aClickProcedure;
}

void TKvxDBSearchBaseForm::SetDrawEvents(const TKvxDBDrawTreeIconEvent &drawTreeIcon,
                                         const TKvxDBCheckNodeTypeEvent &checkNodeType,
                                         const TKvxDBDrawACellEvent &drawACell)
{
    OnDrawTreeIcon = drawTreeIcon;
    OnCheckNodeType = checkNodeType;
    OnDrawACell = drawACell;
}

// The operations the descendants supply.
void TKvxDBSearchBaseForm::MultiCaption()
{
    // Raising here makes a descendant that lacks the override fail at the first call instead of
    // silently doing nothing.
    AbstractError();
}
void TKvxDBSearchBaseForm::DisableButtons()
{
    AbstractError();
}
void TKvxDBSearchBaseForm::EnableButtons()
{
    AbstractError();
}
void TKvxDBSearchBaseForm::SetEditPos()
{
    AbstractError();
}
void TKvxDBSearchBaseForm::AddCustomizers()
{
    AbstractError();
}
TModalResult TKvxDBSearchBaseForm::ShowForm(TControl *, int, int)
{
    // No value is returned because AbstractError raises and control does not come back.
    AbstractError();
}

TModalResult TKvxDBSearchBaseForm::ReopenAfterRedesign(TModalResult result, TControl *control)
{
    if (!g_ReopenSearch)
        return result;
    // Cleared before the new form runs: that form's own run ends in this check too, and a flag
    // still set would reopen the search again without a new design change.
    g_ReopenSearch = false;
    // The view forgot this form when the design changed: ShowSearch builds the new one, which
    // reads the new design and shows its columns.
    TKvxDBDataViewProps *const view = View();
    if (!view)
        return result;
    QChar key = SearchStart();
    // Forgotten by the view, this form has no further use: it goes once the new one has
    // ended, through the posted release (its teardown first), so nothing of it is freed
    // while its own call is still running.
    try {
        result = view->ShowSearch(key, control, HiddenColl(), SearchInitCode(),
                                  KvxDBDataViewProps::HelpContextOf(this));
    } catch (...) {
        // The old form is let go on the failing path as well, and the exception then goes on to
        // the caller.
        ReleaseIfForgotten();
        throw;
    }
    ReleaseIfForgotten();
    return result;
}

void TKvxDBSearchBaseForm::ReleaseIfForgotten()
{
    if (ForgottenByView)
        Release();
}

// --- Start-up ------------------------------------------------------------------------------

namespace KvxDBSearchBaseForm {

void Initialize() {}

void Finalize()
{
    CurrentBrowseForm = nullptr;
    CurrentAction = nullptr;
}

} // namespace KvxDBSearchBaseForm

void TKvxDBSearchBaseForm::EditFormGone(TKvxDBEditForm *form)
{
    // The comparison keeps the link when the form reported gone is not the one this search form
    // holds.
    if (FEditForm.data() == form)
        FEditForm = nullptr;
}
