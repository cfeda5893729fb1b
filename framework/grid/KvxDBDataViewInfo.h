#pragma once
// TKvxDBDataViewInfo: the description of a data view, a component of the host's data module.
// It makes the view's dataset (GetView), checks the signed-in user's rights on the view
// (InitDrepturi), opens one record in the view's edit form, adds or deletes one record, and
// reads the view design file that holds the extra columns a user configured for the view
// (LoadSQLConfig; the cutting of that file is KvxDBDataViewInfoText).
//
// Hosts build descriptions in code: the published properties below, AddColumn, SetSQLText /
// SetSQLFilteredByPKText, SetEditClass<T>() and the public event members.
//
// The module's start-up registers the class (KvxDBDataViewInfo::RegisterClasses).

#include "framework/base/KvxUserTalk.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBSQLProperty.h"
#include "framework/grid/KvxDBDataViewInfoText.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Forms.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TComponentClass;
class TControl;
class TCustomRichEdit;
class TDataSet;
class TKvxDBDataViewCfg;
class TKvxDBModule;
class TKvxDBTable;
class TMultiFormsItem;
class TParams;
class TSQLConnection;

Q_MOC_INCLUDE("framework/data/KvxDBTables.h")
Q_MOC_INCLUDE("framework/grid/KvxDBSearchTable.h")
Q_MOC_INCLUDE("platform/db/SqlConnection.h")

namespace KvxDBDataViewInfoTypes {
Q_NAMESPACE

// The kind of dataset CreateView makes: none, a direct query on a table name or an SQL text
// (filtered with SQLFiltered), or the inert search table over an SQL text or a table.
enum TKvxDBViewMode { vmUnknown, vmTable, vmQuery, vmSQL, vmSQLTable };
Q_ENUM_NS(TKvxDBViewMode)
} // namespace KvxDBDataViewInfoTypes

using KvxDBDataViewInfoTypes::TKvxDBViewMode;
using enum KvxDBDataViewInfoTypes::TKvxDBViewMode;

// The events a description hands to its views' properties and search forms.
using TOnChooseEvent = std::function<void(QChar &key, TDataSet *dataSet, bool &canChoose)>;
using TOnInfoEvent =
    std::function<void(TDataSet *dataSet, TCustomRichEdit *infoText, TDateTime refDate,
                       bool detaliatStoc, bool detaliatRezervari, bool detaliuPrevizionat,
                       bool alteSubunitati, int doarGestiunea, int doarContul)>;
using TOnEkivEvent = std::function<void(TDataSet *dataSet)>;
using TOnObjEvent = std::function<void(TDataSet *dataSet)>;
using TOnInfoProd = std::function<void(TDataSet *dataSet)>;
using TKvxBeforeShowSearchEvent = std::function<void(QObject *sender, TDataSet *dataSet)>;
using TOnCustomizeSearchGridProps = std::function<void(TControl *grid, TDataSet *dataSet)>;
using TOnInfoComenzi =
    std::function<void(TDataSet *dataSet, TDateTime refDate, bool alteSubunitati)>;
using TKvxDBBindParams = std::function<void(QObject *sender, TParams &params)>;

// A class of edit form, as the class registry knows it.
using TKvxDBEditFormClass = const TComponentClass *;

// While false, the rights check of every view checks nothing and lets everything through.
inline bool g_UseRights = true;

// The application object's Tag value that grants every view without a rights check (a host
// sets it; nothing in the framework does).
inline constexpr qint64 AllRightsApplicationTag = 0x4B58414C4CLL;

