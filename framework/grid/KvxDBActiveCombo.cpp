/*
 * A field-bound combo box that can show translated texts while the field keeps the original value.
 * OrigItems holds the untranslated lines and Items the shown ones; the item hooks fill both, and
 * lookups between field value and shown text go through OrigItems. The constructor puts its own
 * handlers on the data link and keeps the previous ones for the untranslated case. User changes
 * pass through MayEdit, which asks the dataset for edit state, and Change then writes the field at
 * once. Mouse and key events are filtered at the end for the designer, translation mode and touch
 * mode.
 */
#include "framework/grid/KvxDBActiveCombo.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxAlphaKeys.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxTradEditors.h"
#include "platform/db/Field.h"
#include "platform/rtl/Updating.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

using namespace KvxDBGridRoutines;

namespace {

// The control characters that Ctrl+V and Ctrl+X produce in KeyPress: V is the 22nd letter, X the
// 24th.
constexpr ushort CtrlV = 22;
constexpr ushort CtrlX = 24;

// Used on characters in KeyPress and on key codes in KeyDown. The range leaves out backspace (8)
// and Escape (27), so callers name backspace themselves.
bool IsListChar(ushort c)
{
    return c >= 32 && c <= 255;
}

// The text a translated list shows for the field's value. A string field whose value is no
// number cannot take a positional entry: it shows the entry of its value, or nothing, so an
// odd value never raises out of a data change.
QString TranslatedText(const TField *field, const TStrings *list)
{
    QString text;
    try {
        LookupDisplayText(field, text, list);
    } catch (const std::exception &) {
        // The failed lookup may have left part of a text behind. If the second attempt fails too,
        // the failure is reported and the empty text stands.
        text.clear();
        try {
            const int at = IndexOfValue(field->AsString().trimmed(), list);
            if (at >= 0)
                text = ItemText(list->Strings(at));
        } catch (const std::exception &) {
            FailureHook();
        }
    }
    return text;
}

} // namespace

TKvxDBActiveCombo::TKvxDBActiveCombo(TComponent *owner)
    : TDBComboBox(owner)
    , TKvxDBActiveShared(this, QStringLiteral("KXQ_DBCombo"))
{
    // The link's own handlers stay reachable: the untranslated paths still run them.
    FPrevDataChange = std::move(FDataLink.OnDataChange);
    // Both earlier handlers must be moved out before the assignments below replace them.
    FPrevUpdateData = std::move(FDataLink.OnUpdateData);
    FDataLink.OnDataChange = [this](TFieldDataLink *) { DoDataChange(this); };
    FDataLink.OnUpdateData = [this](TFieldDataLink *) { HandleComboUpdateData(); };
    // A list-only style leaves no edit field to type in.
    if (TouchMode)
        SetStyle(csDropDownList);
    ActiveCreate();
}

TKvxDBActiveCombo::~TKvxDBActiveCombo()
{
    // The link outlives this class's parts by a little; nothing may reach them through it.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
}

QString TKvxDBActiveCombo::PickListText() const
{
    // Gives the untranslated lines whenever there are some, so text read here and set again does
    // not turn translations into originals.
    return OrigItems()->Count() > 0 ? OrigItems()->Text() : Items()->Text();
}

void TKvxDBActiveCombo::SetPickListText(const QString &text)
{
    // Cleared before the new lines arrive: while translation is on, lines added through
    // AddItemHook fill OrigItems again, and clearing later would lose them.
    OrigItems()->Clear();
    Items()->SetText(text);
    DoDataChange(this);
}

TStringList *TKvxDBActiveCombo::OrigItems() const
{
    // Made on first use, so callers get a list and never null; code that must not create it tests
    // FOrigItems instead.
    if (!FOrigItems)
        FOrigItems = std::make_unique<TStringList>();
    return FOrigItems.get();
}

bool TKvxDBActiveCombo::Designing() const
{
    return DesignerActive || (ComponentState() & csDesigning);
}

bool TKvxDBActiveCombo::Intercepting() const
{
    // FRewriting is set while SetTranslateValue replaces lines by their translations; without that
    // test the translations could be stored as originals.
    return FTranslateValue && !FRewriting && !Designing();
}

bool TKvxDBActiveCombo::MayEdit()
{
    return KvxDBTables::EditFromDataLink(&FDataLink);
}

// --- The translated list ------------------------------------------------------------------

