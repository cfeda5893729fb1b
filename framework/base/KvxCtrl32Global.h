#pragma once
// The framework's shelf of small shared things: the module kinds that select a theme and the
// glyph, face and animated-list kinds by which controls ask the image source for pictures
// (published enumerations, read and written by name); the list of a form's buttons with their
// remembered enabled states; the token list of text templates; the hit test that lets a
// control be resized with the mouse in the run-time designer; ini-file and text routines; the
// pixel-size table; and the framework-wide switches. Beside them: the automation-script
// recorder's lines (KvxCtrl32GlobalRecorder.cpp), lock files and the PostgreSQL check list
// (KvxCtrl32GlobalPG.cpp).
//
// The module's start-up (KvxCtrl32GlobalInit) fills PixelSizes and makes ParsingTokens; its
// shut-down (KvxCtrl32GlobalDone) frees the tokens. The switches and texts keep their values
// for the whole run, so code that runs after the shut-down still reads them.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Messages.h"

#include <memory>
#include <vector>

namespace KvxCtrl32Types {
Q_NAMESPACE

// The kind of application module a main window serves; it selects the window's theme.
enum TKvxModuleKind { mDate, mListe, mDocument, mService, mRetail, mRestaurant };
Q_ENUM_NS(TKvxModuleKind)

enum TKvxGlifeKind {
    glPermis,
    glInterzis,
    glSurub,
    glLinii,
    glCheck,
    glRadio,
    glAnulat,
    glGrupX,
    glGrup0,
    glCrescator,
    glDescrescator,
    glToolVert,
    glToolOriz,
    glImgEsc,
    glSCLogo,
    glPag,
    glNorvik,
    glBuget,
    glExpert,
    glRubic,
    glMainExit,
    glGridSortDown,
    glGridSortUp,
    glGridSortUpDown,
    glOperat,
    glHand,
    glBlocat,
    glSelector
};
Q_ENUM_NS(TKvxGlifeKind)

enum TKvxFacesKindType {
    faceHatch,
    faceButton,
    faceSpeed,
    faceLookup,
    faceIcon,
    faceMijloc,
    faceHartie,
    faceStopMark,
    faceListe,
    faceMain,
    faceTabCtrl,
    faceMenuTabCtrl,
    faceMenuTabCtrlL,
    faceSiglaKorvex,
    faceSiglaKorvex2,
    faceSiglaKorvexL,
    faceSiglaKorvex2L,
    faceLookupLight,
    faceMainTitleBarSliceE,
    faceMainTitleBarSliceEL,
    faceMainTitleBarSliceD,
    faceTitleBarSliceE,
    faceTitleBarSliceD,
    faceService,
    faceNewTask,
    faceNoFilter,
    faceCompuse,
    faceSerii,
    faceInfo,
    faceNewMess,
    faceAdaugare
};
Q_ENUM_NS(TKvxFacesKindType)

enum TKvxAnimatedKindType { animLeftHand, animBuline };
Q_ENUM_NS(TKvxAnimatedKindType)

} // namespace KvxCtrl32Types

using KvxCtrl32Types::TKvxAnimatedKindType;
using KvxCtrl32Types::TKvxFacesKindType;
using KvxCtrl32Types::TKvxGlifeKind;
using KvxCtrl32Types::TKvxModuleKind;
using enum KvxCtrl32Types::TKvxModuleKind;
using enum KvxCtrl32Types::TKvxGlifeKind;
using enum KvxCtrl32Types::TKvxFacesKindType;
using enum KvxCtrl32Types::TKvxAnimatedKindType;

class QObject;
class TAction;
class TButton;
class TComponent;
class TCanvas;
class TFont;
class TKvxActiveMemo;
class TMemIniFile;
class TMenuItem;
class TStringList;
class TForm;
class TWinControl;

// The height of the framework controls' own fonts: 8 points at the standard pixel density.
inline constexpr int OwnFontHeight = -11;

