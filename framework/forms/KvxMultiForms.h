#pragma once
// TMultiFormsObj lets a browse form keep up to eight edit documents open, each on its own
// pooled connection and module; switching documents switches the process's current
// connection and the browse form's module variables. The set owns none of its items' forms,
// modules or connections.

#include "framework/data/KvxDBDataModule.h"
#include "platform/toolkit/Graphics.h"

#include <QPointer>
#include <QString>
#include <array>

class TKvxDBEditForm;
class TForm;
class TKvxNiceSpeedButton;
class TKvxSQLConnection;
class TWinControl;

class TMultiFormsObj;

// One open document of a multi-document set.
class TMultiFormsItem
{
public:
    explicit TMultiFormsItem(TMultiFormsObj *aOwner);
    // Frees its slot, gives its sub-panel and button back, leaves the set without current item.
    ~TMultiFormsItem();
    TMultiFormsItem(const TMultiFormsItem &) = delete;
    TMultiFormsItem &operator=(const TMultiFormsItem &) = delete;

    // Stores the caption and puts it on the button when there is one.
    void SetCaption(const QString &s);

    QPointer<TKvxSQLConnection> Connection;
    QPointer<TKvxDBModule> Modul;
    QPointer<TKvxDBEditForm> EditForm;
    // Set by the browse forms; not used here.
    QPointer<QObject> View;
    // The set; nil once the set is gone.
    TMultiFormsObj *Owner = nullptr;
    QPointer<TWinControl> Panel;
    QPointer<TKvxNiceSpeedButton> Button;
    qint32 Index = -1;
    QString Caption;
};

class TMultiFormsObj
{
public:
    static constexpr qint32 MaxForms = 8;

    // aSearchForm: the browse form of the set, reached through its IKvxEditFormSearch face.
    TMultiFormsObj(TKvxDBModule *aOrigModul, TForm *aSearchForm);
    // Items still open outlive the set: they forget it.
    ~TMultiFormsObj();
    TMultiFormsObj(const TMultiFormsObj &) = delete;
    TMultiFormsObj &operator=(const TMultiFormsObj &) = delete;

    // The slot colour of a slot number (modulo 8).
    static TColor SlotColor(qint32 index);

    qint32 ItemsCount() const;
    // True, after a warning, when every slot is taken: callers ask before NewItem.
    bool TooManyForms() const;
    // Stores the item in the first free slot (the last slot taken when none is free).
    void NewItem(TMultiFormsItem *aItem);
    // Makes the item current in its slot's colours, its button pressed.
    void EngageCurrent(TMultiFormsItem *aItem);
    void ReleaseCurrent();
    // Makes the item's connection and module variables current; with withShow its form shows.
    void SelectItem(TMultiFormsItem *aItem, bool withShow);
    // Selects the open document of the highest slot; with none open the browse form returns
    // to its own connection and module variables.
    void SetNextForm();

    QPointer<TKvxSQLConnection> MainConnection;
    QPointer<TKvxDBModule> OrigModul;
    QPointer<TForm> SearchForm;
    qint32 Cate = MaxForms;
    std::array<TMultiFormsItem *, MaxForms> Items{};
    qint32 ItemIndex = -1;
    // One sub-panel per slot (its Tag the slot number), each with its button first; the
    // buttons stay down only with a group index and all-up allowed.
    QPointer<TWinControl> PBtn;
    TMultiFormsItem *CurrentItem = nullptr;
    // Set by the browse forms; not used here.
    bool SkipDownEvent = false;

private:
    friend class TMultiFormsItem;
    void ForgetItem(TMultiFormsItem *aItem);
};
