#pragma once
// The record navigator: the button bar of the data-bound edit forms. Bound to the form's main
// data source, whose dataset must be a TKvxDBMasterTable (another class raises the invalid-cast
// error when an operation or a state update needs it), it turns its buttons' clicks into the
// table's network operations, keeps the buttons' visibility and enabled state in step with the
// table's state, the view's edit rights and its own options, fires BeforeOperation and
// AfterOperation around each operation and closes the edit form when the record it edits goes.
//
// TKvxDBNavigatorToolbar is the behaviour, placed by an application with buttons of its own;
// TKvxDBDefNavigatorToolbar makes and lays out its seven named buttons (the recorder and the
// designer find them by name). While g_AppClosing is on, the navigator only lets the form be
// closed (and a messaging form be saved).

#include "framework/controls/KvxToolbars.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxCustomizers.h"
#include "platform/db/DataSource.h"

#include <QFlags>
#include <QPointer>
#include <functional>
#include <memory>

class TForm;
class TKvxDBMasterTable;
class TKvxGlassButton;

namespace KvxDBNavigatorToolBarTypes {
Q_NAMESPACE

// A present option allows the action: editing, Prev and Next, adding.
enum TKvxDBNavigateOption { noEdit = 0x1, noNavigate = 0x2, noInsert = 0x4 };
Q_ENUM_NS(TKvxDBNavigateOption)
Q_DECLARE_FLAGS(TKvxDBNavigateOptions, TKvxDBNavigateOption)
Q_FLAG_NS(TKvxDBNavigateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvxDBNavigateOptions)

// nopCancelAppend is never requested: AfterOperation reports with it the cancel of a record
// that was being appended.
enum TKvxDBNavigatorOperation {
    nopCancel,
    nopDelete,
    nopAppend,
    nopEdit,
    nopPost,
    nopNext,
    nopPrev,
    nopCancelAppend
};
Q_ENUM_NS(TKvxDBNavigatorOperation)
} // namespace KvxDBNavigatorToolBarTypes

using KvxDBNavigatorToolBarTypes::TKvxDBNavigateOption;
using KvxDBNavigatorToolBarTypes::TKvxDBNavigateOptions;
using KvxDBNavigatorToolBarTypes::TKvxDBNavigatorOperation;
using enum KvxDBNavigatorToolBarTypes::TKvxDBNavigateOption;
using enum KvxDBNavigatorToolBarTypes::TKvxDBNavigatorOperation;

// Owner: the navigator.
using TKvxDBNavigatorOperationEvent =
    std::function<void(QObject *owner, TKvxDBNavigatorOperation op)>;
using TKvxDBNavigatorKeepAlive = std::function<void()>;

// A data link that tells its owner of its three state changes, each after the base handling.
class TKvxDBParentDataLink : public TDataLink
{
public:
    using TNotifyEvent = std::function<void(TKvxDBParentDataLink *sender)>;

    TNotifyEvent OnActiveChanged;
    TNotifyEvent OnDataSetChanged;
    TNotifyEvent OnEditingChanged;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
};

class TKvxDBNavigatorToolbar : public TKvxBtnToolbar, public IKvxCustomized
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(KvxDBNavigatorToolBarTypes::TKvxDBNavigateOptions NavigateOptions READ
                   NavigateOptions WRITE SetNavigateOptions)
public:
    Q_INVOKABLE explicit TKvxDBNavigatorToolbar(TComponent *owner);
    ~TKvxDBNavigatorToolbar() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *value);
    TKvxDBNavigateOptions NavigateOptions() const { return FNavigateOptions; }
    // Stores and updates the buttons.
    void SetNavigateOptions(TKvxDBNavigateOptions value);
    TKvxDBNavigatorOperationEvent BeforeOperation() const { return FBeforeOp; }
    void SetBeforeOperation(const TKvxDBNavigatorOperationEvent &value) { FBeforeOp = value; }
    TKvxDBNavigatorOperationEvent AfterOperation() const { return FAfterOp; }
    void SetAfterOperation(const TKvxDBNavigatorOperationEvent &value) { FAfterOp = value; }

    // IKvxCustomized: the navigator owns its customizers only through RemoveAll(true), which
    // its destructor runs.
    TKvxCustomizer *GetCustomizer(int index) const override;
    void AddCustomizer(TKvxCustomizer *customizer) override;
    void RemoveCustomizer(TKvxCustomizer *customizer) override;
    void RemoveAll(bool freeOnRemove) override;

    // A child button's click, with its kind; the navigator's OnClick fires last.
    void ClickMe(TKvxButtonKind kind) override;
    // Each customizer's Customize with the navigator, in list order.
    virtual void RunCustomizers();
    virtual void DoOperation(TKvxDBNavigatorOperation op);

    // Closes the parent form at most once per operation.
    void CloseForm();
    // The edit layout and the browse layout of the buttons.
    void Edit();
    void View();
    // Cancels the master table's record without asking.
    void ForceCancel();
    // While the application closes: the browse form of a multi-document set blocks its
    // controls.
    void BlockViewControls();
    // After a save in a multi-document set: the browse form's view refreshes on the record's
    // code (64-bit) and its buttons follow.
    void UpdateViewIF_MultiDocument(bool isNewRecord);

    // Neither BeforeOperation nor AfterOperation fires.
    bool SkipAfterBeforOp = false;
    // The parent form is a messaging form; set by Edit.
    bool eMesagerie = false;
    // The buttons show the edit layout.
    bool FEditLayout = false;
    // The last nopCancel was refused by the user.
    bool CancelAborted = false;
    // CloseForm ran since the last operation began.
    bool WasCloseForm = false;
    // No recorder line for this navigator.
    bool FaraAddWiz = false;
    // Called by the default navigator right before a save; the framework assigns none.
    TKvxDBNavigatorKeepAlive KX_ForceKeepAlive;

