#pragma once
// The framework's owner-drawn page control and its pages.
//
// TKvxTabCtrl32 paints its tabs from a face picture: three equal columns (normal, hot and
// selected tab), each cut into a left cap, a middle tile and a right cap of a ninth of the face
// width; a tab of height h uses the face's bottom h rows. The face is recoloured to the
// control's inner colour (MiddleColor) and its outer and inner regions are flood-filled with
// MisterColor and MiddleColor. Captions are drawn in TitleFont with the accelerator character in
// ShortcutColor. A tab whose TKvxTabSheet has TabEnabled off cannot become current, whether by a
// click, a key or code. Without a face picture the control draws as the toolkit's page control.
//
// TKvxMenuTabCtrl32 is the main window's module tab bar: colours and fonts from the theme of a
// module kind (TipTab) and its own face picture.

#include "framework/controls/KvxDesignDrop.h"
#include "framework/controls/KvxDesignMarks.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ComCtrls.h"

#include <QPointer>

#include <memory>

class TKvxTabSheet;

// The face's probe points: (0, 0) lies in the outer region, this one in the inner region.
inline constexpr int TabFaceInnerX = 190;
inline constexpr int TabFaceInnerY = 20;
// The face row holding the key pixels of the recolouring.
inline constexpr int TabFaceKeyRow = 15;

// One key of the face's recolouring: the key pixel's x on TabFaceKeyRow and the colour that
// replaces every pixel of the key's colour, for the inner colour `middle`.
struct TTabFaceKey
{
    int X;
    TColor Colour;
};
std::array<TTabFaceKey, 7> TabFaceKeys(TColor middle);

class TKvxTabCtrl32 : public TPageControl
{
    Q_OBJECT
    Q_PROPERTY(int TabWSize READ TabWSize WRITE SetTabWSize)
    Q_PROPERTY(int TabHSize READ TabHSize WRITE SetTabHSize)
    Q_PROPERTY(TFont *TitleFont READ TitleFont WRITE SetTitleFont)
    Q_PROPERTY(int CustomTabWidth READ CustomTabWidth WRITE SetCustomTabWidth)
    Q_PROPERTY(TColor ShortcutColor READ ShortcutColor WRITE SetShortcutColor)
    Q_PROPERTY(TColor MisterColor READ MisterColor WRITE SetMisterColor)
    Q_PROPERTY(TColor MiddleColor READ MiddleColor WRITE SetMiddleColor)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    // By name, the caption is the active page's.
    Q_PROPERTY(QString Caption READ ActiveCaption WRITE SetActiveCaption)
    Q_PROPERTY(int ActivePageIndex READ ActivePageIndex WRITE SetActivePageIndex)
public:
    explicit TKvxTabCtrl32(TComponent *owner);
    // Selecting no page at all is refused: the control keeps its current page.
    void SetActivePageIndex(int value)
    {
        if (value >= 0)
            TPageControl::SetActivePageIndex(value);
    }
    ~TKvxTabCtrl32() override;

    int TabWSize() const { return FTabWSize; }
    void SetTabWSize(int value);
    int TabHSize() const { return FTabHSize; }
    void SetTabHSize(int value);
    TFont *TitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(TFont *value);
    int CustomTabWidth() const { return FCustomTabWidth; }
    void SetCustomTabWidth(int value);
    TColor ShortcutColor() const { return FShortcutColor; }
    void SetShortcutColor(TColor value);
    TColor MisterColor() const { return FMisterColor; }
    void SetMisterColor(TColor value);
    TColor MiddleColor() const { return FMiddleColor; }
    void SetMiddleColor(TColor value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }
    // The active page's caption; empty, and not written, without an active page.
    QString ActiveCaption() const;
    void SetActiveCaption(const QString &value);

    bool IsMenuTab() const { return FIsMenuTab; }
    // The working face; nullptr without a face picture.
    TBitmap *Face() const { return HasFace() ? FTabCtlFace.get() : nullptr; }
    // The tab under the mouse; -1 when none.
    int HotTab() const { return LastFocused; }

