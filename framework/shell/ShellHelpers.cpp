/*
 * Decides from a name's prefix or extension how a document, address, picture or program is opened,
 * and supplies process, window, graphic and text routines. OpenDocumentByKind is the guarded
 * entry: it hands the name to OpenByKind, which tests for browser content, pictures and programs
 * in that order and leaves the rest to the associated-program path. Blob pictures take another
 * route: LoadGraphicFromBlob copies the bytes out, GraphicClassFromHeader names the kind and
 * NewGraphic supplies the object that decodes them. What must outlast a call goes to disk: a
 * program the user picked into Defaults.Ini, an opened blob under Documente/.
 */
#include "framework/shell/ShellHelpers.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/shell/PozaFrm.h"
#include "framework/shell/TouchMenu.h"
#include "platform/db/Field.h"
#include "platform/rtl/DataModule.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/CommandLine.h"
#include "platform/system/MimeApps.h"
#include "platform/system/ProcessSnapshot.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/JPEGImage.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/X11Clients.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

const QString DefaultsIniName = QStringLiteral("Defaults.Ini");
// Keys in this section are extensions as OpenByKind makes them, upper case without the dot; the
// value is the program's path.
const QString OpenWithSection = QStringLiteral("OPEN_WIDTH");
// How long activating another program's window may wait for the window manager.
constexpr int ActivationWaitMs = 2000;

void ShowError(const QString &text)
{
    KvxMessageBox::ShowMultiLangMessage(text, QString(), mtError, 0, {mbOK}, mbOK, 0);
}

void ShowNotFound(const QString &path)
{
    // The message text belongs to MLCtrl32, so without that object nothing is shown.
    if (!MLCtrl32)
        return;
    // Doubled backslashes become single in this copy only; the caller's path keeps its form.
    QString shown = path;
    shown.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    ShowError(Format(MLCtrl32->mlNuGasescS->Text(), {shown}));
}

