#pragma once
// The on-screen pads for touch-screen work: one form serves the alphanumeric keyboard, the
// number pad, the date pad and the search bar (its Tag chooses while it is prepared). Keys
// reach the control being typed into as WM_CHAR and WM_KEYDOWN messages; a control edited
// through a pad is docked in the pad's buffer strip while it shows and goes back on close.
// Pads are made once per kind (owner the application) and live until the program ends.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/forms/KvxDBEditForm.h"
#include "platform/toolkit/Graphics.h"

#include <QPointer>
#include <array>
#include <vector>

class TDateTimePicker;
class TKvxActiveEdit;
class TKvxActiveLabel;
class TKvxForm;
class TKvxGlassButton;
class TKvxMovePanel;
class TMonthCalendar;
class TPanel;

// The colour of the control that receives the keys, and of a hidden carrier edit.
constexpr TColor AlphaKeysHighlight = TouchEditColor;
// The modal result of the search bar's "Detalii": the search forms open the record's details.
constexpr int AlphaKeysDetailsResult = 10;
// The text that asks Execute for the search bar.
inline const QString AlphaKeysSearchText = QStringLiteral("%SEARCH%");

class TFrmAlphaKeys : public TKvxDBEditForm
{
    Q_OBJECT
public:
    // Pad kinds, the form's Tag while a pad is prepared.
    enum TPadKind { pkAlpha = 0, pkNumber = 1, pkDate = 2, pkSearch = 3 };
    static constexpr int Gap = 3;
    static constexpr int Margin = 10;
    // The height of the top strip (buffer or search bar) above the pads.
    static constexpr int TopStripHeight = 68;

    Q_INVOKABLE explicit TFrmAlphaKeys(TComponent *owner);
    ~TFrmAlphaKeys() override;

    // Shows a pad over aAlignControl (or over a hidden carrier edit holding aDataText when
    // none is given) and answers its modal result. "%SEARCH%" asks for the search bar,
    // Numeric for the number pad, isDate for the date pad (aDataText is then the date as text).
    // With a carrier and OK, aDataText takes what was typed. TouchMode is restored.
    static int Execute(const QString &Titlu, bool Parola, bool Numeric, TWinControl *aAlignControl,
                       TWinControl *aFilterControl, QString &aDataText, TKvxForm *aForm,
                       const QString &aMask, bool isDate);

    // --- Components ---------------------------------------------------------------------------
    TPanel *PTop = nullptr;
    TPanel *PBuffer = nullptr;
    TKvxActiveEdit *JALON = nullptr;
    TPanel *PButt = nullptr;
    TKvxMovePanel *PAlphaPad = nullptr;
    TKvxMovePanel *PNumPad = nullptr;
    TPanel *PDatePick = nullptr;
    TPanel *PDateTime = nullptr;
    TPanel *PDateTop = nullptr;
    TPanel *PDateBottom = nullptr;
    TPanel *PTime = nullptr;
    TPanel *pFenta = nullptr;
    // The search bar's room between Enter and Esc.
    TPanel *pFiller = nullptr;
    TMonthCalendar *DatePad = nullptr;
    TDateTimePicker *XD = nullptr;
    TDateTimePicker *XT = nullptr;
    TKvxActiveLabel *Label1 = nullptr;
    TKvxActiveLabel *Label3 = nullptr;
    TPanel *POrax = nullptr;
    TPanel *PMinx = nullptr;
    // The alphanumeric pad.
    TKvxGlassButton *Bdel = nullptr, *bbk = nullptr, *BCancelMic = nullptr, *bTab = nullptr,
                    *benter = nullptr, *BCaps = nullptr, *bbackslash = nullptr, *bslash = nullptr,
                    *bcomma = nullptr, *bdot = nullptr, *bup = nullptr, *bins = nullptr,
                    *bpgup = nullptr, *bhome = nullptr, *bspace = nullptr, *bleft = nullptr,
                    *bdown = nullptr, *bright = nullptr, *bpgdown = nullptr, *bend = nullptr;
    // The rows of character keys: "1" to "=", "q" to "]", "a" to "'", "z" to "m".
    std::vector<TKvxGlassButton *> DigitRow, QRow, ARow, ZRow;
    // The number pad: the digits "0" to "9" by value, then its own keys.
    std::array<TKvxGlassButton *, 10> NumKeys{};
    TKvxGlassButton *bdelx = nullptr, *bcalcely = nullptr, *bentery = nullptr, *bpctx = nullptr,
                    *bminusx = nullptr;
    // The search bar.
    TKvxGlassButton *BFiltru = nullptr, *BGrila = nullptr, *BSort = nullptr, *BAdaug = nullptr,
                    *BEdit = nullptr, *bleftX = nullptr, *bdownx = nullptr, *bupx = nullptr,
                    *BRightX = nullptr, *benterx = nullptr, *bCancel = nullptr;
    // The date pad.
    TKvxGlassButton *BOk = nullptr, *BEscDate = nullptr, *BSO = nullptr, *BCO = nullptr,
                    *BSM = nullptr, *BCM = nullptr;

