#pragma once
// The automation-script recorder switched on for a test: ScriptRecorderOn and a real memo as
// RecorderMemo, whose lines the test reads. Both are put back when the object goes.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxActiveInputs.h"

#include "platform/rtl/Strings.h"

#include <QStringList>

#include <memory>

class RecorderLines
{
public:
    // With on false only the memo exists, as while recording is paused.
    explicit RecorderLines(bool on = true)
        : FMemo(std::make_unique<TKvxActiveMemo>(nullptr))
    {
        RecorderMemo = FMemo.get();
        ScriptRecorderOn = on;
    }
    ~RecorderLines()
    {
        ScriptRecorderOn = false;
        RecorderMemo = nullptr;
    }
    RecorderLines(const RecorderLines &) = delete;
    RecorderLines &operator=(const RecorderLines &) = delete;

    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < FMemo->Lines()->Count(); ++i)
            lines << FMemo->Lines()->Strings(i);
        return lines;
    }
    void Clear() { FMemo->Lines()->Clear(); }
    TKvxActiveMemo *Memo() const { return FMemo.get(); }

private:
    std::unique_ptr<TKvxActiveMemo> FMemo;
};
