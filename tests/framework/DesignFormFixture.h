#pragma once
// Edit forms holding controls of the design kinds, for the tests of the control factory and of
// the design replay: the kinds' classes registered, one control of a kind made on a form, and
// a panel that refuses a value. Its meta-object is compiled with designtool_test.cpp.

#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxLabels.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/DesignFiles.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormsHooks.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBActives.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "tests/framework/StartupModules.h"

#include <QTemporaryDir>

#include <memory>

// A panel whose text refuses the value "rau": the factory reaches it by name like any panel.
class TRefusingPanel : public TKvxPaintedPanel
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetRefusedText)
public:
    using TKvxPaintedPanel::TKvxPaintedPanel;
    void SetRefusedText(const QString &value)
    {
        if (value == QStringLiteral("rau"))
            throw EPropertyError(QStringLiteral("refused"));
        SetText(value);
    }
};

// Registers the classes of the control kinds 1 to 25.
inline void RegisterDesignKindClasses()
{
    StartModule(QStringLiteral("KvxPanels"));
    KvxLabelsInit();
    RegisterKvxActiveInputsClasses();
    StartModule(QStringLiteral("KvxButtons"));
    RegisterKvxPlainButtonClasses();
    RegisterKvxCheckBoxClasses();
    RegisterKvxTabCtrl32Classes();
    KvxDBButtons::RegisterClasses();
    KvxDBActives::RegisterClasses();
    RegisterKvxDBActiveChoiceClasses();
    StartModule(QStringLiteral("KvxDBGrids"));
    KvxDBNavigatorToolBar::Initialize();
    StartModule(QStringLiteral("KvxDBLookup"));
    // The edit forms replay their designs through the designer's control factory.
    KvxFormsHooks::NewDesignReplayTool.Install(NewReplayTool);
}

// A control of kind i (1 to 25) on form, named "K<i>", Tag i, at (20, 30) 120 x 40, bound to
// the form's main data source ("Cod" for the lookup, "Den" for the others) and, when added,
// carrying the HelpKeyword "New". A tab sheet gets a tab control of its own. Kind 0 is the
// form; nullptr for a kind whose class is not registered.
inline TControl *MakeKindControl(TKvxDBEditForm *form, int i, bool added)
{
    if (i == 0)
        return form;
    const TComponentClass *cls = GetClass(QString::fromLatin1(DesignKindClasses[size_t(i)]));
    if (!cls)
        return nullptr;
    auto *c = qobject_cast<TControl *>(cls->Create(form));
    if (!c)
        return nullptr;
    c->SetName(QStringLiteral("K%1").arg(i));
    c->SetTag(i);
    if (i == 25) {
        auto *tabs = new TKvxTabCtrl32(form);
        tabs->SetParent(form);
        static_cast<TTabSheet *>(c)->SetPageControl(tabs);
    } else {
        c->SetParent(form);
    }
    c->SetBounds(20, 30, 120, 40);
    if (added)
        c->SetHelpKeyword(QStringLiteral("New"));
    if (i == 14 || i == 15 || i == 18)
        SetPropAsString(c, QStringLiteral("Items"), QStringLiteral("A\r\nB\r\nC"));
    if (i == 15)
        SetPropAsString(c, QStringLiteral("Values"), QStringLiteral("1\r\n2\r\n3"));
    // The navigator binds only to the framework's own data sources; its kind binds nothing.
    if (i != 23 && IsPublishedProp(c, QStringLiteral("DataSource")))
        SetPropValue(c, QStringLiteral("DataSource"),
                     QVariant::fromValue<QObject *>(form->MainSource.data()));
    // The lookup keeps a record code; the others show the name.
    if (IsPublishedProp(c, QStringLiteral("DataField")))
        SetPropValue(c, QStringLiteral("DataField"),
                     i == 3 ? QStringLiteral("Cod") : QStringLiteral("Den"));
    return c;
}

// An edit form built like the sample's: a navigator, a panel of data-aware edits with their
// labels, a lookup, a data-aware touch button and an edit hidden at load, a grid, and a tab
// control whose second tab is hidden.
class TSampleDesignForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

    template<class T>
    T *Put(TWinControl *parent, const char *name, const QRect &rect)
    {
        auto *c = new T(this);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(parent);
        c->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
        return c;
    }
    template<class T>
    T *PutBound(TWinControl *parent, const char *name, const QRect &rect, const char *field)
    {
        T *c = Put<T>(parent, name, rect);
        c->SetDataSource(MainSource.data());
        c->SetDataField(QString::fromLatin1(field));
        return c;
    }

