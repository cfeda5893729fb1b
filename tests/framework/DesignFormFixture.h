#pragma once
// Edit forms holding controls of the design kinds, for the tests of the control factory and of
// the design replay: the kinds' classes registered, one control of a kind made on a form, and
// a panel that refuses a value. Its meta-object is compiled with designtool_test.cpp.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxLabels.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/designer/DesignFiles.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActives.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"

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
    KvxPanelsInit();
    KvxLabelsInit();
    RegisterKvxActiveInputsClasses();
    RegisterKvxButtonClasses();
    RegisterKvxPlainButtonClasses();
    RegisterKvxCheckBoxClasses();
    RegisterKvxTabCtrl32Classes();
    KvxDBButtons::RegisterClasses();
    KvxDBActives::RegisterClasses();
    RegisterKvxDBActiveChoiceClasses();
    RegisterKvxDBGridClasses();
    KvxDBNavigatorToolBar::Initialize();
    KvxDBLookup::Initialize();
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
