#pragma once
// The pads for dataset fields and the search forms: the field's type chooses the pad (numbers,
// dates, else letters), a hidden data-aware carrier edit takes the keys for a grid cell or a
// data-aware edit, and in a search the keys go to the grid or to its filter row, which the
// search bar switches between.

#include "framework/grid/KvxAlphaKeys.h"

class TFrmDBAlphaKeys : public TFrmAlphaKeys
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmDBAlphaKeys(TComponent *owner);

    // The pad for aDataField of aDataSource (0 without showing when its dataset is not being
    // edited, inserted or key-set), or, with aFilterControl, the search bar over a grid
    // (aAlignControl) and its filter row: aCazCuloare 0 sends the keys to the grid first, 1 to
    // the filter; aDataText's letters "A" and "D" enable Add and Details. With a carrier and
    // OK, aDataText takes the carrier's text. TouchMode is restored.
    static int ExecuteDB(bool Parola, int aCazCuloare, TWinControl *aAlignControl,
                         TWinControl *aFilterControl, TDataSource *aDataSource,
                         const QString &aDataField, QString &aDataText, TKvxForm *aForm,
                         bool CereOra, const QString &Capt, TNotifyEvent OnSelectProc);

    void DoFilterConfirmed() override;
    void DoGridClick(QObject *sender) override;
    void DoFilterClick(QObject *sender) override;
    void DoFindClick(QObject *sender) override;
    void DoSortClick(QObject *sender) override;

protected:
    void WriteDateField() override;

private:
    // The primary highlighted and the secondary in its own colour, or the other way round.
    void HighlightPrimary(bool primary);
};

namespace KvxDBAlphaKeys {
enum TCache { cNumber, cDate, cAlpha, cCount };
TFrmDBAlphaKeys *CachedPad(TCache cache);
// Whether a pad of either kind is showing now.
bool PadShowing();
void Initialize();
void Finalize();
} // namespace KvxDBAlphaKeys
