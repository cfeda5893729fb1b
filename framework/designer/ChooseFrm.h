#pragma once
// TChooseFrm: the designer's check-list chooser. A caller opens it (OpenChooseForm), adds its
// lines (NewLine, each carrying up to five 64-bit codes), shows it (ShowChooseForm) as often as
// it needs, reads the ticks and codes, and closes it (CloseChooseForm), which frees the lines'
// records. At most one chooser exists: ChooserForm.

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxHooks.h"
#include "framework/forms/KvxTitleForm.h"

#include <QPointer>
#include <QRect>
#include <QSize>

#include <array>
#include <memory>
#include <vector>

class TButton;
class TCheckListBox;
class TControl;
class TKvxActiveCheckBox;
class TKvxTouchButton;
class TPanel;

// The codes a chooser line carries.
struct TChooseRec
{
    qint64 Cod1 = 0;
    qint64 Cod2 = 0;
    qint64 Cod3 = 0;
    qint64 Cod4 = 0;
    qint64 Cod5 = 0;
};
using PChooseRec = TChooseRec *;

class TChooseFrm : public TKvxTitleForm
{
    Q_OBJECT
    Q_PROPERTY(bool CustomCheckbox READ CustomCheckbox WRITE SetCustomCheckbox)
public:
    explicit TChooseFrm(TComponent *owner);
    ~TChooseFrm() override;

    TPanel *Panel1 = nullptr;
    TPanel *Panel2 = nullptr;
    TKvxActiveCheckBox *xToate = nullptr;
    TPanel *PClona = nullptr;
    TCheckListBox *Optiuni = nullptr;
    TKvxTouchButton *KvxTouchButton3 = nullptr;
    TKvxTouchButton *KvxTouchButton2 = nullptr;
    // The caption of "Toate" as built, put back when CustomCheckbox goes off.
    QString XToateCaption;

    // Adds the line den carrying the codes, ticked (and scrolled to the top) when chk.
    void NewLine(const QString &den, bool chk, qint64 cod1 = 0, qint64 cod2 = 0, qint64 cod3 = 0,
                 qint64 cod4 = 0, qint64 cod5 = 0);
    // Lines are numbered from 0 in the list's sorted order.
    int Count() const;
    QString Denumirea(int i) const;
    bool Selectat(int i) const;
    PChooseRec Optiunea(int i) const;
    // Frees every line's record and empties the list.
    void FreeLines();

    bool CustomCheckbox() const { return FCustomCheckbox; }
    void SetCustomCheckbox(bool value);
    // "Toate" changed its tick: unless CustomCheckbox, every line follows it.
    void xToateAfterChange();

protected:
    void BuildComponents() override;
    void DoCreate() override;

private:
    bool FCustomCheckbox = false;
    // The records of the lines; a line's object points at its holder.
    std::vector<std::unique_ptr<QObject>> FRecords;
};

// The open chooser; nullptr otherwise.
inline QPointer<TChooseFrm> ChooserForm;

// The chooser's routines: ShowChooseForm answers false without an open chooser, and otherwise
// ticks "Toate" unless noneTicked, places the chooser under the button (centred without one)
// and shows it modally, true when it closed with OK.
void OpenChooseForm(const QString &caption);
void AddChooseLine(const QString &text, bool ticked);
bool ShowChooseForm(TButton *button, bool noneTicked);
QStringList ChosenLines();
void CloseChooseForm();
// The whole of one choice, for the folders below (KvxHooks::ChooseLines): opens the chooser under
// caption with lines, shows it, answers the ticked lines after an OK (an empty list otherwise)
// and closes it in every case.
QStringList ChooseLines(const QString &caption, const QList<KvxHooks::TChoiceLine> &lines,
                        TButton *button, bool noneTicked);
// Start-up: no chooser is open. Shut-down closes an open one.
void ChooseFrmInit();
void ChooseFrmDone();

// Where the chooser of size form goes: centred on screen without a button; with button (its
// screen rectangle) under it, else above it, shrunk to the larger room when neither fits, and
// likewise to the right or left. The room is the screen less 28 pixels in height and 5 in
// width, both counted at 96 dots per inch and scaled by ppi.
QRect ChooserPlacement(const QSize &screen, int ppi, const QRect *button, const QSize &form);
