#pragma once
// The macro recorder and player of a data-bound edit form. In record mode (F7) the user presses
// F8 on a control and chooses what the step does; the steps are kept per form in a macro file
// (an in-memory table file, docs/formats/macro.md) in the form's macro folder. Playing (F8)
// walks the steps; the step panel (KvxAccelPanel.h) shows each step's control to the user. The
// edit form reaches both through its designer face (forms/KvxDesignerFace.h), made by NewRecorder
// and NewStepPanel. Main thread only.

#include "framework/forms/KvxDesignerFace.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TComponent;
class TControl;
class TCustomForm;
class TKvxDBEditForm;
class TMemTable;

namespace KvxAccelTypes {
Q_NAMESPACE
// The kind of a step, stored as its ordinal.
enum recType {
    recNone,
    recAction,
    recButton,
    recLookup,
    recGrid,
    recEdit,
    recCheckbox,
    recRadio,
    recCombobox,
    recTab
};
Q_ENUM_NS(recType)
} // namespace KvxAccelTypes
using KvxAccelTypes::recType;
using enum KvxAccelTypes::recType;

namespace KvxAccel {
// The macro step table's text widths, in characters.
constexpr int NameSize = 100;
constexpr int LabelSize = 50;
constexpr int ValueSize = 100;
constexpr int LastType = recTab;
// The macro folder of a form named formName captioned caption, below programFolder (ending
// with "/"): "Accel/" + g_AccelFolderPrefix + formName + "_" + the caption's ASCII letters + "/".
QString MacroFolder(const QString &programFolder, const QString &formName, const QString &caption);
// Makes table an empty, open macro step table; wide: "Label" and "Value" as wide strings.
void MakeStepTable(TMemTable &table, bool wide);
// The index "Order" made and selected.
void OrderSteps(TMemTable &table);
// text cut to at most size characters, never inside a surrogate pair.
QString CutText(const QString &text, int size);
// Why table is not a macro step table, or empty when it is one.
QString StepTableFault(TMemTable &table);
// One 30 ms tick of a macro window's fade-in: the opacity rises by 50 while it is below 206,
// then becomes 255; true once it is whole.
bool FadeInTick(TCustomForm &form);
// The macro file of a folder and a name; an existing file whose name differs only in letter
// case is found too.
QString MacroFile(const QString &folder, const QString &name);
// Tells the user that the macro file could not be written, and why.
void ShowSaveFailure(const QString &file, const QString &reason);
} // namespace KvxAccel

// One recorded step.
class TRecordObj
{
public:
    QPointer<TComponent> Ctrl;
    QString CtrlName;
    QString Value;
    QString sLabel;
    bool IsValueDefault = false;
    bool IsValueModify = false;
    recType CtrlType = recNone;
    bool AbortRec = false;

    // Classifies a control for recording; the kind's ordinal.
    int InitForRec(TComponent *aCtrl);
    // Binds a stored step to owner's control of that name; recNone when there is none.
    int InitForPlay(TComponent *owner, const QString &aCtrlName, const QString &aLabel,
                    const QString &aValue, int aCtrlType, bool xIsValueDefault,
                    bool xIsValueModify);
    // Asks the user what the step does; the kind's ordinal, or 0 when cancelled.
    int ExecuteRec();
    // Plays the step; how many steps to move (1 next, -1 back).
    int PlayRec();
    // The control's current value as the step stores it, by kind.
    QString CurrentValue() const;
};

class TAccellObj : public IKvxMacroRecorder
{
public:
    explicit TAccellObj(TKvxDBEditForm *owner);
    ~TAccellObj() override;
    TAccellObj(const TAccellObj &) = delete;
    TAccellObj &operator=(const TAccellObj &) = delete;

    // Records one step for a control.
    void DoRec(TComponent *aCtrl) override;
    // Opens the macro window in its start mode; false when the recording was not started.
    bool MakeStruct() override;
    // Loads the current macro; false (traced) when the file is missing, unreadable or not a
    // macro step table.
    bool Load() override;
    // Plays the steps while playMode stays set.
    void Execute(bool &playMode) override;
    // The recorder's part of its form's release, run before the form is freed: a step under
    // way ends, and a recording is saved through the macro window (a failure is shown with its
    // reason). False while a play still runs below: ReleaseAfterPlay is set and the form must
    // wait for it to unwind. Freeing the form without a release runs none of this.
    bool EndForRelease() override;
    // Hands the recorded steps to the macro window's save mode; its modal result, 2 without a
    // recording.
    int Save() override;
    void EmptyColl();
    // The recorded steps as a step table (orders 10, 20, ...; empty entries leave gaps).
    void FillTable(TMemTable &table) const;

    // The message box's user name ("USER" when it has none) lasts as long as a macro: a
    // recorder sets it when made and when a recording or play starts, and takes it back when
    // that ends (and when the recorder goes), so later boxes show the name they had before.
    void BeginUserName() override;
    void EndUserName() override;

    TAccellObj *AsAccellObj() override { return this; }
    QString MacroName() const override { return TableName; }
    bool TakeReleaseAfterPlay() override { return std::exchange(ReleaseAfterPlay, false); }

    TKvxDBEditForm *Form() const;
    TMemTable *Table() const { return FTable.get(); }
    QString TablePath;
    QString TableName;
    std::vector<std::unique_ptr<TRecordObj>> AccelColl;
    TRecordObj *RecObj = nullptr;
    bool ReleaseAfterPlay = false;

private:
    // Binds the rows of a step table to the form's controls as the steps; false (traced under
    // origin) when the table is no macro step table.
    bool BindSteps(std::unique_ptr<TMemTable> table, const QString &origin);

    QPointer<TKvxDBEditForm> FForm;
    std::unique_ptr<TMemTable> FTable;
    // The user name is this recorder's to take back.
    bool FSetUserName = false;
};

namespace KvxAccel {
// Registers the macro windows' classes.
void RegisterClasses();
// An edit form's macro recorder and its step panel, owned by the form
// (KvxFormsHooks::NewMacroRecorder, NewMacroStepPanel).
std::unique_ptr<IKvxMacroRecorder> NewRecorder(TKvxDBEditForm &form);
TKvxTitleForm *NewStepPanel(TKvxDBEditForm &form);
} // namespace KvxAccel
