#pragma once
// Free routines that the framework's desktop pieces share: opening a document, picture, address
// or program by the kind of its name, the program the desktop associates with a file type,
// finding and activating another program's window, telling a picture's kind from its first
// bytes, colour contrast, marker files beside the program, a popup menu that becomes the touch
// menu in touch mode, and small text and number helpers. The unit keeps no state.
//
// On Linux the associations are the XDG MIME-apps lists, programs start with an argument list
// (no command line is ever split by a shell), processes come from /proc and windows from the
// X11 window manager's client list; off X11 no window is found or activated.

#include "framework/base/KvxColorsNames.h"
#include "platform/toolkit/Graphics.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <sys/types.h>

class TBlobField;
class TControl;
class TForm;
class TGraphic;
class TPopupMenu;

// --- Documents, programs and windows -----------------------------------------------------------

// Opens FileName by its kind: an address (or an XML or HTML file) in the browser, a picture in
// the viewer, an "EXE" or "BAT" program by starting or activating it, anything else with its
// associated program. Never raises: failures show the framework's error box.
void OpenDocumentByKind(TForm *Form, const QString &Caption, const QString &FileName,
                        TBlobField *Blob, const QString &Params, int ShowCmd);
// Runs the desktop's default web browser with Url; errors are swallowed.
void OpenInBrowser(const QString &Url);
// The process whose program file's name, path or command name is ExeName (letter case
// aside); the last in the process table wins; -1 for none.
pid_t FindProcessByExeName(const QString &ExeName);
// The process's first top-level window that is shown or minimised, has no owner and is not a
// tool window; 0 for none.
quintptr FindProcessMainWindow(pid_t ProcessId);
// Restores Wnd and makes it the active window; whether it is that now.
bool ForceForegroundWindow(quintptr Wnd);
// The program of the default application for files with this extension (upper case, no dot);
// "" when there is none.
QString AssociatedProgramOf(const QString &Extension);
// Whether the file can be opened for reading within Seconds, trying again at short pauses.
bool OpenTextFileWithRetry(const QString &FileName, int Seconds);
// Whether the marker file Name exists beside the program; deletes it when DeleteIt.
bool CheckFlagFile(const QString &Name, bool DeleteIt);
// Pops Menu up under Control, or opens the touch menu there in touch or automated-test mode.
void ShowMenuAtControl(TControl *Control, TPopupMenu *Menu);

// --- Pictures ----------------------------------------------------------------------------------

// The picture kinds a header tells apart; the platform's picture classes stand behind them.
enum class TGraphicKind { None, WICImage, Bitmap, JPEG, PNG, Metafile, GIF, Icon };
// The kind from the first bytes; a buffer shorter than 44 bytes tells nothing.
bool GraphicClassFromHeader(const void *Buffer, std::int64_t Size, TGraphicKind &GraphicClass);
// A picture read from a blob field; false (and no picture) for an empty blob, an unknown or
// unloadable kind (metafiles) or damaged data.
bool LoadGraphicFromBlob(TBlobField *Blob, std::unique_ptr<TGraphic> &Graphic);

// --- Colours -----------------------------------------------------------------------------------

// RGBToHSL and ContrastTextColor are in framework/base/KvxColorsNames.h.

// --- Text and numbers --------------------------------------------------------------------------

// ConvertOracleSqlText is the SQL tools' (framework/sqltools/SQLTools.h).
// UniqueGlobalName is in framework/base/KvxColorsNames.h.
// Days of Month in Year; 0 for month 0 and months above 12.
std::uint16_t DaysOfMonth(std::uint16_t Month, std::uint16_t Year);
// Text without any occurrence of Ch.
QString StripChar(QChar Ch, const QString &Text);
// Value in decimal, PadChar prepended until the length reaches Width.
QString PadNumberLeft(int Value, int Width, QChar PadChar);
int IntMin(int A, int B);
int IntMax(int A, int B);
// Strict conversion; malformed text raises EConvertError.
int TextToInteger(const QString &Text);
