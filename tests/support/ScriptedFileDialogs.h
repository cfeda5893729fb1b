#pragma once
// Fake: no file dialog can be shown here. Answers each file request with the next scripted name
// (nullopt cancels), keeps the requests and the messages shown; every other dialog is cancelled.

#include "platform/toolkit/Dialogs.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <optional>

class ScriptedFileDialogs : public TDialogProvider
{
public:
    std::deque<std::optional<QString>> Answers;
    QList<TFileRequest> Requests;
    QStringList Messages;

    TModalResult MessageDlg(const TMessageRequest &request) override
    {
        Messages << request.Text;
        return mrOk;
    }
    bool FileDialog(TFileRequest &request) override
    {
        Requests << request;
        if (Answers.empty())
            return false;
        const std::optional<QString> answer = Answers.front();
        Answers.pop_front();
        if (!answer)
            return false;
        request.FileName = *answer;
        return true;
    }
    bool FolderDialog(TFolderRequest &) override { return false; }
    bool ColorDialog(TColorRequest &) override { return false; }
    bool FontDialog(TFontRequest &) override { return false; }
    bool PrintDialog(TPrintRequest &) override { return false; }
};
