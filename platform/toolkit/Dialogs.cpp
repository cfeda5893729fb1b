/*
 * Runs message, file, folder, colour, font and print dialogs through one replaceable provider. A
 * caller such as TOpenDialog::Execute() packs its state into a request, the provider shows the
 * dialog and writes the user's choice into that same request, and the caller copies the results
 * back, as a rule only after acceptance. The Qt provider is made on first use when no other was
 * set. The buttons of a message box go in as a set of TMsgDlgBtn, and the clicked one comes back
 * as a modal result by way of ModalResultOf().
 */
#include "platform/toolkit/Dialogs.h"

#include "platform/rtl/Files.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Printers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <map>

namespace {

// The file list's column titles in Romanian: the window system's dialog has no texts of this
// language to read.
class TRomanianFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The order is that of QFileSystemModel's columns: name, size, type, date modified.
        static const QString titles[] = {QStringLiteral("Nume"), QStringLiteral("Marime"),
                                         QStringLiteral("Tip"), QStringLiteral("Data modificarii")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return titles[section];
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The file and folder dialogs speak the user's language, as the rest of the program does.
void RomanianFileDialog(QFileDialog &dialog, const QString &accept)
{
    // This comes first: the proxy model, and the tool buttons looked up below, belong to Qt's own
    // widget dialog, not to a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new TRomanianFileColumns(&dialog));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Cauta in:"));
    // Reads the file mode, so callers must set it before they call this function.
    dialog.setLabelText(QFileDialog::FileName, dialog.fileMode() == QFileDialog::Directory
                                                   ? QStringLiteral("Folder:")
                                                   : QStringLiteral("Fisier:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tip fisiere:"));
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Renunta"));
    const std::pair<const char *, QString> tips[] = {
        {"backButton", QStringLiteral("Inapoi")},
        {"forwardButton", QStringLiteral("Inainte")},
        {"toParentButton", QStringLiteral("Folderul parinte")},
        {"newFolderButton", QStringLiteral("Folder nou")},
        {"listModeButton", QStringLiteral("Lista")},
        {"detailModeButton", QStringLiteral("Detalii")}};
    // These are object names inside QFileDialog; a name that is not found is passed over and that
    // button keeps its own tip.
    for (const auto &[name, tip] : tips)
        if (auto *button = dialog.findChild<QToolButton *>(QLatin1String(name)))
            button->setToolTip(tip);
}

// The order matters: message boxes get their buttons in this order, and FirstButton() takes the
// first match as the default. A button left out of this table would never be shown.
constexpr TMsgDlgBtn AllButtons[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                     mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

QString ButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return QStringLiteral("&Yes");
    case mbNo:
        return QStringLiteral("&No");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Cancel");
    case mbAbort:
        return QStringLiteral("&Abort");
    case mbRetry:
        return QStringLiteral("&Retry");
    case mbIgnore:
        return QStringLiteral("&Ignore");
    case mbAll:
        return QStringLiteral("&All");
    case mbNoToAll:
        return QStringLiteral("N&o to All");
    case mbYesToAll:
        return QStringLiteral("Yes to &All");
    case mbHelp:
        return QStringLiteral("&Help");
    case mbClose:
        return QStringLiteral("&Close");
    }
    return {};
}

// "Text|*.txt|All|*.*" as Qt's "Text (*.txt);;All (*.*)".
QString FilterToQt(const QString &filter)
{
    // Parts come in pairs of caption and patterns. An unpaired last part is dropped, so
    // "Text|*.txt|All" gives only the Text entry, and an empty filter gives an empty string.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns by spaces: "*.jpg;*.png" becomes "*.jpg *.png".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Both values go into one arg() call, so a "%2" inside a caption is not replaced in turn.
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return result.join(QStringLiteral(";;"));
}

// The Qt dialogs.
class TQtDialogProvider : public TDialogProvider
{
public:
    TModalResult MessageDlg(const TMessageRequest &request) override
    {
        QMessageBox box(DialogOwnerWindow());
        box.setWindowTitle(request.Caption);
        box.setText(request.Text);
        switch (request.Type) {
        case mtWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case mtError:
            box.setIcon(QMessageBox::Critical);
            break;
        case mtInformation:
            box.setIcon(QMessageBox::Information);
            break;
        case mtConfirmation:
            box.setIcon(QMessageBox::Question);
            break;
        case mtCustom:
            break;
        }
        std::map<QAbstractButton *, TMsgDlgBtn> buttons;
        for (TMsgDlgBtn b : AllButtons) {
            if (!request.Buttons.Contains(b))
                continue;
            // With one role for all, Qt has no reason to regroup the buttons, but it also cannot
            // tell from the role which one Escape means; that is set below.
            QPushButton *button = box.addButton(ButtonCaption(b), QMessageBox::ActionRole);
            buttons[button] = b;
            if (b == request.DefaultButton)
                box.setDefaultButton(button);
            // Escape means Cancel, or No where there is no Cancel: Yes/No/Cancel gives Cancel,
            // Yes/No gives No. For Abort/Retry/Ignore none is set, and Qt then ignores Escape.
            if (b == mbCancel || (b == mbNo && !request.Buttons.Contains(mbCancel)))
                box.setEscapeButton(button);
        }
        box.exec();
        const auto it = buttons.find(box.clickedButton());
        // mrCancel stands in when the clicked button is not one of those added above.
        return it == buttons.end() ? mrCancel : ModalResultOf(it->second);
    }