class TKvxDBDataViewInfo : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool NoTitle MEMBER FNoTitle)
    Q_PROPERTY(int Width MEMBER FWidth)
    Q_PROPERTY(int Height MEMBER FHeight)
    Q_PROPERTY(TMyDBGridColumns *Columns READ Columns)
    Q_PROPERTY(QString IndexName MEMBER FIndexName)
    Q_PROPERTY(QString SearchFormName MEMBER FSearchFormName)
    Q_PROPERTY(bool EditOnDblClick MEMBER FEditOnDblClick)
    Q_PROPERTY(bool Detailed MEMBER FDetailed)
    Q_PROPERTY(KvxDBCtrl32GlobalTypes::TKvxDBEditMode EditMode READ EditMode WRITE SetEditMode)
    Q_PROPERTY(bool FiltruVid MEMBER FiltruVid)
    Q_PROPERTY(QString EditClass READ EditClassName WRITE SetEditClassName)
    Q_PROPERTY(QString Package MEMBER Package)
    Q_PROPERTY(TKvxDBTable *Table READ Table WRITE SetTable)
    Q_PROPERTY(KvxDBDataViewInfoTypes::TKvxDBViewMode ViewMode MEMBER FViewMode)
    Q_PROPERTY(TSQLConnection *SQLConnection READ SQLConnection WRITE SetSQLConnection STORED false)
    Q_PROPERTY(TKvxDBDataViewCfg *ViewConfig READ ViewConfig)
    Q_PROPERTY(TKvxDBSQLProperty *SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(bool SQLFiltered READ SQLFiltered WRITE SetSQLFiltered)
    Q_PROPERTY(TKvxDBSQLProperty *SQLFilteredByPK READ SQLFilteredByPK WRITE SetSQLFilteredByPK)
    Q_PROPERTY(bool GetViewClosed MEMBER FGetViewClosed)
    Q_PROPERTY(QString InfoDecodeTable MEMBER FInfoDecodeTable)
    Q_PROPERTY(QString InfoDecodePackage MEMBER FInfoDecodePackage)
    Q_PROPERTY(QString PermissionName MEMBER FPermissionName)
    Q_PROPERTY(QString ProtectName MEMBER FProtectName)
    Q_PROPERTY(bool UseDate MEMBER FUseDate)
    Q_PROPERTY(bool UseInfo MEMBER FUseInfo)
    Q_PROPERTY(bool UseEkiv MEMBER FUseEkiv)
    Q_PROPERTY(bool UseSelectAll MEMBER FUseSelectAll)
    Q_PROPERTY(bool UseObj MEMBER FUseObj)
    Q_PROPERTY(bool UseArhivaDoc MEMBER FUseArhivaDoc)
    Q_PROPERTY(TKvxDBEventStub *EventStub READ EventStub)
    Q_PROPERTY(bool PersistanceEnabled MEMBER FPersistanceEnabled)
    Q_PROPERTY(bool DecodeFromServerObj MEMBER FDecodeFromServerObj)
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;
    using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;

    Q_INVOKABLE explicit TKvxDBDataViewInfo(TComponent *owner);
    ~TKvxDBDataViewInfo() override;

    // --- Published ----------------------------------------------------------------------
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value) { FCaption = value; }
    bool NoTitle() const { return FNoTitle; }
    void SetNoTitle(bool value) { FNoTitle = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    TMyDBGridColumns *Columns() const { return FColumns.get(); }
    QString IndexName() const { return FIndexName; }
    void SetIndexName(const QString &value) { FIndexName = value; }
    QString SearchFormName() const { return FSearchFormName; }
    void SetSearchFormName(const QString &value) { FSearchFormName = value; }
    bool EditOnDblClick() const { return FEditOnDblClick; }
    void SetEditOnDblClick(bool value) { FEditOnDblClick = value; }
    bool Detailed() const { return FDetailed; }
    void SetDetailed(bool value) { FDetailed = value; }
    TKvxDBEditMode EditMode() const { return FEditMode; }
    void SetEditMode(TKvxDBEditMode value) { FEditMode = value; }
    // The class is looked up in the class registry; an empty name clears it. A name the
    // registry does not know, or a class that is no edit form, raises EClassNotFound.
    TKvxDBEditFormClass EditClass() const { return FEditClass; }
    void SetEditClass(TKvxDBEditFormClass value);
    QString EditClassName() const;
    void SetEditClassName(const QString &value);
    // Registers T (RegisterEditFormClass) and makes it the edit class.
    template<class T>
    void SetEditClass();
    TKvxDBTable *Table() const;
    void SetTable(TKvxDBTable *value);
    TKvxDBViewMode ViewMode() const { return FViewMode; }
    void SetViewMode(TKvxDBViewMode value) { FViewMode = value; }
    // Reading: the owning data module's connection when a module owns the description, else
    // the stored one. Writing stores it and hands it to every dataset of a detailed view.
    TSQLConnection *SQLConnection() const;
    void SetSQLConnection(TSQLConnection *value);
    TKvxDBDataViewCfg *ViewConfig() const;
    TKvxDBSQLProperty *SQL() const { return FSQL.get(); }
    // Copies the text of a non-nil value.
    void SetSQL(TKvxDBSQLProperty *value);
    bool SQLFiltered() const { return FSQLFiltered; }
    void SetSQLFiltered(bool value) { FSQLFiltered = value; }
    TKvxDBPatternSQLProperty *SQLFilteredByPK() const { return FSQLFilteredByPK.get(); }
    void SetSQLFilteredByPK(TKvxDBSQLProperty *value);
    bool GetViewClosed() const { return FGetViewClosed; }
    void SetGetViewClosed(bool value) { FGetViewClosed = value; }
    QString InfoDecodeTable() const { return FInfoDecodeTable; }
    void SetInfoDecodeTable(const QString &value) { FInfoDecodeTable = value; }
    QString InfoDecodePackage() const { return FInfoDecodePackage; }
    void SetInfoDecodePackage(const QString &value) { FInfoDecodePackage = value; }
    QString PermissionName() const { return FPermissionName; }
    void SetPermissionName(const QString &value) { FPermissionName = value; }
    QString ProtectName() const { return FProtectName; }
    void SetProtectName(const QString &value) { FProtectName = value; }
    bool UseDate() const { return FUseDate; }
    bool UseInfo() const { return FUseInfo; }
    bool UseEkiv() const { return FUseEkiv; }
    bool UseSelectAll() const { return FUseSelectAll; }
    bool UseObj() const { return FUseObj; }
    bool UseArhivaDoc() const { return FUseArhivaDoc; }
    TKvxDBEventStub *EventStub() const { return FEventStub; }
    bool PersistanceEnabled() const { return FPersistanceEnabled; }
    void SetPersistanceEnabled(bool value) { FPersistanceEnabled = value; }
    bool DecodeFromServerObj() const { return FDecodeFromServerObj; }
    void SetDecodeFromServerObj(bool value) { FDecodeFromServerObj = value; }

    // --- Building in code ----------------------------------------------------------------
    // A new grid column on fieldName with a title and, when above 0, a width.
    TKvxDBColumn *AddColumn(const QString &fieldName, const QString &title = QString(),
                            int width = 0);
    // The SQL text (or table name for vmTable) and the by-key SQL, from one text.
    void SetSQLText(const QString &text);
    void SetSQLFilteredByPKText(const QString &text);

    // --- Public ----------------------------------------------------------------------------
    bool IsMultiLuna() const { return FIsMultiLuna; }
    void SetIsMultiLuna(bool value) { FIsMultiLuna = value; }
    // Changes the names of the view's saved files.
    bool IsCustomForm() const { return FIsCustomForm; }
    void SetIsCustomForm(bool value) { FIsCustomForm = value; }
    // The owner as a data module; nil when none owns the description.
    TKvxDBModule *Module() const;

    // The view's dataset: a detailed view keeps one per identifier in its view list; any
    // other view makes a new one at every call, which the caller frees. "Master table not
    // set!" for a view with an edit mode and no table.
    TDataSet *GetView(int ident);
    // A new dataset for the view mode (no owner), its properties bound to this description,
    // its Tag and the owner's Tag set to ident; nil for vmUnknown.
    virtual TDataSet *CreateView(int ident);
    // The first dataset of the view list whose Tag is ident, nil when none.
    TDataSet *FindView(int ident) const;
    // Detailed views: takes the first dataset with that Tag out of the list, not freed.
    void RemoveView(int ident);
    // Detailed views: frees the first dataset with that Tag.
    void ReleaseView(int ident);

    // The rights check on PermissionName: narrows EditMode for good and sets FiltruVid; a
    // refusal is shown and answers false. suplimentCaption comes back empty.
    bool InitDrepturi(QString &suplimentCaption);

    // Opens the record with the 64-bit code (found on the current-view dataset's field at
    // locateIndex) in the edit form; nothing for code 0. navigateOptions is not used.
    void EditOneRecord(int navigateOptions, int ident, TForm *allignForm, int locateIndex,
                       qint64 code, bool autoEdit, bool nonModal, TMultiFormsItem *aMultiElement);
    // A new record through the edit form: its code once the modal form closed, 0 when
    // nonModal, -1 when the rights refuse.
    qint64 AddOneRecord(int navigateOptions, int ident, TForm *allignForm, bool nonModal,
                        TMultiFormsItem *aMultiElement);
    // Deletes the record with the code through the table; nothing unless code > 0.
    void DeleteOneRecord(int locateIndex, qint64 code);

    // Reads the view design file once (a missing file is looked for again next time) and hands
    // back what the user must be told: the safe mode that skipped the file, or a design refused
    // as unsafe. Shows nothing.
    [[nodiscard]] TKvxNotices ReadSQLConfig();
    // ReadSQLConfig with its notices shown through the user talk.
    void LoadSQLConfig();
    // The view design file's name for SaveName.
    QString DesignFileName() const;
    // A select built from its parts with the design read by LoadSQLConfig put in: the extra
    // columns after the select list, the extra joins after the from clause and the extra
    // filter beside the where condition (either may be empty). For an OnCustomizeSqlText
    // handler, whose select names the tables by the aliases the design's texts use.
    QString SpliceSQLConfig(const QString &selectList, const QString &fromClause,
                            const QString &whereCondition = QString()) const;
    // Why the view's select cannot run with the design whose file text is given in place of the
    // file's: a fragment that reaches past its place, or the server's own refusal of the select
    // (asked for no rows, read only, as the view reads). Empty when it runs, and when the view
    // takes no design (OnCustomizeSqlText unset) or has no open connection. The view's design
    // and texts are as before afterwards.
    QString DesignRefusal(const QString &designText);
    // Whether the view's select takes a design of the user's now: OnCustomizeSqlText puts the
    // design's columns, joins or a filter of the file into it.
    bool UsesDesign() const;
    // The view's SQL text as OnCustomizeSqlText builds it without the user's design (the
    // configuration table's filter kept), or its by-key text (byKey); the view's design and
    // texts are as before afterwards.
    QString SQLTextWithoutDesign(bool byKey = false);

    void Assign(TPersistent *source) override;
    void Loaded() override;

    // --- Public fields --------------------------------------------------------------------
    // The view's saved-file name, set before each open.
    QString SaveName;
    // Extra columns, joins and filter from the view design file.
    QString SuplimCols;
    QString SuplimColsDisplay;
    QString SuplimColsAlias;
    QString SuplimFilter;
    QString SuplimJoins;
    // A filter that overrides the design file's.
    QString SuplimFilterCFGTABLES1;
    QString LookupCols;
    // The description's sequence number: descriptions count from 1 in order of creation.
    qint32 Index = 0;
    bool SingleDocument = true;
    bool StopAccesAlteLuni = false;
    bool ForteazaToate = false;
    bool InSelectAll = false;
    bool ForceAddRecord = false;
    bool ScanareCodBare = false;
    bool AreColoaneSuplimentare = false;
    // Handed to the search form, which then skips its SQL-parameter script.
    bool SkipSQLParams = false;
    // PostgreSQL: the view is read through its temporary table (TMP_VIEW_ + Index).
    bool ViewFromTemp = false;
    // That table exists in the session; its owner clears this to have it made again.
    bool TempCreated = false;
    // The connection's session it was made in: a new session (after a lost one) makes it again.
    quint64 TempSessionId = 0;
    // The view design file was read.
    bool ConfigLoaded = false;
    // Nested loops are switched off while the view reopens with a new filter.
    bool ModifyNestedLoop = false;
    // The server package that holds the procedures of the view's editable table.
    QString Package;
    // The search form may open with an empty filter.
    bool FiltruVid = false;

    // --- Events -----------------------------------------------------------------------------
    TNotifyEvent OnGetHints;
    TOnChooseEvent OnChoose;
    TOnInfoEvent OnInfo;
    TOnEkivEvent OnEkiv;
    TOnObjEvent OnObj;
    TOnEkivEvent OnShowArhivaDoc;
    TNotifyEvent AfterChoose;
    TKvxBeforeShowSearchEvent BeforeShowSearch;
    TKvxBeforeShowSearchEvent AfterShowSearch;
    TOnCustomizeSearchGridProps OnCustomizeSearchGridProps;
    TNotifyEvent OnCustomizeSqlText;
    TDataSetNotifyEvent AfterFilterApplied;
    TNotifyEvent AfterRecordAdded;
    TKvxDBBindParams OnBindParams;
    TKvxDBDrawTreeIconEvent OnDrawTreeIcon;
    TKvxDBCheckNodeTypeEvent OnCheckNodeType;
    TKvxDBDrawACellEvent OnDrawACell;
    TNotifyEvent OnProcessCodBare;
    TNotifyEvent OnResizeInfo;
    TNotifyEvent BeforeShowInfo;
    TNotifyEvent OnAddConfigColumns;
    TNotifyEvent BeforeRefreshView;
    TDataSetNotifyEvent OnShowPretIntrare;
    TOnInfoComenzi OnShowInfoPromise;
    TOnInfoComenzi OnShowInfoNesosite;
    TOnInfoProd OnShowInfoProd;

private:
    // The design's five parts, as the view's fields hold them.
    KvxDBDataViewInfo::TViewDesign Design() const;
    void UseDesign(const KvxDBDataViewInfo::TViewDesign &design);
    // The SQL text (or the by-key text) OnCustomizeSqlText builds with design in the fields;
    // the design and the texts are the view's own again afterwards.
    QString SQLTextFor(const KvxDBDataViewInfo::TViewDesign &design, bool byKey);
    // The select with design, and without the user's design, with no filter markers and no
    // copy made.
    QString DesignedSelect(const KvxDBDataViewInfo::TViewDesign &design);
    QString BaseSelect();

    // The current-view dataset of the table positioned on code; false (after the message)
    // when it is not there.
    bool LocateCode(int locateIndex, qint64 code);
    void ShowCodeNotFound(qint64 code) const;

    QString FCaption;
    bool FNoTitle = false;
    int FWidth = 0;
    int FHeight = 0;
    std::unique_ptr<TMyDBGridColumns> FColumns;
    QString FIndexName;
    QString FSearchFormName;
    bool FEditOnDblClick = false;
    bool FDetailed = false;
    TKvxDBEditMode FEditMode;
    TKvxDBEditFormClass FEditClass = nullptr;
    QPointer<TKvxDBTable> FTable;
    TKvxDBViewMode FViewMode = vmSQL;
    QPointer<TSQLConnection> FSQLConnection;
    QPointer<TKvxDBDataViewCfg> FViewConfig;
    std::unique_ptr<TKvxDBSQLProperty> FSQL;
    bool FSQLFiltered = false;
    std::unique_ptr<TKvxDBPatternSQLProperty> FSQLFilteredByPK;
    bool FGetViewClosed = false;
    QString FInfoDecodeTable;
    QString FInfoDecodePackage;
    QString FPermissionName;
    QString FProtectName;
    bool FUseDate = false;
    bool FUseInfo = false;
    bool FUseEkiv = false;
    bool FUseSelectAll = false;
    bool FUseObj = false;
    bool FUseArhivaDoc = false;
    QPointer<TKvxDBEventStub> FEventStub;
    bool FPersistanceEnabled = false;
    bool FDecodeFromServerObj = false;
    bool FIsMultiLuna = false;
    bool FIsCustomForm = false;
    // The datasets of a detailed view, owned here.
    std::vector<std::unique_ptr<TDataSet>> FViewList;
};

