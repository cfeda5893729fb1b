#pragma once
// TESelAndMove: the ordering check list. The user ticks lines and drags them into the order
// wanted; SelectAndOrderItems shows it over a list of names and answers the ticked ones, in
// their final order.

#include "framework/forms/KvxDBEditForm.h"

#include <QList>
#include <QPointer>

class TCheckBox;
class TCheckListBox;
class TKvxNiceButton;

// A line of the ordering check list: its text and whether it starts ticked.
struct TOrderedItem
{
    QString Text;
    bool Ticked = false;
};

class TESelAndMove : public TKvxDBEditForm
{
    Q_OBJECT
public:
    explicit TESelAndMove(TComponent *owner);
    ~TESelAndMove() override;

    TCheckListBox *ListaOptiuni = nullptr;
    TKvxNiceButton *btOK = nullptr;
    TKvxNiceButton *BRefacere = nullptr;
    TCheckBox *CToate = nullptr;

    // The dragged line's old position; its new one, -1 until a drop.
    int DragIndex = -1;
    int DropIndex = -1;
    bool DragChecked = false;
    // The dragged line's text and object; the text is empty while no line is dragged.
    QString DragItem;
    QPointer<QObject> DragObj;

    void ListaOptiuniStartDrag();
    // The selection follows the pointer; any source is taken.
    void ListaOptiuniDragOver(int y, bool &accept);
    // The dragged line moves to the line under the pointer.
    void ListaOptiuniDragDrop(int y);
    // The moved line gets its tick back.
    void ListaOptiuniEndDrag();
    // Every line takes the tick of "Toate".
    void CToateClick();

protected:
    void BuildComponents() override;

private:
    // The line under the pointer's y, kept between 0 and last.
    int LineAt(int y, int last) const;
};

// Shows the ordering check list captioned caption over items; on OK text is the ticked lines in
// their final order, ";" between them (empty when none is ticked). Whether it closed with OK.
bool SelectAndOrderItems(const QList<TOrderedItem> &items, const QString &caption, QString &text);
