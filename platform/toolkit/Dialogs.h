#pragma once
// Common dialogs: message boxes, file, folder, colour and font choosers, printing.
//
// Every dialog goes through one replaceable provider: the Qt dialogs by default, a script in
// tests (which answers each request without showing anything). The dialog components
// (TOpenDialog, TSaveDialog, TColorDialog, TFontDialog, TPrintDialog, TPrinterSetupDialog)
// fill a request, hand it to the provider and take the answer back. Printing has no provider
// of its own yet: the default provider answers its two dialogs with Cancel.

#include "platform/rtl/Component.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Graphics.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <memory>

// --- Message dialogs -------------------------------------------------------------------------

namespace DialogsTypes {
Q_NAMESPACE

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
Q_ENUM_NS(TMsgDlgType)

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
Q_ENUM_NS(TMsgDlgBtn)

enum TOpenOptionFlag {
    ofReadOnly = 0x1,
    ofOverwritePrompt = 0x2,
    ofHideReadOnly = 0x4,
    ofNoChangeDir = 0x8,
    ofShowHelp = 0x10,
    ofNoValidate = 0x20,
    ofAllowMultiSelect = 0x40,
    ofExtensionDifferent = 0x80,
    ofPathMustExist = 0x100,
    ofFileMustExist = 0x200,
    ofCreatePrompt = 0x400,
    ofShareAware = 0x800,
    ofNoReadOnlyReturn = 0x1000,
    ofNoTestFileCreate = 0x2000,
    ofNoNetworkButton = 0x4000,
    ofNoLongNames = 0x8000,
    ofOldStyleDialog = 0x10000,
    ofNoDereferenceLinks = 0x20000,
    ofEnableIncludeNotify = 0x40000,
    ofEnableSizing = 0x80000,
    ofDontAddToRecent = 0x100000,
    ofForceShowHidden = 0x200000,
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOptionFlag)
Q_FLAG_NS(TOpenOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

enum TSelectDirExtOpt {
    sdNewFolder = 0x1,
    sdShowEdit = 0x2,
    sdShowShares = 0x4,
    sdNewUI = 0x8,
    sdShowFiles = 0x10,
    sdValidateDir = 0x20
};
Q_DECLARE_FLAGS(TSelectDirExtOpts, TSelectDirExtOpt)
Q_FLAG_NS(TSelectDirExtOpts)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSelectDirExtOpts)

enum TColorDialogOption {
    cdFullOpen = 0x1,
    cdPreventFullOpen = 0x2,
    cdShowHelp = 0x4,
    cdSolidColor = 0x8,
    cdAnyColor = 0x10
};
Q_DECLARE_FLAGS(TColorDialogOptions, TColorDialogOption)
Q_FLAG_NS(TColorDialogOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TColorDialogOptions)
} // namespace DialogsTypes

using DialogsTypes::TMsgDlgType;
using enum DialogsTypes::TMsgDlgType;
using DialogsTypes::TMsgDlgBtn;
using enum DialogsTypes::TMsgDlgBtn;
using DialogsTypes::TOpenOptionFlag;
using enum DialogsTypes::TOpenOptionFlag;
using DialogsTypes::TOpenOptions;
using DialogsTypes::TSelectDirExtOpt;
using enum DialogsTypes::TSelectDirExtOpt;
using DialogsTypes::TColorDialogOption;
using DialogsTypes::TSelectDirExtOpts;
using enum DialogsTypes::TColorDialogOption;
using DialogsTypes::TColorDialogOptions;

// A set of message-dialog buttons, written as {mbYes, mbNo}.
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            FBits |= 1u << b;
    }
    constexpr bool Contains(TMsgDlgBtn button) const { return FBits & (1u << button); }
    constexpr bool Empty() const { return FBits == 0; }

private:
    unsigned FBits = 0;
};
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The modal result a button answers with.
TModalResult ModalResultOf(TMsgDlgBtn button);

struct TMessageRequest
{
    QString Caption;
    QString Text;
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons{mbOK};
    // The button that Enter presses; the first of Buttons when it is not among them.
    TMsgDlgBtn DefaultButton = mbOK;
};

// --- File and folder dialogs -----------------------------------------------------------------

struct TFileRequest
{
    bool Save = false;
    QString Title;
    QString InitialDir;
    // In: the proposed name; out: the chosen one (the first when several were chosen).
    QString FileName;
    QStringList Files;
    // "Description|pattern;pattern|Description|pattern ..."
    QString Filter;
    // 1-based, as the filter's pairs are counted; out: the pair chosen.
    int FilterIndex = 1;
    // Without its point; added to a chosen name that has no extension.
    QString DefaultExt;
    TOpenOptions Options;
};

