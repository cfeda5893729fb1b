#pragma once
// Column titles of the framework grid and the small live control a title can carry: the
// wanted control is a set of properties (TKvxDBColumnTitleCtrlProps) on the title; the title
// control component (TKvxDBColumnTitleCtrl) owns the real button or check box, places it in
// the title cell each time the grid paints the title, and relays its click to the column's
// OnTitleButtonClick.
//
// The control is placed from the grid's paint, but moving a child control while its parent
// paints would start another paint: Draw only records the cell and the placement follows,
// queued, after the paint.

#include "framework/base/KvxRecordedFormFace.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/grid/KvxDBColumns.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>

class TKvxDBColumnTitleButton;
class TKvxDBColumnTitleCheckbox;
class TKvxDBColumnTitleCtrl;

namespace KvxDBColumnTitleTypes {
Q_NAMESPACE

enum TKvxDBColumnTitleCtrlType { ctctButton, ctctCheckbox };
Q_ENUM_NS(TKvxDBColumnTitleCtrlType)
} // namespace KvxDBColumnTitleTypes

using KvxDBColumnTitleTypes::TKvxDBColumnTitleCtrlType;
using enum KvxDBColumnTitleTypes::TKvxDBColumnTitleCtrlType;

class TKvxDBColumnTitleCtrlProps : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(ControlsTypes::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TBitmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(ButtonKindTypes::TKvxButtonKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(StdCtrlsTypes::TButtonLayout ButtonLayout READ ButtonLayout WRITE SetButtonLayout)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(AlignmentTypes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(
        KvxDBColumnTitleTypes::TKvxDBColumnTitleCtrlType CtrlType READ CtrlType WRITE SetCtrlType)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    // parent: the title or the title control that owns the properties (not owned here).
    explicit TKvxDBColumnTitleCtrlProps(TPersistent *parent);
    ~TKvxDBColumnTitleCtrlProps() override;

    TPersistent *Parent() const { return FParent.data(); }
    // Copies another set of properties through the setters, in a fixed order.
    void Assign(TPersistent *source) override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    int Left() const { return FLeft; }
    void SetLeft(int value);
    int Top() const { return FTop; }
    void SetTop(int value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap *value);
    TKvxButtonKind Kind() const { return FKind; }
    void SetKind(TKvxButtonKind value);
    TButtonLayout ButtonLayout() const { return FButtonLayout; }
    void SetButtonLayout(TButtonLayout value);
    TFont *Font() const { return FFont.get(); }
    void SetFont(TFont *value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    TLeftRight Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRight value);
    TKvxDBColumnTitleCtrlType CtrlType() const { return FCtrlType; }
    void SetCtrlType(TKvxDBColumnTitleCtrlType value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    QString Hint() const { return FHint; }
    void SetHint(const QString &value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

private:
    friend class TKvxDBColumnTitleCtrl;
    // After a change: the title rebuilds its control.
    void Changed();

    QPointer<TPersistent> FParent;
    bool FActive = false;
    TAlign FAlign = alRight;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 10;
    int FHeight = 10;
    QString FCaption;
    std::unique_ptr<TBitmap> FGlyph;
    TKvxButtonKind FKind = mkCustom;
    TButtonLayout FButtonLayout = blGlyphLeft;
    std::unique_ptr<TFont> FFont;
    bool FChecked = false;
    TLeftRight FAlignment = taLeftJustify;
    TKvxDBColumnTitleCtrlType FCtrlType = ctctButton;
    bool FShowHint = false;
    QString FHint;
    bool FEnabled = true;
};

class TKvxDBColumnTitle : public TColumnTitle
{
    Q_OBJECT
    Q_PROPERTY(TKvxDBColumnTitleCtrlProps *ButtonProps READ ButtonProps WRITE SetButtonProps)
public:
    explicit TKvxDBColumnTitle(TColumn *column);
    ~TKvxDBColumnTitle() override;

    TKvxDBColumn *KvxColumn() const { return static_cast<TKvxDBColumn *>(Column()); }
    TKvxDBColumnTitleCtrlProps *ButtonProps() const { return FButtonProps.get(); }
    // Copies the properties and rebuilds the control.
    void SetButtonProps(TKvxDBColumnTitleCtrlProps *value);
    // The caption the grid draws.
    QString PatchCaption() const;
    // The title control, made on the first read; nullptr while the column has no grid.
    TKvxDBColumnTitleCtrl *Ctrl();
    // The control exists already.
    bool HasCtrl() const { return !FCtrl.isNull(); }
    // Brings the control in line with the properties after they changed.
    void RebuildTitleCtrl();

private:
    // Gives the control a copy of the properties, enabled only where the column is writable.
    void PassProps(TKvxDBColumnTitleCtrl *ctrl);

    std::unique_ptr<TKvxDBColumnTitleCtrlProps> FButtonProps;
    QPointer<TKvxDBColumnTitleCtrl> FCtrl;
};

class TKvxDBColumnTitleCtrl : public TComponent
{
    Q_OBJECT
public:
    // owner and parent: normally the grid; parentColumn: the column whose title it serves.
    TKvxDBColumnTitleCtrl(TComponent *owner, TWinControl *parent, TKvxDBColumn *parentColumn,
                          TKvxDBColumnTitleCtrlType ctrlType);
    ~TKvxDBColumnTitleCtrl() override;

    // The button or check box; nullptr once it was freed.
    TControl *Control() const { return FControl.data(); }
    TKvxDBColumn *ParentColumn() const { return FParentColumn.data(); }
    // The title cell of the last paint.
    QRect ParentRect() const { return FParentRect; }
    TKvxDBColumnTitleCtrlProps *CtrlProps() const { return FCtrlProps.get(); }
    // Copies the properties and updates the control.
    void SetCtrlProps(TKvxDBColumnTitleCtrlProps *value);
    // The wanted visibility, answered only while the column is visible.
    bool Visible() const;
    void SetVisible(bool value) { FVisible = value; }
    // The rectangle the control gets inside ParentRect.
    QRect AlignRect() const;
    bool ShowHint = false;
    QString Hint;

    // The grid paints the title cell destRect: remembered, the control follows after the paint.
    void Draw(const QRect &destRect);
    // Places and shows the control as the properties want.
    void UpdateTitleControl();
    // Makes the control of the properties' type, replacing any previous one.
    void CreateTitleControl();

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    void UpdateTitleButton(TKvxDBColumnTitleButton *button);
    void UpdateTitleCheckbox(TKvxDBColumnTitleCheckbox *box);
    // The caption and font of either control.
    void ApplyCaption(TControl *control) const;
    void TitleControlClick(QObject *sender);
    TCustomDBGrid *Grid() const;

    TKvxDBColumnTitleCtrlType FCtrlType;
    QPointer<TControl> FControl;
    // The same control as a component, for telling it in its removal notice, when it is no
    // longer a TControl; compared only, never used.
    const TComponent *FControlObject = nullptr;
    QPointer<TWinControl> FParentGrid;
    QPointer<TKvxDBColumn> FParentColumn;
    QRect FParentRect;
    std::unique_ptr<TKvxDBColumnTitleCtrlProps> FCtrlProps;
    bool FVisible = false;
    bool FUpdateQueued = false;
};

class TKvxDBColumnTitleButton : public TKvxGlassButton, public IKvxRecordedForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxDBColumnTitleButton(TComponent *owner);

    // The button belongs to its column's title, which belongs to the grid on the form: the
    // recorder's lines name that form.
    TComponent *RecordedForm() const override;

    static void ApplyButtonDefaults(TKvxDBColumnTitleCtrlProps *props);
    // Ignored while the dataset of the column's grid has its controls disabled.
    void Click() override;

protected:
    void WndProc(TMessage &message) override;
};

class TKvxDBColumnTitleCheckbox : public TKvxActiveCheckBox
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxDBColumnTitleCheckbox(TComponent *owner);

    static void ApplyCheckboxDefaults(TKvxDBColumnTitleCtrlProps *props);
    // A changed state goes back into the title control's properties.
    void Toggle() override;

protected:
    void WndProc(TMessage &message) override;
};

// Registers the title control classes for making by name.
void RegisterKvxDBColumnTitleClasses();
