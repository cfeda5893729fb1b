/*
 * Runs a pad modally for a dataset field, or a search bar over a grid and its filter. ExecuteDB
 * picks a cached pad by field type, points it at the caller's control or at a hidden carrier edit,
 * shows it, and afterwards puts colours and TouchMode back. While the pad is up, the hooks steer
 * the keys by switching OutPutControl between the two search controls, and WriteDateField stores
 * the picked date in the dataset. Since the pads are reused, ExecuteDB has to set their state
 * again before it shows one.
 */
#include "framework/grid/KvxDBAlphaKeys.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/KvxForms.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/Grids.h"
#include "platform/toolkit/MonthCalendar.h"

#include <QDate>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

// One slot per TCache value. The pointers do not own the pads: a slot turns null when its pad is
// destroyed, and CachedPad then makes a new one.
std::array<QPointer<TFrmDBAlphaKeys>, KvxDBAlphaKeys::cCount> g_DBPads;

bool DataSetEditing(const TDataSet *dataSet)
{
    const TDataSetState state = dataSet->State();
    return state == dsEdit || state == dsInsert || state == dsSetKey;
}

// The first and last day of the connection's working month; none without a connection.
std::optional<std::pair<TDateTime, TDateTime>> WorkingMonth()
{
    const TKvxSQLConnection *connection = KvxMent32Global::g_CurrentConnection.data();
    if (!connection)
        return std::nullopt;
    // Year 2024 and month 2 give 1 February to 29 February 2024: a month forward and a day back
    // finds the last day whatever the month's length. A month such as 0 makes the date invalid and
    // gives no range.
    const QDate first(connection->VS.AnLucru, connection->VS.LunaLucru, 1);
    if (!first.isValid())
        return std::nullopt;
    return std::make_pair(QDateToDate(first), QDateToDate(first.addMonths(1).addDays(-1)));
}

int MonthNumber(TDateTime day)
{
    const QDate date = DateToQDate(day);
    // Counts months without a gap over the year's end: December 2023 is 24288 and January 2024 is
    // 24289. Year and month can thus be compared as one number.
    return date.year() * 12 + date.month();
}

} // namespace

TFrmDBAlphaKeys::TFrmDBAlphaKeys(TComponent *owner)
    : TFrmAlphaKeys(owner)
{}

// ---------------------------------------------------------------------------------------------
// The search hooks

void TFrmDBAlphaKeys::HighlightPrimary(bool primary)
{
    TWinControl *first = OutPutControlPrim.data();
    TWinControl *second = OutPutControlSec.data();
    if (!first || !second)
        return;
    // The old colours are those ExecuteDB saved before it highlighted anything, so this relies on
    // a pad started in search style. The control that loses the keys gets its own colour back.
    first->SetColor(primary ? AlphaKeysHighlight : OldAlignColor);
    second->SetColor(primary ? OldFilterColor : AlphaKeysHighlight);
    first->Repaint();
    second->Repaint();
}

void TFrmDBAlphaKeys::DoFilterConfirmed()
{
    OutPutControl = OutPutControlPrim;
    HighlightPrimary(true);
}

void TFrmDBAlphaKeys::DoGridClick(QObject *)
{
    HighlightPrimary(true);
    OutPutControl = OutPutControlPrim;
    if (OutPutControl && OutPutControl->CanFocus())
        OutPutControl->SetFocus();
}

void TFrmDBAlphaKeys::DoFilterClick(QObject *)
{
    HighlightPrimary(false);
    OutPutControl = OutPutControlSec;
    if (OutPutControl && OutPutControl->CanFocus())
        OutPutControl->SetFocus();
}

void TFrmDBAlphaKeys::DoFindClick(QObject *)
{
    // A second output control exists only when there is a filter to search from; without it, or
    // when the first control is not a grid, the click just returns the focus.
    if (OutPutControlSec)
        if (auto *grid = qobject_cast<TKvxDBCustomGrid *>(OutPutControlPrim.data()))
            grid->FindText();
    if (OutPutControl && OutPutControl->CanFocus())
        OutPutControl->SetFocus();
}