    bool FileDialog(TFileRequest &request) override
    {
        QFileDialog dialog(DialogOwnerWindow(), request.Title, request.InitialDir,
                           FilterToQt(request.Filter));
        dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (request.Save)
            dialog.setFileMode(QFileDialog::AnyFile);
        else if (request.Options & ofAllowMultiSelect)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else
            dialog.setFileMode((request.Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.Options & ofOverwritePrompt));
        dialog.setDefaultSuffix(request.DefaultExt);
        const QStringList filters = dialog.nameFilters();
        // FilterIndex counts from 1: 2 selects filters[1]. An index outside the list leaves Qt's
        // own selection.
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.FilterIndex - 1]);
        if (!request.FileName.isEmpty())
            dialog.selectFile(request.FileName);
        RomanianFileDialog(dialog,
                           request.Save ? QStringLiteral("Salveaza") : QStringLiteral("Deschide"));
        // A cancel leaves the request untouched; the empty test guards first() below.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.Files = dialog.selectedFiles();
        request.FileName = request.Files.first();
        // Back to counting from 1; a filter that is not in the list gives -1 + 1 = 0.
        request.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return true;
    }

    bool FolderDialog(TFolderRequest &request) override
    {
        // Opens at the directory already chosen; the root serves as the start only when there is
        // none.
        const QString start = request.Directory.isEmpty() ? request.Root : request.Directory;
        QFileDialog dialog(DialogOwnerWindow(), request.Caption, start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        RomanianFileDialog(dialog, QStringLiteral("Alege"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.Directory = dialog.selectedFiles().first();
        return true;
    }

    bool ColorDialog(TColorRequest &request) override
    {
        // Qt keeps custom colours for the whole program, not per dialog, so the sixteen of this
        // request are loaded before each showing.
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, ColorToQColor(request.CustomColors[i]));
        const QColor chosen =
            QColorDialog::getColor(ColorToQColor(request.Color), DialogOwnerWindow());
        for (int i = 0; i < 16; ++i) {
            const QColor c = QColorDialog::customColor(i);
            request.CustomColors[i] = RGB(c.red(), c.green(), c.blue());
        }
        if (!chosen.isValid())
            return false;
        request.Color = RGB(chosen.red(), chosen.green(), chosen.blue());
        return true;
    }

    bool FontDialog(TFontRequest &request) override
    {
        TFont font;
        font.SetName(request.Name);
        font.SetSize(request.Size);
        font.SetStyle(request.Style);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont(), DialogOwnerWindow());
        if (!ok)
            return false;
        request.Name = chosen.family();
        request.Size = chosen.pointSize();
        // Built from an empty set, so a style the user switched off does not linger. request.Color
        // is not written: Qt's font dialog offers no colour.
        TFontStyles style;
        if (chosen.bold())
            style |= fsBold;
        if (chosen.italic())
            style |= fsItalic;
        if (chosen.underline())
            style |= fsUnderline;
        if (chosen.strikeOut())
            style |= fsStrikeOut;
        request.Style = style;
        return true;
    }

    bool PrintDialog(TPrintRequest &request) override { return Printer()->ExecuteDialog(request); }
};

std::unique_ptr<TDialogProvider> &ProviderSlot()
{
    // Created on the first call, so the slot is usable even from another file's static
    // initialisation.
    static std::unique_ptr<TDialogProvider> provider;
    return provider;
}

