#pragma once
// TKvxMemoEditFrm: the window "Wizzard records" that lists, opens, edits and names the macros of
// one edit form. Before a recording it picks the macro to record into ("Start#RECORD"); after
// one it saves the recorded steps, under the macro's name or another. The steps are edited in a
// grid; a recording is written only when the user keeps it.

#include "framework/forms/KvxDBEditForm.h"
#include "platform/toolkit/ExtCtrls.h"

class TKvxDBGrid;
class TKvxNiceButton;
class TMemTable;
class TPanel;

class TKvxMemoEditFrm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxMemoEditFrm(TComponent *owner);

    static constexpr TColor WindowColor = 13210941;
    static constexpr TColor BarColor = 11511181;
    static constexpr int BlendedOpacity = 200;

    // Shows the window modally on the macro aFPath + aFName: start mode (before) or save mode.
    // In save mode the window edits a copy of steps (the recording), else the macro file; in
    // start mode steps, when given, receives the steps the window shows when "Start#RECORD"
    // starts the recording. On return aFPath and aFName hold the window's folder and macro
    // name; the modal result.
    static int Execute(bool before, QString &aFPath, QString &aFName, TMemTable *steps = nullptr);

    // The names "Salveaza ca..." refuses: they would leave the macro folder or hide the file.
    static bool IsValidMacroName(const QString &name);

    TMemTable *CD = nullptr;
    bool Modificat = false;
    bool FaraBlend = false;
    bool Arata = false;
    QString FPath;
    QString FNAme;

    TPanel *PTop = nullptr;
    TKvxNiceButton *BOpen = nullptr;
    TKvxNiceButton *BSave = nullptr;
    TKvxNiceButton *BSaveAs = nullptr;
    TKvxNiceButton *BStart = nullptr;
    TKvxNiceButton *BClose = nullptr;
    TPanel *PGridTop = nullptr;
    TKvxNiceButton *KvxNiceButton1 = nullptr;
    TKvxNiceButton *BDelArt = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TTimer *MsgTimer = nullptr;

    void KvxTitleFormCreate(QObject *sender);
    void KvxTitleFormShow(QObject *sender);
    void BOpenClick(QObject *sender);
    void BSaveClick(QObject *sender);
    void BSaveAsClick(QObject *sender);
    void BDelArtClick(QObject *sender);
    void KvxNiceButton1Click(QObject *sender);
    void GridEditButtonClick(QObject *sender);
    void MsgTimerTimer(QObject *sender);
    void KvxDBEditFormResize(QObject *sender);
    void KvxDBEditFormCloseQuery(QObject *sender, bool &canClose);

protected:
    void BuildComponents() override;

private:
    // Loads the macro file into CD, or an empty table without one; the "Order" index selected.
    void LoadSteps(TMemTable *steps);
    void SaveAs(const QString &name);
    // Writes the steps to file, making the macro folder first, or removes file when no step is
    // left. A refused write is shown with its reason and keeps the window open on its steps;
    // false then.
    bool StoreSteps(const QString &file);
    void SetCurrentMacro(const QString &name);

    TDataSource *FSource = nullptr;
};
