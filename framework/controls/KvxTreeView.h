#pragma once
// TKvxTreeView: a read-only tree that draws each node itself (its connecting lines, its own
// expand button in one of three looks, the node picture and the text), can show an in-place
// button over the selected node, keeps its own horizontal offset, moves the selection with the
// wheel, finds text on F4 and F5, lets a right click pick its colour and records the keys
// typed in it.

#include "framework/controls/KvxButtons.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/TreeView.h"

#include <QPointer>
#include <functional>

class TKvxTreeView : public TTreeView
{
    Q_OBJECT
    Q_PROPERTY(int LeftMargin READ LeftMargin WRITE SetLeftMargin)
    Q_PROPERTY(int ExpandButtonSize READ ExpandButtonSize WRITE SetExpandButtonSize)
    Q_PROPERTY(bool HasButton READ HasButton WRITE SetHasButton)
    Q_PROPERTY(
        TExpandButtonStyle ExpandButtonStyle READ ExpandButtonStyle WRITE SetExpandButtonStyle)
public:
    enum TExpandButtonStyle { ebsNormal, ebsBitmap, ebsBtnFace };
    Q_ENUM(TExpandButtonStyle)

    using TGetImplaceButtonState = std::function<void(TTreeNode *node, bool &btnEnabled)>;
    using TOnGetExpandBtnImageIndex = std::function<void(TTreeNode *node, int &imageIndex)>;
    using TCustomDrawExpandButton = std::function<void(const QRect &rect, TTreeNode *node)>;
    using TAfterNodeDrawn = std::function<void(TTreeNode *node, const QRect &rect)>;
    using TBeforeDrawText = std::function<void(TTreeNode *node)>;

    Q_INVOKABLE explicit TKvxTreeView(TComponent *owner);
    ~TKvxTreeView() override;

    int Ox() const { return FOx; }
    void SetOx(int value) { FOx = value; }
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int value) { FLeftMargin = value; }
    int ExpandButtonSize() const { return FExpandButtonSize; }
    void SetExpandButtonSize(int value);
    bool HasButton() const { return FHasButton; }
    void SetHasButton(bool value);
    TExpandButtonStyle ExpandButtonStyle() const { return FExpandButtonStyle; }
    void SetExpandButtonStyle(TExpandButtonStyle value) { FExpandButtonStyle = value; }
    TKvxGlassButton *ImplaceButton() const { return FImplaceButton.data(); }

    TGetImplaceButtonState OnGetImplaceButtonState;
    TOnGetExpandBtnImageIndex OnGetExpandBtnImageIndex;
    TNotifyEvent OnImplaceBtnClick;
    TCustomDrawExpandButton OnCustomDrawExpandButton;
    TAfterNodeDrawn AfterNodeDrawn;
    TBeforeDrawText BeforeDrawText;

    // The keys typed since the last recorder line.
    QString KeysBuffer;
    TColor OldColor = 0;

    // Rectangles are the row's: left and top inclusive, right and bottom one past the edge.
    void DrawImage(const QRect &nodeRect, int imageIndex);
    // Draws the node's lines (and its +/- when it has children); buttonRect becomes the
    // button's square, or empty without children.
    void DrawLines(const QRect &rect, TTreeNode *node, QRect &buttonRect);
    void DrawExpandButton(const QRect &rect, TTreeNode *node);
    void MyCustomDrawItem(TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state,
                          bool &defaultDraw);

    void KeyDown(WORD &key, TShiftState shift) override;

protected:
    void WndProc(TMessage &message) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;
    void EnabledChanged() override;
    bool CanExpand(TTreeNode *node) override;
    void Expand(TTreeNode *node) override;

private:
    void HideImplaceButton();

    TColor FDisableColor = 0;
    int FOx = 0;
    int FLeftMargin = 0;
    int FExpandButtonSize = 0;
    QPointer<TKvxGlassButton> FImplaceButton;
    bool FHasButton = false;
    TExpandButtonStyle FExpandButtonStyle = ebsNormal;
};
