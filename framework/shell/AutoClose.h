#pragma once
// The idle check and its screen. An application that stands idle longer than IdleMinutes
// covers its main window with TAutoCloseFrm: the window's picture cut into 11 x 11 tiles, one
// of which slides into the empty cell every few milliseconds, under nine lines of text asking
// for a key or a click. Any user action (the application records it in LastUserActionTime)
// closes the screen; with AutoStopMinutes the screen also stops the application at a fixed
// time by setting the closing switches. The main window runs the check in CheckIdle.
//
// The clock, the pause while the screen is made and the tile directions come through seams, so
// that tests can run the screen on a clock and a walk of their own.

#include "framework/forms/KvxTitleForm.h"
#include "platform/rtl/FormatSettings.h"

#include <QPointer>
#include <array>
#include <functional>

class TBitmap;
class TImage;
class TLabel;
class TTimer;
class TKvxMainWnd;

// The time of the user's last action, 0 until the application records one.
inline TDateTime LastUserActionTime = 0;
// While set the idle check does nothing.
inline bool IdleCheckOff = false;

namespace AutoClose {

// The idle limit in minutes; 1 stands for 10 seconds.
inline int IdleMinutes = 5;
// Above 0, the screen stops the application AutoStopMinutes - IdleMinutes minutes after it was
// made.
inline int AutoStopMinutes = 0;
// The screen is up.
inline bool IdleScreenShown = false;
// The text the screen's lines repeat.
inline const QString ScreenText = QStringLiteral("KXQ... Apasa o tasta...  Click mouse...  ");

// Seams: the current time, a random number below n, and the pause before the screen reads its
// creation time.
inline std::function<TDateTime()> NowSeam = [] { return Now(); };
inline std::function<int(int n)> RandomSeam;
inline std::function<void(int ms)> WaitSeam;

// The check: shows the screen modally when the user has been idle too long.
void RunIdleCheck();

} // namespace AutoClose

class TAutoCloseFrm : public TKvxTitleForm
{
    Q_OBJECT
public:
    static constexpr int Cells = 11;

    Q_INVOKABLE explicit TAutoCloseFrm(TComponent *owner);
    ~TAutoCloseFrm() override;

    // The tile pictures by column and row; nullptr for the empty cell.
    std::array<std::array<QPointer<TImage>, Cells>, Cells> X{};
    std::array<QPointer<TLabel>, 9> L{};
    QPointer<TTimer> KeepAliveTimer;
    int wX = 0;
    int hX = 0;
    int iC = 0;
    int jC = 0;
    int di = 0;
    int dj = 0;
    int Directie = 0;
    int Start = 0;
    bool Automat = false;
    bool Skip = false;
    TDateTime IntrevalApocaliptic = 0;
    TDateTime Old_KXQ_Last_Action = 0;

    // One tick of the screen's timer.
    void KeepAliveTimerTimer(QObject *sender);

protected:
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;
    void DoClose(TCloseAction &action) override;

private:
    void FormCreate();
    void MakeTiles(const TBitmap &background);
    void CloseScreen(QObject *sender);
    // A direction that does not undo the previous one.
    int DrawDirection() const;
    void StepFrom(int direction);
};

// Start-up module: registers the screen's class.
void AutoCloseInit();
