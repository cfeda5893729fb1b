/*
 * Forwards the base data source's state, update and data-change events to handlers read through
 * virtual accessors, until g_AppClosing is set. The constructor only installs the forwarding; the
 * proxy separately passes field changes to its stub.
 */
#include "framework/grid/KvxDBDataSource.h"

#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ClassRegistry.h"

TKvxDBDataSource::TKvxDBDataSource(TComponent *owner)
    : TDataSource(owner)
{
    // While the application closes itself nothing more is told to the handlers.
    TDataSource::OnStateChange = [this](QObject *sender) {
        if (g_AppClosing)
            return;
        // The accessor is asked at each event, so a handler set later or a descendant's override
        // takes effect. The local copy stays alive even if the handler replaces itself.
        if (const TNotifyEvent handler = GetOnStateChange())
            handler(sender);
    };
    TDataSource::OnUpdateData = [this](QObject *sender) {
        if (g_AppClosing)
            return;
        if (const TNotifyEvent handler = GetOnUpdateData())
            handler(sender);
    };
    TDataSource::OnDataChange = [this](QObject *sender, TField *field) {
        if (g_AppClosing)
            return;
        if (const TDataChangeEvent handler = GetOnDataChange())
            handler(sender, field);
    };
}

void TKvxDBEventProxy::FieldChanged(QObject *sender, TField *field)
{
    if (FStub && FStub->OnFieldChanged)
        FStub->OnFieldChanged(sender, field);
}

void KvxDBDataSource::RegisterClasses()
{
    RegisterClass<TKvxDBDataSource>();
    RegisterClass<TKvxDBNotPersistentDataSource>();
    RegisterClass<TKvxDBEventStub>();
    RegisterClass<TKvxDBEventProxy>();
}
