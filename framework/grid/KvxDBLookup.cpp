/*
 * Implements a button that shows the text belonging to a numeric code and lets the user pick
 * another code in a search view. Field changes arrive in FieldLinkDataChange, pass through
 * SetKeyValue into FKeyValue and end in RefreshText, which composes the text. A click or search
 * key goes the other way: Click prepares the connection, RunSearch shows the view, ApplyChoice
 * takes the picked code and FieldLinkUpdateData writes it to the field. FIsSearchPos holds
 * RefreshText back during a search, because both work on the same view. The import at the end
 * drives this same search.
 */
#include "framework/grid/KvxDBLookup.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/ExtCtrls.h"

#include <mutex>

namespace {

constexpr TKvxDBLookupShowOptions AllShowOptions =
    lsoShowCaption | lsoShowText | lsoUsePicture | lsoTextOnButton | lsoTextRight | lsoDark;

// The ";"-separated names of a display list, each trimmed; what follows a ";" is trimmed and
// cut to 255 characters before it is split further.
QStringList DisplayNames(const QString &display)
{
    // "NAME; ;CODE" gives NAME and CODE: the blank entry between the separators is dropped.
    QStringList names;
    QString rest = display.trimmed();
    while (!rest.isEmpty()) {
        const qsizetype split = rest.indexOf(QLatin1Char(';'));
        const QString name = (split < 0 ? rest : rest.left(split)).trimmed();
        rest = split < 0 ? QString() : rest.mid(split + 1).trimmed().left(255);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

// --- Construction and links ---------------------------------------------------------------------

TKvxDBLookup::TKvxDBLookup(TComponent *owner)
    : TKvxGlassButton(owner)
    , FFieldLink(std::make_unique<TFieldDataLink>())
    , FLookupLink(std::make_unique<TFieldDataLink>())
    , FLookupShowOptions(AllShowOptions)
{
    IsColorButton = true;
    // The lookup draws its own caption beside the display text.
    SetCaptionVisible(false);
    FFieldLink->Control = this;
    FLookupLink->Control = this;
    FFieldLink->OnDataChange = [this](TFieldDataLink *) { FieldLinkDataChange(); };
    FFieldLink->OnUpdateData = [this](TFieldDataLink *) { FieldLinkUpdateData(); };
    FFieldLink->OnActiveChange = [this](TFieldDataLink *) { FieldLinkActiveChange(); };
    FLookupLink->OnActiveChange = [this](TFieldDataLink *) { LookupLinkActiveChange(); };
    if (GlobalImageSource && GlobalImageSource->FacesImg())
        FLookupFace = GlobalImageSource->FacesImg()->FacesGetImage(faceLookup);
    SetHeight(41);
}

TKvxDBLookup::~TKvxDBLookup()
{
    // The callbacks capture this, so they are detached first; otherwise a link being destroyed
    // could call into a lookup that is itself half destroyed.
    FFieldLink->OnDataChange = nullptr;
    FFieldLink->OnUpdateData = nullptr;
    FFieldLink->OnActiveChange = nullptr;
    FLookupLink->OnActiveChange = nullptr;
}

void TKvxDBLookup::SetDataSource(TDataSource *value)
{
    FFieldLink->SetDataSource(value);
    // Has the source announce its destruction to Notification, where the link is cleared, even if
    // the source belongs to another owner.
    if (value)
        value->FreeNotification(this);
}

void TKvxDBLookup::SetDataField(const QString &value)
{
    FFieldLink->SetFieldName(value.toUpper());
}

void TKvxDBLookup::SetLookupSource(TDataSource *value)
{
    FLookupLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
}

void TKvxDBLookup::SetLookupField(const QString &value)
{
    FLookupLink->SetFieldName(value.toUpper());
}

void TKvxDBLookup::SetLookupDisplay(const QString &value)
{
    FLookupDisplay = value.toUpper().trimmed();
    RefreshText();
}

void TKvxDBLookup::SetTextToRightWidth(int value)
{
    FTextToRightWidth = value;
    Invalidate();
}

void TKvxDBLookup::SetLookupShowOptions(TKvxDBLookupShowOptions value)
{
    if (value == FLookupShowOptions)
        return;
    FLookupShowOptions = value;
    Invalidate();
}

bool TKvxDBLookup::LookupShowOptionsStored() const
{
    return FLookupShowOptions != (AllShowOptions & ~TKvxDBLookupShowOptions(lsoTextRight));
}

void TKvxDBLookup::SetKeyValue(qint64 value)
{
    // Modify is called only for a record already in edit, so showing a code does not mark a merely
    // browsed record as changed. The field is not written here; it receives FKeyValue in
    // FieldLinkUpdateData.
    if (FFieldLink->Editing())
        FFieldLink->Modify();
    FKeyValue = value;
    RefreshText();
}

TKvxDBDataConnection *TKvxDBLookup::DataConnection() const
{
    // Null for a missing source and for a source of another class alike. RefreshText and
    // GetKeyValueRecord then return at once, and Click stops before any search.
    return qobject_cast<TKvxDBDataConnection *>(LookupSource());
}

void TKvxDBLookup::Notification(TComponent *component, TOperation operation)
{
    TKvxGlassButton::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    // Two separate tests, since one source may serve both links and must then be cleared from
    // each.
    if (component == DataSource())
        SetDataSource(nullptr);
    if (component == LookupSource())
        SetLookupSource(nullptr);
}

void TKvxDBLookup::FieldLinkDataChange()
{
    const TField *field = FFieldLink->Field();
    // A null field becomes code 0. While the component is loading the value is ignored, as the
    // properties needed to decode it may not have been read yet.
    if (field && !(ComponentState() & csLoading))
        SetKeyValue(field->IsNull() ? 0 : field->AsLargeInt());
}

void TKvxDBLookup::FieldLinkUpdateData()
{
    TField *field = FFieldLink->Field();
    if (!field)
        return;
    // The whole code: a field too narrow for it refuses the value instead of taking a part.
    field->SetAsLargeInt(FKeyValue);
    if (FEventProxy)
        FEventProxy->FieldChanged(this, field);
}

void TKvxDBLookup::FieldLinkActiveChange()
{
    // FEnabled follows the lookup link, not the field link. Both active-change handlers set it the
    // same way, so the order in which the two sources open does not matter.
    FEnabled = FLookupLink->Active();
    if (FFieldLink->Active())
        FieldLinkDataChange();
}

void TKvxDBLookup::LookupLinkActiveChange()
{
    // RefreshText below can move the lookup view; an active change raised from there comes back
    // here and is dropped instead of recursing.
    if (FAlreadyInLookupLinkActive)
        return;
    FAlreadyInLookupLinkActive = true;
    const auto clear = qScopeGuard([this] { FAlreadyInLookupLinkActive = false; });
    FEnabled = FLookupLink->Active();
    RefreshText();
}

// --- Display text -------------------------------------------------------------------------------

void TKvxDBLookup::RefreshText()
{
    TKvxDBDataConnection *connection = DataConnection();
    // During a search the view's position belongs to the user, and SetToPos below would move it.
    if (!connection || FIsSearchPos)
        return;
    TKvxDBDataViewProps *props = connection->Props();
    const TKvxDBDataViewInfo *info = props ? props->Info() : nullptr;
    const auto serverText = [&] {
        return KvxDBCtrl32Global::GetTextFromServer(info->InfoDecodeTable(), LookupField(),
                                                    FLookupDisplay, FKeyValue, FSeparator, false);
    };
    QString text = QStringLiteral("?");
    if (FLookupLink->Active()) {
        // The local view is used when info is missing or does not ask for server decoding. The
        // else branch is therefore reached only with info set, which is why it and serverText can
        // use the pointer untested.
        if (!(info && info->DecodeFromServerObj())) {
            if (props && props->SetToPos(FInitialSearch, FKeyValue)) {
                // A "#" separator puts each value on its own line: Oak and 12 are joined with a
                // carriage return, whereas " - " gives "Oak - 12".
                const QString joiner =
                    FSeparator == QLatin1String("#") ? QStringLiteral("\r") : FSeparator;
                QStringList texts;
                for (const QString &name : DisplayNames(FLookupDisplay))
                    texts << props->View()->FieldByName(name)->Text();
                text = texts.join(joiner);
            } else if (FKeyValue != 0) {
                // Code 42 without a record gives "Cod inexistent: 42"; code 0 means no choice and
                // keeps the "?".
                text = QStringLiteral("Cod inexistent: ") + QString::number(FKeyValue);
            }
        } else if (!info->InfoDecodeTable().isEmpty()) {
            text = serverText();
        }
    } else if (info && !info->InfoDecodeTable().isEmpty()) {
        text = serverText();
    }
    FText = text;
    if (OnTextChange)
        OnTextChange(this);
    Invalidate();
}

// --- Keys ---------------------------------------------------------------------------------------

void TKvxDBLookup::KeyDown(WORD &key, TShiftState shift)
{
    // With Alt or Ctrl held, letters and digits are no search keys, so shortcuts pass through.
    // Numpad keys are mapped by offset: VK_NUMPAD0 + 5 becomes the character 5. Return does not
    // depend on this flag and searches with any modifier.
    const bool plainOrShift = !(shift & (ssAlt | ssCtrl));
    bool searches = true;
    if (plainOrShift && key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        FInitialSearch = QChar(u'0' + (key - VK_NUMPAD0));
    else if (plainOrShift && ((key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'Z')))
        FInitialSearch = QChar(key);
    else if (key == VK_RETURN)
        FInitialSearch = KvxDBDataViewProps::PositionKey;
    else
        searches = false;
    if (searches) {
        // The key is used up by the search, so the base KeyDown below is passed 0.
        key = 0;
        Click();
    } else {
        FInitialSearch = KvxDBDataViewProps::PositionKey;
    }
    TKvxGlassButton::KeyDown(key, shift);
}

void TKvxDBLookup::KeyPress(QChar &key)
{
    TKvxGlassButton::KeyPress(key);
    // Escape drops a choice not yet written: Reset makes the link report the field again, and
    // FieldLinkDataChange brings the field's code back into FKeyValue.
    if (key == QChar(VK_ESCAPE) && FFieldLink->Active()) {
        FFieldLink->Reset();
        key = QChar(0);
    }
}

// --- Click and search ---------------------------------------------------------------------------

void TKvxDBLookup::Click()
{
    // The base Click runs the user's handler, which may destroy this lookup, and so may the
    // search; members are used again only after testing the guard.
    const QPointer<TKvxDBLookup> guard(this);
    TKvxGlassButton::Click();
    if (!guard || DesignerActive)
        return;
    // Taken after the handler has run, so a code set by the handler is the one an unconfirmed
    // search falls back to.
    FOldCode = FKeyValue;
    TKvxDBDataConnection *connection = DataConnection();
    if (!connection)
        return;

    const QPointer<TKvxDBEditForm> form = qobject_cast<TKvxDBEditForm *>(Owner());
    const bool multiDocument = form && form->MultiFormItem && !form->Modal();
    if (TKvxDBEditForm *playing = KvxDBButtons::PlayingForm(this))
        KvxDBButtons::ColorStepPanel(playing, KvxDBButtons::PlayStepColor);
    // Runs after a normal end and after an exception, so the step does not keep its playing
    // colour. PlayingForm is asked again because the search may have ended the play or destroyed
    // the lookup.
    const auto finishStep = [&] {
        if (TKvxDBEditForm *stillPlaying = guard ? KvxDBButtons::PlayingForm(this) : nullptr) {
            KvxDBButtons::ColorStepPanel(stillPlaying, KvxDBButtons::PlayDoneColor);
            KvxDBButtons::FocusNextStep(stillPlaying);
        }
    };
    try {
        // A form among several open documents searches on the current document's connection.
        TKvxDBDataViewProps *props = connection->Props();
        TKvxDBDataViewInfo *info = props ? props->Info() : nullptr;
        TDataSet *view = connection->DataSet();
        if (multiDocument && info &&
            info->SQLConnection() != KvxMent32Global::g_CurrentConnection.data()) {
            // The order matters: an open view is closed before its info changes connection, and
            // only afterwards may the next test open it, so that its records come from the current
            // document's connection.
            if (view && view->Active())
                view->Close();
            info->SetSQLConnection(KvxMent32Global::g_CurrentConnection.data());
        }
        if (info && info->GetViewClosed() && !FLookupLink->Active() && view)
            view->Open();
        RunSearch(connection);
    } catch (...) {
        finishStep();
        throw;
    }
    finishStep();
}

void TKvxDBLookup::RunSearch(TKvxDBDataConnection *connection)
{
    // No search on an inactive connection, nor when the bound record cannot be put into edit. An
    // inactive field link does not block the search.
    if (connection->State() == dsInactive ||
        (FFieldLink->Active() && !KvxDBTables::EditFromDataLink(FFieldLink.get())))
        return;
    const QPointer<TKvxDBLookup> guard(this);
    TKvxDBDataViewProps *props = nullptr;
    TKvxDBEditMode savedMode;
    QPointer<TKvxDBDataViewProps> modeHolder;
    {
        // The guards of this block undo in reverse order, Picking, edit mode, then FIsSearchPos,
        // even if ShowSearch throws. The block has to end before ApplyChoice: with FIsSearchPos
        // still set, SetKeyValue would store the new code but leave the old text.
        FIsSearchPos = true;
        const auto clearSearchPos = qScopeGuard([guard] {
            if (guard)
                guard->FIsSearchPos = false;
        });
        if (OnPrepareView) {
            OnPrepareView(this, FInitialSearch, connection);
        } else if (TKvxDBDataViewProps *own = connection->Props()) {
            own->CreateSearch();
        }
        // Read after the handler or CreateSearch, so that props they have put in place are the
        // ones searched.
        props = connection ? connection->Props() : nullptr;
        if (!props)
            return;
        savedMode = props->EditMode();
        modeHolder = props;
        const auto restoreMode = qScopeGuard([&] {
            if (modeHolder)
                modeHolder->SetEditMode(savedMode);
        });
        props->SetEditMode(FEditMode);
        const bool wasPicking = props->Picking;
        props->Picking = true;
        const auto restorePicking = qScopeGuard([&] {
            if (modeHolder)
                modeHolder->Picking = wasPicking;
        });
        // Must precede ShowSearch: these texts are what ApplyChoice compares with to notice a
        // record edited during the search.
        RememberDisplayValues(props);
        ViewResult = props->ShowSearch(FInitialSearch, this, -1, FKeyValue, -1);
    }
    // props is a plain pointer; modeHolder tells whether its object outlived the search.
    if (!guard || !modeHolder)
        return;
    if (ViewResult != mrOk) {
        // Assigned directly rather than through SetKeyValue, so a cancelled search does not mark
        // the record as modified.
        FKeyValue = FOldCode;
        return;
    }
    ApplyChoice(props);
    if (guard && OnComeback)
        OnComeback(this);
}

void TKvxDBLookup::ApplyChoice(TKvxDBDataViewProps *props)
{
    TDataSet *view = props->View();
    if (!view || view->FieldCount() == 0)
        return;
    const TField *first = view->Fields()[0];
    const TField *linked = FFieldLink->Field();
    // The same code can still count as a change. If code 7 is picked again after its name was
    // edited in the view, the texts differ and SetKeyValue refreshes the display; a null field is
    // filled even when the code equals FKeyValue.
    const bool changed = first->AsLargeInt() != FKeyValue || DisplayValuesChanged(props) ||
                         (linked && linked->IsNull());
    if (changed) {
        bool canPost = true;
        if (OnValidate)
            OnValidate(this, canPost);
        if (canPost) {
            // The stored code comes from the lookup field; the view's first column serves only
            // when the view has no such field.
            const TField *key = view->FindField(LookupField());
            SetKeyValue((key ? key : first)->AsLargeInt());
            if (OnChange)
                OnChange(this);
        }
    }
    try {
        // Makes the link call FieldLinkUpdateData for a modified field. If the field refuses the
        // code, focus returns here so the user can correct it, and the exception goes on to the
        // caller.
        FFieldLink->UpdateRecord();
    } catch (...) {
        if (CanFocus())
            SetFocus();
        throw;
    }
}

void TKvxDBLookup::RememberDisplayValues(TKvxDBDataViewProps *props)
{
    // The two lists run in parallel, one text per name. Without a view both stay empty, and
    // DisplayValuesChanged then reports no change.
    FFieldList.clear();
    FFieldValues.clear();
    TDataSet *view = props->View();
    if (!view)
        return;
    // A field the designer added to a view of custom columns is read under its "CUSTM_" name.
    const TFieldDefs &defs = view->FieldDefs();
    // The count test comes first because entries 1 and 2 are read after it. In such a view NAME is
    // looked up as CUSTM_NAME, and the prefixed name is stored so the later comparison reads the
    // same field.
    const bool customNames = property("HelpKeyword").toString() == QLatin1String("New") &&
                             defs.Count() > 2 &&
                             defs[1].Name.compare(QLatin1String("COD"), Qt::CaseInsensitive) == 0 &&
                             defs[2].Name.toUpper().startsWith(QLatin1String("CUSTM_"));
    for (QString name : DisplayNames(FLookupDisplay)) {
        if (customNames)
            name.prepend(QLatin1String("CUSTM_"));
        const TField *field = view->FindField(name);
        FFieldList << name;
        FFieldValues << (field ? field->Text() : QStringLiteral("?"));
    }
}

bool TKvxDBLookup::DisplayValuesChanged(TKvxDBDataViewProps *props) const
{
    TDataSet *view = props->View();
    for (qsizetype i = 0; i < FFieldList.size(); ++i) {
        const TField *field = view ? view->FindField(FFieldList[i]) : nullptr;
        // Uses the same "?" for a missing field as RememberDisplayValues, so a field absent both
        // times is no change.
        if ((field ? field->Text() : QStringLiteral("?")) != FFieldValues[i])
            return true;
    }
    return false;
}

void TKvxDBLookup::GetKeyValueRecord()
{
    TKvxDBDataConnection *connection = DataConnection();
    TKvxDBDataViewProps *props = connection ? connection->Props() : nullptr;
    if (!props)
        return;
    const TKvxDBDataViewInfo *info = props->Info();
    if (info && info->GetViewClosed() && !FLookupLink->Active() && connection->DataSet())
        connection->DataSet()->Open();
    if (connection->State() == dsInactive)
        return;
    props->CreateSearch();
    // A positive code is first located among the records already in the view. Only if that fails
    // is the view filtered, with LookupField COD and code 42 as "COD=42", before positioning. Code
    // 0 skips both steps.
    if (FKeyValue > 0 && !LookupField().isEmpty()) {
        TDataSet *view = props->View();
        if (view && !view->IsEmpty() && view->Locate(LookupField(), FKeyValue)) {
            props->SetToPos(FInitialSearch, FKeyValue);
            return;
        }
        props->SetSQLFilterText(LookupField() + QLatin1Char('=') + QString::number(FKeyValue));
    }
    props->SetToPos(FInitialSearch, FKeyValue);
}

// --- Mouse --------------------------------------------------------------------------------------

void TKvxDBLookup::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const QPointer<TKvxDBLookup> guard(this);
    TKvxGlassButton::MouseUp(button, shift, x, y);
    if (guard && RightClickAnswers && button == mbRight)
        OpenReferencedRecord();
}

void TKvxDBLookup::OpenReferencedRecord()
{
    const bool objectField = DataField().toUpper().contains(QLatin1String("CODOBIECT"));
    // Needs a real code, visible text and somewhere to go: a lookup source, or an object field,
    // which can be opened through the objects module without one.
    if (!(FLookupShowOptions & lsoShowText) || FKeyValue <= 0 || (!LookupSource() && !objectField))
        return;
    if (Tag() == 999)
        return;
    TKvxDBDataConnection *connection = DataConnection();
    const TDataSet *own = FFieldLink->DataSet();
    if (auto *ownModule = own ? qobject_cast<TKvxDBModule *>(own->Owner()) : nullptr) {
        // For a dataset owned by a module, an object field ends here, whether or not the objects
        // module exists, and does not fall through to the lookup's own module.
        if (objectField) {
            if (TKvxDBModule *objects = KvxDBDataModule::g_ObjectsModule)
                objects->ShowRecord(FKeyValue, QStringLiteral("CodObiect"));
            return;
        }
        // The record being edited is not left for one of its own module.
        if (connection && connection->Module() == ownModule && !ownModule->MasterBrowsing())
            return;
    }
    if (TKvxDBModule *module = connection ? connection->Module() : nullptr)
        module->ShowRecord(FKeyValue, LookupField());
}

bool TKvxDBLookup::PointOverLookup(QPoint p) const
{
    // The two ends are half circles of radius r, with centres r in from each edge. With a face 60
    // wide and 41 high, r is 20: point (5, 20) gives 4*225 + 1 = 901, within 1600, so it is
    // inside; point (1, 2) gives 1444 + 1369 = 2813 and is outside. Without a face r is 0, neither
    // end test applies and the answer is true.
    const int r = FLookupFace ? FLookupFace->Width() / 3 : 0;
    const int h = FLookupFace ? FLookupFace->Height() : 0;
    const auto inCircle = [&](int cx) {
        const qint64 dx = p.x() - cx;
        const qint64 dy = 2 * p.y() - h; // doubled: the centre may sit on a half pixel
        return 4 * dx * dx + dy * dy <= 4 * qint64(r) * r;
    };
    if (p.x() >= 0 && p.x() < r)
        return inCircle(r);
    if (p.x() > Width() - r && p.x() < Width())
        return inCircle(Width() - r);
    return true;
}

bool TKvxDBLookup::PointOverButton(const QPoint &screen) const
{
    return PointOverLookup(ScreenToClient(screen));
}

// --- Colours ------------------------------------------------------------------------------------

void TKvxDBLookup::Loaded()
{
    TKvxGlassButton::Loaded();
    // Applied again once all properties are read: the display setter also refreshes the text,
    // which depends on the source and field whatever order they were loaded in.
    SetLookupField(LookupField());
    SetLookupDisplay(FLookupDisplay);
    ApplyParentColors();
}

void TKvxDBLookup::WndProc(TMessage &message)
{
    TKvxGlassButton::WndProc(message);
    // Handled after the base class, which may first update Color(), used below when the parent is
    // neither panel nor form.
    if (message.Msg == CM_PARENTCOLORCHANGED)
        ApplyParentColors();
}

void TKvxDBLookup::ApplyParentColors()
{
    const TWinControl *parent = Parent();
    const bool panelOrForm =
        dynamic_cast<const TPanel *>(parent) != nullptr || dynamic_cast<const TForm *>(parent);
    BackColor = panelOrForm ? parent->Color() : Color();
    ForcedColor = DarkenColor(BackColor, 20);
    FaceStatus = 0;
    Invalidate();
}

// --- The edit form's line import ----------------------------------------------------------------

namespace {

// The form's lookup bound to its main data source and to the field (upper-cased name).
TKvxDBLookup *BoundLookup(const TKvxDBEditForm &form, const QString &fieldName)
{
    if (!form.MainSource)
        return nullptr;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        // The first match in component order wins. Only the lookup's field name is upper-cased
        // here, so a fieldName in lower case would not match.
        auto *lookup = qobject_cast<TKvxDBLookup *>(form.Components(i));
        if (lookup && lookup->DataSource() == form.MainSource.data() &&
            lookup->DataField().toUpper() == fieldName)
            return lookup;
    }
    return nullptr;
}

// Writes code into the field through the lookup's own search, as a click of the user's would,
// without the handler the user attached (put back however the search ends). A search not
// confirmed puts back the code the field held: the lookup's OldCode is that of its last
// search, from before the import, and would overwrite the field with a stale code.
void ImportThroughLookup(TKvxDBLookup *lookup, qint64 code)
{
    const QPointer<TKvxDBLookup> guard(lookup);
    // Read before the import touches the lookup. Click copies the imported code into FOldCode, so
    // a cancelled search falls back to that code, and only this copy can bring the former one
    // back.
    const qint64 oldCode = lookup->KeyValue();
    lookup->SetKeyValue(code);
    const TNotifyEvent handler = lookup->OnClick;
    lookup->OnClick = nullptr;
    RunRestoring([&] { lookup->Click(); },
                 [&] {
                     if (guard)
                         guard->OnClick = handler;
                 });
    if (guard && guard->ViewResult != mrOk)
        guard->SetKeyValue(oldCode);
}

} // namespace

bool KvxDBLookup::ImportThroughBoundLookup(TKvxDBEditForm &form, const QString &fieldName,
                                           TField &value)
{
    QPointer<TKvxDBLookup> lookup = BoundLookup(form, fieldName);
    // The handler is called here on its own, and ImportThroughLookup detaches it, so it does not
    // run a second time with the click. It may also destroy the lookup or change its source, hence
    // the tests after it.
    if (lookup && lookup->OnClick)
        lookup->OnClick(lookup);
    if (!lookup || !lookup->LookupSource())
        return false;
    ImportThroughLookup(lookup, value.AsLargeInt());
    // True means a lookup took the value over, even if the search was cancelled and the former
    // code restored; false leaves the field to the caller.
    return true;
}

// --- Registration -------------------------------------------------------------------------------

void KvxDBLookup::Initialize()
{
    // Repeated calls register the class only once.
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TKvxDBLookup>(); });
}
