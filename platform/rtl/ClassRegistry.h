#pragma once
// The class registry: makes a component from the name of its class, as design files and
// settings name them. A class is registered under its meta-object class name (the C++ class
// name, so obj->metaObject()->className() finds it again) and looked up without regard to
// case. Registration happens at module initialisation; lookups may come from any thread.

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <type_traits>

class EClassNotFound : public Exception
{
public:
    using Exception::Exception;
};

// Makes a component of one class; the owner (which may be nullptr) takes it.
using TComponentFactory = std::function<TComponent *(TComponent *owner)>;

// A registered class.
class TComponentClass
{
public:
    TComponentClass(const QMetaObject *metaObject, TComponentFactory factory);

    QString ClassName() const { return QString::fromLatin1(FMetaObject->className()); }
    const QMetaObject *MetaObject() const { return FMetaObject; }
    TComponent *Create(TComponent *owner) const { return FFactory(owner); }

private:
    const QMetaObject *FMetaObject;
    TComponentFactory FFactory;
};

// Registering a class twice is harmless; a different class under a taken name raises
// EComponentError.
void RegisterClass(const QMetaObject *metaObject, TComponentFactory factory);

template<class T>
void RegisterClass()
{
    static_assert(std::is_base_of_v<TComponent, T>, "only components are made by class name");
    static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value,
                  "a registered class needs Q_OBJECT, or it would be known by its base's name");
    RegisterClass(&T::staticMetaObject,
                  [](TComponent *owner) -> TComponent * { return new T(owner); });
}

// nullptr when no class of that name is registered.
const TComponentClass *GetClass(const QString &className);
// Raises EClassNotFound when no class of that name is registered.
const TComponentClass &FindClass(const QString &className);
// Every registered class, ordered by name.
QList<const TComponentClass *> GetClasses();
