#pragma once
// TKvxDBLookup: the picker of an integer foreign-key field. A glass button bound to a field of
// the edited record (DataSource, DataField) and to a data view of the referenced records
// (LookupSource, a TKvxDBDataConnection, with its key field LookupField). It shows its caption
// and the display text of the referenced record (fields of the view joined by Separator, or a
// text the server decodes); a click or a typed key opens the view's search form and writes the
// chosen record's code into the field; a right-button release opens the referenced record
// through the view's data module. Codes are 64-bit all the way into the field.

#include "framework/controls/KvxButtons.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "platform/db/DataSource.h"
#include "platform/toolkit/Forms.h"

#include <QFlags>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class TField;
class TKvxDBDataConnection;
class TKvxDBEditForm;
class TKvxDBDataViewProps;
class TKvxDBEventProxy;

namespace KvxDBLookupTypes {
Q_NAMESPACE

// What the picker draws: its caption, the display text, the text on the button face or right
// of it, and the dark variant.
enum TKvxDBLookupShowOption {
    lsoShowCaption = 0x1,
    lsoShowText = 0x2,
    lsoUsePicture = 0x4,
    lsoTextOnButton = 0x8,
    lsoTextRight = 0x10,
    lsoDark = 0x20
};
Q_ENUM_NS(TKvxDBLookupShowOption)
Q_DECLARE_FLAGS(TKvxDBLookupShowOptions, TKvxDBLookupShowOption)
Q_FLAG_NS(TKvxDBLookupShowOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvxDBLookupShowOptions)
} // namespace KvxDBLookupTypes

using KvxDBLookupTypes::TKvxDBLookupShowOption;
using KvxDBLookupTypes::TKvxDBLookupShowOptions;
using enum KvxDBLookupTypes::TKvxDBLookupShowOption;

// Before the search opens: the handler may change the starting key and the view searched.
using TOnPrepareView =
    std::function<void(QObject *sender, QChar &key, TKvxDBDataConnection *&source)>;

class TKvxDBLookup : public TKvxGlassButton
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource *LookupSource READ LookupSource WRITE SetLookupSource)
    Q_PROPERTY(QString LookupField READ LookupField WRITE SetLookupField)
    Q_PROPERTY(QString LookupDisplay READ LookupDisplay WRITE SetLookupDisplay)
    Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(KvxDBCtrl32GlobalTypes::TKvxDBEditMode EditMode READ EditMode WRITE SetEditMode)
    // The display text; the button's caption stays Caption.
    Q_PROPERTY(QString Text READ DisplayText WRITE SetDisplayText)
    Q_PROPERTY(int TextToRightWidth READ TextToRightWidth WRITE SetTextToRightWidth)
    Q_PROPERTY(KvxDBLookupTypes::TKvxDBLookupShowOptions LookupShowOptions READ LookupShowOptions
                   WRITE SetLookupShowOptions)
    Q_PROPERTY(TKvxDBEventProxy *EventProxy READ EventProxy WRITE SetEventProxy)
    // A designed lookup's form action (the edit form's comeback handler reads it).
    Q_PROPERTY(int ImageIndex MEMBER ImageIndex)
    Q_PROPERTY(bool CustomAdded MEMBER CustomAdded)
    Q_PROPERTY(qint64 KeyValue READ KeyValue WRITE SetKeyValue STORED false)
    Q_PROPERTY(qint64 OldCode READ OldCode STORED false)