// Draws control's text bold or plain, as the active controls' "bold" properties ask.
void SetBoldStyle(TControl *control, bool bold);

// --- Framework-wide switches --------------------------------------------------------------

// While on, a framework control whose font size is 8 after loading takes ControlFontSize
// (edits) or 9 (other controls). Nothing in this program sets it.
inline bool LargeFonts = false;
// The main window makes it 10 when "Defaults.Ini" [BigFont] Size is "10".
inline int ControlFontSize = 9;
// The main window's scale, copied when it is created.
inline double PpiScale = 1.0;
// Touch screen: input controls open a pad on a click, move panels and title bars do not drag.
inline bool TouchMode = false;
// Run-time translation: translation editing on right-button presses, several languages.
inline bool TranslationMode = false;
inline bool MultiLanguageOn = false;
inline QString CurrentLanguage = QStringLiteral("RO");
// The automation-script recorder and the memo that receives its lines.
inline bool ScriptRecorderOn = false;
inline QPointer<TKvxActiveMemo> RecorderMemo;
// Automated-test mode (marker "Testare.dat"), set by the main window of data modules only.
inline bool AutoTestMode = false;
// Unattended operation (nothing in this program sets it): the message box answers by itself
// without showing, column title controls stay inactive and the lookup-edit button style
// falls back to none.
inline bool UnattendedMode = false;

// Folder prefix of control settings and form design files, with its trailing separator;
// nothing in this program assigns it, so those files lie in the current folder.
inline QString ConfigFolder;
// The signed-in user's name, written into lock files and check-list marks.
inline QString CurrentUserName = QStringLiteral("?");
// The PostgreSQL check list: its folder, the mark of an action finished by QA, and the caption
// prefix of actions not yet on the list.
inline QString PGActionsFolder = QStringLiteral("Z:\\PostGre\\");
inline QString PGDoneMark = QStringLiteral("...Done");
inline QString PGPendingMark = QStringLiteral("???.");
// Prefix of the macro recorder's folder.
inline QString g_AccelFolderPrefix;
// Default month and year of typed dates and decimals of computed amounts; never written here.
inline int DefaultMonth = 0;
inline int DefaultYear = 0;
inline int CalcDecimals = 2;

// The pixel size used for a nominal size k is PixelSizes[k] (k from 1 to 50; entry 0 unused).
inline int PixelSizes[51] = {};

// --- Buttons of a form --------------------------------------------------------------------

// A form's buttons, each with an enabled state remembered for it. The buttons are not owned:
// an entry whose button was freed answers nullptr. Indexes at or beyond Count (or negative)
// answer nullptr or false and ignore writes.
class TKvxButtonList
{
public:
    // The list holds entries 0 to MaxIndex.
    static constexpr int MaxIndex = 8192;
    static constexpr int GrowBy = 16;

    TKvxButtonList() = default;
    TKvxButtonList(const TKvxButtonList &) = delete;
    TKvxButtonList &operator=(const TKvxButtonList &) = delete;

    // Appends an entry, growing by 16 entries when full; an entry beyond MaxIndex raises
    // ERangeError and leaves the list as it was.
    void Add(TButton *button, bool enabled);
    // Forgets the entry's button; the entry and its state stay, so Count does not change.
    void Delete(int index);
    TButton *GetButton(int index) const;
    bool GetEnabled(int index) const;
    void SetEnabled(int index, bool value);

    TButton *Buttons(int index) const { return GetButton(index); }
    bool Enabled(int index) const { return GetEnabled(index); }
    int Count() const { return FCount; }
    int Capacity() const { return static_cast<int>(FArray.size()); }

private:
    struct TEntry
    {
        QPointer<TButton> Button;
        bool Enabled = false;
    };
    bool InRange(int index) const { return index >= 0 && index < FCount; }

    std::vector<TEntry> FArray;
    int FCount = 0;
};

