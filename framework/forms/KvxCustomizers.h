#pragma once
// Customizers adjust a framework form or toolbar after the framework has built it, so an
// application can change standard windows without deriving from them. A form keeps its own list
// of customizer objects (IKvxCustomized); the process-wide registry maps a class to the
// customizer classes whose instances its forms run. The program itself registers none: the
// registry is an extension point and every lookup answers an empty list until something does.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TKvxCustomizer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Receives the object to adjust; the base adjusts nothing.
    virtual void Customize(QObject *sender);
};

// A customizer class: makes a new instance of that class. Two registrations of one class give
// the same value.
using TKvxCustomizerClass = std::unique_ptr<TKvxCustomizer> (*)();

template<class T>
std::unique_ptr<TKvxCustomizer> NewCustomizerOf()
{
    return std::make_unique<T>();
}

template<class T>
constexpr TKvxCustomizerClass CustomizerClassOf()
{
    return &NewCustomizerOf<T>;
}

using TKvxCustomizers = QList<QPointer<TKvxCustomizer>>;
using TKvxCustomizerClasses = std::vector<TKvxCustomizerClass>;

// What an object with its own customizers offers. The list does not own its entries unless
// RemoveAll is asked to free them.
class IKvxCustomized
{
public:
    virtual ~IKvxCustomized() = default;
    // nullptr when index is outside the list.
    virtual TKvxCustomizer *GetCustomizer(int index) const = 0;
    // Appends unless nullptr or already in the list.
    virtual void AddCustomizer(TKvxCustomizer *customizer) = 0;
    // The last entry takes the removed one's place.
    virtual void RemoveCustomizer(TKvxCustomizer *customizer) = 0;
    virtual void RemoveAll(bool freeOnRemove) = 0;
};

// The list behind IKvxCustomized, for the forms that implement it.
class TKvxCustomizerList : public IKvxCustomized
{
public:
    TKvxCustomizer *GetCustomizer(int index) const override;
    void AddCustomizer(TKvxCustomizer *customizer) override;
    void RemoveCustomizer(TKvxCustomizer *customizer) override;
    void RemoveAll(bool freeOnRemove) override;

    int Count() const { return int(FCustomizers.size()); }
    // Runs each customizer on sender, in list order.
    void Customize(QObject *sender) const;

private:
    TKvxCustomizers FCustomizers;
};

class TKvxGlobalCustomizersManager
{
public:
    // Appends customizerClass to the entries of exactly objectClass. releaseOnDestroy is
    // accepted for callers that pass it; instances are made by whoever runs them.
    void RegisterCustomizer(const QMetaObject *objectClass, TKvxCustomizerClass customizerClass,
                            bool releaseOnDestroy = false);
    // The entries of exactly objectClass, in registration order: a descendant does not inherit
    // its ancestor's customizers.
    TKvxCustomizerClasses GetCustomizers(const QMetaObject *objectClass) const;

private:
    std::vector<const QMetaObject *> FObjectClasses;
    std::vector<TKvxCustomizerClasses> FCustomizersList;
};

namespace KvxCustomizers {

// The one registry: made by the data layer's start-up (CreateGlobalCustomizersManager) and
// freed by its finalisation; nullptr outside that span.
TKvxGlobalCustomizersManager *GlobalCustomizersManager();
void CreateGlobalCustomizersManager();
void FreeGlobalCustomizersManager();

// Value in decimal; at most 11 characters, as the shortest integer needs.
void IntToShortStr(int value, QString &s);

} // namespace KvxCustomizers
