#pragma once
// TKvxTitleForm: the titled window of the framework. Its frame is self-drawn (7 pixels, a dark
// outer ring and rings of the form colour); a painted title bar inside the client area drags
// and maximises it, and is greyed while the form is disabled. It keeps a list of customizers,
// applied whenever the form is enabled or disabled, and runs a per-dialog SQL parameter script
// on the current connection while it shows, putting the session's script back when it closes.
//
// Each class derived from it makes its components in BuildComponents; a class without one
// cannot be made ("Resource <class> not found").

#include "framework/base/KvxTitledFormFace.h"
#include "framework/forms/KvxCustomizers.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/toolkit/StdCtrls.h"

class TKvxTitleForm : public TKvxPaintedForm, public IKvxCustomized, public IKvxTitledForm
{
    Q_OBJECT
    Q_PROPERTY(TKvxTitleBar *TitleBar READ TitleBar)
    Q_PROPERTY(TLabel *LabelInfo READ LabelInfo)
    Q_PROPERTY(bool VisibleTitleBar READ VisibleTitleBar WRITE SetVisibleTitleBar)
    Q_PROPERTY(bool VisibleLabelInfo READ VisibleLabelInfo WRITE SetVisibleLabelInfo)
public:
    explicit TKvxTitleForm(TComponent *owner);

    // The width of the self-drawn frame.
    static constexpr int FrameWidth = 7;

    QPointer<TCustomForm> ParavanFrm;
    bool SkipRightClick = false;
    int Clickuri = 0;
    int LoadedCount = 0;
    int BufMaxWidth = 0;
    int BufMaxHeight = 0;
    int BufTop = 0;
    int BufLeft = 0;
    bool SkipSQLParams = false;
    // The caller's prefix of the dialog's script key; the key used is the prefix, the form's
    // name and its Tag.
    QString SQLParamsKey;
    QString SQLParams;
    qint64 CodParams = 0;
    QString SQLParamsExit;
    qint64 CodParamsExit = 0;
    bool FixedPosition = false;
    bool SavePosition = false;
    bool SkipAutoClose = false;

    TKvxTitleBar *TitleBar() const { return FTitleBar.data(); }
    // The information label ("FmtLabelInfo1"); nullptr until the formatted label exists.
    TLabel *LabelInfo() const { return FLabelInfo.data(); }
    bool VisibleTitleBar() const { return FVisibleTitleBar; }
    void SetVisibleTitleBar(bool value);
    bool VisibleLabelInfo() const { return FVisibleLabelInfo; }
    void SetVisibleLabelInfo(bool value);
    // The key the last show looked its script up under.
    QString LastSQLParamsKey() const { return FLastKey; }

    TKvxCustomizer *GetCustomizer(int index) const override;
    void AddCustomizer(TKvxCustomizer *customizer) override;
    void RemoveCustomizer(TKvxCustomizer *customizer) override;
    void RemoveAll(bool freeOnRemove) override;
    int CustomizerCount() const { return FCustomizers.Count(); }

    bool ShownAndActivated() const override { return Visible() && Activated; }

    virtual void KillWizard() {}
    // Clears the work context of the current connection; nothing without one.
    virtual void SetCommonInfo();
    virtual void DoMouse(QObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    virtual void BlockControls() {}

    void WndProc(TMessage &message) override;
    void Loaded() override;

protected:
    // Raises "Resource <class> not found": the derived class makes the components.
    void BuildComponents() override;
    // For windows that draw their own title: the bar "KvxTitleBar1", taking no room.
    void AddFlatTitleBar();
    void DoCreate() override;
    void DoShow() override;
    void DoHide() override;
    void DoClose(TCloseAction &action) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void PaintRings();
    bool HasRings() const;

    QPointer<TKvxTitleBar> FTitleBar;
    QPointer<TLabel> FLabelInfo;
    bool FVisibleTitleBar = true;
    bool FVisibleLabelInfo = true;
    TKvxCustomizerList FCustomizers;
    QString FLastKey;
};
