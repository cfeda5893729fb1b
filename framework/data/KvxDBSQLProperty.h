#pragma once
// SQL text properties: string lists whose lines are an SQL text written with placeholders
// (see KvxDBCtrl32Global.h), which their owner reads filled for its schema through
// SQLWithOwner. The marked property knows whether its text was ever set; the pattern property
// also fills the filter markers with its SimpleFilter while filtering is on.

#include "platform/rtl/Strings.h"

#include <memory>

class TKvxDBSQLProperty : public TStringList
{
    Q_OBJECT
    Q_PROPERTY(QString SimpleFilter READ SimpleFilter WRITE SetSimpleFilter)
    Q_PROPERTY(QString DBOwnerPrefix READ DBOwnerPrefix WRITE SetDBOwnerPrefix)
    Q_PROPERTY(bool FilteringEnabled READ FilteringEnabled WRITE SetFilteringEnabled)
    Q_PROPERTY(QString SQLWithOwner READ SQLWithOwner)
public:
    TKvxDBSQLProperty() = default;

    QString SimpleFilter() const { return FSimpleFilter; }
    void SetSimpleFilter(const QString &value);
    QString DBOwnerPrefix() const { return FDBOwnerPrefix; }
    void SetDBOwnerPrefix(const QString &value) { FDBOwnerPrefix = value; }
    bool FilteringEnabled() const { return FFilteringEnabled; }
    void SetFilteringEnabled(bool value);

    // The text filled for DBOwnerPrefix: here the trimmed text qualified by ApplyOwnerPrefix.
    virtual QString SQLWithOwner() const;
    // Whether the text was set since the property was made (kept by the marked classes).
    bool IsSQL() const { return FIsSQL; }

protected:
    void Changed() override;
    // Runs after every change of the text; nothing here.
    virtual void TextChanged() {}

    QString FSimpleFilter;
    QString FDBOwnerPrefix;
    bool FIsSQL = false;
    bool FFilteringEnabled = false;
};

class TKvxDBMarkedSQLProperty : public TKvxDBSQLProperty
{
    Q_OBJECT
public:
    TKvxDBMarkedSQLProperty() = default;

    // The text with "<owner>" filled with DBOwnerPrefix and "<admin>" with "VUREVERO".
    QString SQLWithOwner() const override;

protected:
    void TextChanged() override { FIsSQL = true; }
};

class TKvxDBPatternSQLProperty : public TKvxDBMarkedSQLProperty
{
    Q_OBJECT
    Q_PROPERTY(TStrings *Patterns READ Patterns)
public:
    TKvxDBPatternSQLProperty();

    // As the marked property, then the filter markers filled with SimpleFilter while filtering
    // is on, removed while it is off.
    QString SQLWithOwner() const override;
    // Kept for the owner's use.
    TStrings *Patterns() const { return FPatterns.get(); }

private:
    std::unique_ptr<TStringList> FPatterns;
};