void TFrmDBAlphaKeys::DoSortClick(QObject *)
{
    if (OutPutControlSec) {
        // The key goes to whichever control has the keys now, and before the grid reads its filter
        // for the sort column; keep this order.
        if (OutPutControl)
            OutPutControl->Perform(WM_KEYDOWN, VK_UP, 1);
        if (auto *grid = qobject_cast<TKvxDBCustomGrid *>(OutPutControlPrim.data()))
            grid->MakeSortColumnFromFilter();
    }
    if (OutPutControl && OutPutControl->CanFocus())
        OutPutControl->SetFocus();
}

// ---------------------------------------------------------------------------------------------
// The date written on Enter

void TFrmDBAlphaKeys::WriteDateField()
{
    TDataSet *dataSet = DataSet();
    TField *field = dataSet ? dataSet->FindField(DataField) : nullptr;
    if (!field)
        return;
    const TFieldType type = field->DataType();
    if (type != ftDate && type != ftDateTime && type != ftTimeStamp)
        return;
    // When ExecuteDB made a carrier, AlignControl is that carrier, which is why the
    // MonthYearReadOnly flag is copied to it there.
    auto *edit = qobject_cast<TKvxDBActiveEdit *>(AlignControl.data());
    if (edit && edit->MonthYearReadOnly) {
        const auto month = WorkingMonth();
        const TKvxSQLConnection *connection = KvxMent32Global::g_CurrentConnection.data();
        const int working = connection ? connection->VS.AnLucru * 12 + connection->VS.LunaLucru : 0;
        // Without a valid working month every date is refused, not just those outside it. The
        // message is shown and the field stays untouched.
        if (!month || MonthNumber(DatePad->Date()) != working) {
            KvxUserTalk::Ask(MLCtrl32->mlNuPotiSetaODataCeNuApartineLuniiDeLucru->Text(), QString(),
                             mtError, {mbOK}, mbOK, 0);
            return;
        }
    }
    TDateTime value = 0;
    // The whole part of the value is the day and the fraction the time. With no time asked for,
    // the fraction is cut off; with Ora 18 and Minut 0 it is 1080 / 1440 = 0.75; otherwise day and
    // time come from the separate pickers XD and XT.
    if (!TimeVisible)
        value = std::trunc(DatePad->Date());
    else if (PTime->Visible())
        value = std::trunc(DatePad->Date()) + (Ora * 60 + Minut) / 1440.0;
    else
        value = std::trunc(XD->Date()) + (XT->Time() - std::trunc(XT->Time()));
    // A field can be written only while its dataset is in an editing state, so one that has left
    // it since the pad opened is put back into edit first.
    if (!DataSetEditing(dataSet))
        dataSet->Edit();
    field->SetAsDateTime(value);
}

// ---------------------------------------------------------------------------------------------
// ExecuteDB