protected:
    // The customizers registered for exactly realClass are made: during construction the
    // object cannot tell its own class yet.
    TKvxDBNavigatorToolbar(TComponent *owner, const QMetaObject *realClass);
    // Enables, shows or hides the buttons from the options, the rights and the record.
    void UpdateButtons();
    // The top-level form holding the navigator; nullptr without one.
    TForm *ParentForm() const;
    // The link's dataset as a master table; nullptr without one, the invalid-cast error for a
    // dataset of another class.
    TKvxDBMasterTable *MasterTable() const;
    bool IsNetInsert() const;
    // The rights of the master table's view; none without a view.
    TKvxDBEditMode ViewEditMode() const;

private:
    void ActiveChanged();
    void DataSetChanged();
    void EditingChanged();
    // The record is typed in: the table edits it, or saves it (its data set left the edit
    // state but the server has not answered yet).
    bool RecordEdited() const;
    // While g_AppClosing: only closing (and saving a messaging form) stays possible.
    void ClosingStateFix(bool blockView);
    void RecordClick(TKvxButtonKind kind);
    bool ParentIsModal() const;
    // The runs of DoOperation after the events' step 5, by operation; false when the operation
    // ended early (no AfterOperation).
    bool RunOperation(TKvxDBNavigatorOperation op, bool wasNew);

    std::unique_ptr<TKvxDBParentDataLink> FDataLink;
    TKvxDBNavigateOptions FNavigateOptions = noEdit | noNavigate | noInsert;
    TKvxDBNavigatorOperationEvent FBeforeOp;
    TKvxDBNavigatorOperationEvent FAfterOp;
    TKvxCustomizerList FCustomizers;
};

class TKvxDBDefNavigatorToolbar : public TKvxDBNavigatorToolbar
{
    Q_OBJECT
    Q_PROPERTY(TKvxGlassButton *BtnSave READ BtnSave)
    Q_PROPERTY(TKvxGlassButton *BtnEdit READ BtnEdit)
    Q_PROPERTY(TKvxGlassButton *BtnIesire READ BtnIesire)
    Q_PROPERTY(TKvxGlassButton *BtnRenunt READ BtnRenunt)
    Q_PROPERTY(TKvxGlassButton *BtnPrev READ BtnPrev)
    Q_PROPERTY(TKvxGlassButton *BtnAdd READ BtnAdd)
    Q_PROPERTY(TKvxGlassButton *BtnNext READ BtnNext)
public:
    // The navigator's buttons follow its dataset, not the form's button list.
    bool ButtonsFollowTheForm() const override { return false; }
    Q_INVOKABLE explicit TKvxDBDefNavigatorToolbar(TComponent *owner);
    ~TKvxDBDefNavigatorToolbar() override;

    TKvxGlassButton *BtnSave() const { return FBtnSave; }
    TKvxGlassButton *BtnEdit() const { return FBtnEdit; }
    TKvxGlassButton *BtnIesire() const { return FBtnIesire; }
    TKvxGlassButton *BtnRenunt() const { return FBtnRenunt; }
    TKvxGlassButton *BtnPrev() const { return FBtnPrev; }
    TKvxGlassButton *BtnAdd() const { return FBtnAdd; }
    TKvxGlassButton *BtnNext() const { return FBtnNext; }

    // Save over Close and Cancel over Edit, the three small buttons beside them, all sized
    // to the glass face's height.
    void ArrangeButtons();

    void Loaded() override;
    // A save first calls KX_ForceKeepAlive and moves the focus to BSave, so that an open editor
    // hands its value over.
    void ClickMe(TKvxButtonKind kind) override;
    void RunCustomizers() override;

    // Set and read by the designer and the edit form only.
    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QPointer<QObject> Original;

private:
    QPointer<TKvxGlassButton> FBtnSave;
    QPointer<TKvxGlassButton> FBtnEdit;
    QPointer<TKvxGlassButton> FBtnIesire;
    QPointer<TKvxGlassButton> FBtnRenunt;
    QPointer<TKvxGlassButton> FBtnPrev;
    QPointer<TKvxGlassButton> FBtnAdd;
    QPointer<TKvxGlassButton> FBtnNext;
};

namespace KvxDBNavigatorToolBar {

// Registers both navigators for making by class name and installs the edit form's navigator
// hooks; the start-up list's KvxDBNavigatorToolBar module.
void Initialize();
void Finalize();

} // namespace KvxDBNavigatorToolBar