namespace KvxDBDataViewInfo {

// Registers the description's class with the class registry.
void RegisterClasses();

} // namespace KvxDBDataViewInfo

namespace KvxDBCtrl32Global {

// The browse-form form of sql (see ExpandSQLText). On PostgreSQL a data view marked
// ViewFromTemp is read through its temporary table TMP_VIEW_<Index>, made once per view and
// session (again in a session that replaced a lost one) from the unfiltered text on the current
// connection; the filter then applies to that copy (fromCopy, when given, says so). The copy is
// filled as the view reads (TKvxDBReadOnlyQuery::CopyInto): read only, under the view's
// time-out, with the view's design judged first. Inside a caller's transaction no copy is made
// and the text reads the view itself. A text with "WHERE 1=0" is never read so. The errors
// propagate and leave TempCreated false.
QString ExpandSQLPlaceholders(const QString &sql, bool hasFilter, const QString &filter,
                              TKvxDBDataViewInfo *info, bool *fromCopy = nullptr);

} // namespace KvxDBCtrl32Global

// Registers an edit form class so that the class registry makes it built (its components made,
// loaded and created, as TForm::Create does). A class registered before with a plain factory
// keeps that factory, whose forms come out unbuilt: edit forms are registered through this.
template<class T>
void RegisterEditFormClass()
{
    static_assert(std::is_base_of_v<TForm, T>, "an edit form class");
    RegisterClass(&T::staticMetaObject,
                  [](TComponent *owner) -> TComponent * { return TForm::Create<T>(owner); });
}

template<class T>
void TKvxDBDataViewInfo::SetEditClass()
{
    RegisterEditFormClass<T>();
    SetEditClass(GetClass(QString::fromLatin1(T::staticMetaObject.className())));
}