// Only these prefixes make a name an address: a file or folder whose name merely contains
// "http" or "www." is a document.
bool IsAddress(const QString &name)
{
    for (const char *prefix : {"HTTP://", "HTTPS://", "WWW."})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

// Parameters are given as command-line text; the program gets them as separate arguments.
QStringList ParamArguments(const QString &params)
{
    return params.trimmed().isEmpty() ? QStringList() : Sys::CommandLineToArgs(params);
}

// An empty result covers both a missing ini file and an extension without an entry; the caller
// then asks the user.
QString ProgramFromDefaults(const QString &ext)
{
    const QString ini = ProgramFileToRead(DefaultsIniName);
    if (!FileExists(ini))
        return {};
    return TMemIniFile(ini).ReadString(OpenWithSection, ext, QString());
}

QString ProgramPickedByUser()
{
    // The variable is both the dialog's starting value and its result, so after a cancel it must
    // not be returned: the caller would take the folder for a program.
    QString chosen = QStringLiteral("/usr/bin/");
    return WinOpenDlg::OpenFileDlg(QStringLiteral("(*)|*"), chosen) ? chosen : QString();
}

// The document to open: the file itself, or the blob saved under "Documente/".
QString DocumentOf(const QString &fileName, TBlobField *blob)
{
    if (!blob || blob->IsNull())
        return fileName;
    // Only the name part is kept: a blob named /tmp/a.pdf is saved as Documente/a.pdf. Documents
    // with equal names from different folders therefore share one saved path.
    const QString saved =
        ProgramFileToWrite(QStringLiteral("Documente/") + ExtractFileName(fileName));
    blob->SaveToFile(saved);
    return saved;
}

// Looks for the program in three places, each used only if the one before gave nothing: the
// desktop's association, the ini entry, the user's choice. The document is prepared only once a
// program file is known to exist, so a cancelled choice writes no blob to disk.
void OpenWithAssociatedProgram(const QString &fileName, TBlobField *blob, const QString &params,
                               const QString &ext)
{
    QString program = AssociatedProgramOf(ext);
    bool picked = false;
    // An association counts only if its program file exists. An ini entry is taken as it stands,
    // and the existence test further down reports it when its file is gone.
    if (!FileExists(program)) {
        program = ProgramFromDefaults(ext);
        if (program.isEmpty()) {
            program = ProgramPickedByUser();
            picked = !program.isEmpty();
        }
    }
    if (program.isEmpty()) {
        if (MLCtrl32)
            ShowError(Format(MLCtrl32->mlNuStiuSaDeschidFisiereCuExtensieS->Text(), {ext}));
        return;
    }
    if (!FileExists(program)) {
        ShowNotFound(program);
        return;
    }
    const QString document = DocumentOf(fileName, blob);
    // Waits up to a second for the document to become readable. The document goes in as the last
    // argument, after those made from params.
    if (OpenTextFileWithRetry(document, 1))
        Sys::StartDetached(program, ParamArguments(params) << document);
    else
        ShowNotFound(document);
    // Only a program picked in this call is written, so that the next document with this extension
    // finds it through ProgramFromDefaults without asking.
    if (picked)
        TIniFile(ProgramFileToWrite(DefaultsIniName)).WriteString(OpenWithSection, ext, program);
}

void OpenProgram(const QString &fileName, const QString &params)
{
    // A bare name is taken from the program's own folder; a name with a path is used unchanged.
    const QString path =
        ExtractFilePath(fileName).isEmpty() ? ProgramFolder() + fileName : fileName;
    const pid_t running = FindProcessByExeName(ExtractFileName(fileName));
    // A running copy is brought forward instead of starting a second one, and params are then not
    // used. The match is by file name alone, so a copy started from another folder counts too.
    if (running >= 0) {
        ForceForegroundWindow(FindProcessMainWindow(running));
        return;
    }
    if (Sys::StartDetached(path, ParamArguments(params)) < 0)
        ShowNotFound(path);
}

void OpenByKind(const QString &caption, const QString &fileName, TBlobField *blob,
                const QString &params)
{
    // For example, "report.pdf" gives ".pdf", then "pdf", then "PDF"; the comparisons below and
    // the ini keys rely on this form.
    const QString ext = ExtractFileExt(fileName).mid(1).toUpper();
    // This test must come first: an address ending in .jpg belongs in the browser, not in the
    // picture viewer.
    if (ext == QLatin1String("XML") || ext == QLatin1String("HTML") || IsAddress(fileName)) {
        OpenInBrowser(fileName);
        return;
    }
    const bool picture = ext == QLatin1String("BMP") || ext == QLatin1String("JPG") ||
                         ext == QLatin1String("PNG") || ext == QLatin1String("JPEG");
    if (picture) {
        ShowPictureViewer(fileName, ext, caption, blob, nullptr);
        return;
    }
    if (ext == QLatin1String("EXE") || ext == QLatin1String("BAT")) {
        OpenProgram(fileName, params);
        return;
    }
    OpenWithAssociatedProgram(fileName, blob, params, ext);
}

// The caller guarantees four readable bytes at offset. Copying avoids an unaligned read, and the
// conversion gives the same value on any processor: bytes 01 00 00 00 give 1.
std::uint32_t Word32(const unsigned char *bytes, int offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return qFromLittleEndian(value);
}

std::unique_ptr<TGraphic> NewGraphic(TGraphicKind kind)
{
    switch (kind) {
    case TGraphicKind::Bitmap:
        return std::make_unique<TBitmap>();
    case TGraphicKind::JPEG:
        return std::make_unique<TJPEGImage>();
    case TGraphicKind::PNG:
        return std::make_unique<TImageGraphic>("PNG");
    case TGraphicKind::GIF:
        return std::make_unique<TGIFImage>();
    case TGraphicKind::Icon:
        return std::make_unique<TImageGraphic>("ICO");
    case TGraphicKind::WICImage:
        return std::make_unique<TImageGraphic>("TIFF");
    // Metafiles are recognised but there is nothing here to draw them.
    case TGraphicKind::Metafile:
    case TGraphicKind::None:
        break;
    }
    return nullptr;
}

} // namespace

