#pragma once
// A walk over the published surface of every registered class: each is made by its class
// name, reports that name, and every published property (those of sub-objects such as the font
// by their dotted paths) is read as text, written back where it can be, and read again
// unchanged. Failures come back as lines, one per property, so a test shows them all at once.

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DataModule.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/FormEnd.h"

#include <QStringList>
#include <memory>

namespace published_walk {

inline bool IsSubObject(const QMetaProperty &property)
{
    const QMetaObject *const type = property.metaType().metaObject();
    return type && property.metaType().flags().testFlag(QMetaType::PointerToQObject) &&
           !type->inherits(&TComponent::staticMetaObject) &&
           !type->inherits(&TStrings::staticMetaObject);
}

inline void WalkProperties(TComponent *root, QObject *object, const QString &prefix,
                           QStringList &failures)
{
    for (const QMetaProperty &property : GetPropList(object)) {
        const QString path = prefix + QString::fromLatin1(property.name());
        try {
            if (IsSubObject(property)) {
                if (QObject *const inner = GetObjectProp(root, path))
                    WalkProperties(root, inner, path + QLatin1Char('.'), failures);
                continue;
            }
            const QString text = GetPropAsString(root, path);
            const bool isList =
                property.metaType().metaObject() &&
                property.metaType().metaObject()->inherits(&TStrings::staticMetaObject);
            if (!property.isWritable() && !isList)
                continue;
            SetPropAsString(root, path, text);
            const QString again = GetPropAsString(root, path);
            if (again != text)
                failures << QStringLiteral("%1.%2: wrote '%3', read '%4'")
                                .arg(root->ClassName(), path, text, again);
        } catch (const Exception &e) {
            failures << QStringLiteral("%1.%2: %3").arg(root->ClassName(), path, e.Message());
        }
    }
}

// Walks every registered class; answers the failures and counts the classes walked.
inline QStringList WalkRegisteredClasses(int &classCount)
{
    QStringList failures;
    classCount = 0;
    for (const TComponentClass *componentClass : GetClasses()) {
        ++classCount;
        std::unique_ptr<TComponent> made(componentClass->Create(nullptr));
        if (made->ClassName() != componentClass->ClassName()) {
            failures << QStringLiteral("%1 reports itself as %2")
                            .arg(componentClass->ClassName(), made->ClassName());
            continue;
        }
        if (!made->InheritsFrom(componentClass->ClassName()))
            failures << QStringLiteral("%1 does not inherit from itself")
                            .arg(componentClass->ClassName());
        WalkProperties(made.get(), made.get(), QString(), failures);
        // A form or module ends the explicit way, so that what its end frees (a form it made
        // for the application) does not stay behind for the suites after it.
        if (auto *control = qobject_cast<TControl *>(made.get()))
            control->Perform(CM_TEARDOWN);
        else if (auto *module = qobject_cast<TDataModule *>(made.get()))
            module->TearDown();
    }
    return failures;
}

} // namespace published_walk
