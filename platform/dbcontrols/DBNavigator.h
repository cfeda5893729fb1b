#pragma once
// TDBNavigator: a row of buttons that move and edit the dataset of a data source (first,
// prior, next, last, insert, delete, edit, post, cancel, refresh). A button is enabled only when
// its action makes sense in the dataset's state; the navigator paints its buttons itself, and
// gives each its own hint (with ShowHint) through the hint window.

#include "platform/db/DataSource.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Controls.h"

#include <QFlags>
#include <memory>

namespace DBNavigatorTypes {
Q_NAMESPACE

enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
};
Q_ENUM_NS(TNavigateBtn)
} // namespace DBNavigatorTypes

using DBNavigatorTypes::TNavigateBtn;
using enum DBNavigatorTypes::TNavigateBtn;

constexpr int NavigateBtnCount = nbRefresh + 1;

inline constexpr int AllNavButtons = (1 << NavigateBtnCount) - 1;

using TNavClickEvent = std::function<void(QObject *sender, TNavigateBtn button)>;

class TDBNavigator : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE SetConfirmDelete)
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TStrings *Hints READ Hints WRITE SetHints)
public:
    explicit TDBNavigator(TComponent *owner);
    ~TDBNavigator() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *value);
    // Bit (1 << button) per shown button.
    int VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(int value);
    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool value) { FConfirmDelete = value; }
    // The buttons' hints in button order; a line that is there and not empty replaces the
    // button's default hint.
    TStrings *Hints() const { return FHints.get(); }
    void SetHints(TStrings *value) { FHints->Assign(value); }
    // The hint a button shows.
    QString ButtonHint(TNavigateBtn button) const;

    bool ButtonEnabled(TNavigateBtn button) const;
    // Runs a button's action, as a click on it does (nothing when it is disabled).
    virtual void BtnClick(TNavigateBtn button);
    // The rectangle of a shown button (empty for a hidden one).
    QRect ButtonRect(TNavigateBtn button) const;

    // Before the action; raising EAbort stops it.
    TNavClickEvent BeforeAction;
    TNavClickEvent OnNavClick;

protected:
    void Dispatch(TMessage &message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void DrawButton(TNavigateBtn button, const QRect &rect, bool enabled, bool pressed);
    // The dataset's state changed: the buttons' enabled states follow.
    void StateChanged();

private:
    class TNavDataLink;
    int ButtonAt(int x, int y) const;

    std::unique_ptr<TNavDataLink> FDataLink;
    std::unique_ptr<TStringList> FHints;
    int FVisibleButtons = AllNavButtons;
    bool FConfirmDelete = true;
    int FPressed = -1;
};