// --- Text tokens --------------------------------------------------------------------------

// Name=value lines of a text template, unsorted, names without regard to case. A token written
// in a text as "<<" + name + ">>" is kept under that marked name.
class TCstParsingTokens
{
public:
    TCstParsingTokens();
    ~TCstParsingTokens();
    TCstParsingTokens(const TCstParsingTokens &) = delete;
    TCstParsingTokens &operator=(const TCstParsingTokens &) = delete;

    // Appends the token (marked with "<<" ">>" when mark); a name already present raises
    // Exception "TCstParsingTokens.Add: Item already exists!".
    void Add(const QString &item, const QString &value, bool mark);
    // Deletes the token's line when present.
    void Del(const QString &item, bool mark);
    void Clear();

    // The name is used as given (a marked token is read with its "<<" and ">>").
    QString GetItemValue(const QString &item) const;
    // A name not present is appended, also with an empty value; a present one set to an empty
    // value loses its line.
    void SetItemValue(const QString &item, const QString &value);
    // The name part of line index; empty outside 0 .. Count - 1.
    QString GetItems(int index) const;

    QString Values(const QString &item) const { return GetItemValue(item); }
    void SetValues(const QString &item, const QString &value) { SetItemValue(item, value); }
    QString Items(int index) const { return GetItems(index); }
    int Count() const;

    // Replaces in target, line by line in order, every occurrence of a token's name (letter
    // case ignored) by its value; nothing when ParsingTokens does not exist.
    static void ReplaceTokens(QString &target);

private:
    std::unique_ptr<TStringList> FItems;
};

// The token list ReplaceTokens uses; exists between the module's start-up and shut-down.
inline std::unique_ptr<TCstParsingTokens> ParsingTokens;

// --- Routines -----------------------------------------------------------------------------

// The WM_NCHITTEST answer of a control being resized in the run-time designer: grips of a
// third of the control's width and height (at most 10 pixels) at the corners and edges answer
// the sizing codes, any other point HTCAPTION, so the inside drags the control. The message's
// LParam holds the screen point; the answer goes to its Result.
void DesignHitTest(TWinControl *control, TMessage &message);
// The rectangles DesignHitTest tests, in its order, with their codes (screen coordinates).
struct TDesignGrip
{
    QRect Rect;
    LRESULT Code;
};
std::vector<TDesignGrip> DesignGrips(const QPoint &clientOrigin, int width, int height);

// Draws the whole text with the DrawText flags (DT_MODIFYSTRING has no effect).
int DrawTextInRect(TCanvas *canvas, const QString &text, QRect &rect, unsigned format);
// Value in decimal, padChar added on the left (also left of a sign) up to minLength characters.
QString PadNumber(int minLength, QChar padChar, qint64 value);
// Every item without sub-items and with a Tag other than 0 gets PadNumber(2, ' ', Tag) +
// " - " in front of its caption; items with sub-items are numbered recursively.
void NumberMenuItems(TMenuItem *items);
// Font size 8, or ControlFontSize while LargeFonts is on. The grid is not used.
void SetGridFontSize(QObject *grid, TFont *font);

// Ini files kept beside the program (ProgramFolder.h): a name without a path separator ("\"
// or "/") is read from the writable program folder when it is there, else from the program
// folder, and is always written to the writable program folder; a name with a separator is
// used as given (relative to the current folder). Every error is swallowed: a missing or
// unreadable file gives the default, a failed write is lost.
QString ReadProgramIniString(const QString &section, const QString &ident, const QString &fileName);
QString ReadIniString(const QString &section, const QString &ident, const QString &defaultValue,
                      const QString &fileName);
void WriteIniString(const QString &section, const QString &ident, const QString &value,
                    const QString &fileName);
// The ini file name + ".ini" beside the program, read where ReadProgramIniString reads and
// saved (UpdateFile) to the writable program folder.
std::unique_ptr<TMemIniFile> OpenProgramIni(const QString &name);

