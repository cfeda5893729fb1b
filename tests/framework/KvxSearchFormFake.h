#pragma once
// A fake search form for the tests of the controls that open a view's search (the lookup picker,
// the grid's lookup column): installed through the search-form factory hook, ShowForm records
// how it was started, runs Choose (the user's choice on the view) and answers Result.

#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxGridHooks.h"
#include "platform/toolkit/Forms.h"

#include <QPointer>
#include <functional>

class TFakeSearchForm : public TForm, public IKvxDBSearchForm
{
public:
    using TForm::TForm;
    TKvxDBDataViewProps *View() const override { return FView; }
    void SetView(TKvxDBDataViewProps *value) override { FView = value; }
    TForm *EditForm() override { return nullptr; }
    void SetDrawEvents(const TKvxDBDrawTreeIconEvent &, const TKvxDBCheckNodeTypeEvent &,
                       const TKvxDBDrawACellEvent &) override
    {}
    void HideTitle() override {}
    void SetSkipSQLParams(bool) override {}
    int HiddenColl() const override { return FHiddenColl; }
    void SetHiddenColl(int value) override { FHiddenColl = value; }
    QChar SearchStart() const override { return FSearchStart; }
    void SetSearchStart(QChar value) override { FSearchStart = value; }
    qint64 SearchInitCode() const override { return FInitCode; }
    void SetSearchInitCode(qint64 value) override { FInitCode = value; }
    TModalResult ShowForm(TControl *, int, int) override
    {
        Starts << FSearchStart;
        EditModes << FView->EditMode();
        if (Choose)
            Choose(*FView);
        return Result;
    }
    QString GetTextFromGrid() override { return QString(); }
    TKvxDBCustomGrid *SearchGrid() const override { return nullptr; }

    std::function<void(TKvxDBDataViewProps &view)> Choose;
    TModalResult Result = mrOk;
    QList<QChar> Starts;
    QList<TKvxDBEditMode> EditModes;

private:
    QPointer<TKvxDBDataViewProps> FView;
    int FHiddenColl = 0;
    QChar FSearchStart;
    qint64 FInitCode = -1;
};

// Installs a factory that makes a fake search form for every view and keeps the last one made;
// the hook answers nothing again when the scope ends.
class TFakeSearchFormScope
{
public:
    // prepare sees each form as it is made (to give it its choice and answer).
    explicit TFakeSearchFormScope(std::function<void(TFakeSearchForm &)> prepare = {})
    {
        KvxGridHooks::CreateSearchForm.Install(
            [this, prepare](KvxGridHooks::TSearchFormKind, TComponent *owner) -> TForm * {
                Last = TForm::Create<TFakeSearchForm>(owner);
                if (prepare)
                    prepare(*Last);
                return Last;
            });
    }
    ~TFakeSearchFormScope() { KvxGridHooks::CreateSearchForm.Restore(); }
    TFakeSearchFormScope(const TFakeSearchFormScope &) = delete;
    TFakeSearchFormScope &operator=(const TFakeSearchFormScope &) = delete;

    QPointer<TFakeSearchForm> Last;
};