void TKvxDBActiveCombo::SetTranslateValue(bool value)
{
    if (value == FTranslateValue)
        return;
    // Set before the lists are touched, because Intercepting reads it. In the designer only the
    // flag changes and the lines stay as entered.
    FTranslateValue = value;
    if (Designing())
        return;
    TStrings *items = Items();
    if (value) {
        // With no lines there is nothing to copy; lines added later pass through AddItemHook,
        // which stores the original itself.
        if (items->Count() == 0 || OrigItems()->Count() > 0)
            return;
        // The copy has to be taken before the loop, which overwrites the lines in place.
        OrigItems()->Assign(items);
        // The texts replacing the lines are no new items: they must not reach OrigItems.
        const QScopedValueRollback rewriting(FRewriting, true);
        Updating(*ItemStore(), [&] {
            for (int i = 0; i < items->Count(); ++i) {
                const QString item = items->Strings(i);
                // An empty line stays as it is but keeps its place, so that both lists still match
                // by position.
                if (!item.isEmpty())
                    items->SetStrings(i, ItemText(item));
            }
        });
        return;
    }
    if (!FOrigItems || FOrigItems->Count() == 0)
        return;
    Updating(*ItemStore(), [&] {
        for (int i = 0; i < items->Count(); ++i) {
            // Each original is found by its shown text, not by position; a line without a match
            // keeps the text it has.
            const int found = IndexOfText(items->Strings(i), FOrigItems.get());
            if (found >= 0)
                items->SetStrings(i, FOrigItems->Strings(found));
        }
    });
}

int TKvxDBActiveCombo::AddItemHook(const QString &item, QObject *object)
{
    if (!Intercepting())
        return TDBComboBox::AddItemHook(item, object);
    // The original is stored under the text the base receives in translated form; the index
    // returned is the base's.
    OrigItems()->Add(item);
    return TDBComboBox::AddItemHook(ItemText(item), object);
}

void TKvxDBActiveCombo::InsertItemHook(int index, const QString &item, QObject *object)
{
    if (!Intercepting()) {
        TDBComboBox::InsertItemHook(index, item, object);
        return;
    }
    OrigItems()->Add(item);
    TDBComboBox::InsertItemHook(index, ItemText(item), object);
}

QString TKvxDBActiveCombo::CurrentComboText() const
{
    // Styles with an edit field may hold text that is in no line, so the text itself counts; the
    // others have only the selected line, and no selection gives an empty text.
    if (Style() == csDropDown || Style() == csSimple)
        return Text();
    return ItemIndex() >= 0 ? Items()->Strings(ItemIndex()) : QString();
}

