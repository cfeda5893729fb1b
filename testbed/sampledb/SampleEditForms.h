#pragma once
// The sample's edit forms, built in code: a customer (TFrmClient) and an order (TFrmComanda).
// Each edits its master table's record through the form's main data source with data-aware
// controls (a date, a number that takes sums, a translated combo, a check box), picks a record
// of the other table through a lookup on that table's view, and saves through the default
// record navigator. The order is a document with lines: a grid under its head edits them, and
// the navigator saves or drops them with the head.

#include "framework/forms/KvxDBEditForm.h"

class TKvxDBActiveCheckBox;
class TKvxDBActiveCombo;
class TKvxDBActiveEdit;
class TKvxDBDefNavigatorToolbar;
class TKvxDBGrid;
class TKvxPaintedPanel;

// What both forms share: the field panel and the ways to put a labelled control on it.
class TSampleEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSampleEditForm(TComponent *owner)
        : TKvxDBEditForm(owner)
    {}

protected:
    // The form's frame, its field panel and its navigator; a descendant adds its fields.
    void BuildFrame(const QString &name, const QString &caption, int width, int height);
    TKvxDBActiveEdit *AddEdit(const QString &field, const QString &caption, int width);
    TKvxDBActiveCombo *AddCombo(const QString &field, const QString &caption,
                                const QStringList &items);
    TKvxDBActiveCheckBox *AddCheck(const QString &field, const QString &caption);
    // A grid of the lines of the document the form edits, below the fields, to the form's
    // bottom; its columns are "field==caption==width" lines.
    TKvxDBGrid *AddLines(TDataSet *lines, const QString &caption, const QStringList &columns);
    // A picker of a record of the other table, through the view of the data module that holds
    // it; the display field is shown beside the caption.
    void AddLookup(const QString &field, const QString &caption, const QString &viewName,
                   int viewIdent, const QString &lookupField, const QString &display);

    QPointer<TKvxPaintedPanel> PTop;
    QPointer<TKvxDBDefNavigatorToolbar> Navigator;
    QPointer<TKvxPaintedPanel> PFields;

private:
    // Puts the label of the next row and answers the row's top.
    int NextRow(const QString &name, const QString &caption, int height = 24);
    int FWidth = 0;
    int FHeight = 0;
    int FNextTop = 12;
};

class TFrmClient : public TSampleEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmClient(TComponent *owner)
        : TSampleEditForm(owner)
    {}

protected:
    void BuildComponents() override;
};

class TFrmComanda : public TSampleEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmComanda(TComponent *owner)
        : TSampleEditForm(owner)
    {}

    // The order's lines.
    QPointer<TKvxDBGrid> GLinii;

protected:
    void BuildComponents() override;
};