// Picks by the order of AllButtons, not by the order in which the caller named them: {mbCancel,
// mbNo} gives mbNo. An empty set gives mbOK, the same button MessageDlg() falls back to.
TMsgDlgBtn FirstButton(TMsgDlgButtons buttons)
{
    for (TMsgDlgBtn b : AllButtons) {
        if (buttons.Contains(b))
            return b;
    }
    return mbOK;
}

} // namespace

TModalResult ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrHelp;
    case mbClose:
        return mrClose;
    }
    return mrNone;
}

// Takes ownership and destroys the provider set before, so references got from DialogProvider()
// end here; do not call it while a dialog is running. Null brings the Qt provider back at the next
// DialogProvider() call.
void SetDialogProvider(std::unique_ptr<TDialogProvider> provider)
{
    ProviderSlot() = std::move(provider);
}

TDialogProvider &DialogProvider()
{
    auto &slot = ProviderSlot();
    if (!slot)
        slot = std::make_unique<TQtDialogProvider>();
    return *slot;
}

QString MessageDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    return Application->Title();
}

void ShowMessage(const QString &text)
{
    TMessageRequest request;
    request.Caption = Application->Title();
    request.Text = text;
    request.Type = mtCustom;
    request.Buttons = {mbOK};
    request.DefaultButton = mbOK;
    DialogProvider().MessageDlg(request);
}

TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext)
{
    // With no default named, the first button in AllButtons order becomes it, so Yes/No defaults
    // to Yes.
    return MessageDlg(text, type, buttons, helpContext, FirstButton(buttons));
}

TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext, TMsgDlgBtn defaultButton)
{
    Q_UNUSED(helpContext);
    TMessageRequest request;
    request.Caption = MessageDlgCaption(type);
    request.Text = text;
    request.Type = type;
    // The default is checked against the set actually shown: with no buttons given and mbYes as
    // the default, the box shows OK alone and OK is the default.
    request.Buttons = buttons.Empty() ? TMsgDlgButtons{mbOK} : buttons;
    request.DefaultButton =
        request.Buttons.Contains(defaultButton) ? defaultButton : FirstButton(request.Buttons);
    return DialogProvider().MessageDlg(request);
}

