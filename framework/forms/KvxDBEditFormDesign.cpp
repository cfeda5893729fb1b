// The edit form's side of its run-time design: at the first show the two design files are
// loaded into DesignTbl and replayed onto the live controls through the designer's control
// factory (IKvxDesignReplayTool, which the designer installs; without it no row is applied).
// Containers come first, so that the controls added inside them find
// their parents; the form's own controls are never destroyed by the replay, whatever their
// rows hold.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/DesignFiles.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormsHooks.h"
#include "framework/forms/KvxMessageBox.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/Messages.h"

#include <QFileInfo>

namespace {

const QString DesignCaption = QStringLiteral("Interface design");
const QString ExtensionsEditorClass = QStringLiteral("TECfgEditor");

void ReportDesign(const QString &text)
{
    KvxMessageBox::ShowMultiLangMessage(text, DesignCaption, mtError, 0, {mbOK}, mbOK, 0);
}

void TraceDesign(const QString &text)
{
    TraceMessage(QStringLiteral("Design: "), text);
}

QString ErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

int IntField(const TDataSet &table, int field)
{
    return table.Fields().Fields(field)->AsInteger();
}

QString TextField(const TDataSet &table, int field)
{
    return table.Fields().Fields(field)->AsString();
}

// The control of a row of ControlsTbl or ParentsTbl; nullptr once it is gone.
TControl *RowControl(const TDataSet &table)
{
    const qint64 id = table.FieldByName(QStringLiteral("Control"))->AsLargeInt();
    return id ? ObjectFromId<TControl>(LPARAM(id)) : nullptr;
}

// Moves table to the row of the control named name (component names ignore case).
bool LocateControlName(TMemTable &table, const QString &name)
{
    return !name.isEmpty() &&
           table.Locate(QStringLiteral("ControlName"), name, {loCaseInsensitive});
}

// c is parent or one of its parents: a control cannot go inside itself.
bool Contains(const TControl *c, const TControl *parent)
{
    for (const TControl *p = parent; p; p = p->Parent())
        if (p == c)
            return true;
    return false;
}

void AppendControlRow(TMemTable &table, TControl *c, bool visible, TControl *parent)
{
    table.AppendRecord({QVariant::fromValue<qint64>(ObjectToId(c)), c->Name(), 1, visible ? 1 : 0,
                        QVariant::fromValue<qint64>(ObjectToId(parent)), parent->Name()});
}

void DeleteControlRows(TMemTable &table, qint64 id)
{
    while (table.Locate(QStringLiteral("Control"), QVariant::fromValue(id)))
        table.Delete();
}

// One run of ExecDesign: the factory and the form's tables; each step reads the current row
// of DesignTbl. Without a factory (no designer) the rows apply nothing.
class TDesignReplay
{
public:
    explicit TDesignReplay(TKvxDBEditForm &form)
        : Form(form)
        , Design(*form.DesignTbl)
        , Controls(*form.ControlsTbl)
        , Parents(*form.ParentsTbl)
        , Tool(KvxFormsHooks::NewDesignReplayTool(form))
    {}

    void PrepareControls();
    void ReplayContainer();
    void ReplayControl();

private:
    // The container a row names as its parent; nullptr when it is not listed or is gone.
    TWinControl *ParentOfRow();
    bool ApplyAddedRow(TControl *c, int tip);
    bool ApplyOwnRow(TControl *c, int tip);