    // Recolours the face's seven keys to shades of MiddleColor, each key read after the
    // previous replacement; with refresh the metrics follow and the control repaints.
    virtual void RecolourFace(bool refresh);
    virtual void PaintTab(TCanvas &canvas, int index, bool selected, bool hot, bool enabled);
    // Rebuilds the working face from the picture in the control's outer and inner colours.
    virtual void CreateFace();
    // Tab height, the sheets' colour and (menu tab) the custom tab width.
    void UpdateTabMetrics();
    // Writes the selection of a tab to the script recorder while it records.
    void AddWiz();

    bool CanShowTab(int tabIndex) override;
    void DrawTab(int tabIndex, const QRect &rect, bool active) override;
    QRect DisplayRect() const override;

    TColor OldColor = 0;
    bool FaraAddWiz = false;
    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QObject *Original = nullptr;
    QString Prefix = QStringLiteral("KXQ_Tab");

protected:
    // The menu tab control makes its own (empty) face, so no tab face is loaded or recoloured.
    TKvxTabCtrl32(TComponent *owner, bool menuTab);

    void Paint() override;
    void Dispatch(TMessage &message) override;
    void WndProc(TMessage &message) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void PageInserted(TTabSheet *page) override;
    void PageRemoved(TTabSheet *page) override;
    void ActivePageChanged() override;

    bool HasFace() const { return FTabCtlFace && !FTabCtlFace->Empty(); }
    TColor FacePixel(int x, int y) const;
    // Copies the picture into the working face; false without the picture.
    bool LoadFace(int faceKind);
    // Flood-fills the face's outer and inner regions and draws the picture strip at its foot.
    void PaintFaceRegions(TColor outer, TColor inner);
    // Draws the tab's face slices; the caption rectangle follows.
    void PaintTabFace(TCanvas &canvas, const QRect &tab, bool selected, bool hot);
    void PaintTabCaption(TCanvas &canvas, int index, bool enabled, const TColor *fontColour);
    void InvalidateTab(int index);
    void ApplyTabWidth();

    TColor FMisterColor = 0;
    TColor FMiddleColor = 0xD6D6D6;
    int FTabWSize = 0;
    int FTabHSize = 0;
    std::unique_ptr<TFont> FTitleFont;
    std::unique_ptr<TFont> FTmpFont;
    int FCustomTabWidth = 0;
    TColor FShortcutColor = 255;
    std::unique_ptr<TBitmap> FTabCtlFace;
    QPointer<TBitmap> FImageBuffer;
    int LastFocused = -1;

private:
    void SetUp();

    bool FIsMenuTab = false;
    bool FInMetrics = false;
    TKvxDesignMarks FMarks;
};

class TKvxTabSheet : public TTabSheet
{
    Q_OBJECT
    Q_PROPERTY(bool TabEnabled READ TabEnabled WRITE SetTabEnabled)
public:
    explicit TKvxTabSheet(TComponent *owner);

    bool TabEnabled() const { return FTabEnabled; }
    // Repaints the page control, whose tab shows it.
    void SetTabEnabled(bool value);
    bool InSelect() const { return FDrop.InSelect(); }

protected:
    void Paint() override;
    void DblClick() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage &message) override;

private:
    bool FTabEnabled = true;
    // The designer's drop and selection band on the page, as on the painted panel.
    TKvxDesignDrop FDrop;
};

class TKvxMenuTabCtrl32 : public TKvxTabCtrl32
{
    Q_OBJECT
    Q_PROPERTY(int TipTab READ TipTab WRITE SetTipTab)
public:
    explicit TKvxMenuTabCtrl32(TComponent *owner);

    // The module kind whose theme the bar wears.
    int TipTab() const { return FTipTab; }
    void SetTipTab(int value);

    void RecolourFace(bool refresh) override;
    void PaintTab(TCanvas &canvas, int index, bool selected, bool hot, bool enabled) override;
    void CreateFace() override;

    double ppi = 1.0;
    int Index = 0;

protected:
    void Paint() override;

    int FMenuHeight = 0;
    int FPanelHeight = 0;
    int FTipTab = 0;
    int DefaultRectHeight = 0;
    TColor fSepColor = 0;
};

// Registers the three classes for making by class name; runs once.
void RegisterKvxTabCtrl32Classes();
