#pragma once
// Actions: named commands that menu items (and other clients) show and run. An action holds
// the caption, enabled, visible and checked state its clients take over; a change of any of
// them reaches every client through Changed(). An action list groups actions and may handle
// their execution and update centrally.

#include "platform/rtl/Component.h"
#include "platform/toolkit/Controls.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class TActionList;

using TShortCut = unsigned short;

class TBasicAction : public TComponent
{
    Q_OBJECT
public:
    explicit TBasicAction(TComponent *owner);
    ~TBasicAction() override;

    // Runs the action: true when something handled it.
    virtual bool Execute();
    // Asks OnUpdate to refresh the state; true when something handled it.
    virtual bool Update();

    // The action's part of the target protocol: whether it acts on target (a control, a data
    // source), and running or updating itself on it. Nothing is a target of a plain action.
    virtual bool HandlesTarget(QObject *target)
    {
        Q_UNUSED(target);
        return false;
    }
    virtual void ExecuteTarget(QObject *target) { Q_UNUSED(target); }
    virtual void UpdateTarget(QObject *target) { Q_UNUSED(target); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

Q_SIGNALS:
    // A property that clients show has changed.
    void Changed();
};

class TAction : public TBasicAction
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QString Category READ Category WRITE SetCategory)
public:
    explicit TAction(TComponent *owner);
    ~TAction() override;

    TActionList *ActionList() const { return FActionList.data(); }
    void SetActionList(TActionList *list);
    int Index() const;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value) { Set(FCaption, value); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { Set(FEnabled, value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { Set(FVisible, value); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { Set(FChecked, value); }
    QString Hint() const { return FHint; }
    void SetHint(const QString &value) { Set(FHint, value); }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value) { Set(FShortCut, value); }
    QString Category() const { return FCategory; }
    void SetCategory(const QString &value) { FCategory = value; }

    // A disabled action does nothing. The list's OnExecute comes first and may handle it,
    // then OnExecute; when neither is there, the focused control of the active form and then
    // that form are offered as targets (ExecuteAction).
    bool Execute() override;
    // The same order with the update handlers and UpdateAction.
    bool Update() override;

private:
    friend class TActionList;
    template<class T>
    void Set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT Changed();
    }

    QPointer<TActionList> FActionList;
    QString FCaption;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    QString FHint;
    TShortCut FShortCut = 0;
    QString FCategory;
};

using TActionEvent = std::function<void(TBasicAction *action, bool &handled)>;

class TActionList : public TComponent
{
    Q_OBJECT
public:
    explicit TActionList(TComponent *owner);
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(FActions.size()); }
    // Raises the list-index error outside 0 .. ActionCount() - 1.
    TAction *Actions(int index) const;
    int IndexOf(const TAction *action) const;
    // Asks every action to update its state (OnUpdate of the list first).
    void UpdateActions();
    // Executes the action whose short cut key and shift make; true when it ran (a disabled
    // action leaves the key to others).
    bool IsShortCut(WORD key, TShiftState shift);

    TActionEvent OnExecute;
    TActionEvent OnUpdate;

private:
    friend class TAction;
    void Add(TAction *action);
    void Remove(TAction *action);
    std::vector<QPointer<TAction>> FActions;
};