int TFrmDBAlphaKeys::ExecuteDB(bool Parola, int aCazCuloare, TWinControl *aAlignControl,
                               TWinControl *aFilterControl, TDataSource *aDataSource,
                               const QString &aDataField, QString &aDataText, TKvxForm *aForm,
                               bool CereOra, const QString &Capt, TNotifyEvent OnSelectProc)
{
    const bool oldTouch = TouchMode;
    TDataSet *dataSet = aDataSource ? aDataSource->DataSet() : nullptr;
    // Leaves before anything has been changed, so restore is not needed here. A call without a
    // data source passes, as the search bar may have none.
    if (aDataSource && (!dataSet || !DataSetEditing(dataSet)))
        return 0;
    std::unique_ptr<TKvxDBActiveEdit> carrier;
    QPointer<TFrmDBAlphaKeys> pad;
    // The caller's own controls are kept here because aAlignControl may be redirected to the
    // carrier below. As guarded pointers they turn null if a control is destroyed while the pad is
    // showing.
    QPointer<TWinControl> target = aAlignControl;
    QPointer<TWinControl> filter = aFilterControl;
    bool recoloured = false;
    int result = mrCancel;
    // Undoes the call's side effects, on the normal way out as well as after an exception. Each
    // object is tested first, since any of them may be gone by then or may never have been set.
    auto restore = [&] {
        if (pad) {
            // The pad is cached and may still hold colours from an earlier search, so they are put
            // back only if this call saved them.
            if (recoloured) {
                if (filter)
                    filter->SetColor(pad->OldFilterColor);
                if (target)
                    target->SetColor(pad->OldAlignColor);
            }
            pad->AlignControl = nullptr;
        }
        if (target)
            if (auto *form = qobject_cast<TKvxForm *>(target->Owner()))
                form->SetBackgroundMoveEnabled(false);
        carrier.reset();
        TouchMode = oldTouch;
    };
    try {
        using namespace KvxDBAlphaKeys;
        if (aDataSource) {
            auto *dbEdit = qobject_cast<TKvxDBActiveEdit *>(aAlignControl);
            if (dbEdit || qobject_cast<TInplaceEdit *>(aAlignControl)) {
                // The carrier has no owner: the unique_ptr alone frees it, in restore. The main
                // form, if there is one, serves just as its parent.
                carrier = std::make_unique<TKvxDBActiveEdit>(nullptr);
                carrier->isAlphaEditor = true;
                carrier->SetVisible(false);
                if (auto *main = qobject_cast<TWinControl *>(Application->MainForm()))
                    carrier->SetParent(main);
                carrier->SetBounds(0, 0, carrier->Width(), carrier->Height());
                carrier->SetColor(AlphaKeysHighlight);
                carrier->Font()->SetColor(clWhite);
                if (dbEdit)
                    carrier->MonthYearReadOnly = dbEdit->MonthYearReadOnly;
                if (Parola)
                    carrier->SetPasswordChar(u'*');
                carrier->SetDataSource(aDataSource);
                carrier->SetDataField(aDataField);
                // From here on aAlignControl means the carrier; the original control is reachable
                // only through target.
                aAlignControl = carrier.get();
            }
            // A field that is not found counts as ftUnknown and so gets the letters pad.
            TField *field = dataSet->FindField(aDataField);
            const TFieldType type = field ? field->DataType() : ftUnknown;
            if (type == ftInteger || type == ftFloat || type == ftBCD || type == ftFMTBcd) {
                pad = CachedPad(cNumber);
                pad->SetTag(pkNumber);
            } else if (type == ftDate || type == ftDateTime || type == ftTimeStamp) {
                pad = CachedPad(cDate);
                pad->SetTag(pkDate);
                TDateTime first = 0;
                // The usual range ends 1000 days after today. A MonthYearReadOnly carrier narrows
                // it to the working month; if there is no such month the wide range stays, and
                // WriteDateField refuses the date instead.
                TDateTime last = std::trunc(QDateToDate(QDate::currentDate())) + 1000;
                if (carrier && carrier->MonthYearReadOnly)
                    if (const auto month = WorkingMonth())
                        std::tie(first, last) = *month;
                for (auto *picker : {pad->XD}) {
                    picker->SetMinDate(first);
                    picker->SetMaxDate(last);
                }
                pad->DatePad->SetMinDate(first);
                pad->DatePad->SetMaxDate(last);
                pad->TimeVisible = CereOra;
                pad->DatePad->SetDate(pad->XD->Date());
            } else {
                pad = CachedPad(cAlpha);
                pad->SetTag(pkAlpha);
            }
        } else {
            pad = CachedPad(cAlpha);
            pad->SetTag(pkAlpha);
        }
        // Set on every call: a handler left from an earlier call may belong to a form that is
        // gone.
        pad->OnSelectItem = OnSelectProc;
        if (carrier)
            carrier->OnKeyPress = [pad](QObject *sender, QChar &key) {
                if (pad)
                    pad->BufferKeyPress(sender, key);
            };
        if (!Capt.isEmpty())
            pad->SetCaption(Capt);
        else if (aAlignControl && !aAlignControl->Hint().isEmpty())
            pad->SetCaption(aAlignControl->Hint());
        else
            pad->SetCaption(aDataField);
        // All of these are set on each call, also when false or null, because a cached pad keeps
        // the values of its last use.
        pad->DBStyle = true;
        pad->Clona = carrier != nullptr;
        pad->Centrat = false;
        pad->FIsDate = false;
        pad->SearchStyle = aFilterControl != nullptr;
        pad->BAdaug->SetEnabled(pad->SearchStyle && aDataText.contains(u'A'));
        pad->BEdit->SetEnabled(pad->SearchStyle && aDataText.contains(u'D'));
        pad->PasswordStyle = Parola;
        pad->AlignControl = aAlignControl;
        pad->FilterControl = aFilterControl;
        pad->DataSource = aDataSource;
        pad->DataField = aDataField;
        pad->CazCuloare = aCazCuloare;
        pad->ClientForm = aForm;
        if (pad->SearchStyle) {
            // The colours must be saved before the highlight is set, or restore would bring back
            // the highlight. An aCazCuloare other than 0 or 1 highlights neither control.
            pad->OldAlignColor = aAlignControl ? aAlignControl->Color() : clWindow;
            pad->OldFilterColor = aFilterControl->Color();
            recoloured = true;
            if (aCazCuloare == 0 && aAlignControl)
                aAlignControl->SetColor(AlphaKeysHighlight);
            else if (aCazCuloare == 1)
                aFilterControl->SetColor(AlphaKeysHighlight);
        }
        pad->PrepareNextShow();
        result = pad->ShowModal();
        // The text must be read before restore frees the carrier. On any other result aDataText
        // stays as the caller passed it.
        if (carrier && result == mrOk)
            aDataText = carrier->Text();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

// ---------------------------------------------------------------------------------------------
// The caches

namespace KvxDBAlphaKeys {

TFrmDBAlphaKeys *CachedPad(TCache cache)
{
    // A value outside the three slots, cCount included, makes at() throw std::out_of_range.
    QPointer<TFrmDBAlphaKeys> &pad = g_DBPads.at(cache);
    if (!pad) {
        pad = TForm::Create<TFrmDBAlphaKeys>(Application.Get());
        pad->SetDoubleBuffered(true);
        // The names stand in the order of TCache and must follow it if that changes: cNumber gives
        // the save name FrmNumPad and the component name DBFrmNumPad.
        static const char *const saveNames[cCount] = {"FrmNumPad", "FrmDateKeys", "FrmAlphaKeys"};
        pad->SaveName = QLatin1String(saveNames[cache]);
        // The plain pads use the same save names: the owner's names stay apart.
        pad->SetName(QStringLiteral("DB") + pad->SaveName);
    }
    return pad.data();
}

bool PadShowing()
{
    for (const QPointer<TFrmDBAlphaKeys> &pad : g_DBPads)
        if (pad && pad->Visible())
            return true;
    return KvxAlphaKeys::PadShowing();
}

void Initialize()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TFrmDBAlphaKeys>(); });
    // Registration happens once, but the slots and TouchMode are reset on each call. Emptying a
    // slot does not destroy its pad.
    for (QPointer<TFrmDBAlphaKeys> &pad : g_DBPads)
        pad = nullptr;
    TouchMode = false;
}

void Finalize()
{
    // Only the references are dropped; the pads were created with the application as their owner.
    for (QPointer<TFrmDBAlphaKeys> &pad : g_DBPads)
        pad = nullptr;
}

} // namespace KvxDBAlphaKeys
