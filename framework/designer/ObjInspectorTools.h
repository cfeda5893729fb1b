#pragma once
// What the inspector's tools share with the rest of the designer: the kinds whose controls the
// tools mark and move, and the documents of the documentation server, whose host is configured
// in "Defaults.Ini".

#include <QString>

// The kinds whose controls carry the "!" marker of a control hidden at run time; the same
// kinds change parent in the object list.
bool DesignKindCarriesMarker(qint64 kind);

// The address of a document on the documentation server, path starting with "/"; empty when
// no valid host is configured ([Documentatie] Host: a host name, optionally with ":port").
QString DesignDocumentUrl(const QString &path);
// Opens that document in the browser, or tells the user the documentation is not configured.
void OpenDesignDocument(const QString &path);
// The notice shown when no documentation host is configured.
QString DesignDocumentationNotConfigured();
