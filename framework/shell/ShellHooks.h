#pragma once
// Entries from the desktop utilities into parts that come later: the picture viewer, the touch
// menu and the Oracle-to-PostgreSQL translator. Each answers neutrally until its part installs
// it: no viewer (pictures open with their associated program), no touch menu (the popup menu
// shows), and a translator that fails (the text stays as it is).

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class TBlobField;
class TPopupMenu;

// Shows a picture from a file (or from Blob when given) in the viewer; false when no viewer
// is installed, so that the caller opens the picture another way.
inline std::function<bool(const QString &fileName, const QString &extension, const QString &caption,
                          TBlobField *blob)>
    ShowPictureViewerHook;
inline bool ShowPictureViewer(const QString &fileName, const QString &extension,
                              const QString &caption, TBlobField *blob)
{
    return ShowPictureViewerHook && ShowPictureViewerHook(fileName, extension, caption, blob);
}

// Runs Menu as the touch menu at a screen point; false without the touch menu.
inline std::function<bool(TPopupMenu *menu, const QPoint &screenPoint)> TouchMenuExecuteHook;
inline bool TouchMenuExecute(TPopupMenu *menu, const QPoint &screenPoint)
{
    return TouchMenuExecuteHook && TouchMenuExecuteHook(menu, screenPoint);
}

// Translates Oracle SQL lines to PostgreSQL text against the model schema; raises when the
// translator fails, and always while none is installed.
inline std::function<QString(const QStringList &oracleLines, const QString &modelSchema)>
    OracleToPostGreHook;
QString OracleToPostGre(const QStringList &oracleLines, const QString &modelSchema);