// directory is both the starting place and the result, and keeps its value when the user cancels.
bool SelectDirectory(const QString &caption, const QString &root, QString &directory,
                     TSelectDirExtOpts options)
{
    TFolderRequest request;
    request.Caption = caption;
    request.Root = root;
    request.Directory = directory;
    request.Options = options;
    if (!DialogProvider().FolderDialog(request))
        return false;
    directory = request.Directory;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TOpenDialog, TSaveDialog

TOpenDialog::TOpenDialog(TComponent *owner)
    : TCommonDialog(owner)
    , FFiles(std::make_unique<TStringList>())
{}

TOpenDialog::~TOpenDialog() = default;

// Stored without its dot, because Execute() adds one: both ".txt" and "txt" are kept as "txt".
void TOpenDialog::SetDefaultExt(const QString &value)
{
    FDefaultExt = value.startsWith(QLatin1Char('.')) ? value.mid(1) : value;
}

// Shows the dialog until it is cancelled or yields an acceptable name. OnShow and OnClose surround
// the whole loop, so a refused name does not raise them again, and OnClose follows a cancel too.
// The file name, filter index and file list change only on acceptance.
bool TOpenDialog::Execute()
{
    TFileRequest request;
    request.Save = IsSave();
    request.Title = FTitle;
    request.InitialDir = FInitialDir;
    request.FileName = FFileName;
    request.Filter = FFilter;
    request.FilterIndex = FFilterIndex;
    request.DefaultExt = FDefaultExt;
    request.Options = FOptions;
    if (OnShow)
        OnShow(this);
    bool accepted = false;
    while (DialogProvider().FileDialog(request)) {
        // With DefaultExt "txt", "raport" becomes "raport.txt", while "raport.doc" has a suffix
        // and stays. This precedes the existence test, which must see the completed name.
        if (!request.DefaultExt.isEmpty() && !request.FileName.isEmpty() &&
            QFileInfo(request.FileName).suffix().isEmpty())
            request.FileName += QLatin1Char('.') + request.DefaultExt;
        const bool mustExist = !request.Save && (FOptions & ofFileMustExist);
        if (!mustExist || FileExists(request.FileName)) {
            accepted = true;
            break;
        }
        // The refused name stays in the request, so the Qt dialog opens again with it filled in.
        TMessageRequest refusal;
        refusal.Caption = FTitle;
        refusal.Text = QStringLiteral("%1\nFile not found.\nCheck the file name and try again.")
                           .arg(request.FileName);
        refusal.Type = mtWarning;
        DialogProvider().MessageDlg(refusal);
    }
    if (accepted) {
        FFileName = request.FileName;
        FFilterIndex = request.FilterIndex;
        FFiles->Clear();
        // A provider may fill in FileName alone; the list then holds that one name.
        const QStringList files =
            request.Files.isEmpty() ? QStringList{request.FileName} : request.Files;
        for (const QString &file : files)
            FFiles->Add(file);
    }
    if (OnClose)
        OnClose(this);
    return accepted;
}

// ---------------------------------------------------------------------------------------------
// TColorDialog, TFontDialog, printing

TColorDialog::TColorDialog(TComponent *owner)
    : TCommonDialog(owner)
    , FCustomColors(std::make_unique<TStringList>())
{}

TColorDialog::~TColorDialog() = default;

// Custom colours are kept as text entries ColorA to ColorP, one for each of the sixteen slots,
// with the value in hexadecimal.
bool TColorDialog::Execute()
{
    TColorRequest request;
    request.Color = FColor;
    request.Options = FOptions;
    for (int i = 0; i < 16; ++i) {
        const QString name = QStringLiteral("Color") + QChar(u'A' + i);
        bool ok = false;
        // A missing or unreadable entry makes toUInt() fail and the slot starts white; the mask
        // keeps the low 24 bits.
        const uint value = FCustomColors->Values(name).toUInt(&ok, 16);
        request.CustomColors[static_cast<size_t>(i)] =
            ok ? static_cast<TColor>(value & 0xFFFFFF) : clWhite;
    }
    if (OnShow)
        OnShow(this);
    const bool accepted = DialogProvider().ColorDialog(request);
    // The custom colours are kept also when the choice is cancelled, as the chooser keeps them.
    for (int i = 0; i < 16; ++i) {
        const QString name = QStringLiteral("Color") + QChar(u'A' + i);
        // Padded to six upper-case digits: the value 0xFF is written as "0000FF", the form read
        // back above.
        FCustomColors->SetValues(name,
                                 QStringLiteral("%1")
                                     .arg(request.CustomColors[static_cast<size_t>(i)] & 0xFFFFFF,
                                          6, 16, QLatin1Char('0'))
                                     .toUpper());
    }
    if (accepted)
        FColor = request.Color;
    if (OnClose)
        OnClose(this);
    return accepted;
}

TFontDialog::TFontDialog(TComponent *owner)
    : TCommonDialog(owner)
    , FFont(std::make_unique<TFont>())
{}

TFontDialog::~TFontDialog() = default;

// Works on a request, so FFont changes only after acceptance. The colour is copied back as well,
// for a provider that offers one; the Qt provider returns it unchanged.
bool TFontDialog::Execute()
{
    TFontRequest request;
    request.Name = FFont->Name();
    request.Size = FFont->Size();
    request.Style = FFont->Style();
    request.Color = FFont->Color();
    if (OnShow)
        OnShow(this);
    const bool accepted = DialogProvider().FontDialog(request);
    if (accepted) {
        FFont->SetName(request.Name);
        FFont->SetSize(request.Size);
        FFont->SetStyle(request.Style);
        FFont->SetColor(request.Color);
    }
    if (OnClose)
        OnClose(this);
    return accepted;
}

// MinPage and MaxPage only go in; copies and the page range also come back, and only after
// acceptance.
bool TPrintDialog::Execute()
{
    TPrintRequest request;
    request.Copies = Copies;
    request.FromPage = FromPage;
    request.ToPage = ToPage;
    request.MinPage = MinPage;
    request.MaxPage = MaxPage;
    if (!DialogProvider().PrintDialog(request))
        return false;
    Copies = request.Copies;
    FromPage = request.FromPage;
    ToPage = request.ToPage;
    return true;
}

// Uses the same provider call as TPrintDialog, told apart by Setup. Nothing is copied from the
// request afterwards; only the provider's answer is reported.
bool TPrinterSetupDialog::Execute()
{
    TPrintRequest request;
    request.Setup = true;
    return DialogProvider().PrintDialog(request);
}