    TKvxDBEditForm &Form;
    TMemTable &Design;
    TMemTable &Controls;
    TMemTable &Parents;
    std::unique_ptr<IKvxDesignReplayTool> Tool;
};

// The extensions editor keeps the design of its master panel per company: a general design
// whose "PMaster" rows all name controls of that panel moves to the company file, unless the
// company has a design of its own, which is never overwritten.
void MovePMasterDesign(TKvxDBEditForm &form)
{
    TMemTable &all = *form.DesignTblAll;
    if (!ReadDesignFile(all, form.DesignTblNameAll) || all.IsEmpty() ||
        QFileInfo::exists(form.DesignTblName))
        return;
    auto *master = qobject_cast<TWinControl *>(form.FindComponent(QStringLiteral("PMaster")));
    bool any = false;
    for (all.First(); !all.Eof(); all.Next()) {
        if (TextField(all, dfParentName) != QStringLiteral("PMaster"))
            continue;
        any = true;
        const QString name = TextField(all, dfName);
        bool found = false;
        for (int i = 0; master && i < master->ControlCount() && !found; ++i)
            found = master->Controls(i)->Name().compare(name, Qt::CaseInsensitive) == 0;
        if (!found)
            return;
    }
    if (!any)
        return;
    try {
        SaveDesignFile(all, form.DesignTblName);
        all.EmptyDataSet();
        SaveDesignFile(all, form.DesignTblNameAll);
    } catch (const Exception &error) {
        TraceDesign(error.Message());
    }
}

void TDesignReplay::PrepareControls()
{
    // Rows of controls the designer leaves alone, or whose control is gone, go; the others
    // count as shown.
    QList<qint64> dropped;
    for (Controls.First(); !Controls.Eof(); Controls.Next()) {
        bool drop = true;
        try {
            TControl *c = RowControl(Controls);
            drop = !c || c == Form.LabelInfo() || c == Form.TitleBar() ||
                   c->InheritsFrom(QStringLiteral("TKvxTabSheet")) || !c->Visible();
        } catch (...) {
        }
        if (drop) {
            dropped << Controls.FieldByName(QStringLiteral("Control"))->AsLargeInt();
        } else if (Controls.FieldByName(QStringLiteral("Visible"))->AsInteger() == 0) {
            Controls.Edit();
            Controls.FieldByName(QStringLiteral("Visible"))->SetAsInteger(1);
            Controls.Post();
        }
    }
    for (const qint64 id : dropped)
        DeleteControlRows(Controls, id);
}

TWinControl *TDesignReplay::ParentOfRow()
{
    if (!LocateControlName(Parents, TextField(Design, dfParentName)))
        return nullptr;
    return qobject_cast<TWinControl *>(RowControl(Parents));
}

void TDesignReplay::ReplayContainer()
{
    const int tip = IntField(Design, dfTip);
    const QString name = TextField(Design, dfName);
    TWinControl *parent = ParentOfRow();
    if (!parent) {
        ReportDesign(QStringLiteral("Parent not found!#[") + TextField(Design, dfParentName) +
                     u']');
        return;
    }
    if (IntField(Design, dfCustom) != 1) {
        if (LocateControlName(Parents, name))
            if (TControl *c = RowControl(Parents))
                ApplyOwnRow(c, tip);
        return;
    }
    if (!Tool)
        return;
    Form.Customizable = true;
    TControl *c = Tool->NewNamedControl(tip, parent, name);
    if (!c || !ApplyAddedRow(c, tip))
        return;
    const bool sheet = tip == 25;
    AppendControlRow(Parents, c, sheet || c->Visible(), parent);
    if (tip == 1) {
        // The factory may have listed the panel already; it keeps one row, now complete.
        DeleteControlRows(Controls, ObjectToId(c));
        AppendControlRow(Controls, c, c->Visible(), parent);
    }
    if (sheet)
        if (auto *pages = qobject_cast<TPageControl *>(parent); pages && pages->PageCount() > 0)
            pages->SetActivePage(pages->Pages(0));
}

bool TDesignReplay::ApplyAddedRow(TControl *c, int tip)
{
    try {
        Tool->InitKind(c, tip);
        if (tip == 24)
            Tool->CreateGridColums(c);
        return true;
    } catch (...) {
        TraceDesign(c->Name() + QStringLiteral(": ") + ErrorText(std::current_exception()));
    }
    // What the replay made and could not set up goes, with its row in the control list.
    const qint64 id = ObjectToId(c);
    delete c;
    DeleteControlRows(Controls, id);
    return false;
}

bool TDesignReplay::ApplyOwnRow(TControl *c, int tip)
{
    if (!Tool)
        return false;
    try {
        return Tool->InitKind(c, tip);
    } catch (...) {
        // The form's own control keeps what it had; only the row is given up.
        TraceDesign(c->Name() + QStringLiteral(": ") + ErrorText(std::current_exception()));
    }
    return false;
}

void TDesignReplay::ReplayControl()
{
    const int tip = IntField(Design, dfTip);
    const QString name = TextField(Design, dfName);
    const bool added = IntField(Design, dfCustom) != 0;
    TControl *c = nullptr;
    if (added) {
        TWinControl *parent = ParentOfRow();
        if (!parent) {
            ReportDesign(QStringLiteral("Control not found!#[") + name + u']');
            return;
        }
        if (!Tool)
            return;
        Form.Customizable = true;
        // Reports itself a kind it does not make or a name it cannot give.
        c = Tool->NewNamedControl(tip, parent, name);
    } else if (tip == 0) {
        c = &Form;
    } else if (IsDesignKind(tip) && LocateControlName(Controls, name)) {
        c = RowControl(Controls);
    }
    if (!c)
        return;
    if (Form.IsTECfgEditor && c != &Form)
        if (TWinControl *parent = ParentOfRow(); parent && !Contains(c, parent)) {
            Form.Customizable = true;
            c->SetParent(parent);
        }
    if (added ? !ApplyAddedRow(c, tip) : !ApplyOwnRow(c, tip))
        return;
    c->Invalidate();
    if (Form.DisableExtControls)
        c->SetEnabled(IntField(Design, dfCustom) != 1);
}

} // namespace

