#pragma once
// Entry from the desktop utilities into a part that comes later: the picture viewer. It answers
// neutrally until its part installs it: no viewer (pictures open with their associated
// program).

#include <QString>
#include <functional>

class TBlobField;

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
