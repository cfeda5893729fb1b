#pragma once
// TPickListPopup: the drop-down list of choices the grids open under a cell: Enter and a click
// choose, Esc and a click outside close. OnClose hears once how the list closed.

#include <QListWidget>

#include <functional>

#include <QStringList>

class TPickListPopup : public QListWidget
{
public:
    std::function<void(bool accept)> OnClose;

    TPickListPopup();

    // Fills the list with items, selects the one at current (the first when out of range) and
    // shows it with its top-left at the screen point at, width wide and at most rows rows high.
    void Open(const QStringList &items, int current, const QPoint &at, int width, int rows);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Close(bool accept);
    bool FClosing = false;
};
