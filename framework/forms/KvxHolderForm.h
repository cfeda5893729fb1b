#pragma once
// TMsgHolder: the message and trace console, a titled window built in code. The main memo takes
// the trace lines, the side memos the refused accesses and the constants consulted; the top
// panel holds the option boxes, the search and the opacity buttons. The trace routines of
// framework/data/KvxHolder.h write into it; closing it remembers its options and look in the
// process-wide switches, its layout in the settings file "stiva", and (with AutoSalvare) saves
// its memos under "Mesaje" beside the program.

#include "framework/controls/KvxActives.h"
#include "framework/controls/KvxButtons.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/StdEdits.h"

// The console's memos and check boxes are the framework's active ones.
using THolderMemo = TKvxActiveMemo;
using THolderCheckBox = TKvxActiveCheckBox;

class TMsgHolder : public TKvxTitleForm, public TKvxTraceConsole
{
    Q_OBJECT
    Q_PROPERTY(QString SearchText MEMBER SearchText)
    Q_PROPERTY(int SelIndex MEMBER SelIndex)
    Q_PROPERTY(bool FirmaLunaDone MEMBER FirmaLunaDone)
    Q_PROPERTY(bool SkipHolder MEMBER SkipHolder)
    Q_PROPERTY(QString KeySaveName MEMBER KeySaveName)
    Q_PROPERTY(QString SaveName MEMBER SaveName)
public:
    explicit TMsgHolder(TComponent *owner);

    // Smallest size the stored layout may give.
    static constexpr int MinWidth = 300;
    static constexpr int MinHeight = 100;

    TPanel *PStart = nullptr;
    TPanel *Panel1 = nullptr;
    THolderCheckBox *BTrace = nullptr;
    THolderCheckBox *Beep = nullptr;
    THolderCheckBox *NoMsg = nullptr;
    THolderCheckBox *AutoSalvare = nullptr;
    THolderCheckBox *SQL = nullptr;
    TPanel *PDate = nullptr;
    TEdit *Search = nullptr;
    TKvxTouchButton *BFind = nullptr;
    TKvxTouchButton *BFindNext = nullptr;
    TKvxTouchButton *BPlus = nullptr;
    TKvxTouchButton *BMinus = nullptr;
    TKvxTouchButton *oBtCancel = nullptr;
    TKvxTouchButton *BComponents = nullptr;
    TKvxTouchButton *BHide = nullptr;
    THolderMemo *MsgMemo = nullptr;
    TPanel *Panel4 = nullptr;
    TPanel *Panel3 = nullptr;
    TLabel *LPMemo = nullptr;
    THolderMemo *PMemo = nullptr;
    TPanel *Panel2 = nullptr;
    TLabel *LKMemo = nullptr;
    THolderMemo *KMemo = nullptr;
    TLabel *LKeep = nullptr;
    THolderMemo *Keep = nullptr;
    TKvxTouchButton *BClear = nullptr;
    TSaveDialog *SDlg = nullptr;

    QString SearchText;
    int SelIndex = 0;
    QString KeySaveName;
    QString SaveName;

    TDblClickKMemoEvent OnDblClickKMemo;

    void AddLine(const QString &s) override;
    void AddLineK(const QString &s) override;
    void AddLineP(const QString &s) override;
    void MakeNoise() override;
    void ForceTraceMode();
    bool TraceMode() const override;
    bool TraceModeSQL() const override;
    bool BeepOn() const override;
    // The switches take the boxes' states; the console stops taking lines; the look is kept.
    void GetPermanentOptions();
    // The boxes take the switches' states.
    void SetPermanentOptions();
    void HideMsgHolder();

    // The opacity steps: BMinus makes the window more opaque, the others more transparent.
    static int MoreOpaque(int value);
    static int MoreTransparent(int value);

    // The controls' actions, also reached by their keys.
    void BFindClick(QObject *sender);
    void BFindNextClick(QObject *sender);
    void BClearClick(QObject *sender);
    void BHideClick(QObject *sender);
    void BComponentsClick(QObject *sender);
    void BPlusClick(QObject *sender);
    void BMinusClick(QObject *sender);
    void KMemoDblClick(QObject *sender);

    // Reads the layout stored under "Form@" + SaveName; a value that is not a number is passed
    // over. Width and height are then at least MinWidth and MinHeight.
    void ReadLayout();
    // Writes the layout; errors are raised.
    void WriteLayout();
    // Saves the memos under "Mesaje" beside the program when AutoSalvare is checked and the
    // main memo has lines; answers the main file's name, empty when nothing was saved.
    QString AutoSave();

    void KeyDown(WORD &key, TShiftState shift) override;
    // The closing steps: options and look remembered, files saved, layout written.
    bool CloseQuery() override;

protected:
    void BuildComponents() override;
    void DoShow() override;
    // A closed console is freed; the next ShowMsgHolder makes a new one.
    void DoClose(TCloseAction &action) override;

private:
    void SetOpacity(int value);
    void SelectFound(qsizetype index, qsizetype length);
};

// The one console; nullptr until ShowMsgHolder makes it, guarded so a freed console reads nil.
extern QPointer<TMsgHolder> g_MsgHolder;

// Makes and shows the console when none exists; otherwise nothing.
void ShowMsgHolder(const TDblClickKMemoEvent &onDblClickKMemo = {});
// The console the trace routines write into (KvxDataHooks::TraceConsole): the one shown, or
// nullptr.
TKvxTraceConsole *ShownTraceConsole();
// Makes the console anew, keeping its left position and double-click handler, and loads the
// files saved last on close.
void ReloadMsgHolder();

// The module's start-up (registers the console's class, resets the stopwatch) and shut-down (frees
// the console and the listener).
void KvxHolderInit();
void KvxHolderDone();