struct TFolderRequest
{
    QString Caption;
    // The top of what may be chosen; empty for the whole file system ("" stands for the desktop).
    QString Root;
    // In: the folder shown first; out: the chosen one.
    QString Directory;
    TSelectDirExtOpts Options = sdNewUI;
};

// --- Colour, font and printing ---------------------------------------------------------------

struct TColorRequest
{
    TColor Color = clBlack;
    // The 16 custom colours of the chooser, kept between runs by the dialog component.
    std::array<TColor, 16> CustomColors{};
    // How the chooser opens; Qt's chooser always shows its custom-colour part (cdFullOpen).
    TColorDialogOptions Options;
};

struct TFontRequest
{
    QString Name;
    int Size = 8;
    TFontStyles Style;
    TColor Color = clWindowText;
};

struct TPrintRequest
{
    bool Setup = false;
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    QString PrinterName;
};

// --- The provider ----------------------------------------------------------------------------

class TDialogProvider
{
public:
    virtual ~TDialogProvider() = default;
    // The modal result of the button pressed (mrCancel when closed otherwise).
    virtual TModalResult MessageDlg(const TMessageRequest &request) = 0;
    // Each answers true on OK, with the answer written into the request.
    virtual bool FileDialog(TFileRequest &request) = 0;
    virtual bool FolderDialog(TFolderRequest &request) = 0;
    virtual bool ColorDialog(TColorRequest &request) = 0;
    virtual bool FontDialog(TFontRequest &request) = 0;
    virtual bool PrintDialog(TPrintRequest &request) = 0;
};

// The provider the dialogs use; nullptr restores the Qt dialogs.
void SetDialogProvider(std::unique_ptr<TDialogProvider> provider);
TDialogProvider &DialogProvider();

// --- Routines --------------------------------------------------------------------------------

// The platform's plain message dialog: the text, an OK button, the application's title.
void ShowMessage(const QString &text);
// A message box of a type ("Warning", "Error", "Information", "Confirmation" as caption) with
// the buttons given; returns the modal result of the button pressed.
TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext = 0);
TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext, TMsgDlgBtn defaultButton);
// The folder picker of the newer style; directory is changed only on OK.
bool SelectDirectory(const QString &caption, const QString &root, QString &directory,
                     TSelectDirExtOpts options = sdNewUI);
// The caption a message of the type gets when none is given.
QString MessageDlgCaption(TMsgDlgType type);

// --- Components ------------------------------------------------------------------------------

class TCommonDialog : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;
    virtual bool Execute() = 0;
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
};

class TOpenDialog : public TCommonDialog
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(int FilterIndex READ FilterIndex WRITE SetFilterIndex)
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
public:
    explicit TOpenDialog(TComponent *owner);
    ~TOpenDialog() override;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    TStrings *Files() const { return FFiles.get(); }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &value) { FFilter = value; }
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString &value) { FInitialDir = value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString &value) { FTitle = value; }
    // With or without its point; kept without.
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString &value);
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }

    // With ofFileMustExist a chosen name of a missing file is refused with a message and the
    // dialog asks again, as the system's dialog does, until a file that exists or Cancel.
    bool Execute() override;

protected:
    virtual bool IsSave() const { return false; }

private:
    QString FFileName;
    std::unique_ptr<TStringList> FFiles;
    QString FFilter;
    int FFilterIndex = 1;
    QString FInitialDir;
    QString FTitle;
    QString FDefaultExt;
    TOpenOptions FOptions = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog
{
    Q_OBJECT
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSave() const override { return true; }
};

class TColorDialog : public TCommonDialog
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(DialogsTypes::TColorDialogOptions Options READ Options WRITE SetOptions)
public:
    explicit TColorDialog(TComponent *owner);
    ~TColorDialog() override;
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    TColorDialogOptions Options() const { return FOptions; }
    void SetOptions(TColorDialogOptions value) { FOptions = value; }
    // "ColorA=RRGGBB" ... "ColorP=RRGGBB" (hexadecimal $BBGGRR values as the platform keeps
    // them); entries missing or unreadable are white.
    TStrings *CustomColors() const { return FCustomColors.get(); }
    bool Execute() override;

private:
    TColor FColor = clBlack;
    TColorDialogOptions FOptions;
    std::unique_ptr<TStringList> FCustomColors;
};

class TFontDialog : public TCommonDialog
{
    Q_OBJECT
public:
    explicit TFontDialog(TComponent *owner);
    ~TFontDialog() override;
    TFont *Font() const { return FFont.get(); }
    void SetFont(TFont *value) { FFont->Assign(value); }
    bool Execute() override;

private:
    std::unique_ptr<TFont> FFont;
};

class TPrintDialog : public TCommonDialog
{
    Q_OBJECT
public:
    using TCommonDialog::TCommonDialog;
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    bool Execute() override;
};

class TPrinterSetupDialog : public TCommonDialog
{
    Q_OBJECT
public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
};
