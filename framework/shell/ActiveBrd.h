#pragma once
// TFrmActiveBrd: the action board's inspector, a small window that stays on top of the main
// window while the board is edited. It shows the board's current tile and applies every edit
// of its fields at once, to that tile or, in the multi-object mode, to every selected tile; it
// also moves the tiles, aligns the selected ones on the first and spaces them evenly.

#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/Graphics.h"

#include <QPointer>
#include <array>
#include <vector>

class TABO_Obj;
class TKvxActiveCheckBox;
class TKvxActiveCombo;
class TKvxActiveEdit;
class TKvxActiveMemo;
class TKvxGraph;
class TKvxNiceButton;
class TKvxRadioGroup;
class TKvxTitleBar;
class TPanel;
class TSpeedButton;

class TFrmActiveBrd : public TKvxTitleForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmActiveBrd(TComponent *owner);
    ~TFrmActiveBrd() override;

    // The swatches' colours, top to bottom.
    static constexpr std::array<TColor, 9> SwatchColors = {
        0x465AEA, 0x8C99F2, 0x5FB6EF, 0x36D6AE, 0x91BD55, 0xA7792E, 0xC79C4E, 0xB8898A, 0x995B5C};
    // The shapes as the list names them, in the order of their values.
    static const QStringList &ShapeNames();

    // Shows a tile (nullptr: none) of a board.
    void Init(TKvxGraph *aNod, TABO_Obj *aBoard);
    // The count panel reads Cate + " (obiecte selectate)".
    void SetPCountCaption(int Cate);
    // Multi-object mode: edits go to every selected tile and the group panel shows.
    bool MultiMode() const;
    void SetMultiMode(bool multi);
    // The tile's action, caption and command as its action setter leaves them, when the tile
    // is the one shown.
    void ShowTileAction(TKvxGraph *tile);
    // Applies the field Sender to the tile or the selected tiles.
    void ValueChanged(QObject *Sender);
    // The tiles that an edit goes to.
    std::vector<TKvxGraph *> Targets() const;

    // The handlers, as the controls call them.
    void ArrowClick(TKvxActiveEdit *field, int delta);
    void CoordKeyPress(TKvxActiveEdit *field, QChar &key);
    void MoveClick(int dx, int dy);
    void SwatchClick(TColor color);
    void EColorClick(QObject *Sender);
    void BFontClick(QObject *Sender);
    void BBrowseClick(QObject *Sender);
    void BActClick(QObject *Sender);
    void BDelClick(QObject *Sender);
    void ImgCloseClick(QObject *Sender);
    void BUnicClick(QObject *Sender);
    void BMultiClick(QObject *Sender);
    // Tag 1, 2, 3 (left, right, centre) and 11, 12, 13 (top, bottom, middle).
    void AlignClick(int Tag);
    void SpaceEvenly(bool vertical);

    // Edits are applied: false while the form is being filled.
    bool DoUpdate = false;
    QPointer<TKvxGraph> FirstSelected;
    QPointer<TKvxGraph> Nod;
    // The board whose tiles the inspector edits.
    QPointer<TABO_Obj> Coll;

    TPanel *PTit = nullptr;
    TKvxTitleBar *KvxTitleBar1 = nullptr;
    TKvxNiceButton *ImgClose = nullptr;
    TPanel *PTop = nullptr;
    TKvxActiveEdit *eActiune = nullptr;
    TKvxNiceButton *BAct = nullptr;
    TKvxNiceButton *BDel = nullptr;
    TKvxActiveEdit *eComanda = nullptr;
    TKvxNiceButton *BBrowse = nullptr;
    TPanel *PMidle = nullptr;
    TPanel *Ptext = nullptr;
    TKvxActiveMemo *eText = nullptr;
    TKvxNiceButton *BFont = nullptr;
    TKvxActiveCheckBox *eUmbra = nullptr;
    TKvxRadioGroup *eAlign = nullptr;
    TPanel *PBott = nullptr;
    TKvxNiceButton *eColor = nullptr;
    std::array<TPanel *, 9> Swatches{};
    TKvxActiveCombo *eShape = nullptr;
    TKvxActiveCheckBox *eIs3D = nullptr;
    TPanel *PPos = nullptr;
    TKvxActiveEdit *eLeft = nullptr;
    TKvxActiveEdit *eTop = nullptr;
    TPanel *PDim = nullptr;
    TKvxActiveEdit *eWidth = nullptr;
    TKvxActiveEdit *eHeight = nullptr;
    TPanel *PMuta = nullptr;
    TPanel *PAll = nullptr;
    // The group buttons, by their Tag (4 and 14 space evenly).
    std::vector<TKvxNiceButton *> GroupButtons;
    TPanel *PCount = nullptr;
    TSpeedButton *BUnic = nullptr;
    TSpeedButton *BMulti = nullptr;

protected:
    void BuildComponents() override;
    void DoShow() override;
    void Activate() override;

private:
    void BuildTop();
    void BuildMiddle();
    void BuildBottom();
    void BuildCoordinates(TPanel *panel, TKvxActiveEdit *&first, TKvxActiveEdit *&second,
                          const char *firstName, const char *secondName,
                          const QString &firstCaption, const QString &secondCaption);
    void BuildGroup();
    void BuildCount();
    // Fills the four coordinate fields from a tile, without applying them.
    void ShowBounds(const TKvxGraph *tile);
    void ApplyTo(TKvxGraph *tile, QObject *Sender);
    // Runs fill, with edits not applied meanwhile.
    template<typename F>
    void Quietly(F fill);
};

// Start-up: registers the inspector's class.
void ActiveBrdInit();