protected:
    void BuildComponents() override
    {
        SetBounds(30, 20, 700, 520);
        Put<TKvxDBDefNavigatorToolbar>(this, "Navigator1", QRect(10, 30, 400, 30))
            ->SetAlign(alNone);
        auto *panel = Put<TKvxPaintedPanel>(this, "PMain", QRect(10, 70, 420, 200));
        panel->SetColor(0x00C0FFC0);
        auto *label = Put<TKvxActiveLabel>(panel, "LCod", QRect(10, 10, 80, 17));
        label->SetCaption(QStringLiteral("Cod client"));
        label->SetColor(0x000080FF);
        label->Font()->SetColor(0x00FF0000);
        PutBound<TKvxDBActiveEdit>(panel, "ECod", QRect(100, 10, 120, 21), "Cod");
        PutBound<TKvxDBActiveEdit>(panel, "EDen", QRect(100, 40, 200, 21), "Den");
        PutBound<TKvxDBLookup>(panel, "LkClient", QRect(100, 70, 200, 24), "Cod");
        Put<TKvxDBTouchButton>(panel, "BAction", QRect(10, 110, 90, 30))
            ->SetCaption(QStringLiteral("Actiune"));
        Put<TKvxActiveEdit>(panel, "EHidden", QRect(10, 150, 90, 21))->SetVisible(false);
        auto *grid = Put<TKvxDBGrid>(this, "Grid1", QRect(440, 70, 240, 200));
        grid->SetDataSource(MainSource.data());
        auto *tabs = Put<TKvxTabCtrl32>(this, "Tabs", QRect(10, 290, 420, 200));
        for (const char *name : {"PageA", "PageB"}) {
            auto *page = new TKvxTabSheet(this);
            page->SetName(QString::fromLatin1(name));
            page->SetCaption(QString::fromLatin1(name));
            page->SetPageControl(tabs);
        }
        Put<TKvxActiveEdit>(tabs->Pages(0), "EdA", QRect(10, 10, 120, 21));
        Put<TKvxActiveEdit>(tabs->Pages(1), "EdB", QRect(10, 10, 120, 21));
        tabs->Pages(1)->SetTabVisible(false);
    }
};

// An edit form framed as the sample application's are: its own title bar, a top panel with the
// record navigator and the "Design" button, and a field panel filling the rest with a label and
// a data-aware edit per row.
class TSampleFrameForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override
    {
        SetBounds(30, 20, 520, 400);
        auto *titleBar = new TKvxTitleBar(this);
        titleBar->SetName(QStringLiteral("KvxTitleBar1"));
        titleBar->SetParent(this);
        titleBar->SetAlign(alTop);
        titleBar->SetCaption(QStringLiteral("Client"));
        auto *top = Panel("PTop", alTop);
        top->SetHeight(78);
        auto *navigator = new TKvxDBDefNavigatorToolbar(this);
        navigator->SetName(QStringLiteral("Navigator"));
        navigator->SetParent(top);
        // Unbound: it binds only to the framework's own data sources, over a master table.
        navigator->SetBounds(344, 6, 152, 66);
        auto *design = new TKvxButton(this);
        design->SetName(QStringLiteral("BDesign"));
        design->SetParent(top);
        design->SetBounds(12, 6, 90, 25);
        design->SetCaption(QStringLiteral("Design"));
        auto *fields = Panel("PFields", alClient);
        int rowTop = 12;
        for (const char *field : {"Cod", "Den"}) {
            auto *label = new TKvxActiveLabel(this);
            label->SetName(QStringLiteral("L") + QLatin1String(field));
            label->SetParent(fields);
            label->SetCaption(QLatin1String(field));
            label->SetBounds(12, rowTop + 3, 130, 18);
            auto *edit = new TKvxDBActiveEdit(this);
            edit->SetName(QStringLiteral("E") + QLatin1String(field));
            edit->SetParent(fields);
            edit->SetBounds(150, rowTop, 120, 24);
            edit->SetDataSource(MainSource);
            edit->SetDataField(QLatin1String(field));
            rowTop += 34;
        }
    }

private:
    TKvxPaintedPanel *Panel(const char *name, TAlign align)
    {
        auto *panel = new TKvxPaintedPanel(this);
        panel->SetName(QLatin1String(name));
        panel->SetParent(this);
        panel->SetAlign(align);
        panel->SetBevelOuter(bvNone);
        panel->SetCaption(QString());
        return panel;
    }
};

// The sample forms' data: the fields Cod and Den, created and empty.
inline void CreateSampleData(TMemTable &data)
{
    data.FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
    data.FieldDefs().Add(QStringLiteral("Den"), ftString, 40);
    data.CreateDataSet();
}

// The sample form over data (its fields Cod and Den made here), named "FrmSample", its two
// design files in folder; not shown yet.
inline std::unique_ptr<TSampleDesignForm> MakeSampleDesignForm(TMemTable &data,
                                                               const QTemporaryDir &folder)
{
    CreateSampleData(data);
    std::unique_ptr<TSampleDesignForm> form(TForm::Create<TSampleDesignForm>(nullptr));
    form->SetName(QStringLiteral("FrmSample"));
    form->MainSource->SetDataSet(&data);
    form->DesignTblNameAll = folder.filePath(QStringLiteral("FrmSample_All.fds"));
    form->DesignTblName = folder.filePath(QStringLiteral("FrmSample_FIRMA1.fds"));
    return form;
}

// The sample form opened again over data, as a user reopens it after a save: form's design
// files are read and replayed (with the designer closed).
inline std::unique_ptr<TSampleDesignForm> ReopenSampleDesignForm(TMemTable &data,
                                                                 const TKvxDBEditForm &form)
{
    std::unique_ptr<TSampleDesignForm> reopened(TForm::Create<TSampleDesignForm>(nullptr));
    reopened->SetName(QStringLiteral("FrmSample"));
    reopened->MainSource->SetDataSet(&data);
    reopened->DesignTblNameAll = form.DesignTblNameAll;
    reopened->DesignTblName = form.DesignTblName;
    DesignerActive = false;
    reopened->Show();
    reopened->LoadDesign();
    return reopened;
}