void OpenDocumentByKind(TForm *Form, const QString &Caption, const QString &FileName,
                        TBlobField *Blob, const QString &Params, int ShowCmd)
{
    // The program starts as a window of its own; there is no parent window or show state to
    // hand it here.
    Q_UNUSED(Form);
    Q_UNUSED(ShowCmd);
    if (FileName.isEmpty())
        return;
    try {
        OpenByKind(Caption, FileName, Blob, Params);
    } catch (const Exception &e) {
        // An Exception is shown with its message; anything else thrown ends the call silently.
        ShowError(e.Message());
    } catch (...) {
    }
}

void OpenInBrowser(const QString &Url)
{
    // The handler for http serves every Url passed here, local XML and HTML files included.
    const QString browser = Sys::DefaultProgramFor(QStringLiteral("x-scheme-handler/http"));
    if (!browser.isEmpty())
        Sys::StartDetached(browser, {Url});
}

pid_t FindProcessByExeName(const QString &ExeName)
{
    pid_t found = -1;
    // Kernel threads have no program file: an empty name would find one of them.
    if (ExeName.isEmpty())
        return found;
    // The scan has no early exit, so a later match replaces an earlier one: with matches 410 and
    // then 870 in the snapshot, 870 is returned.
    for (const Sys::TProcessEntry &process : Sys::ProcessSnapshot()) {
        const auto same = [&](const QString &name) {
            return name.compare(ExeName, Qt::CaseInsensitive) == 0;
        };
        if (same(process.ExeName) || same(process.CommandName) || same(process.FullName))
            found = process.Pid;
    }
    return found;
}

quintptr FindProcessMainWindow(pid_t ProcessId)
{
    for (const X11::TClientWindow &window : X11::ClientWindows())
        if (window.Pid == ProcessId && (window.Viewable || window.Hidden) && window.Owner == 0 &&
            !window.ToolWindow)
            return window.Window;
    return 0;
}

bool ForceForegroundWindow(quintptr Wnd)
{
    return X11::ActivateWindow(Wnd, ActivationWaitMs);
}

QString AssociatedProgramOf(const QString &Extension)
{
    // Two lookups: the extension gives a MIME type, and the type gives the default program.
    // OpenInBrowser uses the second one directly with a scheme type.
    return Sys::DefaultProgramFor(Sys::MimeTypeOfExtension(Extension));
}

bool OpenTextFileWithRetry(const QString &FileName, int Seconds)
{
    // A negative Seconds counts as zero. The file is tried before the deadline is checked, so even
    // zero gives one attempt.
    const QDeadlineTimer deadline(std::max(Seconds, 0) * 1000LL);
    for (;;) {
        QFile file(FileName);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            return true;
        if (deadline.hasExpired())
            return false;
        // The pause is cut to the time left, so the last one does not run past the deadline. The
        // file object of each round closes when it goes out of scope; nothing stays open for the
        // caller.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, deadline.remainingTime())));
    }
}

bool CheckFlagFile(const QString &Name, bool DeleteIt)
{
    const QString path = ProgramFileToRead(Name);
    // Existence is noted before the deletion, so the result tells whether the marker was there at
    // the call, not whether it still is.
    const bool exists = FileExists(path);
    TraceConstant(QStringLiteral("FLAG:") + Name + u'=',
                  exists ? QStringLiteral("True") : QStringLiteral("False"));
    if (DeleteIt && exists)
        DeleteFile(path);
    return exists;
}

void ShowMenuAtControl(TControl *Control, TPopupMenu *Menu)
{
    if (!Control || !Menu)
        return;
    // Left and Top are measured in the parent's client area, so the parent does the conversion:
    // Left 10, Top 20 and Height 30 give the point (10, 50) there.
    const QPoint corner(Control->Left(), Control->Top() + Control->Height());
    const QPoint at = Control->Parent() ? Control->Parent()->ClientToScreen(corner)
                                        : Control->ClientToScreen(corner);
    if (TouchMode || AutoTestMode)
        TFrmTouchMenu::ExecuteMenu(at.x(), at.y(), Menu);
    else
        Menu->Popup(at.x(), at.y());
}

