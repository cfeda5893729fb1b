#pragma once
// Persistent objects and components: the ownership model every toolkit control, dataset and
// framework object stands on. A component's Owner frees it; its Name is unique among the
// Owner's components; subscribers to its free notification hear when it goes away.
// QObject parenting is deliberately not used for ownership, so that the free order (last
// created first) and the notifications stay under our control.

#include <QFlags>
#include <QObject>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

// The plain event: a handler told which object sent it.
using TNotifyEvent = std::function<void(QObject *sender)>;

namespace ComponentTypes {
Q_NAMESPACE

enum class TOperation { opInsert, opRemove };
Q_ENUM_NS(TOperation)

enum TComponentStateFlag {
    csLoading = 1,
    csReading = 2,
    csWriting = 4,
    csDestroying = 8,
    csDesigning = 16,
};
Q_DECLARE_FLAGS(TComponentState, TComponentStateFlag)
Q_FLAG_NS(TComponentState)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComponentState)
} // namespace ComponentTypes

using ComponentTypes::TComponentStateFlag;
using ComponentTypes::TOperation;
using enum ComponentTypes::TComponentStateFlag;
using ComponentTypes::TComponentState;

class TPersistent : public QObject
{
    Q_OBJECT
public:
    TPersistent() = default;
    ~TPersistent() override = default;

    // Copies what it can from source; asks the source to AssignTo this when it cannot.
    virtual void Assign(TPersistent *source);

    // The class's name as its meta-object knows it. A class declared without Q_OBJECT has no
    // meta-object of its own and reports its base's name, which is why registered classes
    // must declare it.
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
    // True when this object's class or one of its bases is named className (any case).
    bool InheritsFrom(const QString &className) const;

protected:
    virtual void AssignTo(TPersistent *dest);
    virtual TPersistent *GetOwner() const { return nullptr; }

private:
    [[noreturn]] void AssignError(const TPersistent *source) const;
};

class TComponent : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)
public:
    explicit TComponent(TComponent *owner);
    ~TComponent() override;

    TComponent *Owner() const { return FOwner; }

    QString Name() const { return FName; }
    virtual void SetName(const QString &newName);

    qint64 Tag() const { return FTag; }
    void SetTag(qint64 value) { FTag = value; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent *Components(int index) const;
    int ComponentIndex() const;
    TComponent *FindComponent(const QString &name) const;

    TComponentState ComponentState() const { return FComponentState; }
    void SetDesigning(bool value, bool setChildren = true);

    void InsertComponent(TComponent *component);
    void RemoveComponent(TComponent *component);

    void FreeNotification(TComponent *component);
    void RemoveFreeNotification(TComponent *component);

    // Frees every owned component now, last created first. Destructors of classes whose
    // children must go before their own state call this first.
    void DestroyComponents();
    void Free() { delete this; }

    // Runs after the component and everything made for it were built; clears csLoading.
    virtual void Loaded();

protected:
    // Builds this component by running build as its load: while build runs, this component and
    // every component that joins one of the loading components as owned carry csLoading, so
    // setters can leave work that depends on other properties for later. Then Loaded() runs on
    // each of them in creation order and last on this one. A component whose load a nested
    // build already finished is not loaded twice. When build raises, the flags are cleared and
    // no Loaded runs.
    void LoadWith(const std::function<void()> &build);
    // The creation of a component built in code (forms, data modules): build runs as the load
    // (LoadWith), then created. A failure on the way frees this component and passes the
    // exception on, so the caller never holds a half-made one.
    void CreateBuilt(const std::function<void()> &build, const std::function<void()> &created);

    virtual void Notification(TComponent *component, TOperation operation);
    virtual void ValidateRename(TComponent *component, const QString &curName,
                                const QString &newName);
    void SetComponentStateFlag(TComponentStateFlag flag, bool on);
    // Marks the component as going away (csDestroying) without freeing it yet.
    void Destroying();

private:
    void Insert(TComponent *component);
    void Remove(TComponent *component);
    void NotifyOwned(TComponent *component, TOperation operation);
    void SendFreeNotifications();
    void ListName(TComponent *component);
    void UnlistName(TComponent *component);

    // Names compare ignoring case, as the uniqueness rule does.
    struct TNameHash
    {
        size_t operator()(const QString &name) const;
    };
    struct TNameEqual
    {
        bool operator()(const QString &a, const QString &b) const;
    };

    TComponent *FOwner = nullptr;
    QString FName;
    qint64 FTag = 0;
    TComponentState FComponentState;
    std::vector<TComponent *> FComponents;
    // The owned components that have a name, by name: every join and rename checks the name
    // against all siblings, and a form owns hundreds of components.
    std::unordered_map<QString, TComponent *, TNameHash, TNameEqual> FNamed;
    std::vector<TComponent *> FFreeNotifies;
};

// True when name is a valid identifier: a letter or "_" followed by letters, digits or "_".
bool IsValidIdent(const QString &name);