    // --- State --------------------------------------------------------------------------------
    QPointer<TKvxForm> ClientForm;
    bool Clona = false;
    bool Centrat = false;
    bool TimeVisible = false;
    bool SearchStyle = false;
    bool PasswordStyle = false;
    bool DBStyle = false;
    QPointer<TDataSource> DataSource;
    QString DataField;
    QString dataString;
    QPointer<TWinControl> AlignControl;
    QPointer<TWinControl> FilterControl;
    QPointer<TWinControl> OutPutControl;
    QPointer<TWinControl> OutPutControlPrim;
    QPointer<TWinControl> OutPutControlSec;
    TColor OldAlignColor = clWindow;
    TColor OldFilterColor = clWindow;
    int Ora = 0;
    int Minut = 0;
    int CazCuloare = 0;
    bool FIsDate = false;
    bool CapsOn() const { return FCapsOn; }
    bool ShiftOn() const { return FShiftOn; }

    // --- The search hooks, empty here ------------------------------------------------------
    virtual void DoFilterConfirmed() {}
    virtual void DoGridClick(QObject *sender) { Q_UNUSED(sender); }
    virtual void DoFilterClick(QObject *sender) { Q_UNUSED(sender); }
    virtual void DoFindClick(QObject *sender) { Q_UNUSED(sender); }
    virtual void DoSortClick(QObject *sender) { Q_UNUSED(sender); }

    // --- Handlers, as the keys call them ---------------------------------------------------
    // The character and Enter/Esc keys: the character by the key's Tag.
    void b1Click(QObject *sender);
    void BCapsClick(QObject *sender);
    void bTabClick(QObject *sender);
    void BdelClick(QObject *sender);
    void BGrilaClick(QObject *sender) { DoGridClick(sender); }
    void BFiltruClick(QObject *sender) { DoFilterClick(sender); }
    void BSortClick(QObject *sender) { DoSortClick(sender); }
    void FindCol2Click(QObject *sender) { DoFindClick(sender); }
    // Enter typed into a carrier edit presses the pad's Enter key.
    void BufferKeyPress(QObject *sender, QChar &key);
    void XDChange(QObject *sender);
    void DatePadClick(QObject *sender);
    void POraxClick(QObject *sender);
    void PMinxClick(QObject *sender);
    void BSOClick(QObject *sender);
    void BCOClick(QObject *sender);
    void BSMClick(QObject *sender);
    void BCMClick(QObject *sender);

    // The Enter key of the pad showing now.
    TKvxGlassButton *EnterKey() const;
    // Lays the keys of the pad showing out (the alpha pad only when its size changed).
    void LayOut();
    // Tells the base form to redo its first-show work (the show preparation) at the next show.
    void PrepareNextShow();

protected:
    void BuildComponents() override;
    void DoShow() override;
    void Activate() override;
    void Resize() override;
    // The search bar takes the keyboard too, for the control it searches (see the .cpp).
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoClose(TCloseAction &action) override;
    // Writes a date field on Enter; the data pad's own (empty here).
    virtual void WriteDateField() {}
    // The dataset the pad edits (dataset pads only).
    TDataSet *DataSet() const;

private:
    void BuildAlphaPad();
    void BuildNumPad();
    void BuildSearchBar();
    void BuildDatePad();
    void RouteOutput();
    void PrepareDatePad();
    void SizeByKind();
    void Place();
    void Dock();
    void Undock();
    void LayAlphaPad();
    void LayNumPad();
    void LaySearchBar();
    void SendKey(WORD key);
    void ShowOra();
    void ShowMinut();
    // Asks for a number on a number pad over panel; the pad's rules for hour and minute.
    int AskNumber(TPanel *panel, const QString &title, int current, int limit);

    int LastW = 0;
    int LastH = 0;
    bool FCapsOn = false;
    bool FShiftOn = false;
    bool SkipCalendar = false;
    bool KOptiuniShadows = false;
    bool FDocked = false;
    // The date pad selects its day when its window next becomes active: once per opening.
    bool FSelectDayOnActivate = false;
    QPointer<TWinControl> OldParent;
    int OldFontSize = 0;
    QRect OldSize;
    TAnchors OldAnchors;

public:
    TNotifyEvent OnSelectItem;
};

namespace KvxAlphaKeys {
// The cached pads of Execute.
enum TCache { cSearch, cNumber, cDate, cAlpha, cCount };
// The pad of a cache, made on first use (owner the application).
TFrmAlphaKeys *CachedPad(TCache cache);
// Whether any pad of either kind is showing now.
bool PadShowing();
// Start-up and shut-down: the caches empty, TouchMode off, the class registered.
void Initialize();
void Finalize();
// The letter or number pad over control (KvxHooks::OpenTouchPad): its modal result, the text
// edited in text.
int OpenPadOver(TWinControl *control, bool password, bool numeric, QString &text);
} // namespace KvxAlphaKeys