public:
    Q_INVOKABLE explicit TKvxDBLookup(TComponent *owner);
    ~TKvxDBLookup() override;

    TDataSource *DataSource() const { return FFieldLink->DataSource(); }
    void SetDataSource(TDataSource *value);
    QString DataField() const { return FFieldLink->FieldName(); }
    void SetDataField(const QString &value);
    TDataSource *LookupSource() const { return FLookupLink->DataSource(); }
    void SetLookupSource(TDataSource *value);
    QString LookupField() const { return FLookupLink->FieldName(); }
    void SetLookupField(const QString &value);
    QString LookupDisplay() const { return FLookupDisplay; }
    // Stored upper-cased and trimmed; the display text follows.
    void SetLookupDisplay(const QString &value);
    QString Separator() const { return FSeparator; }
    void SetSeparator(const QString &value) { FSeparator = value; }
    TKvxDBEditMode EditMode() const { return FEditMode; }
    void SetEditMode(TKvxDBEditMode value) { FEditMode = value; }
    QString DisplayText() const { return FText; }
    void SetDisplayText(const QString &value) { FText = value; }
    int TextToRightWidth() const { return FTextToRightWidth; }
    void SetTextToRightWidth(int value);
    TKvxDBLookupShowOptions LookupShowOptions() const { return FLookupShowOptions; }
    void SetLookupShowOptions(TKvxDBLookupShowOptions value);
    // Whether a stored form description writes LookupShowOptions: not for its stored default,
    // every option but lsoTextRight.
    bool LookupShowOptionsStored() const;
    TKvxDBEventProxy *EventProxy() const { return FEventProxy; }
    void SetEventProxy(TKvxDBEventProxy *value) { FEventProxy = value; }

    qint64 KeyValue() const { return FKeyValue; }
    // Marks the field link modified while it edits, stores the code and refreshes the text.
    void SetKeyValue(qint64 value);
    qint64 OldCode() const { return FOldCode; }
    // The modal result of the last search.
    TModalResult ViewResult = mrNone;
    // The key a search starts with; #13 positions on the current code.
    QChar InitialSearch() const { return FInitialSearch; }
    int ImageIndex = -1;

    // The data connection searched: LookupSource when it is a TKvxDBDataConnection.
    TKvxDBDataConnection *DataConnection() const;
    // Positions the lookup view on the current code.
    void GetKeyValueRecord();
    // Recomputes the display text, fires OnTextChange and repaints.
    void RefreshText();
    // Whether a point in client coordinates counts as over the picker (the rounded ends).
    bool PointOverLookup(QPoint p) const;

    void Click() override;
    void Loaded() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    bool PointOverButton(const QPoint &screen) const override;
    void AddWizChoose(TForm *) {}

    TOnPrepareView OnPrepareView;
    TNotifyEvent OnChange;
    TNotifyEvent OnTextChange;
    TNotifyEvent OnComeback;
    TKvxDBValidatePostEvent OnValidate;

protected:
    void Notification(TComponent *component, TOperation operation) override;
    void WndProc(TMessage &message) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void PaintButton(const TDrawItemStruct &item) override;

private:
    void FieldLinkDataChange();
    void FieldLinkUpdateData();
    void FieldLinkActiveChange();
    void LookupLinkActiveChange();
    // The background from a parent panel or form, and the forced face colour from it.
    void ApplyParentColors();
    // The search and the write of the chosen code (steps after the base click).
    void RunSearch(TKvxDBDataConnection *connection);
    // The chosen record's code into the field, when the choice changed anything.
    void ApplyChoice(TKvxDBDataViewProps *props);
    void RememberDisplayValues(TKvxDBDataViewProps *props);
    bool DisplayValuesChanged(TKvxDBDataViewProps *props) const;
    // The right-button open of the referenced record.
    void OpenReferencedRecord();
    // The painting after the glass face: caption and display text.
    void PaintTexts(const TDrawItemStruct &item);

    std::unique_ptr<TFieldDataLink> FFieldLink;
    std::unique_ptr<TFieldDataLink> FLookupLink;
    bool FEnabled = false;
    QString FSeparator = QStringLiteral(";");
    qint64 FKeyValue = 0;
    TKvxDBEditMode FEditMode = TKvxDBEditMode(eoAdd | eoAddChild | eoView | eoEdit | eoDelete);
    QChar FInitialSearch = QChar(13);
    QString FLookupDisplay;
    QString FText;
    int FTextToRightWidth = 0;
    QStringList FFieldList;
    QStringList FFieldValues;
    QPointer<TBitmap> FLookupFace;
    bool FAlreadyInLookupLinkActive = false;
    bool FIsSearchPos = false;
    TKvxDBLookupShowOptions FLookupShowOptions;
    QPointer<TKvxDBEventProxy> FEventProxy;
    qint64 FOldCode = 0;
    // Whether the cached faces were composed with the badge.
    bool FBadgeShown = false;
};

namespace KvxDBLookup {

// Unset unless a host application sets them; the designer copies them into OnClick and
// OnComeback of the lookups it makes.
inline TNotifyEvent g_LookupClickHook;
inline TNotifyEvent g_LookupComebackHook;

// Registers the class.
void Initialize();
// The edit form's line import through the lookup bound to fieldName of its main data source
// (KvxFormsHooks::ImportThroughLookup): true when a lookup wrote the field.
bool ImportThroughBoundLookup(TKvxDBEditForm &form, const QString &fieldName, TField &value);

} // namespace KvxDBLookup