void TKvxDBActiveCombo::PutComboText(const QString &text)
{
    // Equal text is left alone, which spares a repaint and leaves the edit field undisturbed.
    if (text == CurrentComboText())
        return;
    if (Style() != csDropDown) {
        int index = -1;
        if (!text.isEmpty()) {
            for (int i = 0; i < Items()->Count(); ++i) {
                if (Items()->Strings(i).compare(text, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
            }
        }
        // No match, or an empty text, gives -1 and so clears the selection. A match ends here;
        // otherwise csSimple goes on to put the text into its edit field, while the list-only
        // styles show nothing.
        SetItemIndex(index);
        Invalidate();
        if (index >= 0)
            return;
    }
    if (Style() == csDropDown || Style() == csSimple)
        SetText(text);
}

void TKvxDBActiveCombo::DoDataChange(QObject *sender)
{
    Q_UNUSED(sender);
    // Without a field the previous handler runs even when translation is on, as there is no value
    // to translate.
    if (FTranslateValue && Field()) {
        // The user is choosing: the open list keeps what it shows.
        if (DroppedDown() && Style() != csSimple)
            return;
        PutComboText(TranslatedText(Field(), OrigItems()));
        return;
    }
    if (FPrevDataChange)
        FPrevDataChange(&FDataLink);
}

void TKvxDBActiveCombo::HandleComboUpdateData()
{
    TField *field = Field();
    if (!field)
        return;
    const QString prefix = QStringLiteral("--combo-") + field->FieldName() + QLatin1Char(':');
    if (FTranslateValue) {
        // The shown text is turned back into a field value through OrigItems. The position passed
        // along counts from 1, so the first line gives 1 and no selection gives 0.
        const QString text = CurrentComboText();
        TraceMessage(prefix, text);
        LookupFieldValue(field, text, ItemIndex() + 1, OrigItems());
        return;
    }
    // Traced before the previous handler writes, so this logs the value about to be replaced.
    TraceMessage(prefix, field->AsString());
    if (FPrevUpdateData)
        FPrevUpdateData(&FDataLink);
}

// --- Changes through EditFromDataLink ------------------------------------------------------

bool TKvxDBActiveCombo::CanChangeSelection(int newIndex)
{
    // While a value is only being shown, the base decides and no edit state is asked for;
    // otherwise moving to another record could put the dataset into edit state.
    if (ShowingValue())
        return TDBComboBox::CanChangeSelection(newIndex);
    if (Designing())
        return false;
    // On a refusal the selection stays, and an open list is closed. csSimple has its list always
    // in view, so there is nothing to close.
    if (!MayEdit()) {
        if (Style() != csSimple)
            PostCloseUp();
        return false;
    }
    return true;
}

void TKvxDBActiveCombo::PostCloseUp()
{
    // Queued, so the list closes only after the event now being handled has returned. With this
    // object as context, Qt drops the call if the combo box is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { SetDroppedDown(false); }, Qt::QueuedConnection);
}

bool TKvxDBActiveCombo::CanDropDown()
{
    if (Designing() || SkipDrop)
        return false;
    // Edit state is asked for before the list opens, so a dataset that refuses it never shows a
    // list to choose from.
    return MayEdit() && TDBComboBox::CanDropDown();
}

void TKvxDBActiveCombo::CloseUp()
{
    TDBComboBox::CloseUp();
    // A list closed without an edit shows the field's value again.
    if (!Designing() && !FDataLink.Editing())
        DoDataChange(this);
}

void TKvxDBActiveCombo::Change()
{
    // A change made by showing a value goes to the base alone: it is neither written back nor
    // recorded.
    if (ShowingValue()) {
        TDBComboBox::Change();
        return;
    }
    if (!MayEdit())
        return;
    TDBComboBox::Change();
    // The field takes the new value at once, not only when the focus leaves.
    HandleComboUpdateData();
    // Comes last, so a write that raises leaves no recorded input behind.
    if (KvxDBActiveEditing(DataSource()))
        AddWiz();
}

void TKvxDBActiveCombo::Click()
{
    if (MayEdit())
        TDBComboBox::Click();
}

// Key holds a key code here, so the arrows up (38) and down (40) fall inside IsListChar's range.
// In the condition MayEdit stands before the arrow test because it must run for the other keys as
// well; only a refused arrow is swallowed.
void TKvxDBActiveCombo::KeyDown(WORD &key, TShiftState shift)
{
    const bool escape = key == VK_ESCAPE;
    // Read before the base handles the key, since Escape may close the list. FWasDroppedDown thus
    // tells an Escape that met an open list from one that met a closed one.
    const bool open = DroppedDown();
    // Every changing key asks for edit state; a refusal keeps the arrows from moving the
    // selection.
    if ((key == VK_BACK || IsListChar(key)) && !MayEdit() && (key == VK_UP || key == VK_DOWN))
        key = 0;
    TDBComboBox::KeyDown(key, shift);
    FWasDroppedDown = escape && open;
}

void TKvxDBActiveCombo::KeyPress(QChar &key)
{
    const ushort c = key.unicode();
    if (c == VK_BACK || c == CtrlV || c == CtrlX || IsListChar(c)) {
        // The answer is not used here: the call is made for its request for edit state.
        MayEdit();
        // No typing ahead over translated texts.
        if (Style() == csDropDownList && FTranslateValue) {
            // A null character marks the key as used up; returning also keeps it from the base's
            // search in the list.
            key = QChar();
            return;
        }
    }
    TDBComboBox::KeyPress(key);
    // Tested after the base, which may have consumed the key. Control characters are not put to
    // the field, so backspace and the clipboard keys are not refused by its character rule.
    if (!key.isNull() && IsListChar(key.unicode()) && Field() && !Field()->IsValidChar(key))
        key = QChar();
}

// --- Family behaviour ---------------------------------------------------------------------

void TKvxDBActiveCombo::AddWiz()
{
    KvxRecordInputLine(this, QString::number(ItemIndex()),
                       Style() == csDropDown ? QString() : RecorderCaption(Text()));
}

void TKvxDBActiveCombo::Loaded()
{
    TDBComboBox::Loaded();
    Ctl3D = false;
    ActiveLoaded();
}

void TKvxDBActiveCombo::DoEnter()
{
    TDBComboBox::DoEnter();
    LabelEnter();
}

void TKvxDBActiveCombo::DoExit()
{
    TDBComboBox::DoExit();
    // If the base's exit raises, this is not reached and the label is not told of an exit.
    if (!DesignerActive)
        LabelExit();
}

void TKvxDBActiveCombo::Dispatch(TMessage &message)
{
    ActiveDispatch(message, [this](TMessage &m) { TDBComboBox::Dispatch(m); });
}

void TKvxDBActiveCombo::OpenTouchKeyboard()
{
    // The touch colour marks the combo box while the keyboard is open; the saved colour is put
    // back on both ways out, and an exception travels on.
    const TColor color = Color();
    SetColor(TouchEditColor);
    QString text = Text();
    try {
        TFrmAlphaKeys::Execute(QString(), false, false, this, nullptr, text, nullptr, QString(),
                               false);
    } catch (...) {
        SetColor(color);
        throw;
    }
    SetColor(color);
}

bool TKvxDBActiveCombo::QtEvent(QWidget *widget, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (DesignerActive) {
        // The designer selects, moves and sizes the combo box: the toolkit sees the mouse (for
        // the grips), the platform's combo box sees no input at all.
        if (mouse) {
            TDBComboBox::QtEvent(widget, event);
            return true;
        }
        // Keys, wheel and context menu are reported as handled, so in the designer they cannot
        // change the selection.
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::Wheel ||
            type == QEvent::ContextMenu)
            return true;
        return TDBComboBox::QtEvent(widget, event);
    }
    // A press is taken before the platform's combo box opens its list.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        const auto *press = static_cast<QMouseEvent *>(event);
        // Translation mode is tested before touch mode, so a right click translates even on a
        // touch screen; other buttons go on to the test below.
        if (TranslationMode && press->button() == Qt::RightButton) {
            TranslateObject(this);
            return true;
        }
        // A disabled combo box opens no keyboard, and its press goes on to the base.
        if (TouchMode && Enabled()) {
            OpenTouchKeyboard();
            return true;
        }
    }
    return TDBComboBox::QtEvent(widget, event);
}
