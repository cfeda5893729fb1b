#pragma once
// Forms keep their size and place (and pads, pickers and edit forms their other settings) in the
// settings folder; a test that shows them gives them a folder of its own, so that nothing lands
// in the working folder.

#include "framework/base/KvxCtrl32Global.h"

#include <QTemporaryDir>

// For the object's life the settings folder is a temporary folder of the test's own.
class TSettingsFolderScope
{
public:
    TSettingsFolderScope()
        : FSaved(ConfigFolder)
    {
        ConfigFolder = Folder.path() + u'/';
    }
    ~TSettingsFolderScope() { ConfigFolder = FSaved; }
    TSettingsFolderScope(const TSettingsFolderScope &) = delete;
    TSettingsFolderScope &operator=(const TSettingsFolderScope &) = delete;

    QTemporaryDir Folder;

private:
    QString FSaved;
};
