#pragma once
// A main window for the action board's tests: its actions are found by tag and name from a
// table the test fills, its list names are "Lista <tag>", and it records the actions it ran.

#include "framework/shell/KvxWindows.h"
#include "platform/toolkit/ActnList.h"

#include <QStringList>
#include <map>

class TBoardTestWnd : public TKvxMainWnd
{
public:
    using TKvxMainWnd::TKvxMainWnd;
    static inline TKvxModuleKind NextKind = mDate;

    TAction *GetActionByName(const QString &name) override
    {
        for (auto &[tag, action] : Actions)
            if (action->Name() == name)
                return action;
        return nullptr;
    }
    TAction *GetActionByTag(int tag) override
    {
        const auto it = Actions.find(tag);
        return it == Actions.end() ? NullAction.data() : it->second;
    }
    QString GetListNameByTag(int tag) override { return QStringLiteral("Lista %1").arg(tag); }
    TAction *AddAction(int tag, const QString &name)
    {
        auto *action = new TAction(this);
        action->SetName(name);
        action->SetTag(tag);
        action->SetCaption(name + QStringLiteral(" caption"));
        action->OnExecute = [this, name](QObject *) { Ran << name; };
        Actions[tag] = action;
        return action;
    }
    std::map<int, TAction *> Actions;
    QStringList Ran;

protected:
    void BuildComponents() override
    {
        SetName(QStringLiteral("KxMainModule1"));
        SetKind(NextKind);
        SetBounds(0, 0, 802, 648);
    }
};