// Completes a typed date "d.m.y" (the separator is FormatSettings' date separator): a missing
// month becomes month, a missing or blank year becomes year, a one-digit month gets a leading
// zero. A text of separators and blanks only becomes empty; one beginning with the separator
// stays as it is. A text longer than 10 characters is a date of 10 characters followed by a
// tail (the time) that is kept unchanged.
void CompleteDateText(QString &text, int year, int month);

// Does nothing. Swallowed exceptions and failed look-ups call it: one place to set a watch.
void FailureHook();

// --- Automation-script recorder lines ------------------------------------------------------

// The form a control belongs to: its owner when that is a form, else its topmost parent when
// that is a form, else nullptr.
TForm *FormOfControl(TControl *control);
// The Name of the control's form; empty while no RecorderMemo exists or without a form.
QString RecorderFormName(TControl *control);
// The script path of a form: "Aliases.KXQ" followed by "." + Name of each form it lies in,
// "Aliases.KvxService" for the service monitor's main form.
QString RecorderAliasPath(TControl *control);
// The script path of a control: its owner's path and Name, then the Names of the control's
// parents below the form and its own.
QString RecorderObjectPath(TControl *control);
// The opening of a control's script line, "  ExecuteForm(" + the path of its form + ",'"; the
// form a control's face names (IKvxRecordedForm, KvxRecordedFormFace.h), else its top parent's.
QString RecorderExecuteFormLine(TControl *control);
// The declaration line of a named component (its path with its class name as a comment), as
// a log message with logForm; it goes to list when given, else to the end of RecorderMemo.
// Nothing without a RecorderMemo or a Name.
void RecorderObjectLine(TComponent *component, TStringList *list, bool logForm);
// Appends a line to RecorderMemo; nothing without one.
void RecorderAddLine(const QString &line);
// Text between quotes in a recorder line: a quote inside is doubled, so it stays part of the
// text instead of ending it.
QString RecorderQuoted(QString text);
// A caption as the recorder names it: without its accelerator ("&") and line-break ("#") marks.
QString RecorderCaption(QString text);
// While ScriptRecorderOn, append the script text of a key ("[Enter]", "[F5]"; other keys have
// an empty text) or of a typed character, after "~" for Alt, "!" for Shift and "^" for Ctrl.
void KeyToRecorderText(WORD key, TShiftState shift, QString &text);
void CharToRecorderText(QChar ch, TShiftState shift, QString &text);

// --- Lock files ---------------------------------------------------------------------------

// Reserves fileName for CurrentUserName with the lock file fileName + "$$$", made exclusively
// and holding the user's name as its first line. A lock already held by this user is taken
// over; one held by another is reported with the holder's name, and the user may break it
// (Yes), ask again (No) or give up (Cancel: false). A lock that appears while this call makes
// its own is held by someone else: false.
bool AcquireFileLock(const QString &fileName);
// Deletes fileName's lock file when it exists.
void ReleaseFileLock(const QString &fileName);

// --- PostgreSQL check list ----------------------------------------------------------------

// The check list's file: PGActionsFolder + "PGActions" ("PGActionsLST" for the list module
// kind) + ".txt", as a path of this system.
QString PGActionsFileName(TKvxModuleKind kind);
// Moves an action one step forward (programmer: taken, then ready; tester: under test, then
// finished) or back, after the user's confirmation of the new line. Both run only under the
// list's lock, which they always release; the list is saved atomically. Load and save errors
// reach the caller.
void MarkPGAction(TKvxModuleKind kind, TAction *action, bool asTester);
void UnmarkPGAction(TKvxModuleKind kind, TAction *action, bool asTester);

// The module's start-up and shut-down, for the framework's start-up list.
void KvxCtrl32GlobalInit();
void KvxCtrl32GlobalDone();
