#pragma once
// Entries from the desktop utilities into parts that come later: the picture viewer and the
// touch menu. Each answers neutrally until its part installs it: no viewer (pictures open with
// their associated program) and no touch menu (the popup menu shows).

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
