#pragma once
// The data module's placeholder connection: something a data module binds to while it is
// designed, without a connection definition of its own. Components are not streamed into
// stored forms in this framework, so there is nothing for it to hold back.

#include "platform/db/SqlConnection.h"

class TNotPersistentSQLConnection : public TSQLConnection
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNotPersistentSQLConnection(TComponent *owner)
        : TSQLConnection(owner)
    {}
};