bool GraphicClassFromHeader(const void *Buffer, std::int64_t Size, TGraphicKind &GraphicClass)
{
    GraphicClass = TGraphicKind::None;
    // The furthest read below is four bytes at offset 40, which needs 44 bytes. The prefix tests
    // do no length check of their own and depend on this bound.
    if (!Buffer || Size < 44)
        return false;
    const auto *b = static_cast<const unsigned char *>(Buffer);
    const auto starts = [b](std::initializer_list<unsigned char> bytes) {
        return std::equal(bytes.begin(), bytes.end(), b);
    };
    // The two letters are claimed here even without the marker; otherwise a buffer starting 49 49
    // 01 00 would fall through to the icon test and pass it.
    if (starts({'I', 'I'}) || starts({'M', 'M'})) {
        // Without the TIFF marker these two letters name nothing.
        if (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A}))
            GraphicClass = TGraphicKind::WICImage;
    } else if (starts({'B', 'M'})) {
        GraphicClass = TGraphicKind::Bitmap;
    } else if (starts({0xFF, 0xD8})) {
        GraphicClass = TGraphicKind::JPEG;
    } else if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        GraphicClass = TGraphicKind::PNG;
    } else if (Word32(b, 0) == 0x9AC6CDD7u || (Word32(b, 0) == 1 && Word32(b, 40) == 0x464D4520u)) {
        GraphicClass = TGraphicKind::Metafile;
    } else if (starts({'G', 'I', 'F'})) {
        GraphicClass = TGraphicKind::GIF;
    } else if (b[2] == 0x01 && b[3] == 0x00) {
        // Only bytes 2 and 3 are compared, so this test has to stay last: 42 4D 01 00 also fits
        // it, but is already taken as a bitmap.
        GraphicClass = TGraphicKind::Icon;
    }
    return GraphicClass != TGraphicKind::None;
}

bool LoadGraphicFromBlob(TBlobField *Blob, std::unique_ptr<TGraphic> &Graphic)
{
    // Cleared first and assigned only at the end, so a false return leaves the caller without a
    // picture, not with the previous or a half-loaded one.
    Graphic.reset();
    if (!Blob)
        return false;
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    Blob->SaveToStream(stream);
    const QByteArray &bytes = stream.data();
    TGraphicKind kind = TGraphicKind::None;
    // An empty blob ends here, since its zero bytes are below the header minimum.
    if (!GraphicClassFromHeader(bytes.constData(), bytes.size(), kind))
        return false;
    std::unique_ptr<TGraphic> graphic = NewGraphic(kind);
    if (!graphic)
        return false;
    try {
        // A JPEG or GIF picture stays encoded, so that the viewer can decode it at a fraction.
        if (auto *jpeg = qobject_cast<TJPEGImage *>(graphic.get()))
            jpeg->ReadJPEGData(bytes);
        else if (auto *gif = qobject_cast<TGIFImage *>(graphic.get()))
            gif->ReadGIFData(bytes);
        else
            graphic->LoadFromBytes(bytes);
    } catch (const Exception &) {
        return false;
    }
    if (graphic->Empty())
        return false;
    Graphic = std::move(graphic);
    return true;
}

std::uint16_t DaysOfMonth(std::uint16_t Month, std::uint16_t Year)
{
    switch (Month) {
    case 2: {
        // Century years are leap only when divisible by 400: 1900 gives 28 days, 2000 and 2024
        // give 29.
        const bool leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
        return leap ? 29 : 28;
    }
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

QString StripChar(QChar Ch, const QString &Text)
{
    QString result = Text;
    return result.remove(Ch);
}

QString PadNumberLeft(int Value, int Width, QChar PadChar)
{
    // The minus sign counts towards the width and the padding goes before it: -5 in width 4 with
    // '0' gives "00-5". A longer number is not cut: 12345 in width 3 stays whole.
    return QString::number(Value).rightJustified(Width, PadChar);
}

int IntMin(int A, int B)
{
    return std::min(A, B);
}

int IntMax(int A, int B)
{
    return std::max(A, B);
}

int TextToInteger(const QString &Text)
{
    return StrToInt(Text);
}