void TKvxDBEditForm::MakeTblDesign(TMemTable &tbl)
{
    MakeDesignTable(tbl);
}

void TKvxDBEditForm::LoadDesign()
{
    if (ClassName() != ExtensionsEditorClass) {
        // The general file holds the form's own controls, the company file the added ones.
        ReadDesignFile(*DesignTbl, DesignTblNameAll);
        if (ReadDesignFile(*DesignTblAll, DesignTblName))
            for (DesignTblAll->First(); !DesignTblAll->Eof(); DesignTblAll->Next())
                AppendDesignRecord(*DesignTbl, *DesignTblAll);
    } else {
        MovePMasterDesign(*this);
        ReadDesignFile(*DesignTbl, DesignTblName);
    }
    MakeTblDesign(*OrigDesignTbl);
    ExecDesign();
}

void TKvxDBEditForm::ExecDesign()
{
    if (!DesignTbl->Active() || !HasDesignLayout(*DesignTbl))
        return;
    if (!OrigDesignTbl->Active() || !HasDesignLayout(*OrigDesignTbl))
        MakeTblDesign(*OrigDesignTbl);
    IsTECfgEditor = ClassName() == ExtensionsEditorClass;
    TDesignReplay replay(*this);
    replay.PrepareControls();
    for (DesignTbl->First(); !DesignTbl->Eof(); DesignTbl->Next())
        if (IsDesignContainerKind(DesignTbl->Fields().Fields(dfTip)->AsInteger()))
            replay.ReplayContainer();
    if (LargeFonts && Font()->Size() == 8)
        Font()->SetSize(ControlFontSize);
    ParentsTbl->SetIndexName(QStringLiteral("ControlName"));
    ControlsTbl->SetIndexName(QStringLiteral("ControlName"));
    for (DesignTbl->First(); !DesignTbl->Eof(); DesignTbl->Next())
        if (!IsDesignContainerKind(DesignTbl->Fields().Fields(dfTip)->AsInteger()))
            replay.ReplayControl();
}
